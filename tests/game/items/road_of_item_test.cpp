// The road of one item through the yard, headless and end to end: a resource spot hands its parts to a
// carrier walking into it, they hop into the carrier's stack, land, become the player's counters and
// vanish, the label and the vibration follow, and the spot refills; loot lies at its spot, is picked up,
// may drop a bonus part and comes back after its cooldown. The physics layers, item templates, spawn
// weights and services are the shipped ones, registered the way start-up registers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/items_content.h"
#include "content/physics_content.h"
#include "engine/core/curve.h"
#include "engine/core/random.h"
#include "engine/data/data_assets.h"
#include "engine/physics/physics.h"
#include "engine/platform/haptics.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "fixture.h"
#include "game/bootstrap/states.h"
#include "game/items/create/loot_item.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/create/money_factory.h"
#include "game/items/create/resource_creator.h"
#include "game/items/feedback/collection_change_vibrator.h"
#include "game/items/feedback/items_collection_monitor.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/items/movers/ballistic_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/sinks/resources_collector.h"
#include "game/items/transfer/item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/items/transfer/trigger_observer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/stack_item_collection_viewer.h"
#include "game/persistence/money_service.h"

namespace road_testing {
namespace {

using Assets::Core::Infrastructure::Services::MoneyService;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Create::LootItem;
using Core::CollectableItems::Create::LootSpawner;
using Core::CollectableItems::Create::ResourceCreator;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IMoneyFactory;
using Core::CollectableItems::Items::Givers::ItemGiver;
using Core::CollectableItems::Items::ItemsBehaviours::ResourcesCollector;
using Core::CollectableItems::Items::Movers::BallisticLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Properties::DetailType;
using Core::CollectableItems::Items::Properties::DetailTypeProperty;
using Core::CollectableItems::Items::Properties::MoneyProperty;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using Core::CollectableItems::Items::UI::CollectionChangeVibrator;
using Core::CollectableItems::Items::UI::ItemsCollectionMonitor;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::StackItemCollectionViewer;
using engine::Haptics;
using engine::Vector3;

constexpr uint64_t kSeed = 20240613;
constexpr float kFrame = 1.f / 60.f;
// Durations sit half a frame short of a whole number of frames, so the frame an event falls in never
// hangs on float rounding.
constexpr float kHalfFrame = 0.5f * kFrame;
constexpr float kTakerCoolDown = 0.5f;
constexpr float kPileCoeff = 0.35f;           // 0.5 s x 0.35 = 0.175 s = 10.5 frames: a part every 11 frames
constexpr float kFlight = 0.5f - kHalfFrame;  // 29.5 frames: a part lands in the 30th frame after its pick
constexpr float kHop = 1.5f;                  // arc height at mid-flight
constexpr float kRefill = 1.f - kHalfFrame;   // 59.5 frames: the spot makes a part every 60 frames
constexpr float kLootCoolDown = 1.5f - kHalfFrame;
constexpr int kPileSize = 4;
constexpr int kStackSize = 10;
constexpr float kZoneRadius = 1.5f;
constexpr float kPileRadius = 1.f;

// 0 at both ends and 1 in the middle, flat at all three keys.
engine::AnimationCurve Arc() { return engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }

// What the player has: money, details, wheels, spoilers.
using Counters = std::array<int, 4>;

struct Pile {
  engine::GameObject* root = nullptr;
  ItemsCollection* collection = nullptr;
  ItemGiver* giver = nullptr;
  std::vector<ItemSlot*> slots;
};

struct Carrier {
  engine::GameObject* root = nullptr;
  ItemsCollection* stack = nullptr;
  TakeItemArea* area = nullptr;
  BallisticLerpItemMover* mover = nullptr;
  StackItemCollectionViewer* viewer = nullptr;
  engine::Text* label = nullptr;
  std::vector<ItemSlot*> slots;
};

class RoadOfItem : public testing_support::GameTest {
 protected:
  void SetUp() override {
    previousRoot = engine::DataAssets::Root();
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    engine::DataAssets::ClearCache();
    content::LoadDataAssets();
    GameTest::SetUp();
    content::ApplyPhysicsLayers();  // on the Engine the case has just made
    engine::Random::InitState(kSeed);
    engine::IHaptics::SetInstance(nullptr);
    Haptics::SetEnabled(true);
    Haptics::Recorder().Reset();

    content::RegisterItemPrefabs(*world);
    for (const char* fx : {"Fx/Collect", "Fx/CarGlow", "Fx/DetailGlow"})
      world->RegisterPrefab(
          fx, [fx](engine::Engine& e) { return e.CreateGameObject(std::string(fx).substr(3)); });
    // The start-up table itself: asset provider, both factories over the shipped settings, the save
    // cycle and the money service, in the game's order.
    Assets::Core::Infrastructure::States::BootstrapState bootstrap(nullptr, services());
    money = services().Single<MoneyService>();
    ASSERT_NE(money, nullptr);

    giverLayer = engine::PhysicsLayers::NameToLayer("ItemGiver");
    zoneLayer = engine::PhysicsLayers::NameToLayer("Zone");
    ASSERT_GT(giverLayer, 0) << "the shipped layers name the giver layer";
    ASSERT_GT(zoneLayer, 0);
  }
  void TearDown() override {
    connections.clear();
    GameTest::TearDown();
    Haptics::Recorder().Reset();
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
  }

