#pragma once
// Small scene components of the yard's own: a world label that shows what a game label writes, the
// keeper of the navigation mesh while machines appear, and a switch that shows one more object per
// level of a saveable variable.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/navigation/navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/world_label.h"

namespace IdleByTovrin::GameLogic {
class SaveableVariable;
class SpendMoneyArea;
}  // namespace IdleByTovrin::GameLogic
namespace Core::CollectableItems {
class ItemsCollection;
}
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
// switched on), at the end of that frame, so the character never walks through what was just built.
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

// One arrow at the screen border toward where the player should go next: the start money while any
// of it lies there, then the first open purchase zone of the chain; hidden when neither is there.
class NextZoneArrow : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::ItemsCollection> _startMoney;
  std::vector<engine::Ref<IdleByTovrin::GameLogic::SpendMoneyArea>> _zones;  // in chain order
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  BorderArrows::BorderArrow* Arrow() const;
  engine::Transform* Target() const;

 private:
  engine::Ref<BorderArrows::BorderArrow> _arrow;
};

}  // namespace content
