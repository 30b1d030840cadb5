#pragma once
// A two-axis crane over a collection: its hook meets each item about to land there (registered, still
// flying) and rides along with it, and goes back to rest when the item has landed.
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace IdleByTovrin::GameLogic {

class CraneViewer final : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::ItemsCollection> _itemsCollection;
  engine::TransformRef _horizontalMover;  // moved along world z
  engine::TransformRef _verticalMover;    // moved along world y
  engine::AnimationCurve _verticalMoveCurve{{{0, 0, 1, 1}, {1, 1, 1, 1}}};
  engine::AnimationCurve _horizontalMoveCurve{{{0, 0, 1, 1}, {1, 1, 1, 1}}};

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool IsFollowing() const { return _following; }
  bool IsMoving() const { return _routine.IsRunning(); }

 private:
  engine::Routine Follow();
  engine::Routine Return();
  // One timed phase of one mover's axis (y when vertical, else z) toward target.
  engine::Routine Phase(bool vertical, float target, float duration);

  engine::TransformRef _itemTransform;
  engine::RoutineHandle _routine;
  float _startVerticalPos = 0.f;
  float _startHorizontalPos = 0.f;
  float _moveBaseDuration = 0.2f;
  float _moveVerticalDuration = 0.2f;
  float _moveHorizontalDuration = 0.3f;
  bool _following = false;
  engine::ScopedConnection _registered, _added;
};

}  // namespace IdleByTovrin::GameLogic
