/*
 * Draws an engine frame with OpenGL 3.3; Renderer forwards to Impl, which holds the GL objects and
 * the scratch vectors. Init links the programs, loads the fonts and bakes the sprite atlas, and
 * must succeed before Render is called. Render works in a fixed order, since later passes rely on
 * the depth and colour left by earlier ones: outline shells, opaque meshes, silhouettes, blob
 * shadows, transparent meshes, particles, and last the UI without depth. The passes share GL state
 * and reuse vectors such as sprites, so moving one means checking what it sets and clears. The
 * context must be current for all of it, the destructor included.
 */
#include "app/renderer.h"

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
#include "app/renderer_impl.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/world_label.h"

namespace app {

namespace {

// Counts from an unspecified start on a clock that never runs backward, so only differences
// between two calls mean anything.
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

// The directory from the environment comes first and the first existing file wins, so it can
// override an installed font. An unset or empty variable is skipped, and an empty result means not
// found.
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

bool Renderer::Impl::Init(std::string* error) {
  const char* missing = nullptr;
  // Has to come first, since the gl:: functions called below are looked up here.
  if (!gl::Load(&missing)) {
    *error = std::string("OpenGL 3.3 is not available (missing ") + missing + ")";
    return false;
  }
  // Each program is linked only if the one before succeeded, so error keeps the text of the first
  // failure and testing uiProgram covers all three.
  meshProgram = Link(kMeshVS, kMeshFS, error);
  spriteProgram = meshProgram ? Link(kSpriteVS, kSpriteFS, error) : 0;
  uiProgram = spriteProgram ? Link(kUiVS, kUiFS, error) : 0;
  if (!uiProgram) return false;
  auto U = [](GLuint p, const char* n) { return gl::GetUniformLocation(p, n); };
  // The values are matched by position, so their order has to follow the fields of mu. GL gives -1
  // for a uniform that the program does not use and ignores writes to it.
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
  // Sampler units are stored in the program in use, so setting them once here is enough; Render
  // binds the atlas and the two fonts to the same units 0, 1 and 2.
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
  // Rounds up to whole rows: 18 sprites at 8 per row take 3 rows, 384 pixels, and the loop below
  // raises the height to the next power of two, 512.
  const int rows = static_cast<int>((names.size() + kCols - 1) / kCols);
  const int aw = kCell * kCols;
  int ah = 1;
  while (ah < rows * kCell) ah *= 2;
  std::vector<uint8_t> atlas(static_cast<size_t>(aw) * static_cast<size_t>(ah) * 4, 0);
  std::vector<uint8_t> px;
  for (size_t i = 0; i < names.size(); ++i) {
    GenerateArt(names[i], kCell, px);
    // Cells fill row by row: sprite 10 goes to column 2 of row 1, so its corner is at (256, 128).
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

  // The sizes are floats per attribute. Those of the UI buffer add up to 12, the number that the
  // UI draw in Render divides by, so the two have to change together.
  spriteBuffer.Create({3, 2, 4});
  uiBuffer.Create({2, 2, 4, 4});
  // Counted in floats, so 16384 is about 1365 UI vertices. It is no limit: the vectors grow when
  // needed, and clearing them keeps their capacity.
  sprites.reserve(4096);
  spritesAdditive.reserve(1024);
  ui.reserve(16384);
  return true;
}

void Renderer::Impl::Destroy() {
  // meshProgram marks a renderer that has something to free. Without it the GL functions may not
  // even be loaded, and since it is reset at the end, a second call does nothing.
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
  // GL ignores a program name of 0, so programs that Init never got to need no test.
  gl::DeleteProgram(meshProgram);
  gl::DeleteProgram(spriteProgram);
  gl::DeleteProgram(uiProgram);
  meshProgram = 0;
}

// --- Frame ---------------------------------------------------------------------------------------------

void Renderer::Impl::Render(engine::Engine& e, int w, int h) {
  const double t0 = Now(), c0 = ThreadCpuNow();
  ++frame;
  stats.drawCalls = 0;
  stats.triangles = 0;
  // A drawable of size zero becomes one pixel, so that nothing below works with a zero width or
  // height.
  width = std::max(w, 1);
  height = std::max(h, 1);
  gl::Viewport(0, 0, width, height);
  // Clearing obeys the write masks, so they have to be open again before glClear or old depth and
  // colour would stay.
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  engine::Camera* cam = engine::Camera::main();
  // The main camera is looked up without naming an engine, so one that belongs to another engine
  // is dropped. Without a camera the frame is just the default background and the canvases.
  if (cam && cam->gameObject()->engine() != &e) cam = nullptr;
  const Vector4 bg = cam ? cam->backgroundColor : Vector4(0.1f, 0.11f, 0.13f, 1);
  gl::ClearColor(bg.r, bg.g, bg.b, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  engine::RenderScene* scene = engine::RenderScene::Find(e);
  if (cam && scene) {
    scene->UpdateVisibility(cam);  // the logic frame keeps only what the game reads
    // Read from right to left: world to camera first, then the projection.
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
    // Unit 4 is the one that PaintTextures::For makes active and binds to, and units 0 to 2 belong
    // to the UI, so world textures get 3.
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
    // Fog that is off is passed on as an empty range, with the end equal to the start, rather than
    // as a separate flag.
    gl::Uniform2f(mu.fog, rs.fogStart, rs.fog ? rs.fogEnd : rs.fogStart);
    gl::Uniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);

    // Outline shells first: back faces pushed out, so the mesh drawn next covers all but the rim.
    const float pixelScale = static_cast<float>(height) / 1920.f;
    // Outline widths are meant for a screen 1920 pixels high, so a width of 4 becomes 2 at a
    // height of 960.
    gl::CullFace(GL_FRONT);
    for (engine::Outline* o : scene->outlines()) {
      outlined.clear();
      o->gameObject()->GetComponentsInChildren(outlined);
      for (engine::MeshRenderer* r : outlined) {
        if (!r->isActiveAndEnabled() || !r->isVisible()) continue;
        if (GpuMesh* g = MeshFor(*r))
          for (uint32_t sm = 0; sm < r->mesh->subMeshCount(); ++sm) DrawMesh(*r, *g, sm, nullptr, o->width * pixelScale, &o->color);
      }
    }
    gl::CullFace(GL_BACK);

    // What shows through: drawn after the rest of the opaque scene, so the rest is in the depth buffer.
    silhouetted.clear();
    for (engine::Silhouette* s : scene->silhouettes()) {
      outlined.clear();
      s->gameObject()->GetComponentsInChildren(outlined);
      for (engine::MeshRenderer* r : outlined) silhouetted.push_back({r, s});
    }
    // Sorted by renderer so that shownThrough can search by halves; the null in its key makes the
    // search stop at the first pair for r.
    std::sort(silhouetted.begin(), silhouetted.end());
    auto shownThrough = [&](engine::MeshRenderer* r) {
      auto it = std::lower_bound(silhouetted.begin(), silhouetted.end(), std::pair<engine::MeshRenderer*, const engine::Silhouette*>(r, nullptr));
      return it != silhouetted.end() && it->first == r;
    };
    auto drawOpaque = [&](engine::MeshRenderer* r) {
      GpuMesh* g = MeshFor(*r);
      if (!g) return;
      for (uint32_t sm = 0; sm < r->mesh->subMeshCount(); ++sm) {
        const engine::Material* m = r->materialFor(sm);
        // Alpha decides as well as mode, so an opaque material faded to 0.5 moves to the sorted
        // pass by itself. A null material counts as opaque here.
        if (m && (m->mode == engine::MaterialMode::Transparent || m->color.a < 0.999f)) {
          // The squared distance sorts like the distance and saves a root. It is taken from the
          // centre of the whole renderer, so its sub-meshes share one depth.
          transparent.push_back({r, g, sm, glm::length2(r->worldBounds().center - camPos)});
          continue;
        }
        DrawMesh(*r, *g, sm, m, 0, nullptr);
      }
    };
    // Cleared once ahead of both opaque loops, because the silhouetted parts drawn later add to
    // the same list.
    transparent.clear();
    // Silhouetted parts are held back here; if they were already in the depth buffer, the test
    // below would compare them with themselves.
    for (engine::MeshRenderer* r : scene->renderers())
      if (r->isVisible() && !shownThrough(r)) drawOpaque(r);
    if (!silhouetted.empty()) {
      // Only where the depth already written is nearer; the parts themselves come next and cover the
      // silhouette wherever they are in plain sight, also where one part hides another.
      gl::DepthFunc(GL_GREATER);
      // With depth writes off the silhouettes leave the scene's depth as it was, so the parts
      // drawn after them are tested against the real occluders.
      gl::DepthMask(GL_FALSE);
      gl::Enable(GL_BLEND);
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      for (const auto& [r, s] : silhouetted) {
        if (!r->isActiveAndEnabled() || !r->isVisible()) continue;
        if (GpuMesh* g = MeshFor(*r))
          for (uint32_t sm = 0; sm < r->mesh->subMeshCount(); ++sm) DrawMesh(*r, *g, sm, nullptr, 0, &s->color);
      }
      gl::Disable(GL_BLEND);
      gl::DepthMask(GL_TRUE);
      gl::DepthFunc(GL_LEQUAL);
      for (const auto& [r, s] : silhouetted)
        if (r->isActiveAndEnabled() && r->isVisible()) drawOpaque(r);
    }

    // Blob shadows: soft dark discs on the shadow plane, fainter the higher the caster floats.
    gl::Enable(GL_BLEND);
    // Writes stay off from here to the end of the particles: these blended passes are hidden by
    // opaque depth but do not hide one another through it.
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Negative values pull the discs slightly toward the viewer, so they win against a floor at
    // almost the same depth instead of flickering.
    gl::PolygonOffset(-1, -4);
    sprites.clear();
    const Cell& soft = cells[engine::Sprites::Soft];
    const Cell& blob = cells[engine::Sprites::Shadow];
    for (engine::MeshRenderer* r : scene->renderers()) {
      if (!r->castShadow || !r->isVisible()) continue;
      const engine::Bounds& b = r->worldBounds();
      if (b.extents.y < 0.02f) continue;  // flat things (floors, decals) cast nothing
      // Height of the caster's lowest point above the shadow plane. Down to -0.25 it still casts,
      // which allows for a mesh that sinks a little into the ground.
      const float lift = b.min().y - rs.shadowPlaneY;
      if (lift < -0.25f) continue;
      // An ellipse a little wider than the footprint, so it shows around a grounded caster.
      Vector2 half = r->shadowSize > 0 ? Vector2(r->shadowSize * 0.5f) : Vector2(b.extents.x, b.extents.z) * 1.3f + 0.15f;
      // Large casters keep their shadow to a greater height. With half sizes 1 and 2 the divisor
      // is 2 * 4 + 3 = 11, so a lift of 5.5 leaves half the strength and 11 leaves none; a sunken
      // caster counts as lift 0.
      const float fade = std::clamp(1 - std::max(lift, 0.f) / (std::max(half.x, half.y) * 4 + 3), 0.f, 1.f);
      const Vector3 c(b.center.x, rs.shadowPlaneY + 0.01f, b.center.z);
      AddSprite(sprites, c, Vector3(half.x, 0, 0), Vector3(0, 0, half.y), blob,
                Vector4(0.06f, 0.05f, 0.09f, rs.shadowStrength * fade));
    }
    // Sprite quads are drawn without culling, so their winding does not matter.
    gl::Disable(GL_CULL_FACE);
    DrawSprites(sprites, false);
    gl::Disable(GL_POLYGON_OFFSET_FILL);

    // Transparent meshes, far to near.
    std::sort(transparent.begin(), transparent.end(), [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    if (!transparent.empty()) {
      gl::Enable(GL_CULL_FACE);
      // Sprites were drawn in between, so the mesh program and the blend function are set again.
      gl::UseProgram(meshProgram);
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      for (const Transparent& t : transparent) DrawMesh(*t.renderer, *t.mesh, t.subMesh, t.renderer->materialFor(t.subMesh), 0, nullptr);
      gl::Disable(GL_CULL_FACE);
    }

    // Particles as camera-facing billboards.
    sprites.clear();
    spritesAdditive.clear();
    for (engine::ParticleSystem* ps : scene->particleSystems()) {
      if (ps->particleCount() == 0) continue;
      // An empty or unknown sprite name falls back to the soft disc. Using find, not the index
      // operator, keeps unknown names from adding empty cells.
      auto it = ps->sprite.empty() ? cells.end() : cells.find(ps->sprite);
      const Cell& cell = it != cells.end() ? it->second : soft;
      std::vector<float>& out = ps->additive ? spritesAdditive : sprites;
      for (const engine::Particle& p : ps->particles()) {
        const float half = ps->SizeOf(p) * 0.5f;
        // The camera's right and up axes span the quad, so it faces the view from any angle; a
        // size of 1 reaches 0.5 to each side of the position.
        AddSprite(out, p.position, camRight * half, camUp * half, cell, ps->ColorOf(p));
      }
    }
    // Additive particles go last, in a batch of their own because the blend mode differs. Adding
    // gives the same sum in any order, so they need no sorting among themselves.
    DrawSprites(sprites, false);
    DrawSprites(spritesAdditive, true);
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_DEPTH_TEST);
    // Comes after the draws, so whatever this frame used already carries its number.
    SweepCaches();
  }

  // Screen space: world labels under the canvases, then every root canvas back to front.
  gl::Disable(GL_DEPTH_TEST);
  // Set again in full, because the world passes above are skipped when there is no camera or
  // scene.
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
      // Has to be set before the Emit call, and anew for each graphic, or one would take over the
      // turn of the one before it.
      uiTurn = TurnOf(g->gameObject());
      if (auto* img = dynamic_cast<const engine::Image*>(g))
        EmitImage(*img);
      else if (auto* text = dynamic_cast<const engine::Text*>(g))
        EmitText(*text);
    }
  }
  // Vertices are drawn in the order they were added, so later graphics cover earlier ones. The
  // atlas and both fonts are bound together, which lets images and text alternate without
  // splitting the draw.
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
    // 12 floats make a vertex and 36 a triangle: 720 floats are 60 vertices and 20 triangles.
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.size() / 12));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(ui.size() / 36);
  }
  gl::BindVertexArray(0);
  // Both times cover the work of issuing the frame. GL may run the commands later, so they do not
  // measure the time the GPU takes.
  stats.wallMs = (Now() - t0) * 1000.0;
  stats.cpuMs = (ThreadCpuNow() - c0) * 1000.0;
}

// --- Public --------------------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() { impl_->Destroy(); }

bool Renderer::Init(std::string* error) { return impl_->Init(error); }
void Renderer::Render(engine::Engine& engine, int width, int height) { impl_->Render(engine, width, height); }
const RenderStats& Renderer::stats() const { return impl_->stats; }

// Reads from the lower left corner of the current framebuffer and drops the alpha. Call it after
// Render and before the buffers are swapped.
void Renderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // GL's rows start at the bottom; images start at the top.
  for (int y = 0; y < height; ++y) {
    // With a height of 4, image row 0 comes from GL row 3 and image row 3 from GL row 0.
    const uint8_t* src = rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
}

}  // namespace app