  // A resource spot: its collection, the parts' stack of slots (placed at once), the giver and the
  // creator, with its reach a trigger on the giver layer.
  Pile MakePile(const std::string& name, const Vector3& at) {
    Pile p;
    world->BeginBuild();
    p.root = world->CreateGameObject(name);
    p.root->transform().SetPosition(at);
    p.root->SetLayer(giverLayer);
    p.collection = p.root->AddComponent<ItemsCollection>();
    p.collection->_size = kPileSize;
    auto* mover = p.root->AddComponent<ItemMover>();
    mover->_itemsCollection = p.collection;
    auto* viewer = p.root->AddComponent<StackItemCollectionViewer>();
    viewer->_itemsCollection = p.collection;
    viewer->_itemMover = mover;
    viewer->_refreshPositionsDuration = 0.1f;
    for (int i = 0; i < kPileSize; ++i) {
      auto* slot = world->CreateGameObject(name + "Slot" + std::to_string(i), &p.root->transform())
                       ->AddComponent<ItemSlot>();
      viewer->_slots.push_back(slot);
      p.slots.push_back(slot);
    }
    p.giver = p.root->AddComponent<ItemGiver>();
    p.giver->_itemsCollection = p.collection;
    p.giver->_takeCoolDownCoeff = kPileCoeff;
    auto* creator = p.root->AddComponent<ResourceCreator>();
    creator->_itemsCollection = p.collection;
    creator->_createCoolDown = kRefill;
    auto* reach = p.root->AddComponent<engine::SphereCollider>();
    reach->SetRadius(kPileRadius);
    reach->SetTrigger(true);
    world->EndBuild();
    return p;
  }

  // A counter that pays out money bundles made by the money factory.
  Pile MakeTill(const Vector3& at, const std::vector<int>& values) {
    Pile p;
    world->BeginBuild();
    p.root = world->CreateGameObject("Till");
    p.root->transform().SetPosition(at);
    p.root->SetLayer(giverLayer);
    p.collection = p.root->AddComponent<ItemsCollection>();
    p.collection->_size = static_cast<int>(values.size());
    p.giver = p.root->AddComponent<ItemGiver>();
    p.giver->_itemsCollection = p.collection;
    auto* reach = p.root->AddComponent<engine::SphereCollider>();
    reach->SetRadius(kPileRadius);
    reach->SetTrigger(true);
    world->EndBuild();
    for (int v : values) {
      Item* bundle = services().Single<IMoneyFactory>()->CreateMoneyItem(at, v);
      EXPECT_TRUE(p.collection->TryRegisterItem(bundle, true) && p.collection->TryAddItem(bundle));
    }
    return p;
  }

