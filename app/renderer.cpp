#include "app/renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "app/font.h"
#include "app/gl_api.h"
#include "app/paint_textures.h"
#include "app/procedural_art.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/world_label.h"

namespace app {

namespace {

using engine::Matrix4;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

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

enum UiMode { kUiPlain = 0, kUiSprite = 1, kUiRounded = 2, kUiText = 3, kUiTextBold = 4 };

GLuint Compile(GLenum type, const char* src, std::string* error) {
  GLuint s = gl::CreateShader(type);
  gl::ShaderSource(s, 1, &src, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    *error = std::string("shader does not compile: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return 0;
  }
  GLuint p = gl::CreateProgram();
  gl::AttachShader(p, v);
  gl::AttachShader(p, f);
  gl::LinkProgram(p);
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
    *error = std::string("shader program does not link: ") + log;
    gl::DeleteProgram(p);
    return 0;
  }
  return p;
}

GLuint MakeTexture(int w, int h, GLenum format, const uint8_t* pixels, bool repeat, bool mipmaps) {
  GLuint t;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLint internal = format == GL_RED ? GL_R8 : GL_RGBA8;
  gl::TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
  return t;
}

// Attribute layout of a float-interleaved buffer: sizes of attributes 0..n-1.
void SetLayout(std::initializer_list<int> sizes) {
  int stride = 0;
  for (int s : sizes) stride += s;
  int offset = 0, index = 0;
  for (int s : sizes) {
    gl::EnableVertexAttribArray(static_cast<GLuint>(index));
    gl::VertexAttribPointer(static_cast<GLuint>(index), s, GL_FLOAT, GL_FALSE, stride * 4,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(offset * 4)));
    offset += s;
    ++index;
  }
}

// A growable stream buffer with its vertex array.
struct StreamBuffer {
  GLuint vao = 0, vbo = 0;
  size_t capacity = 0;  // bytes

  void Create(std::initializer_list<int> layout) {
    gl::GenVertexArrays(1, &vao);
    gl::GenBuffers(1, &vbo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    SetLayout(layout);
    gl::BindVertexArray(0);
  }
  void Upload(const std::vector<float>& data) {
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = data.size() * sizeof(float);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
  }
  void Destroy() {
    if (vbo) gl::DeleteBuffers(1, &vbo);
    if (vao) gl::DeleteVertexArrays(1, &vao);
    vao = vbo = 0;
  }
};

constexpr int kMeshFloats = 17;  // position 3, normal 3, colour 4, uv 2, smoothed normal 3, uv2 2

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  std::weak_ptr<engine::Mesh> source;  // expired: the mesh is gone, the entry is dropped
  uint64_t meshVersion = 0;
  uint64_t weightsVersion = 0;
  int64_t lastUsed = 0;
  size_t vertexBytes = 0;
  std::vector<Vector3> smooth;  // welded normals for the outline shell, per vertex
};

struct UiVertexSource {
  int mode = kUiPlain;
  Rect full;  // the whole image: uv and rounding are laid on it even when a fill cuts it
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  Vector4 extra{0, 0, 0, 0};
};

// An affine map of screen pixels: p -> t + ax * p.x + ay * p.y. Turns UI elements on screen.
struct UiTurn {
  Vector2 ax{1, 0}, ay{0, 1}, t{0, 0};
  bool identity = true;

  Vector2 operator()(Vector2 p) const { return identity ? p : t + ax * p.x + ay * p.y; }
  // Then a turn by radians (counterclockwise) around center.
  void ThenRotate(float radians, Vector2 center) {
    const float c = std::cos(radians), s = std::sin(radians);
    auto rot = [&](Vector2 v) { return Vector2(c * v.x - s * v.y, s * v.x + c * v.y); };
    ax = rot(ax);
    ay = rot(ay);
    t = center + rot(t - center);
    identity = false;
  }
};

// The part of a rotation that turns about the screen's normal, radians counterclockwise. The UI is
// flat, so a rotation that also tilts an element out of the screen's plane keeps only this turn: an
// element aimed along a direction in the plane (a LookRotation toward it) still shows, turned that way,
// instead of collapsing edge-on.
float ScreenTurn(const engine::Quaternion& q) { return 2 * std::atan2(q.z, q.w); }

// Every turn from go up to its root canvas, each around that element's own pivot, the innermost first,
// so children turn with their parents. The root canvas itself always covers the screen unturned.
UiTurn TurnOf(const engine::GameObject* go) {
  UiTurn turn;
  for (const engine::Transform* t = &go->transform(); t; t = t->parent()) {
    const engine::GameObject* o = t->gameObject();
    if (const auto* c = o->GetComponent<engine::Canvas>(); c && c->isRootCanvas()) break;
    const auto* rt = o->GetComponent<engine::RectTransform>();
    if (!rt) continue;  // not laid out, so not turned either
    const float a = ScreenTurn(t->localRotation());
    if (std::fabs(a) < 1e-6f) continue;
    // The pivot on screen as laid out; a mirroring scale puts it on the other side of the rectangle.
    const Rect r = rt->screenRect();
    const Vector2 ppu = rt->pixelsPerUnit();
    const Vector2 f{ppu.x < 0 ? 1 - rt->pivot.x : rt->pivot.x, ppu.y < 0 ? 1 - rt->pivot.y : rt->pivot.y};
    turn.ThenRotate(a, r.min() + r.size() * f);
  }
  return turn;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU seconds this thread has used; falls back to the wall clock where the platform has no such clock.
double ThreadCpuNow() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec ts;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0) return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
#endif
  return Now();
}

