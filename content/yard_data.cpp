/*
 * Reads the yard's JSON settings into typed structs and refuses values the game could not work
 * with. Field tables hold the range of single numbers, while the loaders add what a table cannot
 * express: list lengths that must agree, unique names and machine kinds limited to one.
 * RegisterYardDataLoaders has to run first; after that the accessors at the end fetch settings
 * through Require, which throws when an asset cannot be loaded. RequireYardData asks for all six
 * at once, so a bad file shows up early.
 */
#include <set>
#include <string>

#include "content/yard_settings.h"
#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"

namespace content {

namespace {

constexpr float kYardExtent = 100.f;  // metres from the origin any placed thing may be
// Far below the limit of a 32-bit int, about 2.1 billion, so even twenty top prices add up without
// overflow.
constexpr int kMaxPrice = 100'000'000;
// Money one pressed car brings: the press line can finish some 70 000 cars in an hour at its fastest,
// and that hour's money must fit an int with room for bonuses.
constexpr int kMaxMoneyPerCar = 10'000;

engine::Vector3 ToVector(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

// Reads a bare [x, y, z] element of a list. The length is checked first because the loop indexes
// three entries.
engine::Vector3 Point(const engine::JsonNode& n) {
  const std::vector<engine::JsonNode> xyz = n.AsArray();
  if (xyz.size() != 3) n.Fail("", "expected [x, y, z]");
  engine::Vector3 p;
  for (int i = 0; i < 3; ++i) p[i] = xyz[static_cast<size_t>(i)].AsFloatIn(-kYardExtent, kYardExtent);
  return p;
}

// The same limits as Point, for a named field. Vec3 is given no range, so the check is made here:
// [0, 0, 120] fails on z, while exactly 100 passes.
engine::Vector3 PointField(const engine::JsonNode& n, std::string_view field) {
  const engine::Vector3 p = ToVector(n.Vec3(field));
  for (int i = 0; i < 3; ++i)
    if (p[i] < -kYardExtent || p[i] > kYardExtent)
      n.Fail(field, "expected coordinates from " + std::to_string(-kYardExtent) + " to " + std::to_string(kYardExtent));
  return p;
}

// An empty list is accepted here; callers that need at least one point check for it themselves.
std::vector<engine::Vector3> Points(const engine::JsonNode& n, std::string_view field) {
  std::vector<engine::Vector3> out;
  for (const engine::JsonNode& e : n.Array(field)) out.push_back(Point(e));
  return out;
}

// The lower bound of 1 rules out free levels.
std::vector<int> Prices(const engine::JsonNode& n, std::string_view field) {
  std::vector<int> out;
  for (const engine::JsonNode& e : n.Array(field)) out.push_back(e.AsIntIn(1, kMaxPrice));
  return out;
}

// The reason in why ends up in the message, so an author learns which other list sets the expected
// length.
template <class T>
void RequireCount(const engine::JsonNode& n, std::string_view field, const std::vector<T>& v, size_t count,
                  const std::string& why) {
  if (v.size() != count)
    n.Fail(field, "expected " + std::to_string(count) + " entries (" + why + "), got " + std::to_string(v.size()));
}

// The numbers of each yard file, once; lists whose lengths must agree are checked by the loaders below.
constexpr engine::DataField<YardChainSettings> kChainFields[] = {
    {"startBundles", &YardChainSettings::startBundles, 1, kMaxPrice, "money"},
    {"hopSeconds", &YardChainSettings::hopSeconds, 0.05f, 5.f, "s"},
    {"moneyPileSize", &YardChainSettings::moneyPileSize, 1, 1000, "bundles"},
    {"formDelay", &YardChainSettings::formDelay, 0.f, 5.f, "s"},
};
// For the ByLevel lists and upgradeCosts the range limits the values, not how many there are;
// LoadPlayer compares the lengths afterwards.
constexpr engine::DataField<YardPlayerSettings> kPlayerFields[] = {
    {"angularSpeed", &YardPlayerSettings::angularSpeed, 1.f, 10000.f, "deg/s"},
    {"acceleration", &YardPlayerSettings::acceleration, 0.1f, 1000.f, "m/s2"},
    {"takeCoolDown", &YardPlayerSettings::takeCoolDown, 0.f, 10.f, "s"},
    {"takeRadius", &YardPlayerSettings::takeRadius, 0.1f, 10.f, "m"},
    {"pocketSize", &YardPlayerSettings::pocketSize, 1, 200, "items"},
    {"speedByLevel", &YardPlayerSettings::speedByLevel, 0.5f, 30.f, "m/s"},
    {"capacityByLevel", &YardPlayerSettings::capacityByLevel, 1, 30, "items"},
    {"upgradeCosts", &YardPlayerSettings::upgradeCosts, 1, kMaxPrice, "money"},
    {"frameByLevel", &YardPlayerSettings::frameByLevel, 0, 1, "frame (0 small, 1 big)"},
};
// At the cap on moneyPerCarByPower, 70 000 cars times 10 000 is 700 million, about a third of what
// a 32-bit int holds.
constexpr engine::DataField<YardPressSettings> kPressFields[] = {
    {"inputCapacityByPower", &YardPressSettings::inputCapacityByPower, 1, 30, "cars"},
    {"powerCosts", &YardPressSettings::powerCosts, 1, kMaxPrice, "money"},
    {"workTimeBySpeed", &YardPressSettings::workTimeBySpeed, 0.05f, 60.f, "s per stage"},
    {"speedCosts", &YardPressSettings::speedCosts, 1, kMaxPrice, "money"},
    {"takeCoolDown", &YardPressSettings::takeCoolDown, 0.f, 10.f, "s"},
    // Bounded like a price, so an hour of play cannot overflow the counter.
    {"moneyPerCarByPower", &YardPressSettings::moneyPerCarByPower, 1, kMaxMoneyPerCar, "money"},
    {"partChance", &YardPressSettings::partChance, 0.f, 1.f, "chance"},
    {"moneyStacks", &YardPressSettings::moneyStacks, 1, 4, "stacks"},
    {"moneyStackSize", &YardPressSettings::moneyStackSize, 1, 60, "bundles"},
};
constexpr engine::DataField<YardLootSettings> kLootFields[] = {
    {"spawnCooldown", &YardLootSettings::spawnCooldown, 0.1f, 600.f, "s"},
    {"spawnHeight", &YardLootSettings::spawnHeight, 0.f, 10.f, "m"},
    {"bonusPartChance", &YardLootSettings::bonusPartChance, 0.f, 1.f, "chance"},
    {"pileSize", &YardLootSettings::pileSize, 1, 12, "parts"},
    {"pileRefill", &YardLootSettings::pileRefill, 0.05f, 600.f, "s per part"},
    {"maxLooseParts", &YardLootSettings::maxLooseParts, 1, 500, "parts"},
};

// Amounts such as strideMetres, confettiCount and the volumes may be 0, which tunes the effect
// away; durations such as popSeconds and bumpSeconds have a floor above 0.
constexpr engine::DataField<YardLifeSettings> kLifeFields[] = {
    {"moneyPopupGather", &YardLifeSettings::moneyPopupGather, 0.f, 5.f, "s"},
    {"moneyPopupSeconds", &YardLifeSettings::moneyPopupSeconds, 0.1f, 10.f, "s"},
    {"moneyPopupRise", &YardLifeSettings::moneyPopupRise, 0.f, 10.f, "m"},
    {"moneyPopupHeight", &YardLifeSettings::moneyPopupHeight, 0.f, 10.f, "m"},
    {"moneyPopupSize", &YardLifeSettings::moneyPopupSize, 0.05f, 5.f, "m"},
    {"strideMetres", &YardLifeSettings::strideMetres, 0.f, 1.f, "m"},
    {"armSwingMetres", &YardLifeSettings::armSwingMetres, 0.f, 1.f, "m"},
    {"breathScale", &YardLifeSettings::breathScale, 0.f, 0.2f, "share of height"},
    {"breathHz", &YardLifeSettings::breathHz, 0.01f, 5.f, "Hz"},
    {"footstepVolume", &YardLifeSettings::footstepVolume, 0.f, 1.f, "volume"},
    {"ambienceVolume", &YardLifeSettings::ambienceVolume, 0.f, 1.f, "volume"},
    {"confettiCount", &YardLifeSettings::confettiCount, 0, 200, "stars"},
    {"confettiAfterLoad", &YardLifeSettings::confettiAfterLoad, 0.f, 10.f, "s"},
    {"popFrom", &YardLifeSettings::popFrom, 0.01f, 1.f, "scale"},
    {"popSeconds", &YardLifeSettings::popSeconds, 0.05f, 3.f, "s"},
    {"bumpScale", &YardLifeSettings::bumpScale, 1.f, 2.f, "scale"},
    {"bumpSeconds", &YardLifeSettings::bumpSeconds, 0.05f, 3.f, "s"},
    {"flagDegrees", &YardLifeSettings::flagDegrees, 0.f, 45.f, "deg"},
    {"flagHz", &YardLifeSettings::flagHz, 0.f, 5.f, "Hz"},
    {"beltIdleShare", &YardLifeSettings::beltIdleShare, 0.f, 1.f, "share of the working pace"},
    {"pressIdleMetres", &YardLifeSettings::pressIdleMetres, 0.f, 0.5f, "m"},
    {"pressIdleHz", &YardLifeSettings::pressIdleHz, 0.f, 5.f, "Hz"},
};

struct KindName {
  const char* name;
  YardMachineKind kind;
};
// The names are matched exactly, including case. A new kind needs a row here, and LoadChain must
// also be told whether it needs spots and whether the yard may have only one.
constexpr KindName kKinds[] = {{"press", YardMachineKind::kPress},
                               {"scrapLot", YardMachineKind::kScrapLot},
                               {"playerBoard", YardMachineKind::kPlayerBoard},
                               {"partsYard", YardMachineKind::kPartsYard},
                               {"tapBoard", YardMachineKind::kTapBoard},
                               {"parking", YardMachineKind::kParking}};

// The list of allowed names is built while searching, so a failed search has it complete: "press",
// "scrapLot" and so on. Fail must not return, since no value follows it.
YardMachineKind Kind(const engine::JsonNode& n) {
  const std::string s = n.String("kind");
  std::string names;
  for (const KindName& k : kKinds) {
    if (s == k.name) return k.kind;
    names += (names.empty() ? "\"" : ", \"") + std::string(k.name) + "\"";
  }
  n.Fail("kind", "expected one of " + names + ", got \"" + s + "\"");
}

YardChainSettings LoadChain(const engine::JsonNode& n) {
  YardChainSettings s;
  s.startMoney = PointField(n, "startMoney");
  engine::ReadFields(n, s, kChainFields);
  // The field table bounds the bundles' values but lets an empty list through.
  if (s.startBundles.empty()) n.Fail("startBundles", "expected at least one bundle");
  std::set<std::string> names;
  bool press = false, playerBoard = false, tapBoard = false, parking = false;
  // These kinds keep their level under one fixed save key: a second one would share the first's level.
  auto once = [](const engine::JsonNode& e, bool& seen, const char* what) {
    if (seen) e.Fail("kind", std::string("the yard has one ") + what);
    seen = true;
  };
  for (const engine::JsonNode& e : n.Array("machines")) {
    YardChainEntry m;
    m.name = e.String("name");
    if (m.name.empty()) e.Fail("name", "expected a non-empty object name");
    // insert reports false in second when the name is already in the set.
    if (!names.insert(m.name).second) e.Fail("name", "\"" + m.name + "\" is used twice; names are save keys");
    m.kind = Kind(e);
    m.cost = e.IntIn("cost", 1, kMaxPrice);
    m.zone = PointField(e, "zone");
    m.site = PointField(e, "site");
    // For the other kinds the spots field is not read, and the list stays empty.
    const bool needsSpots = m.kind == YardMachineKind::kScrapLot || m.kind == YardMachineKind::kPartsYard ||
                            m.kind == YardMachineKind::kTapBoard || m.kind == YardMachineKind::kParking;
    if (needsSpots) {
      m.spots = Points(e, "spots");
      if (m.spots.empty()) e.Fail("spots", "expected at least one spot");
    }
    if (m.kind == YardMachineKind::kTapBoard) {
      m.levelCosts = Prices(e, "levelCosts");
      // One price per spot, the first included: four spots need four prices. The level lists of
      // the player and the press differ, having one price fewer than levels.
      RequireCount(e, "levelCosts", m.levelCosts, m.spots.size(), "one price per spot");
    }
    // Each limited kind has its own flag. Scrap lots and parts yards have none, so a chain may
    // hold several of them.
    if (m.kind == YardMachineKind::kPress) once(e, press, "press");
    if (m.kind == YardMachineKind::kPlayerBoard) once(e, playerBoard, "player upgrade board");
    if (m.kind == YardMachineKind::kTapBoard) once(e, tapBoard, "tap-to-upgrade board");
    if (m.kind == YardMachineKind::kParking) once(e, parking, "parking lot");  // the service keeps one list
    s.machines.push_back(std::move(m));
  }
  // Tested before the press, because an empty list would also lack a press and the message would
  // then be less exact.
  if (s.machines.empty()) n.Fail("machines", "expected at least one machine");
  if (!press) n.Fail("machines", "expected a machine of kind \"press\"");
  return s;
}

YardPlayerSettings LoadPlayer(const engine::JsonNode& n) {
  YardPlayerSettings s;
  s.start = PointField(n, "start");
  engine::ReadFields(n, s, kPlayerFields);
  for (const engine::JsonNode& e : n.Array("commentByLevel")) s.commentByLevel.push_back(e.AsString());
  s.stackPositions = Points(n, "stackPositions");
  // Each entry is an index into stackPositions, so three positions allow 0 to 2. The cast to int
  // comes before the subtraction, so an empty list gives -1, not a huge unsigned number; max lifts
  // that to 0, and the next check reports the empty list.
  for (const engine::JsonNode& e : n.Array("stackPositionByLevel"))
    s.stackPositionByLevel.push_back(e.AsIntIn(0, std::max(0, static_cast<int>(s.stackPositions.size()) - 1)));
  if (s.stackPositions.empty()) n.Fail("stackPositions", "expected at least one position");
  // Must come before levels - 1 below, which would wrap around for an unsigned 0. With five speeds
  // the other level lists need five entries and upgradeCosts four.
  if (s.speedByLevel.empty()) n.Fail("speedByLevel", "expected at least one level");
  const size_t levels = s.speedByLevel.size();
  RequireCount(n, "capacityByLevel", s.capacityByLevel, levels, "one per level of speedByLevel");
  RequireCount(n, "commentByLevel", s.commentByLevel, levels, "one per level of speedByLevel");
  RequireCount(n, "frameByLevel", s.frameByLevel, levels, "one per level of speedByLevel");
  RequireCount(n, "stackPositionByLevel", s.stackPositionByLevel, levels, "one per level of speedByLevel");
  RequireCount(n, "upgradeCosts", s.upgradeCosts, levels - 1, "one per level above the first");
  return s;
}

YardPressSettings LoadPress(const engine::JsonNode& n) {
  YardPressSettings s;
  engine::ReadFields(n, s, kPressFields);
  // Both emptiness checks precede the size() - 1 below for the same reason as in LoadPlayer. Power
  // and speed are separate tracks, so their lists may differ in length.
  if (s.inputCapacityByPower.empty()) n.Fail("inputCapacityByPower", "expected at least one level");
  if (s.workTimeBySpeed.empty()) n.Fail("workTimeBySpeed", "expected at least one level");
  RequireCount(n, "powerCosts", s.powerCosts, s.inputCapacityByPower.size() - 1, "one per power level above the first");
  RequireCount(n, "speedCosts", s.speedCosts, s.workTimeBySpeed.size() - 1, "one per speed level above the first");
  RequireCount(n, "moneyPerCarByPower", s.moneyPerCarByPower, s.inputCapacityByPower.size(), "one per power level");
  for (const engine::JsonNode& e : n.Array("crushByStage")) {
    const std::vector<engine::JsonNode> xyz = e.AsArray();
    if (xyz.size() != 3) e.Fail("", "expected [width, height, length]");
    engine::Vector3 scale;
    // Limits every side to between 0.1 and 1, so a scale can be neither zero, negative nor
    // enlarging.
    for (int i = 0; i < 3; ++i) scale[i] = xyz[static_cast<size_t>(i)].AsFloatIn(0.1f, 1.f);
    s.crushByStage.push_back(scale);
  }
  RequireCount(n, "crushByStage", s.crushByStage, 3, "one per press of the line");
  return s;
}

YardLootSettings LoadLoot(const engine::JsonNode& n) {
  YardLootSettings s;
  // May be empty: free spots are optional, unlike the spots of a scrap lot in the chain.
  s.freeSpots = Points(n, "freeSpots");
  engine::ReadFields(n, s, kLootFields);
  return s;
}

// Shared by the accessors and RequireYardData. It does not register a loader on demand as
// YardCamera does, and it turns a null result into a DataError naming the JSON file, so callers
// get a reference and need no null check.
template <class T>
const T& Require() {
  const T* t = engine::DataAssets::Load<T>(T::Path);
  if (!t) {
    std::string file = engine::DataAssets::Root() + "/" + T::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *t;
}

YardLifeSettings LoadLife(const engine::JsonNode& n) {
  YardLifeSettings s;
  engine::ReadFields(n, s, kLifeFields);
  return s;
}

// Read by hand: the values land in the engine's own settings, which keep their defaults for the rest.
YardNavigationSettings LoadNavigation(const engine::JsonNode& n) {
  YardNavigationSettings s;
  engine::NavBuildSettings& b = s.bake;
  b.agentRadius = n.FloatIn("agentRadius", 0.05f, 2.f);
  b.cellSize = n.FloatIn("cellSize", 0.05f, 1.f);
  b.cellHeight = n.FloatIn("cellHeight", 0.01f, 1.f);
  b.tileSize = n.FloatIn("tileSize", 0.f, 200.f);
  // Depends on cellSize, so that is read first. With cells of 0.25 m the smallest tile is 2 m: 1.5
  // fails, 2 passes, and 0 skips the check.
  if (b.tileSize > 0 && b.tileSize < 8 * b.cellSize) n.Fail("tileSize", "expected 0 (one tile) or at least 8 cells");
  b.rebakeTilesPerFrame = n.IntIn("rebakeTilesPerFrame", 1, 64);
  return s;
}

}  // namespace

// Must run before the first accessor call. The camera settings are registered separately, by
// RegisterYardCameraLoader.
void RegisterYardDataLoaders() {
  engine::DataAssets::RegisterLoader<YardChainSettings>(LoadChain);
  engine::DataAssets::RegisterLoader<YardPlayerSettings>(LoadPlayer);
  engine::DataAssets::RegisterLoader<YardPressSettings>(LoadPress);
  engine::DataAssets::RegisterLoader<YardLootSettings>(LoadLoot);
  engine::DataAssets::RegisterLoader<YardLifeSettings>(LoadLife);
  engine::DataAssets::RegisterLoader<YardNavigationSettings>(LoadNavigation);
}

// The returned references are dropped; the point is the exception, which stops at the first asset
// that fails. The camera settings are not part of this check.
void RequireYardData() {
  Require<YardChainSettings>();
  Require<YardPlayerSettings>();
  Require<YardPressSettings>();
  Require<YardLootSettings>();
  Require<YardLifeSettings>();
  Require<YardNavigationSettings>();
}

// These go through Require on each call and can therefore throw DataError; they return a
// reference, not a copy.
const YardChainSettings& YardChain() { return Require<YardChainSettings>(); }
const YardPlayerSettings& YardPlayer() { return Require<YardPlayerSettings>(); }
const YardPressSettings& YardPress() { return Require<YardPressSettings>(); }
const YardLootSettings& YardLoot() { return Require<YardLootSettings>(); }
const YardLifeSettings& YardLife() { return Require<YardLifeSettings>(); }
const YardNavigationSettings& YardNavigation() { return Require<YardNavigationSettings>(); }

}  // namespace content