  // The character's side: its take zone, taker and stack with a slot column on its back, the hop, the
  // resources collector, the count label and the vibration.
  Carrier MakeCarrier(const Vector3& at, int layer) {
    Carrier c;
    world->BeginBuild();
    c.root = world->CreateGameObject("Carrier");
    c.root->transform().SetPosition(at);
    c.root->SetLayer(layer);
    auto* observer = c.root->AddComponent<Internal::Utils::TriggerObserver>();
    auto* zone = c.root->AddComponent<engine::SphereCollider>();
    zone->SetRadius(kZoneRadius);
    zone->SetTrigger(true);
    c.stack = c.root->AddComponent<ItemsCollection>();
    c.stack->_size = kStackSize;
    auto* taker = c.root->AddComponent<ItemTaker>();
    taker->_itemCollection = c.stack;
    taker->_takeItemCoolDown = kTakerCoolDown;
    taker->_isTailAdd = true;
    c.area = c.root->AddComponent<TakeItemArea>();
    c.area->_triggerObserver = observer;
    c.area->_itemTaker = taker;
    c.mover = c.root->AddComponent<BallisticLerpItemMover>();
    c.mover->_itemsCollection = c.stack;
    c.mover->_moveDuration = kFlight;
    c.mover->_high = kHop;
    c.mover->_hightCurve = Arc();
    c.viewer = c.root->AddComponent<StackItemCollectionViewer>();
    c.viewer->_itemsCollection = c.stack;
    c.viewer->_itemMover = c.mover;
    c.viewer->_refreshPositionsDuration = 0.1f;
    engine::GameObject* back = world->CreateGameObject("Back", &c.root->transform());
    back->transform().SetLocalPosition({0.f, 1.2f, -0.5f});
    for (int i = 0; i < kStackSize; ++i) {
      auto* slot =
          world->CreateGameObject("Slot" + std::to_string(i), &back->transform())->AddComponent<ItemSlot>();
      c.viewer->_slots.push_back(slot);
      c.slots.push_back(slot);
    }
    c.root->AddComponent<ResourcesCollector>()->_itemsCollection = c.stack;
    c.label =
        engine::CreateUIObject(*world, "StackLabel", &c.root->transform())->AddComponent<engine::Text>();
    auto* monitor = c.root->AddComponent<ItemsCollectionMonitor>();
    monitor->itemsCollection = c.stack;
    monitor->_monitorTextField = c.label;
    c.root->AddComponent<CollectionChangeVibrator>()->itemsCollection = c.stack;
    world->EndBuild();
    return c;
  }

  Counters Now() const {
    return {money->CountMoney.Value(), money->CountDetails.Value(), money->CountWheels.Value(),
            money->CountSpoilers.Value()};
  }
  static size_t CounterOf(DetailType t) {
    return t == DetailType::SPOILER ? 3 : t == DetailType::WHEEL ? 2 : 1;
  }
  int CountLog(const std::string& line) const {
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
  }
  int64_t Frame() const { return world->time().frameCount; }

  // Moves by `step` every frame until `line` is logged once more; the frame it was logged in, or -1.
  int64_t WalkUntilLogged(engine::Transform& t, const Vector3& step, const std::string& line, int maxFrames) {
    const int before = CountLog(line);
    for (int f = 0; f < maxFrames; ++f) {
      t.SetPosition(t.position() + step);
      Step();
      if (CountLog(line) > before) return Frame();
    }
    return -1;
  }

