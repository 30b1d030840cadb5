// Loose loot: the loot item as a giver and its physics, the spawner's timing, glow, bonus parts and
// respawn, and staying sound when areas, loot or spawner go away at awkward moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "create_fixture.h"
#include "engine/physics/physics.h"
#include "game/items/create/loot_item.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/item_filter.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"

namespace create_testing {
namespace {

using Core::CollectableItems::Create::LootItem;
using Core::CollectableItems::Create::LootSpawner;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;

// SetUp gives this layer the name ItemGiver, and started loot is expected on it.
constexpr int kGiverLayer = 9;

class LootTest : public CreateWorld {
 protected:
  void SetUp() override {
    CreateWorld::SetUp();
    ASSERT_TRUE(engine::PhysicsLayers::SetLayerName(kGiverLayer, "ItemGiver"));
    // substr(3) cuts off "Fx/", so "Fx/CarGlow" yields an object named "CarGlow", the name the
    // tests look for. The lambda keeps the bare pointer, which stays good because string literals
    // last as long as the program.
    for (const char* fx : {"Fx/CarGlow", "Fx/DetailGlow", "Fx/Collect"})
      world->RegisterPrefab(fx, [fx](engine::Engine& e) { return e.CreateGameObject(std::string(fx).substr(3)); });
  }

  // The fields are filled in while the build is open, so the spawner is complete by the time
  // EndBuild closes it. The defaults put the loot three units above the spawner.
  LootSpawner* MakeSpawner(float cooldown, float detailChance, const engine::Vector3& at = {4, 0, -2},
                           float height = 3.f) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("Spawner");
    go->transform().SetPosition(at);
    auto* s = go->AddComponent<LootSpawner>();
    s->_spawnHeight = height;
    s->_spawnCooldown = cooldown;
    s->_spawnDetailChance = detailChance;
    s->_collectFxTemplate = "Fx/Collect";
    s->_carGlowFxTemplate = "Fx/CarGlow";
    s->_detailGlowFxTemplate = "Fx/DetailGlow";
    world->EndBuild();
    return s;
  }
  // Steps until the spawner has loot; the number of frames, or -1 within `limit`.
  int FramesUntilLoot(LootSpawner* s, int limit = 400) {
    // Steps before it looks, so the smallest result is 1, even if loot was already there.
    for (int f = 1; f <= limit; ++f) {
      Step();
      if (s->CurrentLoot()) return f;
    }
    return -1;
  }
  // The loot component has not started when this returns: its body, layer and offer come with the
  // next Step, so a test that needs them steps once first.
  LootItem* MakeLoot(const char* path, const engine::Vector3& at) {
    Item* item = assets->Instantiate<Item>(path, at);
    return item->gameObject()->AddComponent<LootItem>();
  }

  struct Area {
    TakeItemArea* area;
    ItemsCollection* collection;
  };
  // Wires up the chain: the area holds the taker, and the taker holds the cooldown and the
  // collection that receives items. Tests add givers themselves with AddGiver.
  Area MakeArea(const std::string& name, float coolDown) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject(name);
    auto* collection = go->AddComponent<ItemsCollection>();
    collection->_size = 10;
    auto* taker = go->AddComponent<ItemTaker>();
    taker->_itemCollection = collection;
    taker->_takeItemCoolDown = coolDown;
    taker->_isTailAdd = true;
    auto* area = go->AddComponent<TakeItemArea>();
    area->_itemTaker = taker;
    world->EndBuild();
    return {area, collection};
  }
};

// --- The loot item ---------------------------------------------------------------------------------

TEST_F(LootTest, LootIsAHeavyBodyOnTheGiverLayerThatFallsToTheGround) {
  LootItem* loot = MakeLoot(kScrapCar, {0, 4, 0});
  engine::GameObject* go = loot->gameObject();
  // Set before the start so there is an unusual layer to remember: the object moves from 3 to 9
  // while DefaultLayerId keeps 3.
  go->SetLayer(3);
  EXPECT_EQ(loot->GetItem(nullptr), nullptr) << "nothing to offer before it has started";
  Step();
  ASSERT_NE(loot->Body(), nullptr);
  EXPECT_EQ(go->GetComponent<engine::Rigidbody>(), loot->Body());
  EXPECT_FLOAT_EQ(loot->Body()->mass(), 600.f);
  EXPECT_EQ(go->layer(), kGiverLayer);
  EXPECT_EQ(loot->DefaultLayerId(), 3);
  Step(180);
  EXPECT_NEAR(go->transform().position().y, 0.f, 0.05f) << "comes to rest on the ground";
  EXPECT_FLOAT_EQ(loot->TakeCoolDownCoeff(), 0.35f);
}

