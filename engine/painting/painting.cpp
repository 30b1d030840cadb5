/*
 * Turns a screen point into a ray, finds the nearest target it hits and writes a sphere of colour
 * into that target's mask. Painting and ray casting both call Prepare first, because neither the
 * layout nor the mask need exist before it succeeds. Texel writes gather in a dirty rectangle, and
 * a version number rises when the mask changes. Painted area is summed as texels get their first
 * coat, so the counters and the fill meter read coverage without scanning the mask.
 */
#include "engine/painting/painting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

uint8_t Byte(float f) { return static_cast<uint8_t>(std::lround(Clamp01(f) * 255.f)); }

// Copying keeps the bytes in memory order, so two words are equal exactly when all four channels
// are. The number itself depends on byte order and is only compared.
uint32_t Word(const uint8_t rgba[4]) {
  uint32_t w;
  std::memcpy(&w, rgba, 4);
  return w;
}

// Alpha 1 is never a texel's: texels are unpainted (all 0) or painted (alpha 255).
const uint32_t kMixedCell = [] {
  const uint8_t mixed[4] = {0, 0, 0, 1};
  return Word(mixed);
}();

// Slab test of a ray against a box; misses behind the origin.
bool RayHitsBox(const Bounds& b, const Vector3& o, const Vector3& d) {
  // Starting at 0 drops whatever lies behind the origin, and an origin inside the box still counts
  // as a hit.
  float t0 = 0, t1 = 1e30f;
  const Vector3 mn = b.min(), mx = b.max();
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this pair of planes never crosses them, so it can hit only if it already
    // starts between them; dividing would give infinity or NaN.
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < mn[a] || o[a] > mx[a]) return false;
      continue;
    }
    float ta = (mn[a] - o[a]) / d[a], tb = (mx[a] - o[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // The spans inside each slab must overlap: x over 2..4 and y over 5..6 leave t0 = 5, t1 = 4, a
    // miss.
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

// --- PaintableMesh --------------------------------------------------------------------------------------

MeshRenderer* PaintableMesh::renderer() const { return GetComponent<MeshRenderer>(); }

bool PaintableMesh::Prepare() {
  // A filled mask marks preparation as finished, so later changes to resolution or
  // paintedSubMeshes are not picked up here.
  if (!mask_.empty()) return true;
  MeshRenderer* r = renderer();
  if (!layout) {
    MeshPtr m = r ? r->mesh : nullptr;
    if (m && m->uv2.size() != m->vertexCount()) m = UnwrapForPaint(*m, paintedSubMeshes, resolution);
    if (m) layout = PaintLayout::Build(m, resolution, paintedSubMeshes);
    if (!layout) {
      // Said once: Prepare is asked again on every use.
      if (!warned_) Log("PaintableMesh on " + gameObject()->name() + ": no mesh that can take paint");
      warned_ = true;
      return false;
    }
  }
  // The mask is addressed by the uv2 of the layout's mesh, so the renderer has to draw that same
  // mesh.
  if (r && r->mesh != layout->mesh()) r->mesh = layout->mesh();
  const int res = layout->resolution();
  mask_.assign(static_cast<size_t>(res) * static_cast<size_t>(res) * 4, 0);
  cellColour_.assign(layout->cellCount(), 0);
  // The whole mask starts dirty, so the first rectangle taken covers all of it.
  dirty_ = {0, 0, res, res};
  ++version_;
  return true;
}

// Texel is row * resolution + column: at 256 wide, 515 is x 3, y 2. Area and version are left to
// PaintSphere.
void PaintableMesh::Set(uint32_t texel, const uint8_t rgba[4]) {
  uint8_t* p = mask_.data() + static_cast<size_t>(texel) * 4;
  std::memcpy(p, rgba, 4);
  const int res = layout->resolution();
  dirty_.Add(static_cast<int>(texel % static_cast<uint32_t>(res)), static_cast<int>(texel / static_cast<uint32_t>(res)));
}

int PaintableMesh::PaintSphere(const Vector3& worldCenter, float radius, const Vector4& color) {
  if (!Prepare()) return 0;
  const Matrix4 toWorld = transform().localToWorldMatrix();
  const Vector3 center = Vector3(glm::inverse(toWorld) * Vector4(worldCenter, 1));
  // Alpha is the painted flag, so it is 255 whatever alpha the brush colour has.
  const uint8_t rgba[4] = {Byte(color.r), Byte(color.g), Byte(color.b), 255};
  const uint32_t word = Word(rgba);
  int changed = 0;
  int changedBefore = 0;
  layout->ForEachInSphereByCell(
      center, radius, glm::mat3(toWorld),
      [&](size_t cell) {
        // Remembered so that the closing callback can tell whether this cell changed.
        changedBefore = changed;
        return cellColour_[cell] != word;
      },
      [&](size_t i) {
        const uint32_t t = layout->texel(i);
        const uint8_t* p = mask_.data() + static_cast<size_t>(t) * 4;
        if (std::memcmp(p, rgba, 4) == 0) return;
        // Only a first coat adds area; repainting in another colour leaves coverage as it was.
        // Border texels stand for no surface and add none.
        if (p[3] == 0) paintedArea_ += layout->area(i);
        Set(t, rgba);
        for (uint32_t b : layout->border(i)) Set(b, rgba);
        ++changed;
      },
      [&](size_t cell, bool whole) {
        // A cell wholly inside now holds one colour even if no texel changed. A partly covered
        // cell becomes mixed only if something changed; otherwise its old word still holds. The
        // mixed word never equals a brush word, so such a cell is always looked into again.
        if (whole)
          cellColour_[cell] = word;
        else if (changed != changedBefore)
          cellColour_[cell] = kMixedCell;
      });
  if (changed) ++version_;
  return changed;
}

void PaintableMesh::Clear() {
  if (mask_.empty() || paintedArea_ == 0) return;
  std::fill(mask_.begin(), mask_.end(), 0);
  std::fill(cellColour_.begin(), cellColour_.end(), 0);
  paintedArea_ = 0;
  dirty_ = {0, 0, layout->resolution(), layout->resolution()};
  ++version_;
}

float PaintableMesh::coverage() const {
  const double total = countedArea();
  // Rounding in the running sum could carry it slightly past the total, hence the cap.
  return total > 0 ? static_cast<float>(std::min(1.0, paintedArea_ / total)) : 0.f;
}

bool PaintableMesh::Raycast(const Vector3& origin, const Vector3& direction, float& distance) const {
  // A ray may be the first use of the object, so this const method can still build the layout and
  // mask.
  if (!const_cast<PaintableMesh*>(this)->Prepare()) return false;
  const float len = glm::length(direction);
  if (!(len > 0)) return false;
  const Vector3 d = direction / len;
  const Mesh& mesh = *layout->mesh();
  const Matrix4 toWorld = transform().localToWorldMatrix();
  // The world box rejects most misses before the mesh's triangles are tested.
  if (!RayHitsBox(mesh.bounds().Transformed(toWorld), origin, d)) return false;
  // Mesh space keeps the ray's parameter: origin + t * d in the world is lo + t * ld here.
  const Matrix4 toLocal = glm::inverse(toWorld);
  const Vector3 lo = Vector3(toLocal * Vector4(origin, 1));
  // Must stay unnormalised: under a scale of 2, ld is 0.5 long, so a gap of 3 in mesh space gives
  // distance 6 in world units.
  const Vector3 ld = glm::mat3(toLocal) * d;
  return RaycastMesh(mesh, lo, ld, distance);
}

PaintRect PaintableMesh::TakeDirtyRect() {
  const PaintRect r = dirty_;
  dirty_ = {};
  return r;
}

size_t PaintableMesh::memoryBytes() const {
  return sizeof(*this) + mask_.capacity() + cellColour_.capacity() * sizeof(uint32_t);
}

// --- Finding targets ------------------------------------------------------------------------------------

void CollectPaintables(Engine& engine, const GameObject* root, std::vector<PaintableMesh*>& out) {
  if (root)
    root->GetComponentsInChildren(out);
  else
    engine.FindObjectsOfType(out);
}

// --- ScreenPainter --------------------------------------------------------------------------------------

void ScreenPainter::Update() {
  // Cleared first, so every early return reports no hit.
  hit_ = false;
  const Input& in = Input::Instance();
  if (!in.GetPointer()) {
    held_ = false;
    return;
  }
  if (const EventSystem* es = EventSystem::current(); es && es->PointerCapturedByUI()) {
    // Dropping the stroke makes the next painted frame start at its own point instead of joining
    // up with last_.
    held_ = false;
    return;
  }
  const Vector2 p = in.pointerPosition();
  if (!CollectTargets()) return;
  if (held_ && !in.GetPointerDown()) {
    // A 30 pixel move at 12 per step gives ceil(2.5) = 3 rays, the last at p. A still pointer
    // casts one; beyond 384 pixels the 32 rays spread wider.
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(p - last_) / std::max(stepPixels, 1.f))), 1, 32);
    for (int k = 1; k <= steps; ++k)
      hit_ = PaintRay(last_ + (p - last_) * (static_cast<float>(k) / static_cast<float>(steps))) || hit_;
  } else {
    hit_ = PaintRay(p);
  }
  // Set even after a miss, so a drag that enters a mesh from outside is filled in too.
  held_ = true;
  last_ = p;
}