  // Everything that happens to the items of one stack, frame by frame, with the checks that must hold in
  // every frame: the label shows count/size, each registration is one pulse and each arrival two (it
  // lands and the collector takes it out), each arrival moves exactly its own counter, and a part in
  // flight is registered but not arrived.
  struct Flight {
    engine::Ref<Item> item;
    int64_t picked = -1;
    int64_t landed = -1;
    Vector3 start{0, 0, 0};
    int money = 0;              // the bundle's value, 0 for a part
    size_t counter = 0;         // index into Counters that its arrival moves; 0 with money 0: none
    bool landedInSlot = false;  // parented to one of the carrier's slots at local zero when it arrived
    std::vector<float> lifts;   // height above the straight line, per frame in the air
  };
  class Journal {
   public:
    Journal(RoadOfItem& t, Carrier& c) : t_(t), c_(c) {
      connections_.push_back(c.stack->ItemRegisteredEvent.Connect([this](Item* i) { OnPicked(i); }));
      connections_.push_back(c.stack->ItemAddedEvent.Connect([this](Item* i) { OnLanded(i); }));
      Resync();
    }
    // After frames stepped outside the journal: what it compares the next frame with.
    void Resync() {
      last_ = t_.Now();
      pulses_ = Haptics::Recorder().total();
    }
    // Where an item was when it left a giver: where its flight starts.
    void WatchGiver(ItemsCollection* giverCollection) {
      connections_.push_back(giverCollection->ItemRemoveEvent.Connect(
          [this](Item* i) { starts_[i] = i->Transform().position(); }));
    }
    // Steps one frame and checks it. `still`: the carrier does not move, so its slots keep their ground
    // position and a flight's path can be checked against the line from its start to its slot.
    void Step(bool still = true) {
      picks_ = landings_ = 0;
      expectedCounters_ = last_;
      t_.Step();
      const Counters now = t_.Now();
      EXPECT_EQ(now, expectedCounters_) << "frame " << t_.Frame();
      last_ = now;
      const size_t pulses = Haptics::Recorder().total();
      EXPECT_EQ(pulses - pulses_, static_cast<size_t>(picks_ + 2 * landings_)) << "frame " << t_.Frame();
      pulses_ = pulses;
      EXPECT_EQ(c_.label->text, std::to_string(c_.stack->Count()) + "/" + std::to_string(kStackSize))
          << "frame " << t_.Frame();
      peak_ = std::max(peak_, c_.stack->Count());
      for (Flight& f : flights_) {
        if (f.landed >= 0) continue;
        Item* item = f.item.get();
        if (!item) continue;
        EXPECT_TRUE(c_.stack->Contains(item)) << "frame " << t_.Frame();
        const auto& flying = c_.stack->RegisteredItems();
        EXPECT_NE(std::find(flying.begin(), flying.end(), item), flying.end()) << "in flight, not arrived";
        if (still) CheckPath(f, *item);
      }
    }
    void StepUntil(const std::function<bool()>& done, int maxFrames, bool still = true) {
      for (int i = 0; i < maxFrames && !done(); ++i) Step(still);
      ASSERT_TRUE(done()) << "not within " << maxFrames << " frames";
    }
    bool AllLanded(size_t n) const {
      if (flights_.size() < n) return false;
      for (const Flight& f : flights_)
        if (f.landed < 0) return false;
      return true;
    }
    size_t Landed() const {
      return static_cast<size_t>(
          std::count_if(flights_.begin(), flights_.end(), [](const Flight& f) { return f.landed >= 0; }));
    }
    const std::vector<Flight>& flights() const { return flights_; }
    int peak() const { return peak_; }

