// What the press pays for each car its sink destroys: money straight into the counter (with the bonus
// coefficient), money bundles thrown out or flying into money stacks, car parts thrown out by chance,
// the payout effect; and the fixed-sum payer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/items/create/loot_item.h"
#include "game/machines/press/for_destroy_money_giver.h"
#include "game/machines/press/press_loot_spawner.h"
#include "press_fixture.h"

namespace press_testing {
namespace {

using Core::CollectableItems::Create::LootItem;
using IdleByTovrin::GameLogic::ForDestroyMoneyGiver;
using IdleByTovrin::GameLogic::PressLootSpawner;

constexpr const char* kGlow = "Fx/LootGlow";

// In its LateUpdate (after the frame's routines) lands an item in a collection and destroys an object.
class LateArrival final : public engine::Component {
 public:
  // Held as Refs because a target may be gone before LateUpdate runs. An empty item or collection
  // skips the landing, and an empty destroy skips the destruction.
  engine::Ref<Item> item;
  engine::Ref<ItemsCollection> into;
  engine::Ref<engine::GameObject> destroy;
  void LateUpdate() override {
    if (Item* i = item.get(); i && into) {
      ASSERT_TRUE(into->TryRegisterItem(i, true));
      ASSERT_TRUE(into->TryAddItem(i));
    }
    // Must come after the landing: the object to destroy may be the one that holds the collection,
    // as in the test that removes the sink.
    if (engine::GameObject* go = destroy.get()) go->engine()->Destroy(go);
    // Removes itself, so the landing happens once.
    gameObject()->engine()->Destroy(gameObject());
  }
};
const engine::Vector3 kDropTarget{10, 0, 4};

class PressLootTest : public PressWorld {
 protected:
  void SetUp() override {
    PressWorld::SetUp();
    RegisterFactory(YardSettings());
    services().RegisterSingle<IMoneyFactory>(std::make_unique<MoneyFactory>(assets));
    world->RegisterPrefab(kGlow, [](engine::Engine& e) { return e.CreateGameObject("LootGlow"); });
    world->BeginBuild();
    sink = world->CreateGameObject("PressSink")->AddComponent<ItemsCollection>();
    // Far above the largest batch of 50 cars, so the sink does not refuse a car for lack of room.
    sink->_size = 1000;
    destroyer = sink->gameObject()->AddComponent<ItemsDestroyer>();
    destroyer->_itemsCollection = sink;
    engine::GameObject* target = world->CreateGameObject("DropTarget");
    target->transform().SetPosition(kDropTarget);
    dropTarget = &target->transform();
    fx = world->CreateGameObject("PayFx")->AddComponent<engine::ParticleSystem>();
    // Kept silent at start, so that isEmitting can become true only through a payout.
    fx->playOnEnable = false;
    fx->loop = false;
    world->EndBuild();
  }

  // The settings are made between BeginBuild and EndBuild, before the spawner starts; a null
  // function leaves the defaults. All spawners listen to the same destroyer, so those alive at the
  // same time each pay for a car. Tests that make one per case destroy the old one first.
  PressLootSpawner* MakeSpawner(const std::function<void(PressLootSpawner&)>& set) {
    world->BeginBuild();
    auto* s = world->CreateGameObject("PressLoot")->AddComponent<PressLootSpawner>();
    s->_itemsDestroyer = destroyer;
    s->_lootDropTarget = dropTarget;
    s->_lootGlowFxTemplate = kGlow;
    s->_fx = fx;
    if (set) set(*s);
    world->EndBuild();
    Step();  // subscribes when it starts
    return s;
  }
  // Cars arriving in the sink together; the sink destroys them in the next frame.
  void Press(int cars) {
    // No step runs between the cars, so the whole batch arrives in one frame and is paid for by
    // the time Press returns.
    for (int i = 0; i < cars; ++i) {
      Item* car = ScrapCar();
      ASSERT_TRUE(sink->TryRegisterItem(car, true));
      ASSERT_TRUE(sink->TryAddItem(car));
    }
    Step();
  }
  void ArriveLate(Item* item, engine::GameObject* destroy) {
    auto* late = world->CreateGameObject("LateArrival")->AddComponent<LateArrival>();
    late->item = item;
    late->into = sink;
    late->destroy = destroy;
  }
  // Finds loose items with property T: the LootItem component marks what was thrown out, while
  // bundles sent to a money stack lack it. AllMoneyItems counts both kinds.
  template <class T>
  std::vector<Item*> Lying() const {
    std::vector<Item*> out;
    for (const auto& go : world->objects())
      if (go && !go->isDestroying() && go->GetComponent<T>())
        if (Item* item = go->GetComponent<Item>(); item && go->GetComponent<LootItem>()) out.push_back(item);
    return out;
  }
  std::vector<Item*> AllMoneyItems() const {
    std::vector<Item*> out;
    for (const auto& go : world->objects())
      if (go && !go->isDestroying() && go->GetComponent<MoneyProperty>()) out.push_back(go->GetComponent<Item>());
    return out;
  }

