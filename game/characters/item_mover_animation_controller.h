#pragma once
// Drives the character's walk and carry poses: "Speed" follows the mover's velocity every frame,
// "StackIsEmpty" follows the back stack whenever its count changes.
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/animator.h"
#include "engine/core/object.h"
#include "game/characters/agent_mover.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic {

class ItemMoverAnimationController : public engine::Component {
 public:
  static constexpr std::string_view kSpeed = "Speed";
  static constexpr std::string_view kStackIsEmpty = "StackIsEmpty";
  // The walk cycle plays at normal rate at 8 units per second.
  static constexpr float kSpeedFactor = 0.125f;

  engine::Ref<Core::CollectableItems::ItemsCollection> _itemsCollection;
  engine::Ref<AgentMover> _mover;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  engine::Animator* AnimatorComponent() const { return _animator.get(); }

 private:
  void OnChangeItemsCount();

  engine::Ref<engine::Animator> _animator;
  engine::ScopedConnection _countChanged;
};

}  // namespace IdleByTovrin::GameLogic
