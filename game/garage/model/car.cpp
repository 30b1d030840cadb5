/*
 * Builds the car from catalogue parts and later swaps, tilts and paints them. Awake fetches the
 * catalogue service first, then fits wheels, doors and a hood of id 0, with random draws deciding
 * which parts are repaired. A replacement is fetched before the old part is destroyed, so a
 * missing id leaves the slot as it was. GetWheel and GetDoor hand parts out in turn through a
 * stored index that wraps to the first.
 */
#include "game/garage/model/car.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/garage/model/detail_service.h"
#include "game/infrastructure/services/all_services.h"

namespace Assets::Core::Cars {

namespace {

void DestroyDetail(Detail* old) {
  if (old) old->gameObject()->engine()->Destroy(old->gameObject());
}

void Mount(Detail* detail, engine::Transform* point, const engine::Vector3& position) {
  detail->transform().SetParent(point, false);
  detail->transform().SetLocalPosition(position);
  detail->transform().SetLocalRotation(engine::QuatIdentity());
}

}  // namespace

void Car::Awake() {
  _detailService = Infrastructure::Services::AllServices::Instance().Single<DetailService>();
  SetWheels(0);
  SetDoor(0);
  SetHood(0, engine::Vec3::zero);
}

// A catalogue without the id gives nothing for any slot (every slot asks for the same id), so the
// car keeps its current details untouched and writes no success line.

void Car::SetWheels(int id) {
  // A draw of 0 to 3 leaves that one wheel in its template's state while the others are repaired;
  // a higher draw repairs all four.
  const int r = engine::Random::Range(0, 5);
  if (!_detailService) return;
  for (size_t i = 0; i < _wheels.size(); ++i) {
    Wheel* wheel = _detailService->GetWheel(id);
    if (!wheel) return;
    DestroyDetail(_wheels[i].get());
    if (static_cast<int>(i) != r) {
      wheel->isBroken = false;
      wheel->ChangeMesh();
      wheel->ClearFlat();  // a template-broken wheel was flattened when it was created
    }
    Mount(wheel, _wheelPoints[i].get(), engine::Vec3::zero);
    wheel->gameObject()->SetActive(true);
    _wheels[i] = wheel;
  }
  engine::Log("<color=green>Wheels succ!</color>");
}

void Car::SetDoor(int id) {
  // Steps the turn back so that the next GetDoor returns the slot it gave last, now with its new
  // door. From the initial -1 this gives -2, and GetDoor's check for negatives brings it to 0.
  _currentIndexDoor -= 1;
  const int r = engine::Random::Range(0, 3);
  if (!_detailService) return;
  for (size_t i = 0; i < _doors.size(); ++i) {
    Door* door = _detailService->GetDoor(id);
    if (!door) return;
    DestroyDetail(_doors[i].get());
    // The reverse of the wheels: only the drawn door is repaired, and a draw of 2 repairs neither.
    if (static_cast<int>(i) == r) {
      door->isBroken = false;
      door->ChangeMesh();
    }
    Mount(door, _doorPoints[i].get(), engine::Vec3::zero);
    door->transform().SetLocalScale(engine::Vec3::one);
    _doors[i] = door;
  }
  engine::Log("<color=green>Doors succ!</color>");
}

void Car::SetHood(int id, const engine::Vector3& position) {
  const int r = engine::Random::Range(0, 10);
  if (!_detailService) return;
  Hood* hood = _detailService->GetHood(id);
  if (!hood) return;
  DestroyDetail(_hoods[0].get());
  Mount(hood, _hoodPoint.get(), position);
  if (r <= 5) {
    hood->isBroken = false;
    hood->ChangeMesh();
  }
  _hoods[0] = hood;
  engine::Log("<color=green>Hood succ!</color>");
}

void Car::SetCollapse(float value) {
  const int count = static_cast<int>(_wheels.size());
  // Pairs the points from both ends, 0 with 3 and 1 with 2, with opposite yaw. A value of 0.5 with
  // a _wheelsCollapse.x of 20 sets each x angle to 10 degrees.
  for (int j = 0; j < 2; ++j) {
    const int k = count - 1 - j;
    const float x = _wheelsCollapse.x * value;
    const float z = _wheelsCollapse.z * value;
    if (engine::Transform* p = _wheelPoints[static_cast<size_t>(j)].get()) p->SetLocalEulerAngles({x, -90.f, z});
    if (engine::Transform* p = _wheelPoints[static_cast<size_t>(k)].get()) p->SetLocalEulerAngles({x, 90.f, z});
  }
}

void Car::SetSpoiler(Spoiler* spoiler) {
  if (!spoiler || _spoiler.get() == spoiler) return;
  // The old spoiler is switched off and detached, not destroyed, so it can be mounted again; that
  // is why SetSpoiler may have to switch one on below.
  if (_spoiler) DisableSpoiler();
  _spoiler = spoiler;
  Mount(spoiler, _pointForSpoiler.get(), engine::Vec3::zero);
  if (!spoiler->gameObject()->activeInHierarchy()) spoiler->gameObject()->SetActive(true);
  engine::Log("<color=green>Spoiler succ!</color>");
}

void Car::DisableSpoiler() {
  Spoiler* spoiler = _spoiler.get();
  _spoiler.Reset();
  if (!spoiler) return;
  spoiler->gameObject()->SetActive(false);
  spoiler->transform().SetParent(nullptr);
}

Wheel* Car::GetWheel() {
  _currentIndexWheel += 1;
  if (_currentIndexWheel >= static_cast<int>(_wheels.size())) _currentIndexWheel = 0;
  return _wheels[static_cast<size_t>(_currentIndexWheel)].get();
}

Door* Car::GetDoor() {
  _currentIndexDoor += 1;
  if (_currentIndexDoor >= static_cast<int>(_doors.size()) || _currentIndexDoor < 0) _currentIndexDoor = 0;
  return _doors[static_cast<size_t>(_currentIndexDoor)].get();
}

void Car::SetColor(const std::vector<engine::MaterialPtr>& materials) {
  if (Hood* hood = GetHood()) hood->SetMaterials(materials);
  for (const auto& door : _doors)
    if (door) door->SetMaterials(materials);
  // This replaces the whole list, so if _mesh and _bodyMesh name one renderer, the glass must be
  // set after the paint.
  if (_mesh) _mesh->materials = materials;
}

void Car::SetGlassColor(const engine::MaterialPtr& material) {
  if (engine::MeshRenderer* body = _bodyMesh.get()) {
    // Slot 2 must exist before it is written. A body with one material is padded to three with
    // copies of it, and an empty one with nulls.
    if (body->materials.size() < 3) body->materials.resize(3, body->materials.empty() ? nullptr : body->materials.back());
    body->materials[2] = material;
  }
  for (const auto& door : _doors) {
    if (!door || !door->_glassMesh) continue;
    auto& mats = door->_glassMesh->materials;
    if (mats.empty()) mats.push_back(material);
    else mats[0] = material;
  }
}

}  // namespace Assets::Core::Cars