std::string FindFont(const char* file) {
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("SCRAPYARD_FONT_DIR"); env && *env) dirs.push_back(env);
  dirs.push_back("/usr/share/fonts/truetype/dejavu");
  dirs.push_back("/usr/share/fonts/TTF");
  for (const std::string& d : dirs) {
    std::string p = d + "/" + file;
    if (std::filesystem::exists(p)) return p;
  }
  return {};
}

}  // namespace

// --- The renderer ------------------------------------------------------------------------------------

struct Renderer::Impl {
  GLuint meshProgram = 0, spriteProgram = 0, uiProgram = 0;
  struct {
    GLint model, viewProj, normalMat, outline, viewport, color, lit, useTex, tex, lightDir, lightColor, sky, ground,
        fogColor, fog, camPos, flat, usePaint, paint;
  } mu{};
  GLint spriteViewProj = -1, spriteAtlas = -1;
  GLint uiScreen = -1;

  Font regular, bold;
  GLuint fontTex = 0, boldTex = 0;
  GLuint atlasTex = 0;
  struct Cell {
    float u0, v0, u1, v1;
  };
  std::unordered_map<std::string, Cell> cells;  // sprite name -> atlas rectangle
  std::map<std::string, GLuint, std::less<>> worldTextures;  // made on first use by a material
  std::map<std::string, bool, std::less<>> unknownTextures;

  std::unordered_map<uint64_t, GpuMesh> meshes;  // by mesh address; the weak pointer tells reuse apart
  std::unordered_map<uint64_t, GpuMesh> blended;  // per renderer handle: meshes deformed by weights
  PaintTextures paint;
  StreamBuffer spriteBuffer, uiBuffer;

  RenderStats stats;
  int64_t frame = 0;

  // Reused every frame.
  std::vector<float> scratch;
  std::vector<float> sprites, spritesAdditive, ui;
  std::vector<Vector3> blendPositions, blendNormals;
  std::vector<engine::MeshRenderer*> outlined;
  struct Transparent {
    const engine::MeshRenderer* renderer;
    const GpuMesh* mesh;
    uint32_t subMesh;
    float depth;
  };
  std::vector<Transparent> transparent;
  std::vector<engine::Canvas*> canvases;
  std::vector<const engine::Graphic*> graphics;
  std::vector<engine::WorldLabel*> labels;
  struct PlacedLabel {
    engine::WorldLabel* label;
    Vector3 screen;  // pixels of this frame's target, depth in z
    float em, width, height;
    size_t order;  // in the scene's order, so equal depths sort the same every run
  };
  std::vector<PlacedLabel> placedLabels;
  std::vector<engine::LabelBox> labelBoxes;
  std::vector<TextLine> lines;
  std::vector<Vector2> fan;
  UiTurn uiTurn;  // of the element being emitted; UiVertex lays it on after the uv
  std::unordered_map<uint64_t, uint32_t> weld;

  int width = 1, height = 1;
  Matrix4 viewProj{1};
  Vector3 camPos{0}, camRight{1, 0, 0}, camUp{0, 1, 0};

  bool Init(std::string* error);
  void Destroy();
  void Render(engine::Engine& e, int w, int h);

  // 3D
  GpuMesh* MeshFor(const engine::MeshRenderer& r);
  void Upload(GpuMesh& g, const engine::Mesh& m, const std::vector<Vector3>* positions,
              const std::vector<Vector3>* normals, bool indices);
  void DrawMesh(const engine::MeshRenderer& r, const GpuMesh& g, uint32_t subMesh, const engine::Material* m,
                float outlinePixels, const Vector4& outlineColor);
  GLuint TextureFor(const std::string& name);
  void AddSprite(std::vector<float>& out, const Vector3& center, const Vector3& right, const Vector3& up,
                 const Cell& cell, const Vector4& color);
  void DrawSprites(std::vector<float>& data, bool additive);
  void SweepCaches();

  // UI
  void UiVertex(const UiVertexSource& s, Vector2 p, const Vector4& color);
  void UiPolygon(const UiVertexSource& s, const std::vector<Vector2>& poly, const Vector4& color);
  void UiRect(const UiVertexSource& s, const Rect& r, const Vector4& color);
  void EmitImage(const engine::Image& img);
  void EmitText(const engine::Text& t);
  void EmitTextRun(std::string_view text, const Rect& box, Vector2 align, float emPixels, bool useBold,
                   const Vector4& color, float outline, bool wrap);
  void EmitWorldLabels(engine::Engine& e, const engine::Camera& cam);
};

