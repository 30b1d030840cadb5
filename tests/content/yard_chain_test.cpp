// The shipped yard as it loads: its chain of machines is the one in assets/Yard/Chain.json (names,
// prices, order, links), the tuning in the other Yard files is what the components got, every place
// the player must stand on can be reached over the navigation mesh (before anything is built and after
// everything is), machines and the fence keep the character out, and a bad Yard file stops start-up
// with one line naming the file and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/game_host.h"
#include "content/yard.h"
#include "content/yard_settings.h"
#include "engine/data/data_assets.h"
#include "engine/navigation/nav_sources.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "game/characters/character_stats_changer.h"
#include "game/characters/player.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/create/resource_creator.h"
#include "game/items/item_property.h"
#include "game/items/transfer/take_item_area.h"
#include "game/machines/by_previous_machine_activator.h"
#include "game/machines/door.h"
#include "game/machines/machine.h"
#include "game/machines/machine_activator.h"
#include "game/machines/machine_upgrader.h"
#include "game/machines/open_popup_zone.h"
#include "game/machines/press/car_press_stats_changer.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/machines/start_money.h"

namespace yard_testing {
namespace {

namespace fs = std::filesystem;
namespace names = content::yard_names;
using namespace IdleByTovrin::GameLogic;
using Core::CollectableItems::Create::LootSpawner;
using Core::CollectableItems::Create::ResourceCreator;
using Core::CollectableItems::Items::Properties::MoneyProperty;

const std::string kShippedAssets = std::string(SCRAPYARD_SOURCE_DIR) + "/assets";

// A folder that lives as long as the object. Leftovers of an earlier run with the same process id
// are cleared first, so each test starts empty.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name)
      : path(fs::temp_directory_path() / ("scrapyard-yard-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // Passing an error code keeps remove_all from throwing on a file system error, which inside a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

class YardChain : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT as well, so the host is stopped however the test ends.
  void TearDown() override { host.Shutdown(); }

  // Starts the game; `before` runs on the fresh store before the yard loads (a save being replayed).
  void Load(const std::function<void(engine::PreferenceStore&)>& before = nullptr) {
    content::HostConfig cfg;
    cfg.saveDir = (dir.path / "save").string();
    std::string error;
    // A failed ASSERT leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test itself.
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    if (before) before(host.prefs());
    // The yard need not be there when Start returns; it may come up over the following frames. The
    // wait ends with the first frame that has the player, and after 600 frames the check below
    // fails instead of hanging.
    for (int i = 0; i < 600 && !host.engine().Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(host.engine().Find(names::kPlayer), nullptr);
    // Long enough for stored machines to replay and their bodies to appear and be baked in.
    host.StepFrames(60);
  }
  void LoadAllBuilt() {
    Load([](engine::PreferenceStore& prefs) {
      // Writes the two flags stored for a machine, for example Machine_PressIsOpen and
      // Machine_PressIsCreated. They must be in the store before the yard loads, since that is
      // when they are replayed.
      for (const content::YardChainEntry& m : content::YardChain().machines) {
        prefs.SetInt("Machine_" + m.name + "IsOpen", 1);
        prefs.SetInt("Machine_" + m.name + "IsCreated", 1);
      }
    });
  }

  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    // The true takes in inactive objects too. Purchase zones are hidden until they open, so
    // without it a fresh yard would seem to lack their prices.
    host.engine().FindObjectsOfType(out, true);
    return out;
  }
  Machine* MachineNamed(const std::string& name) {
    // Names are unique in the chain file, which the loader checks, so the first match is the
    // machine; none gives nullptr.
    for (Machine* m : All<Machine>())
      if (m->gameObject()->name() == name) return m;
    return nullptr;
  }
  // Reached when the path over the mesh from the player's start ends within `within` of the place.
  ::testing::AssertionResult Reachable(const engine::Vector3& place, float within) {
    engine::NavMeshPath path;
    const engine::Vector3 from = content::YardPlayer().start;
    if (!engine::Navigation::CalculatePath(host.engine(), from, place, path) || path.corners.empty())
      return ::testing::AssertionFailure() << "no path to (" << place.x << ", " << place.z << ")";
    engine::Vector3 end = path.corners.back();
    // Taking the place's height leaves just the horizontal distance in miss. A path ending at (3,
    // 0.2, 3.6) for the place (3, 0, 4) misses by 0.4: reached within 0.5, not within 0.3.
    end.y = place.y;
    const float miss = glm::length(end - place);
    // The verdict depends on miss alone: a partial path that stops close enough counts as reached.
    // The two tests differ in their message, telling a blocked way from a goal that lies off the
    // mesh.
    if (path.status != engine::NavPathStatus::kComplete && miss > within)
      return ::testing::AssertionFailure() << "the path to (" << place.x << ", " << place.z << ") stops " << miss << " m short";
    if (miss > within)
      return ::testing::AssertionFailure() << "(" << place.x << ", " << place.z << ") is " << miss << " m off the mesh";
    return ::testing::AssertionSuccess();
  }
  // The search radius of 5 cm makes this a question about the point itself; a wider one would find
  // walkable ground beside an obstacle and call the obstacle walkable.
  bool OnMesh(const engine::Vector3& p) {
    engine::NavMeshHit hit;
    return engine::Navigation::SamplePosition(host.engine(), p, 0.05f, hit);
  }

  // Declared before the host so that it is destroyed after it: the folder is still there while the
  // host goes away.
  TempDir dir{"chain"};
  content::GameHost host;
};

TEST_F(YardChain, MachinesPricesAndLinksAreTheChainFile) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const content::YardChainSettings& chain = content::YardChain();
  // Stops the test on a short list, which also keeps front() and size() - 1 below from being used
  // on an empty one.
  ASSERT_GE(chain.machines.size(), 8u) << "a chain long enough for a quarter of an hour";

  std::vector<Machine*> machines;
  int previousCost = 0;
  for (const content::YardChainEntry& m : chain.machines) {
    SCOPED_TRACE(m.name);
    Machine* machine = MachineNamed(m.name);
    ASSERT_NE(machine, nullptr);
    EXPECT_FALSE(machine->IsOpen()) << "nothing is open before the start money is picked up";
    machines.push_back(machine);
    MachineActivator* price = nullptr;
    for (MachineActivator* a : All<MachineActivator>())
      if (a->_machine.get() == machine) price = a;
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->Cost(), m.cost);
    EXPECT_GT(price->Cost(), previousCost) << "each machine costs more than the one before";
    previousCost = price->Cost();
    EXPECT_EQ(price->gameObject()->name(), names::kBuyZonePrefix + m.name);
    EXPECT_LT(glm::length(price->transform().position() - m.zone), 1e-4f) << "the zone stands where the file says";
  }

