#pragma once
// What the renderer's files share: the GL helpers and the renderer's own state. Only app/renderer*.cpp
// include it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/font.h"
#include "app/gl_api.h"
#include "app/paint_textures.h"
#include "app/renderer.h"
#include "engine/core/math.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/world_label.h"

namespace app {

namespace render_internal {

using engine::Matrix4;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Shader sources (renderer_shaders.cpp).
extern const char* kMeshVS;
extern const char* kMeshFS;
extern const char* kSpriteVS;
extern const char* kSpriteFS;
extern const char* kUiVS;
extern const char* kUiFS;

enum UiMode { kUiPlain = 0, kUiSprite = 1, kUiRounded = 2, kUiText = 3, kUiTextBold = 4 };

// A linked program from two shader sources; 0 with the reason in *error.
GLuint Link(const char* vs, const char* fs, std::string* error);
GLuint MakeTexture(int w, int h, GLenum format, const uint8_t* pixels, bool repeat, bool mipmaps);
// Attribute layout of a float-interleaved buffer: sizes of attributes 0..n-1.
void SetLayout(std::initializer_list<int> sizes);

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

// Every turn from go up to its root canvas (renderer_ui.cpp).
UiTurn TurnOf(const engine::GameObject* go);

}  // namespace render_internal

using namespace render_internal;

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
  std::vector<std::pair<engine::MeshRenderer*, const engine::Silhouette*>> silhouetted;  // sorted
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
  std::vector<engine::LabelKeepOut*> keepOuts;
  std::vector<engine::LabelScreenKeepOut*> screenKeepOuts;
  struct PlacedLabel {
    engine::WorldLabel* label;  // none for a keep-out's outline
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
                float outlinePixels, const Vector4* flatColor);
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

}  // namespace app
