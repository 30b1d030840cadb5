#pragma once
// A yard door with an animation controller, and the trigger in front of it that keeps it open while
// anything is inside.
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class Door : public engine::Component {
 public:
  static constexpr const char* IsOpenParameter = "IsOpen";

  bool _defaultOpenState = false;
  engine::Ref<engine::Animator> _animator;  // the one on this object when left empty

  void Awake() override;
  void Start() override { SetIsOpen(_defaultOpenState); }

  bool IsOpen() const { return _isOpen; }
  void SetIsOpen(bool open);

 private:
  bool _isOpen = false;
};

class DoorOpener : public engine::Component {
 public:
  engine::Ref<Door> _door;

  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  size_t ObjectCount() const { return _objects.size(); }

 private:
  std::vector<engine::Ref<engine::GameObject>> _objects;
};

}  // namespace IdleByTovrin::GameLogic