  // Each machine opens when the one before it is built; the start money opens the first.
  std::vector<ByPreviousMachineActivator*> links = All<ByPreviousMachineActivator>();
  ASSERT_EQ(links.size(), machines.size() - 1);
  for (size_t i = 1; i < machines.size(); ++i) {
    // Looked up by the machine it opens, since the order in which links are found need not be the
    // chain's order.
    auto it = std::find_if(links.begin(), links.end(), [&](ByPreviousMachineActivator* l) { return l->_activatedMachine.get() == machines[i]; });
    ASSERT_NE(it, links.end()) << chain.machines[i].name << " has no link";
    EXPECT_EQ((*it)->_previousMachine.get(), machines[i - 1]) << chain.machines[i].name;
    // The link waits for the earlier machine to be created and then opens the next one; it does
    // not create it.
    EXPECT_EQ((*it)->_triggerAction, MachineActionType::CREATE);
    EXPECT_EQ((*it)->_resultAction, MachineActionType::OPEN);
  }
  std::vector<StartMoney*> start = All<StartMoney>();
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0]->_firstMachine.get(), machines.front());
  ASSERT_EQ(start[0]->_moneyItems.size(), chain.startBundles.size());
  for (size_t i = 0; i < chain.startBundles.size(); ++i)
    EXPECT_EQ(start[0]->_moneyItems[i]->GetComponent<MoneyProperty>()->Cost, chain.startBundles[i]) << "bundle " << i;
}