bool ScreenPainter::PaintAt(const Vector2& screenPoint) { return CollectTargets() && PaintRay(screenPoint); }

bool ScreenPainter::CollectTargets() {
  targets_.clear();
  // A root that was set and is gone paints nothing (rather than everything).
  if (root.handle().index && !root) return false;
  CollectPaintables(*gameObject()->engine(), root.get(), targets_);
  return !targets_.empty();
}

bool ScreenPainter::PaintRay(const Vector2& screenPoint) {
  const Camera* cam = Camera::main();
  if (!cam || cam->gameObject()->engine() != gameObject()->engine()) return false;
  const PaintBrush* b = brush ? brush.get() : GetComponent<PaintBrush>();
  if (!b) return false;
  Vector3 o, d;
  cam->ScreenPointToRay(screenPoint, o, d);
  PaintableMesh* best = nullptr;
  float bestDistance = 0;
  for (PaintableMesh* t : targets_) {
    float dist;
    // Distances are in world units along the same ray, so they compare across objects of different
    // scale; a tie keeps the earlier target.
    if (t->isActiveAndEnabled() && t->Raycast(o, d, dist) && (!best || dist < bestDistance)) {
      best = t;
      bestDistance = dist;
    }
  }
  if (!best) return false;
  b->Paint(*best, o + d * bestDistance);
  return true;
}

