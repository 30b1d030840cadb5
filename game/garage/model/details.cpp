/*
 * Shows a detail's whole or broken mesh and moves a flat wheel back up. For a wheel, _up is the
 * shared state: ResetBlendValue() lowers it, each Fix() raises it and restarts the movement
 * towards it, and Recovered() compares it with the rest position to decide whether the wheel is
 * whole again.
 */
#include "game/garage/model/details.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace Assets::Core::Cars {

void Detail::ChangeMesh() {
  if (detailMesh.empty()) return;
  engine::MeshRenderer* renderer = meshFilter.get();
  if (!renderer) return;
  const size_t index = isBroken ? 1 : 0;
  // A broken detail whose list holds only the whole mesh keeps the mesh it has.
  if (index < detailMesh.size()) renderer->mesh = detailMesh[index];
}

void Detail::FixDetail() {
  isBroken = false;
  ChangeMesh();
}

void Detail::SetMaterials(const std::vector<engine::MaterialPtr>& materials) {
  for (const auto& m : _meshes)
    if (m) m->materials = materials;
}

void Wheel::Awake() {
  if (isBroken) ResetBlendValue();
}

void Wheel::ResetBlendValue() {
  if (_mesh) _mesh->SetBlendShapeWeight(0, 100.f);
  BlendValue = 100.f;
  _up = _defaultPos - engine::Vec3::up * _yOffset;
  transform().SetLocalPosition(_up);
}

void Wheel::ClearFlat() {
  StopRoutine(_repair);
  if (_mesh) _mesh->SetBlendShapeWeight(0, 0.f);
  BlendValue = 0.f;
  _up = _defaultPos;
  transform().SetLocalPosition(_defaultPos);
}

void Wheel::Fix(float step) {
  // The target rises before the running movement is replaced, so quick presses add up; the new
  // movement starts from wherever the wheel is by then.
  _up += engine::Vec3::up * step;
  StopRoutine(_repair);
  _repair = StartRoutine(RepairMovement());
}

engine::Routine Wheel::RepairMovement() {
  const engine::Vector3 from = transform().localPosition();
  const float fromWeight = _mesh ? _mesh->GetBlendShapeWeight(0) : BlendValue;
  float t = 0.f;
  while (t < _speed) {
    t += engine::Time::deltaTime();
    const float c = _speed > 0.f ? engine::Clamp01(t / _speed) : 1.f;
    const engine::Vector3 p = from + (_up - from) * c;
    transform().SetLocalPosition(p);
    // With rest height 0 and _yOffset 0.15, a height of -0.075 gives 50, half flat.
    const float target = _yOffset != 0.f ? std::fabs(p.y / _yOffset * 100.f) : 0.f;
    BlendValue = fromWeight + (target - fromWeight) * c;
    if (_mesh) _mesh->SetBlendShapeWeight(0, std::max(0.f, BlendValue));
    co_await engine::NextFrame{};
  }
  transform().SetLocalPosition(_up);
  Recovered();
}

void Wheel::Recovered() {
  if (_up.y >= _defaultPos.y) {
    isBroken = false;
    _up = _defaultPos;
  }
}

DetailSide Door::Side() const {
  // A door without a parent counts as right, as does a point whose x scale is zero or negative.
  const engine::Transform* point = transform().parent();
  return point && point->localScale().x > 0.f ? DetailSide::Left : DetailSide::Right;
}

}  // namespace Assets::Core::Cars
