#pragma once
// Small scene components of the yard's own: a world label that shows what a game label writes, the
// keeper of the navigation mesh while machines appear, and a switch that shows one more object per
// level of a saveable variable.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/navigation/navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_label.h"

namespace IdleByTovrin::GameLogic {
class SaveableVariable;
class Machine;
class PressLootSpawner;
class SpendMoneyArea;
}  // namespace IdleByTovrin::GameLogic
namespace Core::CollectableItems {
class ItemsCollection;
namespace Create {
class LootSpawner;
}
}  // namespace Core::CollectableItems
namespace BorderArrows {
class BorderArrow;
}

namespace content {

// Game components write a Text; the renderer draws world labels. Copies the text over after every
// Update, so the label shows the value of the frame it was written in.
class LabelFromText : public engine::Component {
 public:
  engine::Ref<engine::Text> _source;
  engine::Ref<engine::WorldLabel> _label;
  std::string _prefix;  // put before the text, e.g. a caption
  void LateUpdate() override;
};

// Re-bakes the navigation mesh when an obstacle of the yard appears or goes (a bought machine's body is
// switched on): the tiles under it, starting at the end of that frame, so the character never walks
// through what was just built.
class NavMeshKeeper : public engine::Component {
 public:
  engine::NavBuildSettings _settings;
  void Start() override;
  void LateUpdate() override;
  int BuildCount() const { return _builds; }

 private:
  bool Changed();
  std::vector<engine::Ref<engine::NavObstacle>> _obstacles;
  std::vector<bool> _active;
  uint64_t _switches = 0;  // the engine's switch stamp when the obstacles were last read
  int _builds = 0;
};

// Shows _objects[i] while the variable's value is above i: a tap board that opens one more loot spot
// per level.
class LevelActivator : public engine::Component {
 public:
  engine::Ref<IdleByTovrin::GameLogic::SaveableVariable> _variable;
  std::vector<engine::Ref<engine::GameObject>> _objects;
  void Start() override;
  void OnDestroy() override { _changed.Reset(); }

 private:
  void Apply(int level);
  engine::ScopedConnection _changed;
};

// Keeps a UI element over a place in the world: each frame after the camera has moved, its anchored
// position (from its parent's bottom-left corner, which should span the screen) is the place's
// projection; hidden while the place is behind the camera. Only in drawn frames: for what is looked at,
// never for something the pointer must find.
class ScreenFollower : public engine::Component {
 public:
  engine::TransformRef _target;
  engine::Vector3 _offset{0, 0, 0};  // world units above or beside the target
  engine::Ref<engine::RectTransform> _rect;
  void LateUpdate() override;
};

// "Drag to move" on a fresh save (the first machine not open yet), until the worker first moves.
class MoveHint : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _hint;
  engine::TransformRef _player;
  engine::Ref<IdleByTovrin::GameLogic::Machine> _firstMachine;
  float _moveDistance = 0.5f;  // metres from where the worker stood at start
  void Start() override;
  void LateUpdate() override;

 private:
  void Hide();
  engine::Vector3 _start{0, 0, 0};
  bool _watching = false;
};

// Lifts a label over the top of a stack as it grows, so the count is never drawn inside the cars.
class StackTopLabel : public engine::Component {
 public:
  engine::Ref<engine::WorldLabel> _label;
  engine::Ref<Core::CollectableItems::ItemsCollection> _stack;
  float _clearance = 0.5f;  // metres above the top item
  void LateUpdate() override;
};

// Keeps the box around a stack's items as the stack's label keep-out, so the labels behind the cars
// on the worker's back or on a pile move clear of them rather than draw over them.
class StackKeepOut : public engine::Component {
 public:
  engine::Ref<engine::LabelKeepOut> _keepOut;
  engine::Ref<Core::CollectableItems::ItemsCollection> _stack;
  float _halfWidth = 1.f;  // metres each side of an item's place, however it lies
  void LateUpdate() override;
};

// Sets what the press pays per car from the level of its power variable.
class PayByLevel : public engine::Component {
 public:
  engine::Ref<IdleByTovrin::GameLogic::SaveableVariable> _variable;
  engine::Ref<IdleByTovrin::GameLogic::PressLootSpawner> _loot;
  std::vector<int> _costByLevel;
  void Start() override;
  void OnDestroy() override { _changed.Reset(); }

 private:
  void Apply(int level);
  engine::ScopedConnection _changed;
};

// The caption of an upgrade row: what the level gives now and what the next one gives, e.g.
// "Capacity 5 → 7", and the level; "Capacity 9 · max" once there is nothing more to buy.
class UpgradeCaption : public engine::Component {
 public:
  engine::Ref<IdleByTovrin::GameLogic::SaveableVariable> _variable;
  engine::Ref<engine::Text> _caption;
  engine::Ref<engine::Text> _level;  // optional: "Lv 2"
  std::string _name;
  std::vector<std::string> _valueByLevel;  // one per level 0 .. max
  void Start() override;
  void OnDestroy() override { _changed.Reset(); }
  // The caption for a level, as shown.
  static std::string Describe(const std::string& name, const std::vector<std::string>& values, int level);

 private:
  void Show(int level);
  engine::ScopedConnection _changed;
};

// The guide: one arrow at the screen border toward what the player can do next, in this order: the
// start money on a fresh save (until the first machine opens; a restart lays it out again, but then it
// is only a repeat), the open purchase zone once the money for what is missing is there, money lying on
// the press's stacks, the press while cars ride on the back (at once when the back is full), the
// nearest scrap car once the press is built, and last the open zone itself. Hidden when none applies.
class NextZoneArrow : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::ItemsCollection> _startMoney;
  std::vector<engine::Ref<IdleByTovrin::GameLogic::SpendMoneyArea>> _zones;  // in chain order
  std::vector<engine::Ref<Core::CollectableItems::ItemsCollection>> _moneyStacks;
  engine::Ref<Core::CollectableItems::ItemsCollection> _playerStack;
  engine::Ref<engine::GameObject> _pressInput;  // active once the press is built
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  BorderArrows::BorderArrow* Arrow() const;
  engine::Transform* Target();

 private:
  engine::Transform* NearestLoot(const engine::Vector3& from);
  engine::Ref<BorderArrows::BorderArrow> _arrow;
  std::vector<engine::Ref<Core::CollectableItems::Create::LootSpawner>> _loot;
  engine::TransformRef _lootTarget;  // kept while it lies there, so the arrow does not hop between cars
};

}  // namespace content