TEST_F(LootTest, OffersItsOneItemToFiltersThatWantIt) {
  LootItem* loot = MakeLoot(kScrapCar, {0, 0, 0});
  Step();
  Item* item = loot->ItemOf();
  ASSERT_NE(item, nullptr);
  // Made from the same template as the loot's own item, so HasItem must compare objects, not
  // kinds.
  Item* stranger = assets->Instantiate<Item>(kScrapCar, {0, 0, 0});

  world->BeginBuild();
  engine::GameObject* templates = world->CreateGameObject("FilterTemplates");
  // These property objects only stand for a kind. The filter's ScrapCarProperty is not the one on
  // the item, and still they match.
  auto* scrap = templates->AddComponent<ScrapCarProperty>();
  auto* money = templates->AddComponent<MoneyProperty>();
  auto* wantsScrap = templates->AddComponent<ItemFilter>();
  wantsScrap->_containingProps.push_back(scrap);
  auto* wantsMoney = templates->AddComponent<ItemFilter>();
  wantsMoney->_containingProps.push_back(money);
  auto* refusesScrap = templates->AddComponent<ItemFilter>();
  refusesScrap->_excludingProps.push_back(scrap);
  world->EndBuild();

  struct Case {
    const char* what;
    const ItemFilter* filter;
    Item* expected;
  } cases[] = {{"no filter", nullptr, item},
               {"wants scrap cars", wantsScrap, item},
               {"wants money", wantsMoney, nullptr},
               {"refuses scrap cars", refusesScrap, nullptr}};
  // GetItem offers without giving: the same item comes back on later calls until RemoveItem is
  // called.
  for (const Case& c : cases) EXPECT_EQ(loot->GetItem(c.filter), c.expected) << c.what;
  EXPECT_TRUE(loot->HasItem(item));
  EXPECT_FALSE(loot->HasItem(stranger));
  EXPECT_FALSE(loot->HasItem(nullptr));
}