  ItemsCollection* sink = nullptr;
  ItemsDestroyer* destroyer = nullptr;
  engine::Transform* dropTarget = nullptr;
  engine::ParticleSystem* fx = nullptr;
};

TEST_F(PressLootTest, WithoutMoneyLootEachCarAddsTheCostTimesTheBonusRoundedUp) {
  struct Case {
    float coefficient;
    int cost;
    int perCar;
  };
  // 1.001 x 100 is 100.1 and becomes 101; 0.5 x 3 is 1.5 and becomes 2. The 1.1 case guards
  // against rounding up float noise: 1.1f lies slightly above 1.1, so rounding up its exact
  // product with 100 would give 111.
  for (const Case& c : {Case{1.f, 100, 100}, Case{1.25f, 100, 125}, Case{1.001f, 100, 101}, Case{1.1f, 100, 110},
                        Case{0.5f, 3, 2}, Case{2.f, 0, 0}}) {
    PressLootSpawner* s = MakeSpawner([&](PressLootSpawner& p) {
      p._costPerItem = c.cost;
      p.SetMoneyBonusCoefficient(c.coefficient);
    });
    money->CountMoney.SetValue(1000);
    Press(3);
    // Rounding is done per car and not on the sum: at 1.001 three cars bring 303, whereas rounding
    // 300.3 once would give 301.
    EXPECT_EQ(money->CountMoney.Value(), 1000 + 3 * c.perCar) << c.coefficient << " x " << c.cost;
    EXPECT_TRUE(AllMoneyItems().empty()) << "no bundle is made";
    world->Destroy(s->gameObject());
    Step();
  }
}

TEST_F(PressLootTest, AboutFourInTenCarsThrowOutACarPartThatGrowsAndGlows) {
  MakeSpawner([](PressLootSpawner& p) { p.SetEnableDetailLoot(true); });
  // This second spawner is made to read the default, but it stays alive and listens too. It throws
  // no parts, so the ratio below is that of the first spawner alone, yet it doubles the money.
  ASSERT_FLOAT_EQ(MakeSpawner(nullptr)->_detailChanse, 0.4f) << "the default chance";
  money->CountMoney.SetValue(0);
  Press(50);
  const std::vector<Item*> first = Lying<DetailTypeProperty>();
  ASSERT_FALSE(first.empty());
  for (Item* part : first) {
    // Checked before any physics step moved them.
    const engine::Vector3 origin = kDropTarget + engine::Vector3(0, 3, 0);
    EXPECT_LE(engine::Distance(part->Transform().position(), origin), 6.f + 1e-3f) << "thrown around the drop point";
    EXPECT_EQ(part->Transform().localScale(), engine::Vec3::zero) << "grows from nothing";
    LootItem* loot = part->GetComponent<LootItem>();
    ASSERT_NE(loot->Fx(), nullptr);
    EXPECT_EQ(loot->Fx()->name(), "LootGlow");
  }
  constexpr int kCars = 500;
  // Starts at 1 because the first batch of 50 was pressed above; nine more bring the total to 500.
  for (int i = 1; i < 10; ++i) Press(kCars / 10);
  const std::vector<Item*> parts = Lying<DetailTypeProperty>();
  // The parts are drawn at random. For 500 cars at 0.4 the standard deviation is about 0.022, so a
  // margin of 0.07 is a little over three of them.
  EXPECT_NEAR(static_cast<double>(parts.size()) / kCars, 0.4, 0.07);
  EXPECT_EQ(money->CountMoney.Value(), 2 * kCars * 100) << "and both spawners paid straight into the counter";
}

TEST_F(PressLootTest, ADetailChanceOfZeroOrOneThrowsNoneOrOneForEveryCar) {
  for (float chance : {0.f, 1.f}) {
    PressLootSpawner* s = MakeSpawner([&](PressLootSpawner& p) {
      p.SetEnableDetailLoot(true);
      p._detailChanse = chance;
    });
    // Counting from a baseline keeps parts left lying by an earlier pass out of the result.
    const size_t before = Lying<DetailTypeProperty>().size();
    Press(40);
    EXPECT_EQ(Lying<DetailTypeProperty>().size() - before, chance > 0 ? 40u : 0u) << chance;
    world->Destroy(s->gameObject());
    Step();
  }
}

TEST_F(PressLootTest, AThrownMoneyBundleIsWorthTheCostWithoutBonusAndGrowsInHalfASecond) {
  MakeSpawner([](PressLootSpawner& p) {
    p.SetEnableMoneyLoot(true);
    p._costPerItem = 70;
    // A coefficient of 3 would make the bundle worth 210 if it were applied; the expected 70 shows
    // that thrown bundles ignore it.
    p.SetMoneyBonusCoefficient(3.f);
  });
  money->CountMoney.SetValue(5);
  Press(1);
  std::vector<Item*> bundles = Lying<MoneyProperty>();
  ASSERT_EQ(bundles.size(), 1u);
  Item* bundle = bundles[0];
  EXPECT_EQ(bundle->GetProperty<MoneyProperty>()->Cost, 70);
  EXPECT_EQ(money->CountMoney.Value(), 5) << "nothing straight into the counter";
  EXPECT_LE(engine::Distance(bundle->Transform().position(), kDropTarget + engine::Vector3(0, 3, 0)), 5.f + 1e-3f);
  EXPECT_EQ(bundle->Transform().localScale(), engine::Vec3::zero);
  std::vector<float> scales;
  // The growth takes 30 frames; 32 steps cover it with two to spare, so the last scale must be
  // exactly 1.
  for (int f = 0; f < 32; ++f) {
    Step();
    scales.push_back(bundle->Transform().localScale().x);
  }
  // Index 14 is the 15th step, half of the 30 frames, and 0.5 cubed is 0.125.
  EXPECT_NEAR(scales[14], std::pow(15.f / 30.f, 3.f), 0.03f) << "eased in-cubic: an eighth at half time";
  // After 21 of 30 frames the cube of 0.7 is 0.343, while linear growth would already be at 0.7.
  EXPECT_LT(scales[20], 0.35f);
  EXPECT_FLOAT_EQ(scales.back(), 1.f);
  for (size_t i = 1; i < scales.size(); ++i) EXPECT_GE(scales[i], scales[i - 1]);
  EXPECT_NE(bundle->GetComponent<LootItem>()->Fx(), nullptr);
}

TEST_F(PressLootTest, WithMoneyStacksTheBundlesFlyIntoAStackPickedAtRandom) {
  std::vector<ItemsCollection*> stacks{MakeCollection("StackA", 100), MakeCollection("StackB", 100)};
  MakeSpawner([&](PressLootSpawner& p) {
    p.SetEnableMoneyLoot(true);
    p.SetEnableMoneyStacks(true);
    for (ItemsCollection* c : stacks) p._moneyStacks.push_back(c);
  });
  std::vector<Item*> tails;
  // Connected before the press, so it records the order in which bundles register; the stack's own
  // enumeration must match it.
  engine::ScopedConnection c = stacks[0]->ItemRegisteredEvent.Connect([&](Item* i) { tails.push_back(i); });
  // An even pick gives about 30 bundles per stack with a standard deviation near 4, so more than
  // 15 in each passes easily unless the choice is lopsided.
  constexpr int kCars = 60;
  Press(kCars);
  EXPECT_EQ(stacks[0]->RegisteredCount() + stacks[1]->RegisteredCount(), kCars);
  EXPECT_GT(stacks[0]->RegisteredCount(), 15);
  EXPECT_GT(stacks[1]->RegisteredCount(), 15);
  EXPECT_TRUE(Lying<MoneyProperty>().empty()) << "none lies loose";
  std::vector<Item*> order;
  for (Item* i : stacks[0]->GetEnumerator(false)) order.push_back(i);
  EXPECT_EQ(order, tails) << "each added at the tail";
  for (Item* bundle : AllMoneyItems()) EXPECT_EQ(bundle->Transform().localScale(), engine::Vec3::zero);
}

TEST_F(PressLootTest, ABundleNoStackCanTakeLiesLooseInsteadOfVanishing) {
  // A size of 0 means the stack has no room for even one bundle.
  ItemsCollection* full = MakeCollection("FullStack", 0);
  MakeSpawner([&](PressLootSpawner& p) {
    p.SetEnableMoneyLoot(true);
    p.SetEnableMoneyStacks(true);
    p._moneyStacks.push_back(full);
  });
  Press(2);
  EXPECT_EQ(Lying<MoneyProperty>().size(), 2u);
}

TEST_F(PressLootTest, ThePayoutEffectPlaysOnlyWhenSwitchedOn) {
  PressLootSpawner* s = MakeSpawner(nullptr);
  Press(1);
  EXPECT_FALSE(fx->isEmitting());
  s->SetEnableMoneyFx(true);
  Press(1);
  EXPECT_TRUE(fx->isEmitting());
}

TEST_F(PressLootTest, ASpawnerOrSinkDestroyedBetweenArrivalAndDestructionPaysNothingAndBreaksNothing) {
  money->CountMoney.SetValue(0);
  PressLootSpawner* s = MakeSpawner([](PressLootSpawner& p) {
    p.SetEnableDetailLoot(true);
    p._detailChanse = 1.f;
    p.SetEnableMoneyLoot(true);
  });
  // The car lands after this frame's routines ran and the spawner is gone by the sink's next frame.
  engine::Ref<Item> car = ScrapCar();
  ArriveLate(car.get(), s->gameObject());
  Step();
  // The sink's wait ends in these frames, after the spawner has gone.
  Step(2);
  EXPECT_FALSE(car) << "the sink still destroys the car";
  EXPECT_TRUE(AllMoneyItems().empty());
  EXPECT_TRUE(Lying<DetailTypeProperty>().empty());

  // The first spawner is gone, so this one, with default settings, would pay straight into the
  // counter if the sink destroyed the second car.
  MakeSpawner(nullptr);
  engine::Ref<Item> second = ScrapCar();
  // The sink's object carries the destroyer as well, so removing it leaves nothing to destroy the
  // car or to announce it.
  ArriveLate(second.get(), sink->gameObject());
  Step(3);
  EXPECT_TRUE(second) << "the sink went before its wait ended";
  EXPECT_EQ(money->CountMoney.Value(), 0);
}

TEST_F(PressLootTest, TheFixedSumPayerAddsItsCostAndPlaysItsEffectForEveryCar) {
  world->BeginBuild();
  auto* giver = world->CreateGameObject("Payer")->AddComponent<ForDestroyMoneyGiver>();
  giver->_itemsDestroyer = destroyer;
  giver->_fx = fx;
  world->EndBuild();
  EXPECT_EQ(giver->_costPerItem, 100);
  Step();
  money->CountMoney.SetValue(7);
  Press(4);
  // 7 at the start plus 4 cars at the default 100 each.
  EXPECT_EQ(money->CountMoney.Value(), 407);
  EXPECT_TRUE(fx->isEmitting());
}

}  // namespace
}  // namespace press_testing
