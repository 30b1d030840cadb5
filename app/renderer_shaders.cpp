// The renderer's shader sources and the program they link into.
#include <string>

#include "app/renderer_impl.h"

namespace app::render_internal {

// --- Shaders -----------------------------------------------------------------------------------------

const char* kMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec3 aSmooth;
layout(location = 5) in vec2 aUv2;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform float uOutline;  // pixels; > 0 draws the inflated outline shell
uniform vec2 uViewport;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
out vec2 vUv2;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec4 clip = uViewProj * world;
  if (uOutline > 0.0) {
    // Push the shell out along the smoothed normal as seen on screen, a fixed number of pixels wide.
    vec3 n = normalize(uNormalMat * aSmooth);
    vec4 cn = uViewProj * vec4(n, 0.0);
    vec2 dir = cn.xy;
    float len = length(dir);
    dir = len > 1e-5 ? dir / len : vec2(0.0);
    clip.xy += dir * uOutline * 2.0 / uViewport * clip.w;
  }
  gl_Position = clip;
  vNormal = uNormalMat * aNormal;
  vWorld = world.xyz;
  vColor = aColor;
  vUv = aUv;
  vUv2 = aUv2;
}
)";

// The steps run in a fixed order: tint, texture, paint, light, fog. Paint replaces the tinted
// colour by its alpha, so it is lit and fogged like the rest, and the result keeps the alpha of
// base. The outline shell returns before all of that and shows plain uColor. Ambient runs from
// uGround for a normal pointing down to uSky for one pointing up. uLightDir is not normalised
// here, so it must arrive with unit length. Fog grows with the square: with uFog (10, 30), a
// fragment 20 away has f = 0.5 and takes a quarter of the fog colour.
const char* kMeshFS = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
in vec2 vUv2;
uniform vec4 uColor;
uniform float uLit;
uniform float uUseTex;
uniform sampler2D uTex;
uniform float uUsePaint;
uniform sampler2D uPaint;  // the object's paint mask on uv2: colour, and alpha where painted
uniform vec3 uLightDir;  // toward the light
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end; end <= start turns it off
uniform vec3 uCamPos;
uniform float uFlat;  // 1: the outline shell, plain colour
out vec4 oColor;
void main() {
  if (uFlat > 0.5) {
    oColor = uColor;
    return;
  }
  vec4 base = uColor * vColor;
  if (uUseTex > 0.5) base *= texture(uTex, vUv);
  if (uUsePaint > 0.5) {
    vec4 paint = texture(uPaint, vUv2);
    base.rgb = mix(base.rgb, paint.rgb, paint.a);
  }
  vec3 c = base.rgb;
  if (uLit > 0.5) {
    vec3 n = normalize(vNormal);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float d = max(dot(n, uLightDir), 0.0);
    c = base.rgb * (ambient + uLightColor * d);
  }
  if (uFog.y > uFog.x) {
    float f = clamp((distance(vWorld, uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    c = mix(c, uFogColor, f * f);
  }
  oColor = vec4(c, base.a);
}
)";

// Billboards and ground decals: world positions, a sprite of the atlas, a colour.
const char* kSpriteVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The vertex colour scales all four channels of the atlas texel. Nearly invisible fragments are
// discarded, so the empty border of a sprite writes neither colour nor depth.
const char* kSpriteFS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  vec4 c = vColor * texture(uAtlas, vUv);
  if (c.a < 0.003) discard;
  oColor = c;
}
)";

// UI: pixels, origin bottom-left. extra.x picks how the fragment is made (see UiMode).
const char* kUiVS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aExtra;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vExtra;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vExtra = aExtra;
}
)";

// The mode arrives as an interpolated float, so 0.5 is added before truncation: 1.9999 still gives
// 2. Mode 0 matches no branch and keeps the vertex colour. For a rounded box of half size (50, 20)
// and radius 10, the edge point (50, 0) gives d = 0 and half alpha, while the corner (50, 20)
// gives d of about 4.1 and vanishes. For text, w follows the field's change per pixel, so edges
// stay about equally soft at any size; its lower bound keeps the two smoothstep edges apart.
const char* kUiFS = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vExtra;
uniform sampler2D uSprites;
uniform sampler2D uFont;
uniform sampler2D uFontBold;
out vec4 oColor;
void main() {
  int mode = int(vExtra.x + 0.5);
  vec4 c = vColor;
  if (mode == 1) {
    c *= texture(uSprites, vUv);
  } else if (mode == 2) {
    // Rounded rectangle: vUv is the offset from the centre in pixels, extra.yz the half size,
    // extra.w the corner radius.
    vec2 q = abs(vUv) - vExtra.yz + vExtra.w;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vExtra.w;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  } else if (mode >= 3) {
    float d = mode == 3 ? texture(uFont, vUv).r : texture(uFontBold, vUv).r;
    float w = max(fwidth(d) * 0.7, 1e-4);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    if (vExtra.y > 0.0) {
      // A dark rim extra.y field units wide keeps labels readable over the world.
      float rim = smoothstep(0.5 - vExtra.y - w, 0.5 - vExtra.y + w, d);
      c = vec4(mix(vec3(0.08, 0.08, 0.1), c.rgb, fill), c.a * rim);
    } else {
      c.a *= fill;
    }
  }
  if (c.a < 0.003) discard;
  oColor = c;
}
)";

namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in *error. GL never hands
// out 0 as a shader name, so Link can test for it. error is written unchecked on failure and must
// not be null.
GLuint Compile(GLenum type, const char* src, std::string* error) {
  GLuint s = gl::CreateShader(type);
  // With no length array, GL reads src up to its terminating zero.
  gl::ShaderSource(s, 1, &src, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    // GL cuts a longer log to fit and terminates it, so it can be appended as a C string.
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    *error = std::string("shader does not compile: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Builds a program from two sources and gives the caller ownership of it. On failure it returns 0
// with the reason in *error, and the shader objects made on the way are released.
GLuint Link(const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    // The vertex shader already exists here, and the caller has no name by which to release it.
    gl::DeleteShader(v);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  // Deleting an attached shader only marks it; GL keeps it until the program lets go of it. Doing
  // this before the status check covers both outcomes.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  // Two shaders that compile can still fail here, for instance when a fragment input has no
  // matching vertex output.
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    // This also frees both shaders, which were marked for deletion above.
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace app::render_internal