bool Renderer::Impl::Init(std::string* error) {
  const char* missing = nullptr;
  if (!gl::Load(&missing)) {
    *error = std::string("OpenGL 3.3 is not available (missing ") + missing + ")";
    return false;
  }
  meshProgram = Link(kMeshVS, kMeshFS, error);
  spriteProgram = meshProgram ? Link(kSpriteVS, kSpriteFS, error) : 0;
  uiProgram = spriteProgram ? Link(kUiVS, kUiFS, error) : 0;
  if (!uiProgram) return false;
  auto U = [](GLuint p, const char* n) { return gl::GetUniformLocation(p, n); };
  mu = {U(meshProgram, "uModel"),     U(meshProgram, "uViewProj"),  U(meshProgram, "uNormalMat"),
        U(meshProgram, "uOutline"),   U(meshProgram, "uViewport"),  U(meshProgram, "uColor"),
        U(meshProgram, "uLit"),       U(meshProgram, "uUseTex"),    U(meshProgram, "uTex"),
        U(meshProgram, "uLightDir"),  U(meshProgram, "uLightColor"), U(meshProgram, "uSky"),
        U(meshProgram, "uGround"),    U(meshProgram, "uFogColor"),  U(meshProgram, "uFog"),
        U(meshProgram, "uCamPos"),    U(meshProgram, "uFlat"),      U(meshProgram, "uUsePaint"),
        U(meshProgram, "uPaint")};
  spriteViewProj = U(spriteProgram, "uViewProj");
  spriteAtlas = U(spriteProgram, "uAtlas");
  uiScreen = U(uiProgram, "uScreen");
  gl::UseProgram(uiProgram);
  gl::Uniform1i(U(uiProgram, "uSprites"), 0);
  gl::Uniform1i(U(uiProgram, "uFont"), 1);
  gl::Uniform1i(U(uiProgram, "uFontBold"), 2);

  for (auto [font, file] : {std::pair{&regular, "DejaVuSans.ttf"}, std::pair{&bold, "DejaVuSans-Bold.ttf"}}) {
    std::string path = FindFont(file);
    if (path.empty()) {
      *error = std::string("font ") + file + " not found in /usr/share/fonts/truetype/dejavu (install fonts-dejavu-core)";
      return false;
    }
    if (!font->Load(path, error)) return false;
  }
  fontTex = MakeTexture(regular.atlasWidth(), regular.atlasHeight(), GL_RED, regular.atlas().data(), false, false);
  boldTex = MakeTexture(bold.atlasWidth(), bold.atlasHeight(), GL_RED, bold.atlas().data(), false, false);

  // Every built-in sprite in one atlas, so the whole UI is one draw call.
  constexpr int kCell = 128, kCols = 8;
  std::vector<std::string_view> names;
  for (std::string_view n : ArtNames())
    if (!IsWorldTexture(n)) names.push_back(n);
  const int rows = static_cast<int>((names.size() + kCols - 1) / kCols);
  const int aw = kCell * kCols;
  int ah = 1;
  while (ah < rows * kCell) ah *= 2;
  std::vector<uint8_t> atlas(static_cast<size_t>(aw) * static_cast<size_t>(ah) * 4, 0);
  std::vector<uint8_t> px;
  for (size_t i = 0; i < names.size(); ++i) {
    GenerateArt(names[i], kCell, px);
    const int cx = static_cast<int>(i % kCols) * kCell, cy = static_cast<int>(i / kCols) * kCell;
    for (int y = 0; y < kCell; ++y)
      std::copy_n(px.data() + static_cast<size_t>(y * kCell * 4), kCell * 4,
                  atlas.data() + (static_cast<size_t>(cy + y) * static_cast<size_t>(aw) + static_cast<size_t>(cx)) * 4);
    // Half a texel in, so bilinear filtering stays inside the cell.
    const float fu = 1.f / static_cast<float>(aw), fv = 1.f / static_cast<float>(ah);
    cells[std::string(names[i])] = {(static_cast<float>(cx) + 0.5f) * fu, (static_cast<float>(cy) + 0.5f) * fv,
                                    (static_cast<float>(cx + kCell) - 0.5f) * fu,
                                    (static_cast<float>(cy + kCell) - 0.5f) * fv};
  }
  atlasTex = MakeTexture(aw, ah, GL_RGBA, atlas.data(), false, true);

  spriteBuffer.Create({3, 2, 4});
  uiBuffer.Create({2, 2, 4, 4});
  sprites.reserve(4096);
  spritesAdditive.reserve(1024);
  ui.reserve(16384);
  return true;
}

void Renderer::Impl::Destroy() {
  if (!meshProgram) return;
  for (auto* m : {&meshes, &blended})
    for (auto& [k, g] : *m) {
      gl::DeleteBuffers(1, &g.vbo);
      gl::DeleteBuffers(1, &g.ibo);
      gl::DeleteVertexArrays(1, &g.vao);
    }
  meshes.clear();
  blended.clear();
  paint.Destroy();
  spriteBuffer.Destroy();
  uiBuffer.Destroy();
  for (auto& [n, t] : worldTextures) gl::DeleteTextures(1, &t);
  for (GLuint t : {fontTex, boldTex, atlasTex})
    if (t) gl::DeleteTextures(1, &t);
  gl::DeleteProgram(meshProgram);
  gl::DeleteProgram(spriteProgram);
  gl::DeleteProgram(uiProgram);
  meshProgram = 0;
}

// --- Meshes --------------------------------------------------------------------------------------------

