#pragma once
// Tuning of the yard, from assets/Yard/*.json; the values, their ranges and units are in the field
// tables of yard_data.cpp, so the members here have none. Positions are on the ground (y = 0), in
// metres, with +z away from the camera and +x to its right.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/navigation/nav_build.h"

namespace content {

// The machines the yard knows how to build; a chain entry names one of them.
enum class YardMachineKind {
  kPress,         // the car press line with its upgrade zone
  kScrapLot,      // a fenced lot with more scrap-car loot spots
  kPlayerBoard,   // the player's upgrade board
  kPartsYard,     // resource spots with car parts
  kTapBoard,      // a tap-to-upgrade board that opens more loot spots level by level
  kParking,       // the parking lot: a drop-off for whole cars, and loot spots of whole cars
};

struct YardChainEntry {
  std::string name;  // the machine's object name, so also its save keys
  YardMachineKind kind = YardMachineKind::kPress;
  int cost = 0;
  engine::Vector3 zone{0, 0, 0};  // centre of its purchase zone
  engine::Vector3 site{0, 0, 0};  // centre of what is built
  std::vector<engine::Vector3> spots;  // loot or resource spots of a lot, parts yard or tap board
  std::vector<int> levelCosts;         // tap board only: the price of each spot it opens, in order
};

struct YardChainSettings {
  static constexpr const char* Path = "Yard/Chain";
  engine::Vector3 startMoney{0, 0, 0};
  std::vector<int> startBundles;  // values of the start-money bundles; the last one is StartMoney's cost
  float hopSeconds{};     // an item's hop into a stack or pile
  int moneyPileSize{};    // a purchase zone's pile: paid bundles fly in and vanish, so it only needs room
  float formDelay{};      // a machine's forms appear this long after its state changes
  // In chain order: the first is opened by the start money, each later one when the one before it is
  // created.
  std::vector<YardChainEntry> machines;
};

struct YardPlayerSettings {
  static constexpr const char* Path = "Yard/Player";
  engine::Vector3 start{0, 0, 0};
  float angularSpeed{};
  float acceleration{};
  float takeCoolDown{};  // between two pickups from a pile
  float takeRadius{};
  int pocketSize{};      // money and parts in flight to the counters at once
  // One entry per level 0..max: walking speed, stack capacity and the comment of the upgrade row.
  std::vector<float> speedByLevel;
  std::vector<int> capacityByLevel;
  std::vector<std::string> commentByLevel;
  std::vector<int> upgradeCosts;  // from level i to i + 1
  // The carrier frame on the worker's back: which frame each level shows (0 small, 1 big), and where
  // the stack rides on it, one position index per level into stackPositions (local to the worker).
  std::vector<int> frameByLevel;
  std::vector<int> stackPositionByLevel;
  std::vector<engine::Vector3> stackPositions;
};

struct YardPressSettings {
  static constexpr const char* Path = "Yard/Press";
  std::vector<int> inputCapacityByPower;  // one per power level
  std::vector<int> powerCosts;            // from level i to i + 1
  std::vector<float> workTimeBySpeed;     // seconds per stage, one per speed level
  std::vector<int> speedCosts;
  float takeCoolDown{};  // between two scrap cars taken from the player
  // What one pressed car pays, one per power level: a stronger press takes more cars and gets more
  // out of each, so its upgrades raise income even while cars are scarce.
  std::vector<int> moneyPerCarByPower;
  float partChance{};
  int moneyStacks{};
  int moneyStackSize{};
  // The size a car is pressed to at each stage, as a share of its own (width, height, length): the line
  // spaces its slots so that cars of those lengths, one behind the other, never touch.
  std::vector<engine::Vector3> crushByStage;
};

struct YardLootSettings {
  static constexpr const char* Path = "Yard/Loot";
  std::vector<engine::Vector3> freeSpots;  // scrap-car spots there from the start
  float spawnCooldown{};
  float spawnHeight{};
  float bonusPartChance{};
  int maxLooseParts{};  // loose parts lying about at most; past it, no new bonus or press part drops
  int pileSize{};
  float pileRefill{};  // per new part, counted while the pile is not full
};

// The yard's small signs of life: money popping up where it moves, the worker's walk, the sounds.
struct YardLifeSettings {
  static constexpr const char* Path = "Yard/Life";
  float moneyPopupGather{};   // seconds of money moves added up into one popup
  float moneyPopupSeconds{};  // how long a popup rises and fades
  float moneyPopupRise{};     // metres it rises meanwhile
  float moneyPopupHeight{};   // metres above the worker it starts
  float moneyPopupSize{};    // text height in metres
  float strideMetres{};       // how far a foot swings forward and back at full speed
  float armSwingMetres{};
  float breathScale{};      // the chest's rise while standing, as a share of its height
  float breathHz{};
  float footstepVolume{};
  float ambienceVolume{};
  int confettiCount{};          // stars a purchase throws up
  float confettiAfterLoad{};   // seconds after the yard starts before a machine made is a purchase
  float popFrom{};             // a bought machine's scale as it appears
  float popSeconds{};          // its growth to full size, overshooting a little on the way
  float bumpScale{};           // an upgrade bought: the machine swells to this and settles back
  float bumpSeconds{};
  // What moves while the player does nothing.
  float flagDegrees{};      // each strip of a flag's swing about the pole
  float flagHz{};
  float beltIdleShare{};    // a waiting belt's pace, as a share of its working pace
  float pressIdleMetres{};  // a waiting press head's hover, each way
  float pressIdleHz{};
};

// How the yard's navigation mesh is baked: the agent's size, the voxel grid, and the tiles that a
// purchase bakes again (9.6 m tiles bake in under a millisecond each).
struct YardNavigationSettings {
  static constexpr const char* Path = "Yard/Navigation";
  engine::NavBuildSettings bake;
};

const YardChainSettings& YardChain();
const YardPlayerSettings& YardPlayer();
const YardPressSettings& YardPress();
const YardLootSettings& YardLoot();
const YardLifeSettings& YardLife();
const YardNavigationSettings& YardNavigation();

// Registers the loaders of the files above; LoadDataAssets loads each once at start-up.
void RegisterYardDataLoaders();
void RequireYardData();

}  // namespace content