TEST_F(YardChain, ComponentsCarryTheTuningOfTheYardFiles) {
  ASSERT_NO_FATAL_FAILURE(LoadAllBuilt());
  const content::YardPlayerSettings& player = content::YardPlayer();
  const content::YardPressSettings& press = content::YardPress();
  const content::YardLootSettings& loot = content::YardLoot();

  std::vector<CharacterStatsChanger*> stats = All<CharacterStatsChanger>();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0]->_powerByLevelValues, player.capacityByLevel);
  EXPECT_EQ(stats[0]->_speedByLevelValues, player.speedByLevel);
  EXPECT_EQ(stats[0]->_itemsCollection->gameObject()->name(), names::kPlayerStack);
  // LoadAllBuilt stores only machine flags and no upgrade level, so the stack has the first entry
  // of the capacity table.
  EXPECT_EQ(stats[0]->_itemsCollection->Size(), player.capacityByLevel.front()) << "level 0 applied at start";

  std::vector<CarPressStatsChanger*> line = All<CarPressStatsChanger>();
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0]->_powerByLevelValues, press.inputCapacityByPower);
  EXPECT_EQ(line[0]->_speedByLevelValues, press.workTimeBySpeed);
  std::vector<PressLootSpawner*> pay = All<PressLootSpawner>();
  ASSERT_EQ(pay.size(), 1u);
  EXPECT_EQ(pay[0]->_costPerItem, press.moneyPerCarByPower.front()) << "level 0 of a fresh save";
  EXPECT_FLOAT_EQ(pay[0]->_detailChanse, press.partChance);
  EXPECT_EQ(pay[0]->_moneyStacks.size(), static_cast<size_t>(press.moneyStacks));
  EXPECT_TRUE(pay[0]->EnableMoneyStacks()) << "the press pays into stacks the player picks up";

  // Free spots and the spots of scrap lots, tap boards and parking lots each hold one loot
  // spawner. With the two free spots of the shipped file and, say, three machine spots, five
  // spawners are expected. Parts yards are left out, as their spots hold refilling piles and are
  // counted below.
  size_t spots = loot.freeSpots.size();
  for (const content::YardChainEntry& m : content::YardChain().machines)
    if (m.kind == content::YardMachineKind::kScrapLot || m.kind == content::YardMachineKind::kTapBoard ||
        m.kind == content::YardMachineKind::kParking)
      spots += m.spots.size();
  std::vector<LootSpawner*> spawners = All<LootSpawner>();
  EXPECT_EQ(spawners.size(), spots);
  for (LootSpawner* s : spawners) {
    EXPECT_FLOAT_EQ(s->_spawnCooldown, loot.spawnCooldown) << s->gameObject()->name();
    EXPECT_FLOAT_EQ(s->_spawnDetailChance, loot.bonusPartChance);
  }
  size_t piles = 0;
  for (const content::YardChainEntry& m : content::YardChain().machines)
    if (m.kind == content::YardMachineKind::kPartsYard) piles += m.spots.size();
  EXPECT_EQ(All<ResourceCreator>().size(), piles) << "one refilling pile per spot of every parts yard";
  for (ResourceCreator* r : All<ResourceCreator>()) EXPECT_FLOAT_EQ(r->_createCoolDown, loot.pileRefill);
  for (MachineUpgrader* board : All<MachineUpgrader>())
    EXPECT_FALSE(board->_cost.empty()) << "a tap board sells at least one level";
}