   private:
    void OnPicked(Item* item) {
      Flight f;
      f.item = item;
      f.picked = t_.Frame();
      auto it = starts_.find(item);
      f.start = it != starts_.end() ? it->second : item->Transform().position();
      if (const auto* m = item->GetProperty<MoneyProperty>())
        f.money = m->Cost;
      else if (const auto* d = item->GetProperty<DetailTypeProperty>())
        f.counter = CounterOf(d->Type());
      flights_.push_back(std::move(f));
      ++picks_;
    }
    void OnLanded(Item* item) {
      for (Flight& f : flights_) {
        if (f.item.get() != item) continue;
        f.landed = t_.Frame();
        const engine::Transform& t = item->Transform();
        f.landedInSlot = std::any_of(c_.slots.begin(), c_.slots.end(),
                                     [&](ItemSlot* s) { return t.parent() == &s->Transform(); }) &&
                         glm::length(t.localPosition()) < 1e-5f;
        if (f.money)
          expectedCounters_[0] += f.money;
        else if (f.counter)
          expectedCounters_[f.counter] += 1;
      }
      ++landings_;
    }
    void CheckPath(Flight& f, Item& item) {
      ItemSlot* slot = c_.viewer->SlotOf(&item);
      ASSERT_NE(slot, nullptr);
      const Vector3 p = item.Transform().position();
      const Vector3 target = slot->Transform().position();
      // The ground track is the straight line from start to slot; the fraction along it is the hop's
      // progress, and the height above the line at that fraction is the arc's lift.
      const glm::vec2 s(f.start.x, f.start.z), d = glm::vec2(target.x, target.z) - s,
                                               q = glm::vec2(p.x, p.z) - s;
      const float m = glm::dot(q, d) / glm::dot(d, d);
      EXPECT_LT(glm::length(q - d * m), 1e-3f) << "on the ground line from start to slot";
      EXPECT_GT(m, 0.f) << "left its start";
      EXPECT_LE(m, 1.f + 1e-4f) << "never past its slot";
      const float lift = p.y - (f.start.y + (target.y - f.start.y) * m);
      // A slot gliding to its new height moves a few centimetres after the hop has aimed at it.
      EXPECT_GT(lift, -0.1f) << "never below the straight line";
      f.lifts.push_back(lift);
    }

    RoadOfItem& t_;
    Carrier& c_;
    std::vector<engine::ScopedConnection> connections_;
    std::map<const Item*, Vector3> starts_;
    std::vector<Flight> flights_;
    Counters last_{};
    Counters expectedCounters_{};
    size_t pulses_ = 0;
    int picks_ = 0;
    int landings_ = 0;
    int peak_ = 0;
  };