TEST_F(LootTest, GivingTheItemUpUndoesTheLootAndLeavesTheItem) {
  LootItem* loot = MakeLoot(kCar, {0, 2, 0});
  loot->AddFx("Fx/CarGlow");
  engine::GameObject* go = loot->gameObject();
  Step();
  ASSERT_NE(loot->Fx(), nullptr);
  EXPECT_EQ(loot->Fx()->transform().parent(), &go->transform());
  Item* item = loot->ItemOf();
  // Turns false once the component is destroyed, which the plain pointer cannot tell; loot must
  // not be used after the Step that follows RemoveItem.
  engine::Ref<LootItem> lootRef(loot);
  int collected = 0;
  auto connection = loot->CollectedEvent.Connect([&] { ++collected; });

  loot->RemoveItem(item);
  loot->RemoveItem(item);  // a second call changes nothing
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(go->layer(), engine::PhysicsLayers::kDefault);
  EXPECT_EQ(loot->GetItem(nullptr), nullptr);
  EXPECT_FALSE(loot->HasItem(item));
  Step();
  EXPECT_FALSE(lootRef) << "the loot component removed itself";
  EXPECT_EQ(go->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_EQ(CountObjects("CarGlow"), 0);
  EXPECT_EQ(go->GetComponent<Item>(), item) << "the item goes on";
  // The item is still near height 2, only two steps after being made, so any body left on it would
  // show as a fall.
  const engine::Vector3 resting = go->transform().position();
  Step(30);
  EXPECT_TRUE(engine::Approximately(go->transform().position(), resting)) << "no body: it no longer falls";
}

// --- The spawner ------------------------------------------------------------------------------------

TEST_F(LootTest, FirstLootComesAfterARandomWaitFromAQuarterToTwoAndAHalfSeconds) {
  RegisterFactory(YardSettings());
  std::vector<LootSpawner*> spawners;
  for (int i = 0; i < 6; ++i) spawners.push_back(MakeSpawner(1.f, 0.f, {i * 10.f, 0, 0}));
  // -1 means no loot seen yet; a spawner that never fills keeps it and fails the lower bound
  // below.
  std::vector<int64_t> first(spawners.size(), -1);
  for (int f = 1; f <= 200; ++f) {
    Step();
    for (size_t i = 0; i < spawners.size(); ++i)
      if (first[i] < 0 && spawners[i]->CurrentLoot()) first[i] = f;
  }
  std::set<int64_t> distinct;
  for (int64_t f : first) {
    EXPECT_GE(f, 18) << "not before 0.3 s";
    // At 60 frames a second 2.5 s is 150 frames, which leaves two to spare.
    EXPECT_LE(f, 152) << "by 2.5 s";
    distinct.insert(f);
  }
  EXPECT_GT(distinct.size(), 1u) << "each spawner draws its own wait";
}

TEST_F(LootTest, LootLiesAtTheRaisedSpotUnderTheSpawnerTurnedAboutItsUpAxis) {
  struct Case {
    float carChance;
    const char* name;
    bool glows;
  } cases[] = {{1.f, "Car", true}, {0.f, "ScrapCar", false}};
  std::vector<float> yaws;
  float x = 4;
  for (const Case& c : cases) {
    RegisterFactory(YardSettings(c.carChance));
    x += 10;  // apart, so that the two never land on each other
    LootSpawner* s = MakeSpawner(1.f, 0.f, {x, 0, -2}, 3.f);
    ASSERT_GT(FramesUntilLoot(s), 0);
    LootItem* loot = s->CurrentLoot();
    engine::Transform& t = loot->transform();
    EXPECT_EQ(loot->gameObject()->name(), c.name);
    EXPECT_EQ(t.parent(), &s->transform());
    // Spawner height 0 plus _spawnHeight 3; x is 14 in the first row and 24 in the second.
    EXPECT_TRUE(engine::Approximately(s->SpawnPos(), engine::Vector3(x, 3, -2)));
    EXPECT_TRUE(engine::Approximately(t.position(), s->SpawnPos())) << "physics has not moved it yet";
    // The up axis is unchanged, so whatever turn it got is a yaw; the yaws are compared after both
    // rows.
    EXPECT_TRUE(engine::Approximately(t.up(), engine::Vec3::up));
    yaws.push_back(t.eulerAngles().y);
    EXPECT_EQ(loot->Fx() != nullptr, c.glows) << c.name;
    if (c.glows) {
      EXPECT_EQ(loot->Fx()->name(), "CarGlow");
    }
    Step(240);
    EXPECT_NEAR(t.position().y, 0.f, 0.05f) << c.name << " dropped to the ground";
  }
  EXPECT_NE(yaws[0], yaws[1]);
}

TEST_F(LootTest, CollectedLootIsFollowedByAnEffectAndTheNextLootAfterTheCooldown) {
  RegisterFactory(YardSettings(0.f));
  LootSpawner* s = MakeSpawner(2.f, 0.f);
  ASSERT_GT(FramesUntilLoot(s), 0);
  Step(120);  // at rest
  LootItem* loot = s->CurrentLoot();
  Item* item = loot->ItemOf();
  const engine::Vector3 lyingAt = loot->transform().position();
  Area a = MakeArea("Character", 0.1f);
  a.area->AddGiver(loot);
  int frames = 0;
  while (!a.collection->Contains(item) && frames < 60) {
    Step();
    ++frames;
  }
  ASSERT_TRUE(a.collection->Contains(item));
  EXPECT_EQ(frames, 3) << "0.1 s x 0.35 is 2.1 frames, so the third frame takes it";
  EXPECT_EQ(s->CurrentLoot(), nullptr);
  EXPECT_EQ(item->Transform().parent(), nullptr) << "released by the spawner";
  EXPECT_TRUE(engine::Approximately(item->Transform().position(), lyingAt));

  engine::GameObject* fx = world->Find("Collect");
  ASSERT_NE(fx, nullptr);
  EXPECT_TRUE(engine::Approximately(fx->transform().position(), lyingAt + engine::Vector3(0, 0.5f, 0)));
  EXPECT_NEAR(engine::Angle(fx->transform().rotation(), engine::QuatIdentity()), 0.f, 1e-3f);
  engine::Ref<engine::GameObject> fxRef(fx);

  const int respawn = FramesUntilLoot(s);
  EXPECT_NEAR(respawn, 120, 1) << "two seconds";
  EXPECT_NE(s->CurrentLoot()->ItemOf(), item) << "a new item";
  EXPECT_TRUE(fxRef) << "the effect lasts five seconds";
  // The effect lives 300 frames from the collection, and FramesUntilLoot has used up respawn of
  // them. With respawn 120 this runs 178 more, up to frame 298, where the effect must still exist;
  // the four steps after it reach 302, past the end.
  Step(300 - respawn - 2);
  EXPECT_TRUE(fxRef);
  Step(4);
  EXPECT_FALSE(fxRef);
}

TEST_F(LootTest, CollectionDropsABonusPartWithTheDetailChance) {
  // A chance of 0.5 over 60 collections gives 30 parts on average; 18 to 42 leaves 12 either way
  // for luck. At chances 1 and 0 the count is exact.
  struct Case {
    float chance;
    int collections;
    int minParts, maxParts;
  } cases[] = {{1.f, 6, 6, 6}, {0.f, 6, 0, 0}, {0.5f, 60, 18, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chance);
    // Reset also drops the asset provider, so a new one goes in and the fixture's pointer is
    // renewed before the next factory and spawner are made; the old pointer must not be used.
    services().Reset();
    assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    RegisterFactory(YardSettings(0.5f));
    LootSpawner* s = MakeSpawner(0.f, c.chance);
    int parts = 0;
    for (int i = 0; i < c.collections; ++i) {
      ASSERT_GT(FramesUntilLoot(s), 0);
      LootItem* loot = s->CurrentLoot();
      const engine::Vector3 at = loot->transform().position();
      // A bonus part appears inside RemoveItem, with no step in between, so whatever loot is in
      // the second list but not the first is the part.
      std::vector<LootItem*> before;
      world->FindObjectsOfType(before);
      loot->RemoveItem(loot->ItemOf());
      std::vector<LootItem*> after;
      world->FindObjectsOfType(after);
      for (LootItem* l : after) {
        if (std::find(before.begin(), before.end(), l) != before.end()) continue;
        ++parts;
        EXPECT_TRUE(l->gameObject()->GetComponent<Item>()->HasProperty<DetailTypeProperty>());
        EXPECT_TRUE(engine::Approximately(l->transform().position(), at)) << "where the loot lay";
        ASSERT_NE(l->Fx(), nullptr);
        EXPECT_EQ(l->Fx()->name(), "DetailGlow");
        EXPECT_EQ(l->transform().parent(), nullptr) << "not the spawner's: it does not wait for it";
        l->RemoveItem(nullptr);  // picked up, so the next round counts afresh
      }
      EXPECT_NE(s->CurrentLoot(), loot);
    }
    EXPECT_GE(parts, c.minParts);
    EXPECT_LE(parts, c.maxParts);
    // Takes the spawner and its waiting loot out before the next row sets up its own.
    world->Destroy(s->gameObject());
    Step();
  }
}

TEST_F(LootTest, ASpawnerBackFromBeingInactiveFillsItsEmptySpotAfterTheCooldown) {
  RegisterFactory(YardSettings());
  LootSpawner* s = MakeSpawner(1.f, 0.f);
  ASSERT_GT(FramesUntilLoot(s), 0);
  // Starts the one-second cooldown, of which ten frames have passed when the spawner is switched
  // off.
  s->CurrentLoot()->RemoveItem(nullptr);
  Step(10);
  ASSERT_EQ(CountObjects("Collect"), 1);
  s->gameObject()->SetActive(false);  // stops its waits
  Step();
  EXPECT_EQ(CountObjects("Collect"), 0) << "an effect whose end was stopped goes at once";
  Step(120);
  EXPECT_EQ(s->CurrentLoot(), nullptr);
  s->gameObject()->SetActive(true);
  // About 60 frames, not the 50 left over: the cooldown starts anew when the spawner comes back.
  EXPECT_NEAR(FramesUntilLoot(s), 60, 1);
}

// --- Lifetimes ---------------------------------------------------------------------------------------

TEST_F(LootTest, LootTakenByOneAreaWhileAnotherChoseItIsNeverTakenTwice) {
  RegisterFactory(YardSettings(0.f));
  LootSpawner* s = MakeSpawner(5.f, 0.f);
  ASSERT_GT(FramesUntilLoot(s), 0);
  Step();  // the loot starts
  LootItem* loot = s->CurrentLoot();
  Item* item = loot->ItemOf();
  // With the loot's factor 0.35 the fast area needs 2.1 frames and the slow one 21, so the five
  // steps below let only the fast one finish.
  Area fast = MakeArea("Fast", 0.1f);
  Area slow = MakeArea("Slow", 1.f);
  // The slow area lists it first and chooses it first; both are counting down on it.
  slow.area->AddGiver(loot);
  fast.area->AddGiver(loot);
  Step();
  ASSERT_EQ(slow.area->DesiredItem(), item);
  ASSERT_EQ(fast.area->DesiredItem(), item);
  Step(4);
  ASSERT_TRUE(fast.collection->Contains(item));
  EXPECT_EQ(slow.area->DesiredItem(), nullptr) << "the same frame, or the next, it lets go";
  Step(120);
  EXPECT_EQ(slow.collection->Count(), 0);
  EXPECT_EQ(slow.area->GiverCount(), 0u) << "the removed loot component drops out of its list";
  EXPECT_FALSE(slow.area->IsCollecting());
  // One taking went through and none failed, so the slow area gave up before its own wait ran out.
  EXPECT_EQ(CountLog("TakeItem true"), 1);
  EXPECT_EQ(CountLog("TakeItem false"), 0);
  EXPECT_EQ(item->CollectionCount(), 1u);
}

TEST_F(LootTest, LootOrSpawnerDestroyedWhileListedOrWaitingLeavesNothingBehind) {
  struct Case {
    const char* what;
    bool destroySpawner;  // else the loot item itself
    bool collectFirst;    // the spawner goes while the collect effect and respawn wait
  } cases[] = {{"loot destroyed while lying", false, false},
               {"spawner destroyed with its loot", true, false},
               {"spawner destroyed while waiting", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterFactory(YardSettings());
    LootSpawner* s = MakeSpawner(1.f, 0.f);
    ASSERT_GT(FramesUntilLoot(s), 0);
    Step();  // the loot starts
    LootItem* loot = s->CurrentLoot();
    // The item may be destroyed in the middle of a row, so it is held by a Ref that can be asked.
    engine::Ref<Item> item(loot->ItemOf());
    // Two seconds times 0.35 is 42 frames, so the area has chosen the loot but not taken it when
    // something is destroyed.
    Area a = MakeArea("Area", 2.f);
    a.area->AddGiver(loot);
    Step();
    ASSERT_EQ(a.area->DesiredItem(), item.get());
    if (c.collectFirst) {
      // Passes the item over by hand: the loot lets go first, then the collection registers it,
      // after which the item no longer depends on the spawner.
      loot->RemoveItem(nullptr);
      a.collection->TryRegisterItem(item.get(), true);
    }
    if (c.destroySpawner)
      world->Destroy(s->gameObject());
    else
      item->Dispose();
    // Longer than the 60-frame cooldown and the 300-frame effect, so whatever was still waiting
    // has had its time.
    Step(400);
    EXPECT_EQ(CountObjects("Collect"), 0);
    EXPECT_EQ(a.area->GiverCount(), 0u);
    EXPECT_EQ(a.area->DesiredItem(), nullptr);
    EXPECT_EQ(static_cast<bool>(item), c.collectFirst) << "a collected item is the taker's now";
    EXPECT_EQ(a.collection->Count(), c.collectFirst ? 1 : 0);
    world->Destroy(a.area->gameObject());
    if (!c.destroySpawner) world->Destroy(s->gameObject());
    // Only the collected item is still there; in the other two rows the Ref is empty.
    if (item) item->Dispose();
    Step();
  }
}

TEST_F(LootTest, WithoutAFactoryTheSpawnerStaysEmptyAndSaysSo) {
  LootSpawner* s = MakeSpawner(1.f, 0.f);
  // 200 frames exceed the longest first wait of 2.5 s, so the spawner has surely come to its turn
  // to spawn.
  Step(200);
  EXPECT_EQ(s->CurrentLoot(), nullptr);
  EXPECT_EQ(CountLog("LootSpawner \"Spawner\": no items factory, no loot"), 1);
}

}  // namespace
}  // namespace create_testing
