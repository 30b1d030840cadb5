#pragma once
// Painting meshes by touch. A PaintableMesh keeps an object's paint mask (RGBA texels on its mesh's
// second uv set, see PaintLayout); a PaintBrush lays a sphere of colour on it; a ScreenPainter paints
// where the pointer's ray from the main camera meets a paintable mesh while the pointer is held; a
// PaintClearer wipes it; ChannelCounters and a FillMeter report how much of the surface is painted,
// by area. Everything runs on the CPU and the same headless; the renderer uploads the changed
// rectangle of each mask and mixes the paint into the surface colour. No state outside the objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/painting/paint_layout.h"

namespace engine {

class Image;
class MeshRenderer;

class PaintableMesh : public Component {
 public:
  // Used when the layout is made here (Prepare): texels along each side of the mask, and the
  // sub-meshes of the renderer's mesh that take paint (empty: all).
  int resolution = 256;
  std::vector<int> paintedSubMeshes{0};
  // Share one layout between objects that paint the same mesh. Unset: Prepare builds one from the
  // MeshRenderer on this object, unwrapping its mesh first when it has no uv2.
  std::shared_ptr<const PaintLayout> layout;

  // Makes the layout if needed, puts its mesh on this object's MeshRenderer and allocates the mask.
  // Runs at Start and on first use; false (and nothing paints) without a renderer and mesh to paint.
  bool Prepare();
  bool prepared() const { return !mask_.empty(); }

  // Every covered texel within `radius` metres (world space) of `worldCenter` takes `color`; returns
  // how many texels changed.
  int PaintSphere(const Vector3& worldCenter, float radius, const Vector4& color);
  // Wipes all paint.
  void Clear();

  // Surface area (mesh space) of the painted texels and of all covered texels; coverage is their ratio.
  double paintedArea() const { return paintedArea_; }
  double countedArea() const { return layout ? layout->totalArea() : 0; }
  float coverage() const;

  // Nearest hit of a world ray on the mesh's triangles; `distance` along the normalised direction.
  bool Raycast(const Vector3& origin, const Vector3& direction, float& distance) const;

  // RGBA8, resolution x resolution, row 0 at v = 0; alpha 255 where painted (and on border texels).
  const std::vector<uint8_t>& mask() const { return mask_; }
  // Texels changed since the renderer last took them; it uploads just this rectangle.
  const PaintRect& dirtyRect() const { return dirty_; }
  PaintRect TakeDirtyRect();
  // Bumped on every change of the mask.
  uint64_t maskVersion() const { return version_; }
  MeshRenderer* renderer() const;
  // The mask plus this object's share of bookkeeping (the layout is counted once, by the layout).
  size_t memoryBytes() const;

  void Start() override { Prepare(); }

 private:
  void Set(uint32_t texel, const uint8_t rgba[4]);

  std::vector<uint8_t> mask_;
  // Per cell of the layout's search grid, the one colour (RGBA as one word) every covered texel of the
  // cell holds, or kMixedCell: a stroke over paint of its own colour then skips the cells it holds.
  std::vector<uint32_t> cellColour_;
  double paintedArea_ = 0;
  PaintRect dirty_;
  uint64_t version_ = 0;
  bool warned_ = false;
};

// A sphere of paint of one colour, `radius` metres.
class PaintBrush : public Component {
 public:
  Vector4 color{1, 0, 0, 1};
  float radius = 0.3f;

  int Paint(PaintableMesh& target, const Vector3& worldCenter) const {
    return target.PaintSphere(worldCenter, radius, color);
  }
};

// The paintable meshes under `root` (active ones only), or, without a root, every active one of the
// engine. Appends to out.
void CollectPaintables(Engine& engine, const GameObject* root, std::vector<PaintableMesh*>& out);

// While enabled and the pointer is held (a press that began on UI never paints), casts the pointer's
// ray from the main camera each frame and paints with the brush where it meets the nearest paintable
// mesh. A fast drag is filled in: the ray is also cast at points every `stepPixels` along the
// pointer's path since the last frame (at most 32 a frame), so a stroke leaves no gaps.
class ScreenPainter : public Component {
 public:
  Ref<PaintBrush> brush;    // unset: the brush on this object
  Ref<GameObject> root;     // what it paints (see CollectPaintables)
  float stepPixels = 12.f;  // of the platform's screen

  // The ray of this frame met a paintable mesh.
  bool hitThisFrame() const { return hit_; }

  void Update() override;
  void OnDisable() override { held_ = false; }

  // One ray through a screen point: paints at the nearest hit; false when it meets nothing.
  bool PaintAt(const Vector2& screenPoint);

 private:
  bool CollectTargets();  // false: nothing to paint
  bool PaintRay(const Vector2& screenPoint);

  std::vector<PaintableMesh*> targets_;  // reused every frame
  Vector2 last_{0, 0};
  bool held_ = false;
  bool hit_ = false;
};

// Wipes the paint of every paintable mesh under `root` (unset: of the whole engine).
class PaintClearer : public Component {
 public:
  Ref<GameObject> root;
  void ClearAll();

 private:
  std::vector<PaintableMesh*> targets_;
};

// Painted share of one paintable mesh's surface.
class ChannelCounter : public Component {
 public:
  Ref<PaintableMesh> paintable;  // unset: the one on this object

  PaintableMesh* target() const;
  double paintedArea() const;
  double countedArea() const;
  float coverage() const;  // 0..1; 0 when nothing is counted
};

// Painted share of the surface of every counter in its list together (by area, so a large panel
// weighs more than a small one), shown as the fill amount of its image.
class FillMeter : public Component {
 public:
  std::vector<Ref<ChannelCounter>> counters;
  Ref<Image> image;
  float fullAt = 1;  // the value at which the image shows full (a meter may count a share as done)

  float value() const;  // 0..1; 0 with no counted surface
  void LateUpdate() override;
};

}  // namespace engine