void Renderer::Impl::Upload(GpuMesh& g, const engine::Mesh& m, const std::vector<Vector3>* positions,
                            const std::vector<Vector3>* normals, bool indices) {
  const std::vector<Vector3>& pos = positions ? *positions : m.positions;
  const std::vector<Vector3>& nrm = normals ? *normals : m.normals;
  const size_t n = pos.size();
  if (g.smooth.size() != n || indices) {
    // Averaged over every face that meets at a position, so the shell has no cracks at hard edges.
    weld.clear();
    std::vector<Vector3> sum;
    std::vector<uint32_t> id(n);
    for (size_t v = 0; v < n; ++v) {
      const Vector3& p = m.positions[v];
      auto q = [](float f) { return static_cast<uint64_t>(static_cast<int64_t>(std::lround(f * 1e4f)) & 0x1FFFFF); };
      uint64_t key = (q(p.x) << 42) | (q(p.y) << 21) | q(p.z);
      auto [it, fresh] = weld.emplace(key, static_cast<uint32_t>(sum.size()));
      if (fresh) sum.emplace_back(0);
      id[v] = it->second;
      if (v < m.normals.size()) sum[it->second] += m.normals[v];
    }
    g.smooth.resize(n);
    for (size_t v = 0; v < n; ++v) g.smooth[v] = engine::Normalized(sum[id[v]]);
  }
  scratch.resize(n * kMeshFloats);
  for (size_t v = 0; v < n; ++v) {
    float* o = scratch.data() + v * kMeshFloats;
    const Vector3 p = pos[v];
    const Vector3 nn = v < nrm.size() ? nrm[v] : Vector3(0, 1, 0);
    const Vector4 c = v < m.colors.size() ? m.colors[v] : Vector4(1);
    const Vector2 uv = v < m.uvs.size() ? m.uvs[v] : Vector2(0);
    const Vector3 s = g.smooth[v];
    const Vector2 uv2 = v < m.uv2.size() ? m.uv2[v] : Vector2(0);
    const float vals[kMeshFloats] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, c.r, c.g, c.b, c.a, uv.x, uv.y, s.x, s.y, s.z,
                                     uv2.x, uv2.y};
    std::copy(vals, vals + kMeshFloats, o);
  }
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetLayout({3, 3, 4, 2, 3, 2});
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BindVertexArray(0);
    indices = true;
  }
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const size_t bytes = scratch.size() * sizeof(float);
  // Shapes animated every frame rewrite the same storage instead of asking the driver for more.
  if (bytes == g.vertexBytes && !indices) {
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), scratch.data());
  } else {
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), scratch.data(),
                   positions ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    g.vertexBytes = bytes;
  }
  if (indices) {
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                   m.indices.data(), GL_STATIC_DRAW);
    gl::BindVertexArray(0);
  }
}

GpuMesh* Renderer::Impl::MeshFor(const engine::MeshRenderer& r) {
  const engine::MeshPtr& mesh = r.mesh;
  if (!mesh || mesh->indices.empty()) return nullptr;
  const bool deformed = mesh->blendShapeCount() > 0 && !r.blendShapeWeights().empty();
  if (deformed) {
    const uint64_t key = (static_cast<uint64_t>(r.handle().index) << 32) | r.handle().generation;
    GpuMesh& g = blended[key];
    const bool sameMesh = !g.source.expired() && g.source.lock() == mesh;
    if (!sameMesh || g.meshVersion != mesh->version() || g.weightsVersion != r.blendShapeVersion()) {
      mesh->EvaluateBlendShapes(r.blendShapeWeights(), blendPositions, blendNormals);
      Upload(g, *mesh, &blendPositions, &blendNormals, !sameMesh || g.meshVersion != mesh->version());
      g.source = mesh;
      g.meshVersion = mesh->version();
      g.weightsVersion = r.blendShapeVersion();
    }
    g.lastUsed = frame;
    return &g;
  }
  GpuMesh& g = meshes[reinterpret_cast<uintptr_t>(mesh.get())];
  const bool sameMesh = !g.source.expired() && g.source.lock() == mesh;
  if (!sameMesh || g.meshVersion != mesh->version()) {
    Upload(g, *mesh, nullptr, nullptr, true);
    g.source = mesh;
    g.meshVersion = mesh->version();
  }
  g.lastUsed = frame;
  return &g;
}

void Renderer::Impl::SweepCaches() {
  // Every few seconds: buffers of meshes and renderers that are gone or unused for a while.
  if (frame % 300 != 0) return;
  paint.Sweep(frame);
  for (auto* m : {&meshes, &blended}) {
    for (auto it = m->begin(); it != m->end();) {
      if (it->second.source.expired() || frame - it->second.lastUsed > 600) {
        gl::DeleteBuffers(1, &it->second.vbo);
        gl::DeleteBuffers(1, &it->second.ibo);
        gl::DeleteVertexArrays(1, &it->second.vao);
        it = m->erase(it);
      } else {
        ++it;
      }
    }
  }
}

GLuint Renderer::Impl::TextureFor(const std::string& name) {
  if (name.empty()) return 0;
  if (auto it = worldTextures.find(name); it != worldTextures.end()) return it->second;
  if (unknownTextures.count(name)) return 0;
  constexpr int kSize = 512;
  std::vector<uint8_t> px;
  if (!GenerateArt(name, kSize, px)) {
    unknownTextures[name] = true;
    return 0;
  }
  GLuint t = MakeTexture(kSize, kSize, GL_RGBA, px.data(), true, true);
  worldTextures[name] = t;
  return t;
}