TEST_F(YardChain, EveryPlaceToStandOnIsReachableBeforeAndAfterBuilding) {
  // Fresh: the start money and every purchase zone, from where the player starts.
  ASSERT_NO_FATAL_FAILURE(Load());
  const content::YardChainSettings* chain = &content::YardChain();
  EXPECT_TRUE(Reachable(chain->startMoney, 0.5f)) << "start money";
  for (const content::YardChainEntry& m : chain->machines) EXPECT_TRUE(Reachable(m.zone, 0.5f)) << m.name;
  // A loot spot may be missed by up to 1.2, a zone only by 0.5. The shipped Yard/Player.json has a
  // takeRadius of 1.4, so the wider limit still stays under it.
  for (const engine::Vector3& p : content::YardLoot().freeSpots) EXPECT_TRUE(Reachable(p, 1.2f)) << "free loot spot";
  // A point outside must be off the mesh; if OnMesh accepted everything, the site checks after it
  // would mean nothing.
  EXPECT_FALSE(OnMesh({30, 0, 0})) << "nobody walks off the yard";
  for (const content::YardChainEntry& m : chain->machines)
    EXPECT_TRUE(OnMesh(m.site)) << m.name << ": nothing stands there before it is bought";
  host.Shutdown();

  // Everything bought: the new bodies are baked in and still leave every place of play reachable.
  ASSERT_NO_FATAL_FAILURE(LoadAllBuilt());
  chain = &content::YardChain();  // the next start loaded the files again
  for (const content::YardChainEntry& m : chain->machines) {
    SCOPED_TRACE(m.name);
    for (const engine::Vector3& p : m.spots) EXPECT_TRUE(Reachable(p, 1.2f)) << "spot";
  }
  // Stricter than play needs (a zone is paid into before the machines after it stand), but it
  // catches a zone laid where another machine is built.
  for (const content::YardChainEntry& m : chain->machines) EXPECT_TRUE(Reachable(m.zone, 0.5f)) << m.name << ": zone";
  // These positions are read from the built objects, so a zone that a component places away from
  // the file's coordinates is covered as well.
  std::vector<engine::Vector3> places;
  for (auto* a : All<Core::CollectableItems::Items::Takers::TakeItemArea>()) places.push_back(a->transform().position());
  for (auto* z : All<OpenPopupZone>()) places.push_back(z->transform().position());
  ASSERT_GE(places.size(), 3u) << "the player's reach, the press input and the upgrade zones";
  // Dropped to ground height, because the place is also the goal of the path search and a zone's
  // origin may sit above the floor.
  for (const engine::Vector3& p : places) EXPECT_TRUE(Reachable({p.x, 0, p.z}, 1.f));
  std::vector<PressLootSpawner*> pay = All<PressLootSpawner>();
  ASSERT_EQ(pay.size(), 1u);
  for (const auto& stack : pay[0]->_moneyStacks) {
    ASSERT_TRUE(stack);
    EXPECT_TRUE(Reachable(stack->transform().position(), 1.f)) << stack->gameObject()->name();
  }

  // Bought machines are solid: the middle of the press line is off the mesh.
  const content::YardChainEntry& pressEntry = *std::find_if(chain->machines.begin(), chain->machines.end(), [](const auto& m) {
    // The loader refuses a chain without a press, so the search finds one and its result can be
    // dereferenced.
    return m.kind == content::YardMachineKind::kPress;
  });
  EXPECT_FALSE(OnMesh(pressEntry.site + engine::Vector3{0, 0, 1}));
  // Without this, a yard with no mesh at all would satisfy the check above.
  EXPECT_TRUE(OnMesh(content::YardPlayer().start));
}

