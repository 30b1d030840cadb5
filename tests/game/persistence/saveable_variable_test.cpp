/*
 * Tests an integer variable that loads itself from a key, clamps to the range from 0 to its
 * maximum, saves the result and announces it. Initialize does the loading once; Start calls it as
 * well, which covers a variable nobody set up earlier. The typed store is registered in SetUp,
 * ahead of any variable, because loading and saving go through it.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"

using IdleByTovrin::GameLogic::SaveableVariable;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

namespace {

class SaveableVariableTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
  }
  // Returns a variable that is configured but not yet initialized, so a test can put a value in
  // the store first and then either call Initialize or step the world to let Start do it.
  // Subscribing here also catches the announcement made by the load.
  SaveableVariable* Make(const std::string& parent, const std::string& name, bool concat, int max, int def) {
    world->BeginBuild();
    auto* p = world->CreateGameObject(parent);
    auto* go = world->CreateGameObject("Var", &p->transform());
    auto* v = go->AddComponent<SaveableVariable>();
    v->_valueName = name;
    v->_concatParentObjectNameToSaveKey = concat;
    v->_maxValue = max;
    v->_defaultValue = def;
    v->ValueChangedEvent.Subscribe([this](int x) { raised.push_back(x); });
    world->EndBuild();
    return v;
  }
  // Shared by all variables a test makes, in the order raised.
  std::vector<int> raised;
};

TEST_F(SaveableVariableTest, KeyIsParentNameAndValueNameOrValueNameAlone) {
  auto* joined = Make("Press", "Power", true, 10, 0);
  auto* alone = Make("Press", "Speed", false, 10, 0);
  joined->Initialize();
  alone->Initialize();
  EXPECT_EQ(joined->SaveKey(), "Press_Power");
  EXPECT_EQ(alone->SaveKey(), "Speed");
  // Nothing was stored beforehand, so the key exists only because Initialize writes the loaded
  // default back.
  EXPECT_TRUE(store.HasKey("Press_Power"));
  EXPECT_EQ(store.PendingCount(), 0u) << "saved through the flushing store";
}

TEST_F(SaveableVariableTest, StoredValueAboveMaximumLoadsClampedAndIsWrittenBack) {
  store.SetInt("Level", 14);
  auto* v = Make("Player", "Level", false, 5, 1);
  v->Initialize();
  EXPECT_EQ(v->Value(), 5);
  EXPECT_EQ(store.GetInt("Level"), 5);
  // One announcement, already clamped: listeners never see the 14.
  EXPECT_EQ(raised, (std::vector<int>{5}));
}

TEST_F(SaveableVariableTest, WritesClampAndAlwaysAnnounce) {
  auto* v = Make("P", "X", false, 3, 1);
  v->Initialize();
  // Drops the announcement from Initialize, leaving only those of the writes.
  raised.clear();
  struct Case {
    int write, stored;
  } cases[] = {{2, 2}, {2, 2}, {9, 3}, {-4, 0}};
  for (const auto& c : cases) v->SetValue(c.write);
  EXPECT_EQ(raised, (std::vector<int>{2, 2, 3, 0})) << "an unchanged write is announced too";
  EXPECT_EQ(store.GetInt("X"), 0);
}

TEST_F(SaveableVariableTest, MissingKeyLoadsTheDefault) {
  auto* v = Make("P", "Fresh", false, 10, 4);
  v->Initialize();
  EXPECT_EQ(v->Value(), 4);
}

TEST_F(SaveableVariableTest, SecondInitializeNeitherReloadsNorAnnounces) {
  auto* v = Make("P", "Y", false, 10, 2);
  v->Initialize();
  // Changed behind the variable's back: a second load would turn its value from 2 into 7.
  store.SetInt("Y", 7);
  raised.clear();
  v->Initialize();
  Step();  // its own Start calls Initialize again
  EXPECT_TRUE(raised.empty());
  EXPECT_EQ(v->Value(), 2);
  // Announces the value held in memory, 2, without reading the 7 in the store.
  v->Synchronize();
  EXPECT_EQ(raised, (std::vector<int>{2}));
}

TEST_F(SaveableVariableTest, StartInitializesWhenNobodyElseDid) {
  store.SetInt("Z", 6);
  auto* v = Make("P", "Z", false, 10, 0);
  EXPECT_FALSE(v->IsInitialized());
  Step();
  EXPECT_TRUE(v->IsInitialized());
  EXPECT_EQ(v->Value(), 6);
}

}  // namespace
