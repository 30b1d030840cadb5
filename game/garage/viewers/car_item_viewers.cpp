/*
 * Keeps a car item's visible parts in step with its property components. The viewers connect to
 * change events in OnEnable and drop the connections in OnDisable, so a disabled viewer does not
 * react. The wheel viewer also reads the slot's current values on enabling and eases later
 * pressure changes over several frames. The paint and glass viewers swap materials through
 * SetMaterialSlot, while the wheel and spoiler viewers destroy and instantiate whole models. The
 * randomizer picks its material once, at Start.
 */
#include "game/garage/viewers/car_item_viewers.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace Assets::Core::Cars {

void SetMaterialSlot(engine::MeshRenderer& renderer, int index, const engine::MaterialPtr& material) {
  if (index < 0 || !material) return;
  const size_t i = static_cast<size_t>(index);
  if (renderer.materials.size() <= i) {
    // One material A and index 3 give A, A, A and then the new material; an empty list is padded
    // with null.
    const engine::MaterialPtr last = renderer.materials.empty() ? nullptr : renderer.materials.back();
    renderer.materials.resize(i + 1, last);
  }
  renderer.materials[i] = material;
}

// --- WheelViewer ---------------------------------------------------------------------------------------

void WheelViewer::Awake() {
  // Both end rotations are fixed once from the starting pose, so repeated collapse changes do not
  // add up. A collapse of 0.4 leans the wheel 10 degrees of the 25.
  _rotationAtMinCollapse = transform().localRotation();
  _rotationAtMaxCollapse = _rotationAtMinCollapse * engine::AngleAxis(25.f, engine::Vec3::right);
}

void WheelViewer::OnEnable() {
  WheelSlot* slot = _wheelSlot.get();
  if (!slot) return;
  if (const WheelData* disk = slot->GetWheelData()) RefreshModel(disk->Template());
  RefreshCollapse(slot->Collapse());
  // Applied at once, so that enabling the wheel shows its present pressure without an animation;
  // only later changes are eased.
  RefreshPumping(slot->Pumping(), false);
  _diskChanged = slot->WheelDataChangedEvent.Connect([this](WheelData* d) { RefreshModel(d ? d->Template() : std::string()); });
  _collapseChanged = slot->CollapseChangedEvent.Connect([this](float c) { RefreshCollapse(c); });
  _pumpingChanged = slot->PumpingChangedEvent.Connect([this](float p) { RefreshPumping(p, true); });
}

void WheelViewer::OnDisable() {
  _diskChanged.Reset();
  _collapseChanged.Reset();
  _pumpingChanged.Reset();
}

void WheelViewer::RefreshModel(const std::string& templatePath) {
  // The old model goes first, and both references are cleared, so an empty or unknown path leaves
  // the wheel without a model rather than with a stale one.
  if (engine::GameObject* old = _model.get()) old->engine()->Destroy(old);
  _model.Reset();
  _meshRenderer.Reset();
  if (templatePath.empty()) return;
  engine::GameObject* model = gameObject()->engine()->Instantiate(templatePath, &transform());
  if (!model) return;  // the engine has logged the unknown path
  _model = model;
  _meshRenderer = model->GetComponentInChildren<engine::MeshRenderer>(true);
  // A new model comes with its own blend weight and position, so the stored pressure has to be
  // applied to it again.
  RefreshPumping(_pumping, true);
}

void WheelViewer::RefreshCollapse(float collapse) {
  _collapse = collapse;
  transform().SetLocalRotation(engine::Slerp(_rotationAtMinCollapse, _rotationAtMaxCollapse, collapse));
}

float WheelViewer::TargetWeight() const {
  const float q = std::clamp(_pumping, 0.f, 1.f);
  // With the default limits a pressure of 0.25 gives a weight of 75, and TargetHeight gives -0.06.
  return _bumpingBlendShapeMinValue + q * (_bumpingBlendShapeMaxValue - _bumpingBlendShapeMinValue);
}

engine::Vector3 WheelViewer::TargetHeight() const {
  const float q = std::clamp(_pumping, 0.f, 1.f);
  return _bunpingHeightMinValue + (_bunpingHeightMaxValue - _bunpingHeightMinValue) * q;
}