TEST_F(YardChain, ThePlaceKeptForTheParkingLotIsFencedWithAGateThatOpensForTheWorker) {
  ASSERT_NO_FATAL_FAILURE(Load());
  engine::GameObject* lot = host.engine().Find(names::kReservedLot);
  ASSERT_NE(lot, nullptr);
  const engine::Vector3 inside = lot->transform().position();
  EXPECT_TRUE(Reachable(inside, 0.5f)) << "through the gate";
  std::vector<Door*> doors = All<Door>();
  ASSERT_EQ(doors.size(), 1u);
  Door* gate = doors[0];
  // The way in was found just above while the gate is shut, so a closed gate must not cut the
  // mesh.
  EXPECT_FALSE(gate->IsOpen());
  auto* agent = host.engine().Find(names::kPlayer)->GetComponent<engine::NavMeshAgent>();
  // The fence beside the gate is solid: from in front of it, the way in goes round through the gate.
  const engine::Vector3 gateAt = gate->transform().position();
  // Warp reports false when it cannot place the agent, and the gate checks would then say nothing,
  // so this is an ASSERT.
  ASSERT_TRUE(agent->Warp(gateAt + engine::Vector3{0, 0, -1.5f}));
  // The gate reacts to who is standing there as frames run, so some must pass between the move and
  // the check.
  host.StepFrames(3);
  EXPECT_TRUE(gate->IsOpen()) << "open while someone stands in front of it";
  ASSERT_TRUE(agent->Warp(content::YardPlayer().start));
  host.StepFrames(3);
  EXPECT_FALSE(gate->IsOpen()) << "closed again once nobody is there";
  EXPECT_FALSE(OnMesh(gateAt + engine::Vector3{-3.f, 0, 0})) << "the fence itself is not walkable";
}

TEST_F(YardChain, PurchaseZonesKeepClearOfEachOtherOfLootAndOfTheReservedLot) {
  ASSERT_NO_FATAL_FAILURE(Load());
  const content::YardChainSettings& chain = content::YardChain();
  // Bounds seen from above. All comparisons are strict, so rectangles that share just an edge do
  // not overlap (0 to 2 and 2 to 4: 2 < 2 fails), and a point on the edge is not contained.
  struct Rect {
    float minX, maxX, minZ, maxZ;
    bool Overlaps(const Rect& o) const { return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ; }
    bool Contains(const engine::Vector3& p) const { return p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ; }
  };
  // Centre plus and minus half the size: at x = 4 with a width of 3 it spans 2.5 to 5.5. Rotation
  // and scale are not taken into account, so the result holds for unscaled boxes lying along the
  // axes.
  auto footprint = [](const engine::Transform& t, const engine::Vector3& size, float grow) {
    const engine::Vector3 c = t.position();
    return Rect{c.x - size.x * 0.5f - grow, c.x + size.x * 0.5f + grow, c.z - size.z * 0.5f - grow, c.z + size.z * 0.5f + grow};
  };

  // The lot is what its fence encloses.
  engine::GameObject* lotGo = host.engine().Find(names::kReservedLot);
  ASSERT_NE(lotGo, nullptr);
  std::vector<engine::NavObstacle*> fence;
  lotGo->GetComponentsInChildren(fence, true);
  ASSERT_GE(fence.size(), 3u) << "a side and the front on both sides of the gate";
  // Starts inside out, so the first fence piece replaces all four bounds. The check above
  // guarantees there is a piece; an untouched rectangle overlaps nothing, and the zone checks
  // would pass without testing the lot.
  Rect lot{1e9f, -1e9f, 1e9f, -1e9f};
  for (engine::NavObstacle* f : fence) {
    const Rect r = footprint(f->transform(), f->size(), 0);
    // The bounds grow to enclose every piece, so the gap at the gate counts as part of the lot
    // too.
    lot = {std::min(lot.minX, r.minX), std::max(lot.maxX, r.maxX), std::min(lot.minZ, r.minZ), std::max(lot.maxZ, r.maxZ)};
  }

  struct Zone {
    std::string name;
    Rect rect;
  };
  std::vector<Zone> zones;
  for (const content::YardChainEntry& m : chain.machines) {
    engine::GameObject* go = host.engine().Find(names::kBuyZonePrefix + m.name);
    if (!go) {  // hidden until opened; looked up through its machine
      for (MachineActivator* a : All<MachineActivator>())
        if (a->_machine && a->_machine->gameObject()->name() == m.name) go = a->gameObject();
    }
    ASSERT_NE(go, nullptr) << m.name;
    auto* box = go->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << m.name;
    zones.push_back({m.name, footprint(go->transform(), box->size(), 0)});
  }

  // Loot lies on a spot's patch and a car is longer than a metre: a zone keeps that far off.
  std::vector<engine::Vector3> loot(content::YardLoot().freeSpots);
  for (const content::YardChainEntry& m : chain.machines) loot.insert(loot.end(), m.spots.begin(), m.spots.end());
  for (size_t i = 0; i < zones.size(); ++i) {
    SCOPED_TRACE(zones[i].name);
    EXPECT_FALSE(zones[i].rect.Overlaps(lot)) << "the zone lies in the reserved lot";
    // Overlap reads the same both ways, so each pair is compared once, from i + 1 on.
    for (size_t j = i + 1; j < zones.size(); ++j) EXPECT_FALSE(zones[i].rect.Overlaps(zones[j].rect)) << "overlaps " << zones[j].name;
    const Rect clear{zones[i].rect.minX - 1, zones[i].rect.maxX + 1, zones[i].rect.minZ - 1, zones[i].rect.maxZ + 1};
    for (const engine::Vector3& p : loot) EXPECT_FALSE(clear.Contains(p)) << "a loot spot at (" << p.x << ", " << p.z << ")";
  }
  for (const content::YardChainEntry& m : chain.machines) {
    SCOPED_TRACE(m.name);
    // The parking lot is what the lot was kept for; everything else stays out.
    EXPECT_EQ(lot.Contains(m.site), m.kind == content::YardMachineKind::kParking) << "built in the reserved lot";
    for (const engine::Vector3& p : m.spots) EXPECT_FALSE(lot.Contains(p)) << "a spot at (" << p.x << ", " << p.z << ") in the reserved lot";
  }
}

