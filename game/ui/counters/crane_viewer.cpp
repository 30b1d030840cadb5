/*
 * Drives two transforms, one along world y and one along world z, from a collection's events.
 * Registration stores the item's transform and starts Follow, which lifts, travels, lowers and
 * then copies the item's position each frame. The added event replaces that with Return, which
 * heads for the rest positions recorded in Start. Both use the single _routine handle, so a new
 * event cuts short the move under way.
 */
#include "game/ui/counters/crane_viewer.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;

void CraneViewer::Awake() {
  ItemsCollection* c = _itemsCollection.get();
  if (!c) return;
  _registered = c->ItemRegisteredEvent.Connect([this](Item* item) {
    if (!item) return;
    _itemTransform = &item->Transform();
    _routine.Stop();
    _routine = StartRoutine(Follow());
  });
  _added = c->ItemAddedEvent.Connect([this](Item*) {
    _routine.Stop();
    _routine = StartRoutine(Return());
  });
}

void CraneViewer::Start() {
  if (engine::Transform* v = _verticalMover.get()) _startVerticalPos = v->position().y;
  if (engine::Transform* h = _horizontalMover.get()) _startHorizontalPos = h->position().z;
}

void CraneViewer::OnDestroy() {
  _registered.Reset();
  _added.Reset();
}

engine::Routine CraneViewer::Phase(bool vertical, float target, float duration) {
  engine::Transform* mover = vertical ? _verticalMover.get() : _horizontalMover.get();
  if (!mover) co_return;
  const engine::AnimationCurve& curve = vertical ? _verticalMoveCurve : _horizontalMoveCurve;
  // Read on entry, so a phase that follows an interrupted move continues from where the mover
  // stands.
  const float start = vertical ? mover->position().y : mover->position().z;
  for (float t = 0.f; t < duration;) {
    t += engine::Time::deltaTime();
    // The last frame can carry t past duration; the clamp keeps the mover from overshooting. From
    // 4 to 2, f = 0.25 gives 3.5.
    const float f = std::clamp(curve.Evaluate(t / duration), 0.f, 1.f);
    engine::Vector3 p = mover->position();
    (vertical ? p.y : p.z) = start + (target - start) * f;
    mover->SetPosition(p);
    co_await engine::NextFrame{};
  }
}

engine::Routine CraneViewer::Follow() {
  _following = true;
  co_await Phase(true, _startVerticalPos, _moveBaseDuration);
  // The item can vanish during a phase, so its reference is read again before each one. The target
  // is sampled once; the loop below closes whatever gap the item's flight leaves.
  if (engine::Transform* item = _itemTransform.get()) co_await Phase(false, item->position().z, _moveHorizontalDuration);
  if (engine::Transform* item = _itemTransform.get()) co_await Phase(true, item->position().y, _moveVerticalDuration);
  for (;;) {
    engine::Transform* item = _itemTransform.get();
    if (!item) break;
    if (engine::Transform* h = _horizontalMover.get()) {
      engine::Vector3 p = h->position();
      p.z = item->position().z;
      h->SetPosition(p);
    }
    if (engine::Transform* v = _verticalMover.get()) {
      engine::Vector3 p = v->position();
      p.y = item->position().y;
      v->SetPosition(p);
    }
    co_await engine::NextFrame{};
  }
  _following = false;
}

engine::Routine CraneViewer::Return() {
  // A stopped Follow never reaches its own last line, so the flag is cleared here.
  _following = false;
  co_await Phase(true, _startVerticalPos, _moveVerticalDuration);
  co_await Phase(false, _startHorizontalPos, _moveHorizontalDuration);
}

}  // namespace IdleByTovrin::GameLogic