  MoneyService* money = nullptr;
  int giverLayer = -1;
  int zoneLayer = -1;
  std::string previousRoot;
  std::vector<engine::ScopedConnection> connections;
};

TEST_F(RoadOfItem, PartsOfAPileHopIntoTheStackBecomeCountersAndThePileRefills) {
  Pile pile = MakePile("Pile", {0, 0, 0});
  Carrier carrier = MakeCarrier({-8, 0, 0}, zoneLayer);
  std::vector<int64_t> refills;
  connections.push_back(
      pile.collection->ItemRegisteredEvent.Connect([&](Item*) { refills.push_back(Frame()); }));
  Step();
  refills.clear();
  ASSERT_EQ(pile.collection->ContainedCount(), kPileSize) << "the spot fills itself when it starts";
  for (ItemSlot* s : pile.slots) EXPECT_FALSE(s->IsFree()) << "each part lies in a slot of the spot";
  EXPECT_EQ(carrier.label->text, "0/10");
  const Counters before = Now();

  Journal journal(*this, carrier);
  journal.WatchGiver(pile.collection);
  const int64_t entered = WalkUntilLogged(carrier.root->transform(), {0.1f, 0, 0}, "Add Item Giver", 100);
  ASSERT_GT(entered, 0);
  const float distance =
      glm::length(carrier.root->transform().position() - pile.root->transform().position());
  EXPECT_LE(distance, kZoneRadius + kPileRadius) << "listed only once the zone reaches the pile";
  EXPECT_GT(distance, kZoneRadius + kPileRadius - 0.25f) << "noticed within a fixed step of touching";
  EXPECT_TRUE(carrier.area->IsCollecting());

  // The carrier stands still: four parts from the full spot, then two more as the spot refills.
  journal.StepUntil([&] { return journal.AllLanded(6); }, 400);
  const auto& flights = journal.flights();
  ASSERT_EQ(flights.size(), 6u);
  ASSERT_EQ(refills.size(), 2u) << "the spot refilled twice meanwhile";

  // 10.5 frames a part: the first one 11 frames after the entry (the frame of entry counts), and every
  // 11 frames after it while the spot has parts.
  EXPECT_EQ(flights[0].picked, entered + 10);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(flights[i].picked - flights[i - 1].picked, 11) << i;
  // The spot counts only while not full, from the frame after the first part left: one part every 60
  // frames, each picked 11 frames after it appears (its giver is chosen again in that frame).
  EXPECT_EQ(refills[0], flights[0].picked + 60);
  EXPECT_EQ(refills[1], refills[0] + 60);
  EXPECT_EQ(flights[4].picked, refills[0] + 10);
  EXPECT_EQ(flights[5].picked, refills[1] + 10);

  Counters earned{};
  for (const Flight& f : flights) {
    EXPECT_EQ(f.landed - f.picked, 30) << "29.5 frames in the air";
    EXPECT_TRUE(f.landedInSlot) << "landed in its slot";
    EXPECT_FALSE(f.item) << "destroyed once counted";
    ASSERT_GT(f.counter, 0u) << "a part of the shipped templates";
    EXPECT_EQ(f.money, 0);
    earned[f.counter] += 1;
    // The arc: highest halfway, about the hop height above the straight line.
    ASSERT_GE(f.lifts.size(), 28u);
    const size_t top =
        static_cast<size_t>(std::max_element(f.lifts.begin(), f.lifts.end()) - f.lifts.begin());
    EXPECT_NEAR(static_cast<float>(top), f.lifts.size() / 2.f, 2.f) << "highest at mid-flight";
    EXPECT_GT(f.lifts[top], kHop - 0.1f);
    EXPECT_LT(f.lifts[top], kHop + 0.1f);
  }
  const Counters after = Now();
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(after[k] - before[k], earned[k]) << "counter " << k;
  EXPECT_EQ(journal.peak(), 3) << "a 30-frame flight every 11 frames: three parts in the air at once";
  EXPECT_EQ(carrier.label->text, "0/10");
  EXPECT_EQ(carrier.stack->Count(), 0);
  EXPECT_EQ(Haptics::Recorder().total(), 6u * 3u) << "picked, landed, collected";
  EXPECT_EQ(Haptics::Recorder().Count(engine::HapticPulse::Medium), Haptics::Recorder().total());
  EXPECT_EQ(CountLog("TakeItem true"), 6);
  EXPECT_EQ(CountLog("TakeItem false"), 0);
}

TEST_F(RoadOfItem, MoneyFromATillIsCountedByValueAndLandsInItsSlotWhileTheCarrierWalks) {
  const std::vector<int> values{5, 10, 25};
  Pile till = MakeTill({0, 0, 0}, values);
  Carrier carrier = MakeCarrier({-3, 0, 0}, zoneLayer);
  Step();
  const Counters before = Now();
  Journal journal(*this, carrier);
  // Slowly through the till: every bundle flies to a slot that moves under it.
  for (int f = 0; f < 400 && !journal.AllLanded(values.size()); ++f) {
    carrier.root->transform().SetPosition(carrier.root->transform().position() + Vector3(0.02f, 0, 0));
    journal.Step(false);
  }
  ASSERT_TRUE(journal.AllLanded(values.size()));
  std::vector<int> paid;
  for (const Flight& f : journal.flights()) {
    paid.push_back(f.money);
    EXPECT_TRUE(f.landedInSlot) << f.money;
    EXPECT_FALSE(f.item);
  }
  EXPECT_EQ(paid, values) << "head first";
  const Counters after = Now();
  EXPECT_EQ(after[0] - before[0], 5 + 10 + 25);
  EXPECT_EQ(std::vector<int>(after.begin() + 1, after.end()),
            std::vector<int>(before.begin() + 1, before.end()));
  EXPECT_TRUE(till.collection->IsEmpty());
  EXPECT_EQ(carrier.label->text, "0/10");
}

TEST_F(RoadOfItem, OnlyATakeZoneOnALayerThatMeetsGiversListsThePile) {
  struct Case {
    const char* layer;
    bool lists;
  } cases[] = {{"Zone", true}, {"Default", true}, {"Player", false}, {"Item", false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    const int layer = engine::PhysicsLayers::NameToLayer(c.layer);
    ASSERT_GE(layer, 0);
    Pile pile = MakePile(std::string("Pile") + c.layer, {x, 0, 0});
    Carrier carrier = MakeCarrier({x, 0, 0}, layer);
    Step(20);
    EXPECT_EQ(carrier.area->ContainsGiver(pile.giver), c.lists);
    EXPECT_EQ(carrier.stack->Count() > 0, c.lists) << "and takes from it";
    x += 50.f;
  }
}

struct LootCase {
  float detailChance;
  int bonusParts;
};

class RoadOfLoot : public RoadOfItem, public ::testing::WithParamInterface<LootCase> {
 protected:
  LootSpawner* MakeSpawner(const Vector3& at, float detailChance) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("LootSpot");
    go->transform().SetPosition(at);
    auto* s = go->AddComponent<LootSpawner>();
    s->_spawnHeight = 2.f;
    s->_spawnCooldown = kLootCoolDown;
    s->_spawnDetailChance = detailChance;
    s->_collectFxTemplate = "Fx/Collect";
    s->_carGlowFxTemplate = "Fx/CarGlow";
    s->_detailGlowFxTemplate = "Fx/DetailGlow";
    world->EndBuild();
    return s;
  }
  std::vector<LootItem*> LyingLoot() const {
    std::vector<LootItem*> out;
    world->FindObjectsOfType(out);
    return out;
  }
};

TEST_P(RoadOfLoot, LootIsPickedUpMayDropABonusPartAndComesBackAfterItsCooldown) {
  const LootCase c = GetParam();
  const Vector3 spot{-10, 0, 0};
  Carrier carrier = MakeCarrier(spot, zoneLayer);
  LootSpawner* spawner = MakeSpawner(spot, c.detailChance);
  const Counters before = Now();
  Journal journal(*this, carrier);

  int frames = 0;
  while (!spawner->CurrentLoot() && frames < 200) {
    journal.Step();
    ++frames;
  }
  ASSERT_NE(spawner->CurrentLoot(), nullptr);
  EXPECT_GE(frames * kFrame, LootSpawner::kFirstSpawnMin - kFrame);
  EXPECT_LE(frames * kFrame, LootSpawner::kFirstSpawnMax + kFrame);
  LootItem* loot = spawner->CurrentLoot();
  engine::Ref<Item> lootItem(loot->gameObject()->GetComponent<Item>());
  ASSERT_TRUE(lootItem);
  journal.Step();
  EXPECT_EQ(loot->gameObject()->layer(), giverLayer)
      << "loot lies on the giver layer of the shipped settings";
  ASSERT_NE(loot->Body(), nullptr);

  journal.StepUntil([&] { return spawner->CurrentLoot() == nullptr; }, 180);
  const int64_t collected = Frame();
  ASSERT_FALSE(journal.flights().empty());
  EXPECT_EQ(journal.flights().front().item.get(), lootItem.get()) << "the carrier took the loot";
  EXPECT_EQ(lootItem->gameObject()->layer(), engine::PhysicsLayers::kDefault) << "back on its own layer";
  const std::vector<LootItem*> bonus = LyingLoot();
  ASSERT_EQ(static_cast<int>(bonus.size()), c.bonusParts);
  for (LootItem* b : bonus) {
    Item* part = b->gameObject()->GetComponent<Item>();
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->HasProperty<DetailTypeProperty>()) << "a car part";
    EXPECT_LT(glm::length(part->Transform().position() - lootItem->Transform().position()), 0.5f)
        << "dropped where the loot was";
  }