// --- bad files ---------------------------------------------------------------------------------------

class YardFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot = engine::DataAssets::Root();
    // The whole shipped tree is copied because LoadDataAssets reads more than the Yard files, and
    // the edits below must not touch the originals.
    fs::copy(kShippedAssets, dir.path / "assets", fs::copy_options::recursive);
    engine::DataAssets::SetRoot((dir.path / "assets").string());
    engine::DataAssets::ClearCache();
  }
  void TearDown() override {
    // TearDown runs before members are destroyed, so the root no longer points at the folder when
    // dir deletes it.
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
  }
  std::string Read(const std::string& file) {
    std::ifstream f(dir.path / "assets" / file);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void Write(const std::string& file, const std::string& text) { std::ofstream(dir.path / "assets" / file, std::ios::trunc) << text; }

  TempDir dir{"files"};
  std::string previousRoot;
};

TEST_F(YardFiles, ABadYardFileStopsStartUpNamingFileAndField) {
  struct Case {
    const char* file;
    // Only the first occurrence of from is replaced, which decides the index in the expected text:
    // the first "cost": 50 is that of machines[0], the first scrapLot that of machines[1]. from
    // must keep the shipped spacing exactly.
    std::string from, to;  // a change to the shipped text
    const char* expect;    // in the one error line, after the file name
  };
  // Some errors land away from the edit. The extra board is put before the shipped one, so it is
  // the shipped one, pushed to machines[4], that counts as the second. With six work times cut to
  // five there are four steps between levels, so speedCosts, left as it was, is the field refused.
  const Case cases[] = {
      {"Yard/Chain.json", R"("kind": "scrapLot")", R"("kind": "scrapYard")", R"(field "machines[1].kind": expected one of)"},
      {"Yard/Chain.json", R"("name": "ScrapLot2")", R"("name": "Press")", R"(field "machines[1].name": "Press" is used twice)"},
      {"Yard/Chain.json", R"("cost": 50)", R"("cost": 0)", R"(field "machines[0].cost": expected a number from 1)"},
      // Boards keep their level under one save key: a second one would share it.
      {"Yard/Chain.json", R"({ "name": "PlayerUpgradeBoard")",
       R"({ "name": "Board0", "kind": "playerBoard", "cost": 1, "zone": [0, 0, 0], "site": [0, 0, 0] }, { "name": "PlayerUpgradeBoard")",
       R"(field "machines[4].kind": the yard has one player upgrade board)"},
      {"Yard/Chain.json", R"("kind": "press")", R"("kind": "scrapLot", "spots": [[1, 0, 1]])", R"(expected a machine of kind "press")"},
      {"Yard/Chain.json", R"("levelCosts": [750, 2400, 2650, 3550, 4800])", R"("levelCosts": [750, 2400, 2650, 3550])",
       R"(field "machines[5].levelCosts": expected 5 entries)"},
      {"Yard/Player.json", R"("upgradeCosts": [100, 750, 2350, 4800, 10250])", R"("upgradeCosts": [100, 750, 2350, 4800])",
       R"(field "upgradeCosts": expected 5 entries)"},
      {"Yard/Player.json", R"("takeRadius": 1.4)", R"("takeRadius": 1.4, "takeRadious": 2)", "takeRadious"},
      {"Yard/Press.json", R"("moneyPerCarByPower": [30, 60, 100, 150, 210, 280, 360])",
       R"("moneyPerCarByPower": [30, 60, 100, 150, 210, 280])", R"(field "moneyPerCarByPower": expected 7 entries)"},
      {"Yard/Press.json", R"("workTimeBySpeed": [1.6, 1.2, 0.9, 0.7, 0.55, 0.4])", R"("workTimeBySpeed": [1.6, 1.2, 0.9, 0.7, 0.55])",
       R"(field "speedCosts": expected 4 entries)"},
      // An hour of pressing at this price would pass the largest int.
      {"Yard/Press.json", R"("moneyPerCarByPower": [30, 60, 100, 150, 210, 280, 360])",
       R"("moneyPerCarByPower": [30, 60, 100, 1000000, 210, 280, 360])",
       R"(field "moneyPerCarByPower[3]": expected a number from 1 to 10000)"},
      {"Yard/Loot.json", R"("maxLooseParts": 24)", R"("maxLooseParts": 0)", R"(field "maxLooseParts": expected a number from 1)"},
      {"Yard/Press.json", R"("crushByStage": [[0.95, 0.55, 0.6], )", R"("crushByStage": [)", R"(field "crushByStage": expected 3 entries)"},
      {"Yard/Press.json", R"([0.75, 0.3, 0.32])", R"([0.75, 0.3])", R"(expected [width, height, length])"},
      {"Yard/Life.json", R"("breathHz": 0.35)", R"("breathHz": 0)", R"(field "breathHz": expected a number from)"},
      {"Yard/Loot.json", R"("freeSpots": [[-5, 0, 3], [-8.5, 0, 6.5]])", R"("freeSpots": [[-5, 0], [-8.5, 0, 6.5]])", R"(field "freeSpots[0]": expected [x, y, z])"},
      // Under eight cells a tile cannot hold the border it bakes from its neighbours.
      {"Yard/Navigation.json", R"("tileSize": 9.6)", R"("tileSize": 1)", R"(field "tileSize": expected 0 (one tile) or at least 8 cells)"},
      {"Yard/Navigation.json", R"("rebakeTilesPerFrame": 2)", R"("rebakeTilesPerFrame": 0)", R"(field "rebakeTilesPerFrame": expected a number from 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    const std::string shipped = Read(c.file);
    const size_t at = shipped.find(c.from);
    ASSERT_NE(at, std::string::npos) << "the shipped file changed; update the case";
    // The change is made on a copy, so shipped still has the original text for putting the file
    // back.
    Write(c.file, std::string(shipped).replace(at, c.from.size(), c.to));
    engine::DataAssets::ClearCache();
    try {
      content::LoadDataAssets();
      ADD_FAILURE() << "started with a bad file";
    } catch (const engine::DataError& e) {
      const std::string line = e.what();
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      EXPECT_NE(line.find(c.file), std::string::npos) << line;
      EXPECT_NE(line.find(c.expect), std::string::npos) << line;
    }
    // Restored so that the next case has one fault only; otherwise an earlier fault in another
    // file could be the one reported.
    Write(c.file, shipped);
  }
  engine::DataAssets::ClearCache();
  // Passing here shows the restores were complete and that the refusals came from the edits, not
  // from the copied files.
  EXPECT_NO_THROW(content::LoadDataAssets()) << "the shipped files load";
}

}  // namespace
}  // namespace yard_testing