void Renderer::Impl::DrawMesh(const engine::MeshRenderer& r, const GpuMesh& g, uint32_t subMesh,
                              const engine::Material* m, float outlinePixels, const Vector4& outlineColor) {
  const engine::SubMesh sm = r.mesh->subMesh(subMesh);
  if (sm.indexCount == 0) return;
  const Matrix4& model = r.localToWorld();
  const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
  gl::UniformMatrix4fv(mu.model, 1, GL_FALSE, &model[0][0]);
  gl::UniformMatrix3fv(mu.normalMat, 1, GL_FALSE, &normalMat[0][0]);
  gl::Uniform1f(mu.outline, outlinePixels);
  if (outlinePixels > 0) {
    gl::Uniform4f(mu.color, outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a);
    gl::Uniform1f(mu.flat, 1);
  } else {
    const Vector4 c = m ? m->color : Vector4(1);
    gl::Uniform4f(mu.color, c.r, c.g, c.b, c.a);
    gl::Uniform1f(mu.flat, 0);
    gl::Uniform1f(mu.lit, !m || m->mode != engine::MaterialMode::Unlit ? 1.f : 0.f);
    GLuint tex = m ? TextureFor(m->texture) : 0;
    gl::Uniform1f(mu.useTex, tex ? 1.f : 0.f);
    gl::ActiveTexture(GL_TEXTURE3);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    const GLuint paintTex = paint.For(r, subMesh, frame);
    gl::Uniform1f(mu.usePaint, paintTex ? 1.f : 0.f);
    gl::ActiveTexture(GL_TEXTURE4);
    gl::BindTexture(GL_TEXTURE_2D, paintTex);
  }
  gl::BindVertexArray(g.vao);
  gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(sm.indexStart) * sizeof(uint32_t)));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(sm.indexCount / 3);
}

void Renderer::Impl::AddSprite(std::vector<float>& out, const Vector3& c, const Vector3& right, const Vector3& up,
                               const Cell& cell, const Vector4& col) {
  const Vector3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
  const Vector2 uv[4] = {{cell.u0, cell.v1}, {cell.u1, cell.v1}, {cell.u1, cell.v0}, {cell.u0, cell.v0}};
  for (int k : {0, 1, 2, 0, 2, 3}) {
    const float v[9] = {p[k].x, p[k].y, p[k].z, uv[k].x, uv[k].y, col.r, col.g, col.b, col.a};
    out.insert(out.end(), v, v + 9);
  }
}

void Renderer::Impl::DrawSprites(std::vector<float>& data, bool additive) {
  if (data.empty()) return;
  gl::UseProgram(spriteProgram);
  gl::UniformMatrix4fv(spriteViewProj, 1, GL_FALSE, &viewProj[0][0]);
  gl::Uniform1i(spriteAtlas, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, atlasTex);
  if (additive)
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
  else
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  spriteBuffer.Upload(data);
  gl::BindVertexArray(spriteBuffer.vao);
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 9));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(data.size() / 27);
}

// --- UI ------------------------------------------------------------------------------------------------

void Renderer::Impl::UiVertex(const UiVertexSource& s, Vector2 p, const Vector4& c) {
  float u = 0, v = 0;
  const Rect& r = s.full;
  if (s.mode == kUiSprite || s.mode >= kUiText) {
    const float fx = r.width > 0 ? (p.x - r.x) / r.width : 0;
    const float fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
    u = s.u0 + (s.u1 - s.u0) * fx;
    v = s.v1 + (s.v0 - s.v1) * fy;  // rows run top to bottom in the atlas
  } else if (s.mode == kUiRounded) {
    u = p.x - (r.x + r.width * 0.5f);
    v = p.y - (r.y + r.height * 0.5f);
  }
  p = uiTurn(p);
  const float vals[12] = {p.x, p.y, u, v, c.r, c.g, c.b, c.a, s.extra.x, s.extra.y, s.extra.z, s.extra.w};
  ui.insert(ui.end(), vals, vals + 12);
}

void Renderer::Impl::UiRect(const UiVertexSource& s, const Rect& r, const Vector4& c) {
  const Vector2 a{r.x, r.y}, b{r.xMax(), r.y}, cc{r.xMax(), r.yMax()}, d{r.x, r.yMax()};
  for (const Vector2& p : {a, b, cc, a, cc, d}) UiVertex(s, p, c);
}

void Renderer::Impl::UiPolygon(const UiVertexSource& s, const std::vector<Vector2>& poly, const Vector4& c) {
  for (size_t i = 1; i + 1 < poly.size(); ++i) {
    UiVertex(s, poly[0], c);
    UiVertex(s, poly[i], c);
    UiVertex(s, poly[i + 1], c);
  }
}