  // The carrier stays for the loot to land and the bonus part, if any, to be picked up and counted.
  journal.StepUntil(
      [&] { return journal.AllLanded(1 + static_cast<size_t>(c.bonusParts)) && LyingLoot().empty(); }, 80);
  EXPECT_FALSE(lootItem) << "the loot landed and the collector took it out of the world";
  const Counters after = Now();
  EXPECT_EQ(after[0], before[0]) << "loot is no money";
  EXPECT_EQ(after[1] + after[2] + after[3] - before[1] - before[2] - before[3], c.bonusParts);
  ASSERT_LT(Frame() - collected, 80) << "done before the spot comes back";

  // Out of reach, the spot fills again one cooldown after the pick.
  carrier.root->transform().SetPosition({40, 0, 0});
  journal.StepUntil([&] { return spawner->CurrentLoot() != nullptr; }, 120);
  const float waited = static_cast<float>(Frame() - collected) * kFrame;
  EXPECT_GE(waited, kLootCoolDown);
  EXPECT_LE(waited, kLootCoolDown + kFrame);
  Step(60);
  EXPECT_NE(spawner->CurrentLoot(), nullptr) << "nobody is in reach to take it";
}

INSTANTIATE_TEST_SUITE_P(BonusChance, RoadOfLoot, ::testing::Values(LootCase{1.f, 1}, LootCase{0.f, 0}),
                         [](const ::testing::TestParamInfo<LootCase>& i) {
                           return i.param.bonusParts ? std::string("Always") : std::string("Never");
                         });

// --- Going away at awkward moments -----------------------------------------------------------------------

TEST_F(RoadOfItem, APileDestroyedUnderAFlyingPartTakesItAlongAndTheStackForgetsIt) {
  Pile pile = MakePile("Pile", {0, 0, 0});
  Carrier carrier = MakeCarrier({0, 0, 0}, zoneLayer);
  Step();
  Journal journal(*this, carrier);
  journal.WatchGiver(pile.collection);
  journal.StepUntil([&] { return !journal.flights().empty(); }, 30);
  for (int i = 0; i < 10; ++i) journal.Step();
  const Flight& flight = journal.flights().front();
  ASSERT_TRUE(flight.item);
  ASSERT_EQ(flight.landed, -1) << "still in the air";
  const Counters before = Now();
  const size_t pulses = Haptics::Recorder().total();

  // A part in the air still hangs under the spot's slot it left, so it goes with the spot.
  world->Destroy(pile.root);
  Step();
  EXPECT_FALSE(flight.item);
  EXPECT_EQ(carrier.stack->Count(), 0);
  EXPECT_EQ(carrier.label->text, "0/10");
  EXPECT_EQ(Haptics::Recorder().total(), pulses + 1) << "one pulse for the part leaving the stack";
  EXPECT_EQ(carrier.mover->FlightCount(), 0u);
  Step(60);
  EXPECT_EQ(Now(), before) << "nothing landed, nothing counted";
  EXPECT_EQ(carrier.area->GiverCount(), 0u);
  EXPECT_FALSE(carrier.area->IsCollecting());

  // The carrier goes on with the next spot as if nothing happened.
  Pile next = MakePile("Next", {20, 0, 0});
  journal.WatchGiver(next.collection);
  Step();
  carrier.root->transform().SetPosition({20, 0, 0});
  journal.Resync();
  journal.StepUntil([&] { return journal.Landed() == 1; }, 60);
  EXPECT_NE(Now(), before) << "the next spot's part landed and was counted";
}

TEST_F(RoadOfItem, ACarrierDestroyedWithPartsInTheAirLeavesTheSpotWorking) {
  Pile pile = MakePile("Pile", {0, 0, 0});
  Carrier carrier = MakeCarrier({0, 0, 0}, zoneLayer);
  std::vector<engine::Ref<Item>> picked;
  connections.push_back(carrier.stack->ItemRegisteredEvent.Connect([&](Item* i) { picked.emplace_back(i); }));
  for (int f = 0; f < 60 && picked.size() < 2; ++f) Step();
  ASSERT_EQ(picked.size(), 2u);
  connections.clear();

  world->Destroy(carrier.root);
  Step();
  for (const auto& item : picked) {
    ASSERT_TRUE(item) << "a part in the air is not the carrier's to destroy";
    EXPECT_EQ(item->CollectionCount(), 0u) << "in no collection: its stack went with the carrier";
  }
  // The spot makes up for the two parts, one cooldown each.
  Step(125);
  EXPECT_TRUE(pile.collection->IsFool());
  EXPECT_EQ(pile.collection->ContainedCount(), kPileSize);
}

}  // namespace
}  // namespace road_testing
