#pragma once
// Backs the camera away as the player's stack grows, so a tall stack stays in the frame. The rig's
// local depth is the distance: -(default + step * items). A change eases there over a few frames; a
// new count restarts the ease from wherever the rig is then.
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace IdleByTovrin::GameLogic::CameraLogic {

class CameraDistanceChanger : public engine::Component {
 public:
  engine::TransformRef _cameraObject;  // the rig part whose local z is the distance
  engine::Ref<Core::CollectableItems::ItemsCollection> _itemsCollection;
  float _defaultCamDistance = 30.f;
  float _camDistanceStep = 0.5f;  // extra distance per item
  float _changeDistanceTime = 0.5f;
  // At t / _changeDistanceTime: the fraction of the remaining gap closed in that frame.
  engine::AnimationCurve _changeDistanceCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);

  void OnEnable() override;
  void OnDisable() override;
  void OnChangeItemsCount();

  engine::Vector3 TargetPosition() const { return _targetPosition; }
  bool IsChanging() const { return _changeDistanceRoutine.IsRunning(); }

 private:
  engine::Routine ChangeDistance();
  engine::Vector3 Target(const engine::Transform& rig) const;

  engine::RoutineHandle _changeDistanceRoutine;
  engine::Vector3 _targetPosition{0, 0, 0};
  engine::Vector3 _currentPosition{0, 0, 0};
  engine::ScopedConnection _countChanged;
};

}  // namespace IdleByTovrin::GameLogic::CameraLogic
