/*
 * Two animator parameters are fed by two routes: the stack flag is pushed by the collection's
 * count event, while the speed is polled from the mover in Update. Awake settles which animator
 * both routes write to, so until it has run they do nothing.
 */
#include "game/characters/item_mover_animation_controller.h"

#include "engine/core/animator.h"
#include "game/characters/agent_mover.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic {

void ItemMoverAnimationController::Awake() {
  engine::Animator* animator = GetComponent<engine::Animator>();
  if (!animator) animator = gameObject()->AddComponent<engine::Animator>();
  _animator = animator;
}

void ItemMoverAnimationController::Start() {
  // Nothing is written now: until the stack first changes the controller keeps its own default.
  if (auto* collection = _itemsCollection.get())
    _countChanged = collection->ChangeItemsCountEvent.Connect([this] { OnChangeItemsCount(); });
}

void ItemMoverAnimationController::OnChangeItemsCount() {
  auto* collection = _itemsCollection.get();
  engine::Animator* animator = _animator.get();
  if (collection && animator) animator->SetBool(kStackIsEmpty, collection->IsEmpty());
}

void ItemMoverAnimationController::Update() {
  AgentMover* mover = _mover.get();
  engine::Animator* animator = _animator.get();
  if (!mover || !animator) return;
  // The factor turns units per second into a playback rate: a velocity of length 4 gives 4 * 0.125
  // = 0.5, half the normal rate.
  animator->SetFloat(kSpeed, engine::Magnitude(mover->CurrentVelocity()) * kSpeedFactor);
}

// The handler captures this component, so the connection must not outlive it.
void ItemMoverAnimationController::OnDestroy() { _countChanged.Reset(); }

}  // namespace IdleByTovrin::GameLogic