void Renderer::Impl::EmitImage(const engine::Image& img) {
  const Vector4 color = img.EffectiveColor();
  if (color.a <= 0.002f) return;
  Rect r = img.screenRect();
  if (r.width <= 0 || r.height <= 0) return;
  UiVertexSource s;
  const std::string& name = img.sprite;
  if (name == engine::Sprites::Rounded || name == engine::Sprites::Pill) {
    s.mode = kUiRounded;
    const float ppu = img.rectTransform() ? img.rectTransform()->pixelsPerUnit().x : 1.f;
    const float shortSide = std::min(r.width, r.height);
    const float radius = name == engine::Sprites::Pill ? shortSide * 0.5f : std::min(shortSide * 0.5f, 36.f * ppu);
    s.extra = {kUiRounded, r.width * 0.5f, r.height * 0.5f, radius};
  } else if (auto it = name.empty() || name == engine::Sprites::Plain ? cells.end() : cells.find(name);
             it != cells.end()) {
    s.mode = kUiSprite;
    s.extra.x = kUiSprite;
    s.u0 = it->second.u0;
    s.v0 = it->second.v0;
    s.u1 = it->second.u1;
    s.v1 = it->second.v1;
    if (img.preserveAspect) r = engine::Image::FitAspect(r, 1.f);  // every built-in sprite is square
  }
  s.full = r;
  if (img.type != engine::ImageType::Filled) {
    UiRect(s, r, color);
    return;
  }
  if (img.fillAmount() <= 0) return;
  if (img.fillMethod != engine::FillMethod::Radial360) {
    UiRect(s, img.FilledPart(r), color);
    return;
  }
  // Radial: a fan from the centre over the swept part of the rectangle, corners included.
  const float amount = img.fillAmount();
  const float start = std::array<float, 4>{-90.f, 0.f, 90.f, 180.f}[static_cast<size_t>(std::clamp(img.fillOrigin, 0, 3))];
  const float dir = img.fillClockwise ? -1.f : 1.f;
  const Vector2 c = r.center(), half{r.width * 0.5f, r.height * 0.5f};
  auto border = [&](float deg) {
    // Square parameter space, so the sweep matches the image's own corners.
    const Vector2 d{std::cos(deg * engine::kDeg2Rad), std::sin(deg * engine::kDeg2Rad)};
    const float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return c + d / m * half;
  };
  fan.clear();
  fan.push_back(c);
  const float sweep = 360.f * amount;
  fan.push_back(border(start));
  // The next corner (at 45 + k * 90 degrees) in the sweep direction, then every one after it.
  float next = dir < 0 ? std::floor((start - 45.f) / 90.f) * 90.f + 45.f : std::ceil((start - 45.f) / 90.f) * 90.f + 45.f;
  if (next == start) next += dir * 90.f;
  while (std::fabs(next - start) < sweep) {
    fan.push_back(border(next));
    next += dir * 90.f;
  }
  fan.push_back(border(start + dir * sweep));
  UiPolygon(s, fan, color);
}

void Renderer::Impl::EmitTextRun(std::string_view text, const Rect& box, Vector2 align, float em, bool useBold,
                                 const Vector4& color, float outline, bool wrap) {
  if (text.empty() || em <= 0.5f || color.a <= 0.002f) return;
  const Font& f = useBold ? bold : regular;
  const float k = em / f.emSize();
  f.Wrap(text, em, wrap && box.width > 0 ? box.width : 1e9f, lines);
  const float lineH = f.lineHeight() * k;
  const float blockH = lineH * static_cast<float>(lines.size()) - f.lineHeight() * k + (f.ascent() - f.descent()) * k;
  const float blockTop = box.yMax() - (box.height - blockH) * (1 - align.y);
  UiVertexSource s;
  s.mode = useBold ? kUiTextBold : kUiText;
  s.extra = {static_cast<float>(s.mode), outline, 0, 0};
  for (size_t li = 0; li < lines.size(); ++li) {
    const TextLine& line = lines[li];
    float x = box.x + (box.width - line.width) * align.x;
    const float baseline = blockTop - f.ascent() * k - lineH * static_cast<float>(li);
    uint32_t prev = 0;
    for (size_t i = line.begin; i < line.end;) {
      const uint32_t cp = NextCodepoint(text, i);
      if (prev) x += f.Kerning(prev, cp) * k;
      prev = cp;
      const Glyph& g = f.Find(cp);
      if (g.x1 > g.x0) {
        s.full = Rect::MinMax({x + g.x0 * k, baseline + g.y0 * k}, {x + g.x1 * k, baseline + g.y1 * k});
        s.u0 = g.u0;
        s.u1 = g.u1;
        s.v0 = g.v0;
        s.v1 = g.v1;
        UiRect(s, s.full, color);
      }
      x += g.advance * k;
    }
  }
}

void Renderer::Impl::EmitText(const engine::Text& t) {
  const Rect r = t.screenRect();
  const float ppu = t.rectTransform() ? t.rectTransform()->pixelsPerUnit().y : 1.f;
  EmitTextRun(t.text, r, engine::AlignmentPoint(t.alignment), t.fontSize * ppu, t.bold, t.EffectiveColor(), 0, true);
}

