/*
 * Tests the two layers that carry player progress into the preference store: the typed key store,
 * which flushes with each save, and the save/load walk, which calls its registered participants
 * and leaves their writes pending. A test writes through one layer and reads back through the
 * other or through the raw store, so a key or an encoding changed on one side fails here. Passing
 * the walk to a money or progress service's constructor is enough to enrol it, so they are built
 * before the walk runs.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/persistence/money_service.h"
#include "game/persistence/persistent_progress_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"

using namespace Assets::Core::Infrastructure::Services;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

namespace {

class PersistenceTest : public testing_support::GameTest {};

// A bool shares the int encoding and loads by comparison with 1, not with non-zero: a stored 2
// loads as false although the default given is true. The default counts only when the key is
// missing.
TEST_F(PersistenceTest, TypedStoreEncodesBoolsAsOneAndZero) {
  SaveLoadServiceByTovrin s;
  s.SaveBool("k", true);
  EXPECT_EQ(s.LoadInt("k", 0), 1);
  s.SaveInt("k", 2);
  EXPECT_FALSE(s.LoadBool("k", true)) << "only a stored 1 reads as true";
  s.SaveInt("k", 1);
  EXPECT_TRUE(s.LoadBool("k", false));
  EXPECT_TRUE(s.LoadBool("missing", true));
  // Starts true, so the false below proves that a miss overwrites the out value.
  bool v = true;
  EXPECT_FALSE(s.TryLoadBool("missing", v));
  EXPECT_FALSE(v);
}

TEST_F(PersistenceTest, TryLoadFormsReturnZeroValuesForMissingKeys) {
  SaveLoadServiceByTovrin s;
  // Non-zero starting values expose a form that leaves its out value untouched on a miss. The
  // plain Load forms differ: for the same missing key they hand back the caller's default.
  int i = 7;
  float f = 7;
  std::string str = "x";
  EXPECT_FALSE(s.TryLoadInt("a", i));
  EXPECT_FALSE(s.TryLoadFloat("a", f));
  EXPECT_FALSE(s.TryLoadString("a", str));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(f, 0.f);
  EXPECT_EQ(str, "");
  EXPECT_EQ(s.LoadInt("a", 5), 5);
  EXPECT_EQ(s.LoadFloat("a", 2.5f), 2.5f);
  EXPECT_EQ(s.LoadString("a", "d"), "d");
}

TEST_F(PersistenceTest, EverySaveFlushesAndCarriesOtherPendingWrites) {
  SaveLoadServiceByTovrin s;
  // Bypasses the service, so the key stays pending; the later save of another key takes the count
  // to 0 because a flush covers the whole store.
  store.SetInt("written-directly", 4);
  EXPECT_EQ(store.PendingCount(), 1u);
  s.SaveString("name", "yard");
  EXPECT_EQ(store.PendingCount(), 0u) << "the save flushed both keys";
  EXPECT_EQ(s.LoadString("name", ""), "yard");
}

TEST_F(PersistenceTest, JoinedKeysAreTheSameKey) {
  SaveLoadServiceByTovrin s;
  s.SaveInt(std::string("Machine_") + "Press" + "IsOpen", 1);
  EXPECT_EQ(s.LoadInt("Machine_PressIsOpen", 0), 1);
}

TEST_F(PersistenceTest, CleanAllDataForgetsEveryKeyAndLogs) {
  SaveLoadServiceByTovrin s;
  s.SaveInt("a", 1);
  // A key the service never saved itself must vanish too, since the wipe is of the whole store.
  store.SetFloat("direct", 2.f);
  s.CleanAllData();
  int i;
  EXPECT_FALSE(s.TryLoadInt("a", i));
  EXPECT_EQ(s.LoadFloat("direct", 9.f), 9.f);
  EXPECT_TRUE(log.Contains("DELETE ALL"));
}

TEST_F(PersistenceTest, FreshInstallLoadsDefaults) {
  SaveLoadService saveLoad;
  PersistentProgressService progress(&saveLoad);
  MoneyService money(&saveLoad);
  saveLoad.Load();
  EXPECT_EQ(progress.Level(), 1);
  EXPECT_EQ(money.CountMoney.Value(), 0);
  EXPECT_EQ(money.CountDetails.Value(), 3);
  EXPECT_EQ(money.CountWheels.Value(), 0);
  EXPECT_EQ(money.CountSpoilers.Value(), 0);
  // The walk logs its own line before any participant loads, hence the fixed order of the first
  // two lines.
  ASSERT_GE(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "LOADING....");
  EXPECT_EQ(log.lines()[1], "Resources load");
}

TEST_F(PersistenceTest, SaveWritesCountersWithoutFlushing) {
  SaveLoadService saveLoad;
  PersistentProgressService progress(&saveLoad);
  MoneyService money(&saveLoad);
  saveLoad.Load();
  money.CountMoney.SetValue(120);
  money.CountWheels.SetValue(2);
  progress.SetLevel(4);
  saveLoad.Save();
  EXPECT_EQ(store.GetInt("CountMoney"), 120);
  EXPECT_EQ(store.GetInt("CountDetails"), 3);
  EXPECT_EQ(store.GetInt("CountWheels"), 2);
  EXPECT_EQ(store.GetInt("Level"), 4);
  EXPECT_GT(store.PendingCount(), 0u) << "these reach storage with the next flush";
  EXPECT_TRUE(log.Contains("SAVING...."));
  EXPECT_TRUE(log.Contains("Resources save"));

  // A second service on the same store: its 120 can only come from the stored key, not from the
  // first object's memory.
  MoneyService reloaded(&saveLoad);
  reloaded.Load();
  EXPECT_EQ(reloaded.CountMoney.Value(), 120);
}

// The price is taken whole or not at all: 99 against 100 fails and leaves 99, while 100 against
// 100 succeeds and leaves 0. A price of 0 succeeds even on an empty counter.
TEST_F(PersistenceTest, TryPopNeverGoesBelowZero) {
  SaveLoadService saveLoad;
  MoneyService money(&saveLoad);
  struct Case {
    int have, price;
    bool ok;
    int left;
  } cases[] = {{100, 100, true, 0}, {99, 100, false, 99}, {100, 1, true, 99}, {0, 0, true, 0}};
  for (const auto& c : cases) {
    money.CountMoney.SetValue(c.have);
    EXPECT_EQ(money.TryPopMoney(c.price), c.ok) << c.have << " vs " << c.price;
    EXPECT_EQ(money.CountMoney.Value(), c.left);
  }
  money.CountDetails.SetValue(2);
  EXPECT_FALSE(money.TryPopDetails(3));
  EXPECT_TRUE(money.TryPopDetails(2));
  EXPECT_EQ(money.CountDetails.Value(), 0);
}

struct Counting : ISaveLoad {
  int saves = 0, loads = 0;
  void Save() override { ++saves; }
  void Load() override { ++loads; }
};

TEST_F(PersistenceTest, ParticipantsRegisterOnceAndRunInOrder) {
  SaveLoadService saveLoad;
  std::vector<int> order;
  struct Ordered : ISaveLoad {
    std::vector<int>* order;
    int id;
    void Save() override { order->push_back(id); }
    void Load() override {}
  } a, b;
  a.order = b.order = &order;
  a.id = 1;
  b.id = 2;
  saveLoad.Register(&a);
  saveLoad.Register(&b);
  // The repeat must neither add a call, giving 1, 2, 1, nor move the participant to the end,
  // giving 2, 1.
  saveLoad.Register(&a);
  saveLoad.Save();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(PersistenceTest, ParticipantRegisteredDuringLoadIsReachedInTheSameWalk) {
  SaveLoadService saveLoad;
  Counting late;
  struct Registrar : ISaveLoad {
    SaveLoadService* s;
    ISaveLoad* other;
    void Save() override {}
    // Grows the participant list while the walk is running over it. A walk over a copy taken
    // beforehand would leave the late one at 0 loads.
    void Load() override { s->Register(other); }
  } first;
  first.s = &saveLoad;
  first.other = &late;
  saveLoad.Register(&first);
  saveLoad.Load();
  EXPECT_EQ(late.loads, 1);
}

TEST_F(PersistenceTest, AutosaveFiresOnceAfterOneMinute) {
  SaveLoadService saveLoad;
  Counting c;
  saveLoad.Register(&c);
  // At 60 steps a second this stops one frame short of the minute, and step 3600 fires the save.
  Step(60 * 60 - 1);
  EXPECT_EQ(c.saves, 0);
  Step(1);
  EXPECT_EQ(c.saves, 1);
  Step(60 * 60 * 2);
  EXPECT_EQ(c.saves, 1) << "the timer is one-shot";
}

TEST_F(PersistenceTest, DiscardedServiceCancelsItsTimer) {
  Counting c;
  {
    // The service ends with this block while the counter lives on, so a leftover timer would show
    // up as a save during the 61 seconds stepped below.
    SaveLoadService saveLoad;
    saveLoad.Register(&c);
  }
  Step(60 * 61);
  EXPECT_EQ(c.saves, 0);
}

}  // namespace
