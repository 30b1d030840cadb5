/*
 * Puts the shop's current skin on the character's meshes. The shop's event carries no skin, so
 * RefreshPlayerColor asks the shop for it and walks the numbers 1 to 7, which pair a material with
 * its group of colorizers.
 */
#include "game/customization/player_color_changer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/customization/mesh_colorizer.h"
#include "game/customization/new_player_castomizer.h"

namespace Assets::Core::UI {

PlayerColorChanger::Group& PlayerColorChanger::ColorizersGroup(int n) {
  // Built in group order, so n - 1 is the slot: 3 gives slot 2. Clamping keeps the index in range:
  // 0 gives group 1 and 9 gives group 7.
  std::array<Group*, kGroupCount> groups = {&_colorizersGroup1, &_colorizersGroup2, &_colorizersGroup3, &_colorizersGroup4,
                                            &_colorizersGroup5, &_colorizersGroup6, &_colorizersGroup7};
  return *groups[static_cast<size_t>(std::clamp(n, 1, kGroupCount) - 1)];
}

void PlayerColorChanger::Awake() {
  if (NewPlayerCastomizer* shop = _newPlayerCastomizer.get())
    _changed = shop->CurrentColorDataChangedEvent.Connect([this] { RefreshPlayerColor(); });
}

void PlayerColorChanger::RefreshPlayerColor() {
  NewPlayerCastomizer* shop = _newPlayerCastomizer.get();
  auto* skin = shop ? shop->CurrentSkinData() : nullptr;
  if (!skin) return;
  engine::Log("SetPlayerSkin - " + skin->Name());
  for (int n = 1; n <= kGroupCount; ++n) {
    const engine::MaterialPtr* m = skin->MaterialAt(n);
    // Without a material for this number, the group keeps what it already wears.
    if (!m) continue;
    for (const auto& ref : ColorizersGroup(n))
      if (MeshColorizer* c = ref.get()) c->SetMaterial(*m);
  }
}

}  // namespace Assets::Core::UI