void Renderer::Impl::EmitWorldLabels(engine::Engine& e, const engine::Camera& cam) {
  labels.clear();
  e.FindObjectsOfType(labels);
  const float tanHalf = std::tan(cam.fieldOfView * engine::kDeg2Rad * 0.5f);
  const float sx = static_cast<float>(width) / static_cast<float>(engine::Screen::width());
  const float sy = static_cast<float>(height) / static_cast<float>(engine::Screen::height());
  // Labels never cover each other: the nearer keeps its place, the farther moves up (DeclutterLabels).
  placedLabels.clear();
  for (engine::WorldLabel* l : labels) {
    if (!l->isActiveAndEnabled() || l->text.empty()) continue;
    const Vector3 sp = cam.WorldToScreenPoint(l->worldPosition());
    if (sp.z <= cam.nearClipPlane) continue;
    const float lineH = l->size / (2 * sp.z * tanHalf) * static_cast<float>(height);
    const Font& f = l->bold ? bold : regular;
    const float em = lineH * f.emSize() / f.lineHeight();
    f.Wrap(l->text, em, 1e9f, lines);
    float w = 0;
    for (const TextLine& line : lines) w = std::max(w, line.width);
    placedLabels.push_back({l, {sp.x * sx, sp.y * sy, sp.z}, em, w, lineH * static_cast<float>(std::max<size_t>(1, lines.size())),
                            placedLabels.size()});
  }
  std::sort(placedLabels.begin(), placedLabels.end(), [](const PlacedLabel& a, const PlacedLabel& b) {
    return a.screen.z < b.screen.z || (a.screen.z == b.screen.z && a.order < b.order);
  });
  labelBoxes.clear();
  for (PlacedLabel& p : placedLabels) {
    // A label whose place is on screen is kept whole inside it, not cut at the edge.
    const float margin = p.height * 0.25f, half = p.width * 0.5f + margin;
    if (p.screen.x >= 0 && p.screen.x <= static_cast<float>(width) && half * 2 < static_cast<float>(width))
      p.screen.x = std::clamp(p.screen.x, half, static_cast<float>(width) - half);
    labelBoxes.push_back({{p.screen.x, p.screen.y}, {p.width, p.height}, p.screen.z});
  }
  engine::DeclutterLabels(labelBoxes);
  for (size_t i = 0; i < placedLabels.size(); ++i) {
    PlacedLabel& p = placedLabels[i];
    p.screen.y = labelBoxes[i].centre.y;
    const Rect box{p.screen.x, p.screen.y, 0, 0};
    EmitTextRun(p.label->text, box, {0.5f, 0.5f}, p.em, p.label->bold, p.label->color, Font::kFieldPerPixel * 2.5f, false);
  }
}

// --- Frame ---------------------------------------------------------------------------------------------

