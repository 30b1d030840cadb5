#pragma once
// Dresses the character in the shop's current skin: material N of the skin goes on every colorizer of
// group N, once at start and whenever the shop selects a skin.
#include <array>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Assets::Core::UI {

class MeshColorizer;
class NewPlayerCastomizer;

class PlayerColorChanger : public engine::Component {
 public:
  static constexpr int kGroupCount = 7;
  using Group = std::vector<engine::Ref<MeshColorizer>>;

  engine::Ref<NewPlayerCastomizer> _newPlayerCastomizer;
  Group _colorizersGroup1, _colorizersGroup2, _colorizersGroup3, _colorizersGroup4, _colorizersGroup5, _colorizersGroup6,
      _colorizersGroup7;

  // 1..7.
  Group& ColorizersGroup(int n);

  void Awake() override;
  void Start() override { RefreshPlayerColor(); }
  void OnDestroy() override { _changed.Reset(); }

  void RefreshPlayerColor();

 private:
  engine::ScopedConnection _changed;
};

}  // namespace Assets::Core::UI
