#pragma once
// A car assembled from catalogue details: four wheels, two doors and a hood built at creation with a
// random pattern of damage, and a spoiler mounted on request. It owns the details it creates.
#include <array>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/render.h"
#include "game/garage/model/details.h"

namespace Assets::Core::Cars {

class DetailService;

class Car final : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> _mesh;  // the body; receives paint
  std::array<engine::Ref<Wheel>, 4> _wheels;
  std::array<engine::Ref<Door>, 2> _doors;
  std::array<engine::Ref<Hood>, 1> _hoods;
  engine::Ref<engine::MeshRenderer> _bodyMesh;  // material slot 2 is the windscreen
  std::array<engine::TransformRef, 4> _wheelPoints;  // same order as _wheels
  std::array<engine::TransformRef, 2> _doorPoints;
  engine::TransformRef _hoodPoint;
  engine::Vector3 _wheelsCollapse{0, 0, 0};  // degrees at full collapse; x and z are used
  engine::TransformRef _pointForSpoiler;
  engine::Ref<Spoiler> _spoiler;
  float _currentCollapse = 0;
  int _currentIndexWheel = -1;
  int _currentIndexDoor = -1;
  DetailService* _detailService = nullptr;

  engine::MeshRenderer* Mesh() const { return _mesh.get(); }
  engine::Transform* PointForSpoiler() const { return _pointForSpoiler.get(); }

  void Awake() override;

  // When the catalogue has no detail of the id, the car keeps the details it has (see the .cpp).
  void SetWheels(int id);
  void SetDoor(int id);
  void SetHood(int id, const engine::Vector3& position);
  void SetCollapse(float value);
  void SetSpoiler(Spoiler* spoiler);
  void DisableSpoiler();
  Wheel* GetWheel();
  Door* GetDoor();
  Hood* GetHood() const { return _hoods[0].get(); }
  void ClearWheelIndex() { _currentIndexWheel = 2; }
  void ClearDoorIndex() { _currentIndexDoor = 0; }
  void SetColor(const std::vector<engine::MaterialPtr>& materials);
  void SetGlassColor(const engine::MaterialPtr& material);
};

}  // namespace Assets::Core::Cars
