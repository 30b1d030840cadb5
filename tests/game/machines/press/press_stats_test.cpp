// The press's power and speed levels: capacity and work time from their tables, the presses'
// animation pace, stored levels applied at start and every later change applied at once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/animator.h"
#include "game/machines/press/car_press_stats_changer.h"
#include "game/persistence/saveable_variable.h"
#include "press_fixture.h"

namespace press_testing {
namespace {

using IdleByTovrin::GameLogic::CarPressStatsChanger;
using IdleByTovrin::GameLogic::SaveableVariable;

// Both tables are indexed by level, 0 to 3, and hold the capacity and the seconds of work.
const std::vector<int> kCapacity{1, 2, 3, 5};
const std::vector<float> kWorkTime{2.f, 1.5f, 1.f, 0.5f};

class PressStatsTest : public PressWorld {
 protected:
  // Called by each test instead of from SetUp, so that a test can first put levels into the store
  // for the press to load.
  void Build() {
    line = MakeLine({.stages = 2, .workTime = 1.f, .outSize = 10, .destroyer = false});
    world->BeginBuild();
    engine::GameObject* press = world->CreateGameObject("CarPress");
    power = world->CreateGameObject("Power", &press->transform())->AddComponent<SaveableVariable>();
    power->_valueName = "Power";
    // The key is the parent's name, an underscore and the value name, here CarPress_Power. The
    // variable therefore has to be a child of the press object.
    power->_concatParentObjectNameToSaveKey = true;
    power->_maxValue = 5;  // beyond the table on purpose
    speed = world->CreateGameObject("Speed", &press->transform())->AddComponent<SaveableVariable>();
    speed->_valueName = "Speed";
    speed->_concatParentObjectNameToSaveKey = true;
    speed->_maxValue = 3;
    for (int i = 0; i < 2; ++i) animators.push_back(world->CreateGameObject("PressModel")->AddComponent<engine::Animator>());
    stats = press->AddComponent<CarPressStatsChanger>();
    stats->_itemsCollection = line.input;
    for (ConveyorStage* s : line.stages) stats->_stages.push_back(s);
    for (engine::Animator* a : animators) stats->_animators.push_back(a);
    stats->_powerSaveableVariable = power;
    stats->_speedSaveableVariable = speed;
    stats->_powerByLevelValues = kCapacity;
    stats->_speedByLevelValues = kWorkTime;
    world->EndBuild();
    Step();
  }
  // The animators receive the inverse of the work time as their pace: 2 s gives 0.5, and 0.5 s
  // gives 2.
  void ExpectSpeed(float workTime, const char* what) {
    for (ConveyorStage* s : line.stages) EXPECT_FLOAT_EQ(s->WorkTime(), workTime) << what;
    for (engine::Animator* a : animators) EXPECT_FLOAT_EQ(a->GetFloat("WorkTime"), 1.f / workTime) << what;
  }

  Line line;
  SaveableVariable* power = nullptr;
  SaveableVariable* speed = nullptr;
  std::vector<engine::Animator*> animators;
  CarPressStatsChanger* stats = nullptr;
};

TEST_F(PressStatsTest, StoredLevelsAreAppliedWhenThePressStarts) {
  store.SetInt("CarPress_Power", 2);
  store.SetInt("CarPress_Speed", 3);
  Build();
  // Level 2 picks the third entry of the capacity table, which is 3.
  EXPECT_EQ(line.input->Size(), 3);
  ExpectSpeed(0.5f, "speed 3");
  EXPECT_FLOAT_EQ(animators[0]->GetFloat("WorkTime"), 2.f) << "a work time of 0.5 s plays the press twice as fast";
}

TEST_F(PressStatsTest, EachLevelSetsItsTableEntryAndLevelsPastTheTableTakeTheLast) {
  Build();
  EXPECT_EQ(line.input->Size(), 1) << "level 0 by default";
  ExpectSpeed(2.f, "speed 0");
  struct Case {
    int level;
    int capacity;
  };
  // The levels jump up and down, so each result must come from the level itself and not from the
  // previous size. Level 5 has no entry and takes the last one, which is also 5.
  for (const Case& c : {Case{1, 2}, Case{3, 5}, Case{0, 1}, Case{5, 5}, Case{2, 3}}) {
    power->SetValue(c.level);
    EXPECT_EQ(line.input->Size(), c.capacity) << "power " << c.level;
  }
  struct SpeedCase {
    int level;
    float workTime;
  };
  for (const SpeedCase& c : {SpeedCase{1, 1.5f}, SpeedCase{2, 1.f}, SpeedCase{3, 0.5f}, SpeedCase{0, 2.f}}) {
    speed->SetValue(c.level);
    ExpectSpeed(c.workTime, "speed level");
  }
  power->SetValue(1);
  // The speed loop ended on level 0, so 2 s must still hold after the power change.
  ExpectSpeed(2.f, "a power change leaves the speed alone");
}

TEST_F(PressStatsTest, AFasterLevelShortensTheNextCarsPress) {
  Build();
  WorkLog work;
  // Watches the first stage alone, so the log holds just its start and end although the car goes
  // on to the second stage.
  work.Watch(*world, {line.stages[0]});
  speed->SetValue(3);
  ASSERT_TRUE(Drop(line, ScrapCar()));
  const int64_t f = Frame();
  // The press takes 30 frames at this level; 40 steps leave room to spare, and at level 0 it would
  // need 120.
  Step(40);
  ASSERT_EQ(work.entries.size(), 2u);
  EXPECT_EQ(work.entries[1].frame - f, 30) << "0.5 s";
  line.input->SetSize(5);
  EXPECT_EQ(line.input->Size(), 5);
  // The level is still 0, but synchronizing applies it again and overwrites the size of 5 set by
  // hand.
  power->Synchronize();
  EXPECT_EQ(line.input->Size(), 1) << "the level, not the last write, decides";
}

}  // namespace
}  // namespace press_testing