// --- PaintClearer ---------------------------------------------------------------------------------------

void PaintClearer::ClearAll() {
  targets_.clear();
  if (root.handle().index && !root) return;
  CollectPaintables(*gameObject()->engine(), root.get(), targets_);
  for (PaintableMesh* t : targets_) t->Clear();
}

// --- Counters -------------------------------------------------------------------------------------------

PaintableMesh* ChannelCounter::target() const {
  // A reference that was set decides alone; there is no falling back to this object's own mesh.
  if (paintable.handle().index) return paintable.get();
  return GetComponent<PaintableMesh>();
}

double ChannelCounter::paintedArea() const {
  const PaintableMesh* t = target();
  return t ? t->paintedArea() : 0;
}

double ChannelCounter::countedArea() const {
  const PaintableMesh* t = target();
  return t ? t->countedArea() : 0;
}

float ChannelCounter::coverage() const {
  const PaintableMesh* t = target();
  return t ? t->coverage() : 0.f;
}

float FillMeter::value() const {
  // Sums come before the division: with areas 9 and 1 and only the small one painted, the value is
  // 0.1, not 0.5.
  double painted = 0, counted = 0;
  for (const Ref<ChannelCounter>& c : counters)
    if (const ChannelCounter* counter = c.get()) {
      painted += counter->paintedArea();
      counted += counter->countedArea();
    }
  return counted > 0 ? static_cast<float>(std::min(1.0, painted / counted)) : 0.f;
}

void FillMeter::LateUpdate() {
  // With fullAt 0.8, a value of 0.4 fills half the image.
  if (Image* img = image.get()) img->SetFillAmount(fullAt > 0 ? value() / fullAt : 1.f);
}

}  // namespace engine
