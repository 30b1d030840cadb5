/*
 * Moves a camera rig along its local z to suit the number of items in a collection. OnEnable jumps
 * to the right distance and subscribes; a later count change sets a new target and starts the
 * ChangeDistance routine, which eases _currentPosition towards it.
 */
#include "game/feedback/camera_distance_changer.h"

#include "engine/core/time.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic::CameraLogic {

engine::Vector3 CameraDistanceChanger::Target(const engine::Transform& rig) const {
  const int count = _itemsCollection ? _itemsCollection->Count() : 0;
  const engine::Vector3& local = rig.localPosition();
  // With the defaults, 10 items give -(30 + 0.5 * 10) = -35. The rig's own x and y are kept.
  return {local.x, local.y, -(_defaultCamDistance + _camDistanceStep * static_cast<float>(count))};
}

void CameraDistanceChanger::OnEnable() {
  engine::Transform* rig = _cameraObject.get();
  if (!rig) return;
  _targetPosition = Target(*rig);
  _currentPosition = _targetPosition;
  rig->SetLocalPosition(_currentPosition);
  if (Core::CollectableItems::ItemsCollection* c = _itemsCollection.get())
    _countChanged = c->ChangeItemsCountEvent.Connect([this] { OnChangeItemsCount(); });
}

void CameraDistanceChanger::OnDisable() {
  _countChanged.Reset();
  StopRoutine(_changeDistanceRoutine);
}

void CameraDistanceChanger::OnChangeItemsCount() {
  engine::Transform* rig = _cameraObject.get();
  if (!rig) return;
  _targetPosition = Target(*rig);
  // The old ease must end first, or two routines would move the rig in the same frame.
  StopRoutine(_changeDistanceRoutine);
  _changeDistanceRoutine = StartRoutine(ChangeDistance());
}

engine::Routine CameraDistanceChanger::ChangeDistance() {
  float t = 0;
  // A time of 0 skips the loop, which also avoids the division by zero, and the rig goes straight
  // to the target.
  while (t < _changeDistanceTime) {
    t += engine::Time::deltaTime();
    const float c = engine::Clamp01(_changeDistanceCurve.Evaluate(t / _changeDistanceTime));
    // Each frame closes the fraction c of what is left, from wherever the last frame got to.
    _currentPosition = _currentPosition + (_targetPosition - _currentPosition) * c;
    // Fetched anew after each wait, since the rig may have been destroyed between frames.
    engine::Transform* rig = _cameraObject.get();
    if (!rig) co_return;
    rig->SetLocalPosition(_currentPosition);
    co_await engine::NextFrame{};
  }
  // Lands exactly on the target even if the curve does not reach 1 at its end.
  _currentPosition = _targetPosition;
  if (engine::Transform* rig = _cameraObject.get()) rig->SetLocalPosition(_currentPosition);
}

}  // namespace IdleByTovrin::GameLogic::CameraLogic
