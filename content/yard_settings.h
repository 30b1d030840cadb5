#pragma once
// Tuning of the yard, from assets/Yard/*.json. Positions are on the ground (y = 0), in metres, with +z
// away from the camera and +x to its right.
#include <string>
#include <vector>

#include "engine/core/math.h"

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
  // In chain order: the first is opened by the start money, each later one when the one before it is
  // created.
  std::vector<YardChainEntry> machines;
};

struct YardPlayerSettings {
  static constexpr const char* Path = "Yard/Player";
  engine::Vector3 start{0, 0, 0};
  float angularSpeed = 720;
  float acceleration = 40;
  float takeCoolDown = 0.25f;  // seconds between two pickups from a pile
  float takeRadius = 1.4f;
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
  float takeCoolDown = 0.2f;  // seconds between two scrap cars taken from the player
  // What one pressed car pays, one per power level: a stronger press takes more cars and gets more
  // out of each, so its upgrades raise income even while cars are scarce.
  std::vector<int> moneyPerCarByPower;
  float partChance = 0.4f;
  int moneyStacks = 2;
  int moneyStackSize = 20;
  // The size a car is pressed to at each stage, as a share of its own (width, height, length): the line
  // spaces its slots so that cars of those lengths, one behind the other, never touch.
  std::vector<engine::Vector3> crushByStage;
};

struct YardLootSettings {
  static constexpr const char* Path = "Yard/Loot";
  std::vector<engine::Vector3> freeSpots;  // scrap-car spots there from the start
  float spawnCooldown = 5.f;
  float spawnHeight = 1.5f;
  float bonusPartChance = 0.15f;
  int maxLooseParts = 24;  // loose parts lying about at most; past it, no new bonus or press part drops
  int pileSize = 6;
  float pileRefill = 3.f;  // seconds per new part, counted while the pile is not full
};

// The yard's small signs of life: money popping up where it moves, the worker's walk, the sounds.
struct YardLifeSettings {
  static constexpr const char* Path = "Yard/Life";
  float moneyPopupGather = 0.7f;   // seconds of money moves added up into one popup
  float moneyPopupSeconds = 1.1f;  // how long a popup rises and fades
  float moneyPopupRise = 1.6f;     // metres it rises meanwhile
  float moneyPopupHeight = 2.6f;   // metres above the worker it starts
  float moneyPopupSize = 0.55f;    // text height in metres
  float strideMetres = 0.2f;       // how far a foot swings forward and back at full speed
  float armSwingMetres = 0.14f;
  float breathScale = 0.025f;      // the chest's rise while standing, as a share of its height
  float breathHz = 0.35f;
  float footstepVolume = 0.25f;
  float ambienceVolume = 0.18f;
  int confettiCount = 40;          // stars a purchase throws up
  float confettiAfterLoad = 1.f;   // seconds after the yard starts before a machine made is a purchase
};

const YardChainSettings& YardChain();
const YardPlayerSettings& YardPlayer();
const YardPressSettings& YardPress();
const YardLootSettings& YardLoot();
const YardLifeSettings& YardLife();

// Registers the loaders of the four files above; LoadDataAssets loads each once at start-up.
void RegisterYardDataLoaders();
void RequireYardData();

}  // namespace content