void WheelViewer::RefreshPumping(float pumping, bool smooth) {
  // Stored even while there is no renderer, so that RefreshModel can apply it once a model exists.
  _pumping = pumping;
  engine::MeshRenderer* r = _meshRenderer.get();
  if (!r) return;
  if (!smooth) {
    r->SetBlendShapeWeight(0, TargetWeight());
    if (engine::GameObject* m = _model.get()) m->transform().SetLocalPosition(TargetHeight());
    return;
  }
  // Each animation runs to the targets it takes at its first step; a later one simply overrides it.
  StartRoutine(Pump());
}

engine::Routine WheelViewer::Pump() {
  co_await engine::NextFrame{};  // the first step is in the frame loop, not at the call
  engine::MeshRenderer* r = _meshRenderer.get();
  engine::GameObject* m = _model.get();
  if (!r || !m) co_return;
  // Starts from what is shown now, not from the previous target, so a change in mid-animation does
  // not jump at its first step.
  const float fromWeight = r->GetBlendShapeWeight(0);
  const engine::Vector3 fromHeight = m->transform().localPosition();
  const float toWeight = TargetWeight();
  const engine::Vector3 toHeight = TargetHeight();
  // Held as references and tested after each wait, since RefreshModel may destroy the model
  // between two frames.
  engine::Ref<engine::MeshRenderer> renderer = r;
  engine::Ref<engine::GameObject> model = m;
  for (float e = 0.f; e < _speed; e += engine::Time::deltaTime()) {
    const float f = _speed > 0.f ? std::clamp(e / _speed, 0.f, 1.f) : 1.f;
    if (!renderer || !model) co_return;  // replaced by another disk meanwhile
    renderer->SetBlendShapeWeight(0, fromWeight + (toWeight - fromWeight) * f);
    model->transform().SetLocalPosition(fromHeight + (toHeight - fromHeight) * f);
    co_await engine::NextFrame{};
  }
  if (!renderer || !model) co_return;
  // The loop ends before its fraction reaches 1, so the exact targets are set here; with a _speed
  // of 0 this is the only step.
  renderer->SetBlendShapeWeight(0, toWeight);
  model->transform().SetLocalPosition(toHeight);
}

// --- paint, glass, spoiler ------------------------------------------------------------------------------

void CarcasMaterialViewer::OnEnable() {
  CarMaterialProperty* p = _carMaterialProperty.get();
  if (!p) return;
  _changed = p->CarMaterialDataChangedEvent.Connect([this](CarMaterialData* data) {
    // Data without a material leaves the present paint in place.
    if (!data || !data->Material()) return;
    for (const auto& ref : _meshRenderers)
      if (engine::MeshRenderer* r = ref.get()) SetMaterialSlot(*r, 0, data->Material());
  });
}

void GlassViewer::OnEnable() {
  GlassColorProperty* p = _glassColorProperty.get();
  if (!p) return;
  _changed = p->GlassColorDataChangedEvent.Connect([this](GlassColorData* data) {
    if (!data || !data->Material()) return;
    if (engine::MeshRenderer* body = _bodyMesh.get()) SetMaterialSlot(*body, _indexGlassMaterialOnBody, data->Material());
    const int slots[2] = {_indexGlassMaterialOnDoorLeft, _indexGlassMaterialOnDoorRight};
    // Entry 0 uses the left slot and entry 1 the right; a shorter list is allowed and entries past
    // the second are ignored.
    for (size_t i = 0; i < std::min<size_t>(2, _doorsMaterials.size()); ++i)
      if (engine::MeshRenderer* door = _doorsMaterials[i].get()) SetMaterialSlot(*door, slots[i], data->Material());
  });
}

void SpoilerViewer::OnEnable() {
  SpoilerProperty* p = _spoilerProperty.get();
  if (!p) return;
  _changed = p->SpoilerDataChangedEvent.Connect([this](SpoilerData* data) { Refresh(data); });
}

void SpoilerViewer::Refresh(SpoilerData* data) {
  if (engine::GameObject* old = _model.get()) old->engine()->Destroy(old);
  _model.Reset();
  // Null data or an empty template means no spoiler: the old one is already gone and nothing
  // replaces it.
  if (!data || data->Template().empty()) return;
  _model = gameObject()->engine()->Instantiate(data->Template(), &transform());
}

void MaterialRandomizer::Start() {
  engine::MeshRenderer* r = _meshRenderer.get();
  if (!r || _materialVariants.empty()) return;
  // The pick is used as an index, so this relies on Range leaving out its upper bound.
  const int pick = engine::Random::Range(0, static_cast<int>(_materialVariants.size()));
  SetMaterialSlot(*r, _materialId, _materialVariants[static_cast<size_t>(pick)]);
}

}  // namespace Assets::Core::Cars
