#pragma once
// The awards roll of the HUD: its offer button, its window with the strip of prize cards and the card
// resource, tuned by assets/Hud/AwardsRoll.json.
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/engine.h"
#include "engine/data/data_assets.h"
#include "game/awards/award_prize.h"

namespace content {

namespace awards_names {
inline constexpr const char* kAwardsRollButton = "AwardsRollButton";  // the offer control
inline constexpr const char* kAwardsRollPopup = "AwardsRollPopup";
inline constexpr const char* kTakePrizeButton = "TakePrizeButton";
inline constexpr const char* kCloseAwardsButton = "CloseAwardsButton";
inline constexpr const char* kAwardPrizeCard = "Prefabs/UI/AwardPrize";
}  // namespace awards_names

struct AwardsRollSettings {
  static constexpr const char* Path = "Hud/AwardsRoll";
  // Values, ranges and units: the field table of awards_content.cpp and assets/Hud/AwardsRoll.json.
  float cooldown{};  // from the start, and from each close, to the next offer
  std::string variable;      // a saveable variable's name that must reach variableLevel first; empty: none
  int variableLevel = 0;
  bool onlyAddsPack = false;  // offer only to players in the "AddsPack" bucket
  int rollStart{};
  float slotSize{};
  float offset{};
  float rollDuration{};
  engine::AnimationCurve rollCurve;
  std::vector<AwardsRoll::AwardPrizeData> prizes;  // at least rollStart + 4
};

// Parses one settings file; a fault is an engine::DataError naming the field.
AwardsRollSettings LoadAwardsRollSettings(const engine::JsonNode& node);
void RegisterAwardsRollLoader();
const AwardsRollSettings& AwardsRollTuning();

void RegisterAwardsPrefabs(engine::Engine& e);
// The offer button at the top left under the skins button and the roll's window.
engine::GameObject* AddAwardsRoll(engine::Engine& e, engine::GameObject* hud);  // returns the window's root

}  // namespace content
