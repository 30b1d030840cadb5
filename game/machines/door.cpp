/*
 * Passes a door's open flag to its animator, and drives it from a trigger that lists the objects
 * inside. An entry opens the door; an exit closes it only when the list is left empty.
 */
#include "game/machines/door.h"

#include <algorithm>

#include "engine/physics/collider.h"

namespace IdleByTovrin::GameLogic {

void Door::Awake() {
  if (!_animator) _animator = GetComponent<engine::Animator>();
}

void Door::SetIsOpen(bool open) {
  _isOpen = open;
  if (engine::Animator* a = _animator.get()) a->SetBool(IsOpenParameter, open);
}

void DoorOpener::OnTriggerEnter(engine::Collider* other) {
  if (!other) return;
  engine::GameObject* go = other->gameObject();
  if (std::find(_objects.begin(), _objects.end(), engine::Ref<engine::GameObject>(go)) == _objects.end())
    _objects.emplace_back(go);
  if (Door* d = _door.get()) d->SetIsOpen(true);
}

void DoorOpener::OnTriggerExit(engine::Collider* other) {
  if (!other) return;
  // Wrapped in a Ref to compare with the entries. With A and B inside, A's exit leaves one entry
  // and the door stays open; B's exit closes it.
  const engine::Ref<engine::GameObject> go(other->gameObject());
  std::erase(_objects, go);
  // Exits always come before an object's memory goes, but a ref that has emptied anyway holds nothing open.
  std::erase_if(_objects, [](const engine::Ref<engine::GameObject>& r) { return !r; });
  if (_objects.empty())
    if (Door* d = _door.get()) d->SetIsOpen(false);
}

}  // namespace IdleByTovrin::GameLogic
