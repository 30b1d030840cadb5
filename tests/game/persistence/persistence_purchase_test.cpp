// What a purchase writes: the machine's flags and the money it took go out in the same flush, money
// paid part-way is still the player's after a restart, counters never wrap.
#include <gtest/gtest.h>

#include <limits>

#include "game/items/sinks/resources_collector.h"
#include "game/ui/counters/res_count_viewer.h"
#include "machines_fixture.h"

namespace machines_testing {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();

class PurchaseStoreTest : public MachinesWorld {
 protected:
  void SetUp() override {
    MachinesWorld::SetUp();
    money->Load();  // as at start-up: from here on every flush carries the counters
  }
  void Restart() {
    MachinesWorld::Restart();
    money->Load();
  }

  // What each flush wrote, as the store held it when the flush took it.
  struct Snapshot {
    int money;
    bool created;
  };
  void RecordFlushes(const std::string& machine) {
    store.AddFlushHook([this, machine] {
      snapshots.push_back({store.GetInt("CountMoney", -1), store.GetInt(CreatedKey(machine), 0) == 1});
    });
  }
  std::vector<Snapshot> snapshots;
};

TEST_F(PurchaseStoreTest, EveryFlushHoldsThePurchaseWithItsPaymentOrNeither) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
  Player* character = MakeCharacter();
  SetMoney(1000);
  RecordFlushes("Press");
  Step(2);
  MoveTo(character, {0, 0, 0});
  ASSERT_GT(StepUntil([&] { return m.machine->IsCreated(); }, 240), 0);
  store.RequestFlush();

  ASSERT_FALSE(snapshots.empty());
  bool sawCreated = false;
  for (size_t i = 0; i < snapshots.size(); ++i) {
    SCOPED_TRACE("flush " + std::to_string(i));
    // Paid-in money is held, not spent, until the purchase is complete.
    EXPECT_EQ(snapshots[i].money, snapshots[i].created ? 400 : 1000);
    sawCreated = sawCreated || snapshots[i].created;
  }
  EXPECT_TRUE(sawCreated);
}

TEST_F(PurchaseStoreTest, MoneyPaidPartWayIsStoredAndComesBackAfterARestart) {
  struct Case {
    const char* how;
    bool cleanQuit;  // the scene goes (its zone refunds) before the next start; else a crash
  } cases[] = {{"clean quit", true}, {"crash after a flush", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    store.DeleteAll();
    Restart();
    MachineRig m;
    Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
    Player* character = MakeCharacter();
    SetMoney(250);  // 100, 100, 50, then the zone waits for more
    Step(2);
    MoveTo(character, {0, 0, 0});
    ASSERT_GT(StepUntil([&] { return m.activator->CurrentSum() == 250; }, 240), 0);
    EXPECT_EQ(Money(), 0);
    if (c.cleanQuit) {
      // The scene goes before the services, so the zone hands the money back to a live service; a probe
      // registered last (so destroyed first) reads it then.
      struct MoneyAtEnd : Assets::Core::Infrastructure::Services::IService {
        MoneyAtEnd(const MoneyService* money, int* out) : money(money), out(out) {}
        ~MoneyAtEnd() override { *out = money->CountMoney.Value(); }
        const MoneyService* money;
        int* out;
      };
      int atEnd = -1;
      services().RegisterSingle<MoneyAtEnd>(std::make_unique<MoneyAtEnd>(money, &atEnd));
      world.reset();
      EXPECT_EQ(atEnd, 250);
    }
    store.RequestFlush();
    EXPECT_EQ(store.GetInt("CountMoney"), 250) << "the held money is part of the stored counter";
    Restart();
    EXPECT_EQ(Money(), 250);
    Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
    EXPECT_EQ(m.activator->CurrentSum(), 0) << "the purchase starts again from 0";
  }
}

TEST_F(PurchaseStoreTest, CountersStopAtTheLargestIntAndAStoredNegativeReadsAsZero) {
  const struct {
    int start, add, expected;
  } adds[] = {{kMax - 5, 10, kMax}, {kMax, kMax, kMax}, {5, -10, 0}, {100, 23, 123}};
  for (const auto& c : adds) {
    money->CountMoney.SetValue(c.start);
    MoneyService::Add(money->CountMoney, c.add);
    EXPECT_EQ(money->CountMoney.Value(), c.expected) << c.start << " + " << c.add;
  }
  const struct {
    int stored, loaded;
  } loads[] = {{-5, 0}, {std::numeric_limits<int>::min(), 0}, {7, 7}, {kMax, kMax}};
  for (const auto& c : loads) {
    store.SetInt("CountWheels", c.stored);
    money->Load();
    EXPECT_EQ(money->CountWheels.Value(), c.loaded) << c.stored;
  }
  // The held money and the counter together still stop at the largest int in the store.
  money->CountMoney.SetValue(kMax);
  money->HoldPaidIn(100);
  EXPECT_EQ(money->StoredMoney(), kMax);
}

TEST_F(PurchaseStoreTest, LargeRewardsAndCountsDoNotOverflow) {
  using Core::CollectableItems::Items::ItemsBehaviours::ResourcesCollector;
  EXPECT_EQ(ResourcesCollector::BonusMoney(1000.f, kMax), kMax);
  EXPECT_EQ(ResourcesCollector::BonusMoney(1.5f, 10), 15);
  EXPECT_EQ(ResCountViewer::CountAt(-kMax, kMax, 1.f, 1.f), kMax);
  EXPECT_EQ(ResCountViewer::CountAt(0, kMax, 0.5f, 1.f), kMax / 2 + 1);
}

TEST_F(PurchaseStoreTest, AStoredFlagOtherThanZeroOrOneIsNotRewrittenAsZero) {
  store.SetInt(CreatedKey("Press"), 2);
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 10, {0, 0, 0}, true); });  // open by default: saved at start
  Step();
  EXPECT_TRUE(m.machine->IsOpen());
  EXPECT_FALSE(m.machine->IsCreated()) << "only 1 reads as set";
  EXPECT_EQ(store.GetInt(CreatedKey("Press")), 2) << "left as the player's file had it";
  m.machine->CreateMachine();
  EXPECT_EQ(store.GetInt(CreatedKey("Press")), 1);
}

}  // namespace
}  // namespace machines_testing
