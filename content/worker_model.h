#pragma once
// The worker's look: low-poly parts in seven material groups that the skin shop dresses (1 shirt,
// 2 trousers, 3 cap, 4 skin, 5 trim, 6 shoes, 7 sleeves). Each part carries a MeshColorizer.
#include "engine/core/engine.h"
#include "game/customization/player_color_changer.h"

namespace content {

struct WorkerPart {
  const char* name;  // the part's object name under the model's body
  int group;         // 1..7
};
inline constexpr WorkerPart kWorkerParts[] = {
    {"Torso", 1},     {"Legs", 2},      {"Cap", 3},   {"Head", 4},      {"Nose", 4},      {"HandL", 4},
    {"HandR", 4},     {"Visor", 5},     {"Belt", 5},  {"ShoeL", 6},     {"ShoeR", 6},     {"SleeveL", 7},
    {"SleeveR", 7}};

// Builds the parts under body, in the default worker's colours.
void BuildWorkerModel(engine::Engine& e, engine::Transform* body);
// Puts every part's colorizer found under body into its group of the changer.
void CollectWorkerColorizers(engine::Transform& body, Assets::Core::UI::PlayerColorChanger& changer);

}  // namespace content