void Renderer::Impl::Render(engine::Engine& e, int w, int h) {
  const double t0 = Now(), c0 = ThreadCpuNow();
  ++frame;
  stats.drawCalls = 0;
  stats.triangles = 0;
  width = std::max(w, 1);
  height = std::max(h, 1);
  gl::Viewport(0, 0, width, height);
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  engine::Camera* cam = engine::Camera::main();
  if (cam && cam->gameObject()->engine() != &e) cam = nullptr;
  const Vector4 bg = cam ? cam->backgroundColor : Vector4(0.1f, 0.11f, 0.13f, 1);
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  engine::RenderScene* scene = engine::RenderScene::Find(e);
  if (cam && scene) {
    scene->UpdateVisibility(cam);  // the logic frame keeps only what the game reads
    viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    camPos = cam->transform().position();
    camRight = cam->transform().right();
    camUp = cam->transform().up();
    const engine::RenderSettings& rs = scene->settings;

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    // Our front faces turn clockwise on screen (see engine/render/mesh.h).
    gl::FrontFace(GL_CW);
    gl::Disable(GL_BLEND);

    gl::UseProgram(meshProgram);
    gl::UniformMatrix4fv(mu.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    gl::Uniform2f(mu.viewport, static_cast<float>(width), static_cast<float>(height));
    gl::Uniform1i(mu.tex, 3);
    gl::Uniform1i(mu.paint, 4);
    Vector3 lightDir(0, 1, 0), lightColor(0);
    if (engine::Light* l = scene->mainLight()) {
      lightDir = -engine::Normalized(l->direction());
      lightColor = l->color * l->intensity;
    }
    gl::Uniform3f(mu.lightDir, lightDir.x, lightDir.y, lightDir.z);
    gl::Uniform3f(mu.lightColor, lightColor.x, lightColor.y, lightColor.z);
    gl::Uniform3f(mu.sky, rs.ambientSky.x, rs.ambientSky.y, rs.ambientSky.z);
    gl::Uniform3f(mu.ground, rs.ambientGround.x, rs.ambientGround.y, rs.ambientGround.z);
    gl::Uniform3f(mu.fogColor, bg.r, bg.g, bg.b);
    gl::Uniform2f(mu.fog, rs.fogStart, rs.fog ? rs.fogEnd : rs.fogStart);
    gl::Uniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);

    // Outline shells first: back faces pushed out, so the mesh drawn next covers all but the rim.
    const float pixelScale = static_cast<float>(height) / 1920.f;
    gl::CullFace(GL_FRONT);
    for (engine::Outline* o : scene->outlines()) {
      outlined.clear();
      o->gameObject()->GetComponentsInChildren(outlined);
      for (engine::MeshRenderer* r : outlined) {
        if (!r->isActiveAndEnabled() || !r->isVisible()) continue;
        if (GpuMesh* g = MeshFor(*r))
          for (uint32_t sm = 0; sm < r->mesh->subMeshCount(); ++sm) DrawMesh(*r, *g, sm, nullptr, o->width * pixelScale, o->color);
      }
    }
    gl::CullFace(GL_BACK);

    transparent.clear();
    for (engine::MeshRenderer* r : scene->renderers()) {
      if (!r->isVisible()) continue;
      GpuMesh* g = MeshFor(*r);
      if (!g) continue;
      for (uint32_t sm = 0; sm < r->mesh->subMeshCount(); ++sm) {
        const engine::Material* m = r->materialFor(sm);
        if (m && (m->mode == engine::MaterialMode::Transparent || m->color.a < 0.999f)) {
          transparent.push_back({r, g, sm, glm::length2(r->worldBounds().center - camPos)});
          continue;
        }
        DrawMesh(*r, *g, sm, m, 0, {});
      }
    }

    // Blob shadows: soft dark discs on the shadow plane, fainter the higher the caster floats.
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(-1, -4);
    sprites.clear();
    const Cell& soft = cells[engine::Sprites::Soft];
    const Cell& blob = cells[engine::Sprites::Shadow];
    for (engine::MeshRenderer* r : scene->renderers()) {
      if (!r->castShadow || !r->isVisible()) continue;
      const engine::Bounds& b = r->worldBounds();
      if (b.extents.y < 0.02f) continue;  // flat things (floors, decals) cast nothing
      const float lift = b.min().y - rs.shadowPlaneY;
      if (lift < -0.25f) continue;
      // An ellipse a little wider than the footprint, so it shows around a grounded caster.
      Vector2 half = r->shadowSize > 0 ? Vector2(r->shadowSize * 0.5f) : Vector2(b.extents.x, b.extents.z) * 1.3f + 0.15f;
      const float fade = std::clamp(1 - std::max(lift, 0.f) / (std::max(half.x, half.y) * 4 + 3), 0.f, 1.f);
      const Vector3 c(b.center.x, rs.shadowPlaneY + 0.01f, b.center.z);
      AddSprite(sprites, c, Vector3(half.x, 0, 0), Vector3(0, 0, half.y), blob,
                Vector4(0.06f, 0.05f, 0.09f, rs.shadowStrength * fade));
    }
    gl::Disable(GL_CULL_FACE);
    DrawSprites(sprites, false);
    gl::Disable(GL_POLYGON_OFFSET_FILL);

    // Transparent meshes, far to near.
    std::sort(transparent.begin(), transparent.end(), [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    if (!transparent.empty()) {
      gl::Enable(GL_CULL_FACE);
      gl::UseProgram(meshProgram);
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      for (const Transparent& t : transparent) DrawMesh(*t.renderer, *t.mesh, t.subMesh, t.renderer->materialFor(t.subMesh), 0, {});
      gl::Disable(GL_CULL_FACE);
    }

    // Particles as camera-facing billboards.
    sprites.clear();
    spritesAdditive.clear();
    for (engine::ParticleSystem* ps : scene->particleSystems()) {
      if (ps->particleCount() == 0) continue;
      auto it = ps->sprite.empty() ? cells.end() : cells.find(ps->sprite);
      const Cell& cell = it != cells.end() ? it->second : soft;
      std::vector<float>& out = ps->additive ? spritesAdditive : sprites;
      for (const engine::Particle& p : ps->particles()) {
        const float half = ps->SizeOf(p) * 0.5f;
        AddSprite(out, p.position, camRight * half, camUp * half, cell, ps->ColorOf(p));
      }
    }
    DrawSprites(sprites, false);
    DrawSprites(spritesAdditive, true);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
    SweepCaches();
  }

  // Screen space: world labels under the canvases, then every root canvas back to front.
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ui.clear();
  uiTurn = {};
  if (cam) EmitWorldLabels(e, *cam);
  engine::Canvas::CollectActive(canvases, &e);
  for (engine::Canvas* c : canvases) {
    c->CollectDrawList(graphics);
    for (const engine::Graphic* g : graphics) {
      uiTurn = TurnOf(g->gameObject());
      if (auto* img = dynamic_cast<const engine::Image*>(g))
        EmitImage(*img);
      else if (auto* text = dynamic_cast<const engine::Text*>(g))
        EmitText(*text);
    }
  }
  if (!ui.empty()) {
    gl::UseProgram(uiProgram);
    gl::Uniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, atlasTex);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, fontTex);
    gl::ActiveTexture(GL_TEXTURE2);
    gl::BindTexture(GL_TEXTURE_2D, boldTex);
    gl::ActiveTexture(GL_TEXTURE0);
    uiBuffer.Upload(ui);
    gl::BindVertexArray(uiBuffer.vao);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.size() / 12));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(ui.size() / 36);
  }
  gl::BindVertexArray(0);
  stats.wallMs = (Now() - t0) * 1000.0;
  stats.cpuMs = (ThreadCpuNow() - c0) * 1000.0;
}

// --- Public --------------------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() { impl_->Destroy(); }

bool Renderer::Init(std::string* error) { return impl_->Init(error); }
void Renderer::Render(engine::Engine& engine, int width, int height) { impl_->Render(engine, width, height); }
const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // GL's rows start at the bottom; images start at the top.
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error) {
  if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3)) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace app
