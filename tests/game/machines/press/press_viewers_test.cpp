// What the press shows: the belt moves only while every stage is idle, each press's animation and
// effects follow its stage.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/animator.h"
#include "engine/render/particle_system.h"
#include "game/machines/press/conveyor_viewer.h"
#include "game/machines/press/stage_working_aimator_viewer.h"
#include "game/machines/press/stage_working_fx_viewer.h"
#include "press_fixture.h"

namespace press_testing {
namespace {

using IdleByTovrin::GameLogic::ConveyorViewer;
using IdleByTovrin::GameLogic::StageWorkingAimatorViewer;
using IdleByTovrin::GameLogic::StageWorkingFxViewer;

// Puts one belt viewer on the root of a three-stage line, and an animator viewer and an effects
// viewer on each stage, then steps the world and compares what they show with each stage's
// IsWork(). Build() has to come first in a test, since it fills line, presses and fxSets. Both
// vectors are pushed in the order of line.stages, so index i means the same stage in all three.
class PressViewersTest : public PressWorld {
 protected:
  // The viewers' fields are set before EndBuild() because Awake runs there, so each viewer wakes
  // with its stage and targets already in place.
  void Build() {
    line = MakeLine({.stages = 3, .workTime = 1.f, .travel = 0.2f});
    world->BeginBuild();
    belt = world->CreateGameObject("Belt")->AddComponent<engine::Animator>();
    conveyorViewer = line.root->AddComponent<ConveyorViewer>();
    conveyorViewer->_animation = belt;
    for (ConveyorStage* s : line.stages) {
      conveyorViewer->_stages.push_back(s);
      auto* animator = world->CreateGameObject("PressModel", &s->transform())->AddComponent<engine::Animator>();
      auto* av = s->gameObject()->AddComponent<StageWorkingAimatorViewer>();
      av->_stage = s;
      av->_animator = animator;
      presses.push_back(animator);
      auto* fv = s->gameObject()->AddComponent<StageWorkingFxViewer>();
      fv->_stage = s;
      std::vector<engine::ParticleSystem*> set;
      for (int k = 0; k < 2; ++k) {
        auto* fx = world->CreateGameObject("Sparks", &s->transform())->AddComponent<engine::ParticleSystem>();
        // Off, so that the sparks start through the viewer and not by themselves when enabled.
        fx->playOnEnable = false;
        fv->_fxSet.push_back(fx);
        set.push_back(fx);
      }
      fxSets.push_back(set);
    }
    world->EndBuild();
    Step();
  }
  bool AnyWorks() const {
    for (ConveyorStage* s : line.stages)
      if (s->IsWork()) return true;
    return false;
  }

  Line line;
  engine::Animator* belt = nullptr;
  ConveyorViewer* conveyorViewer = nullptr;
  std::vector<engine::Animator*> presses;
  std::vector<std::vector<engine::ParticleSystem*>> fxSets;
};

TEST_F(PressViewersTest, EveryFrameTheBeltMovesExactlyWhenNoStagePressesAndEachPressShowsItsStage) {
  Build();
  EXPECT_TRUE(conveyorViewer->IsMove());
  EXPECT_TRUE(belt->enabled());
  for (engine::Animator* a : presses) EXPECT_FALSE(a->GetBool("IsWork"));

  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Drop(line, ScrapCar()));
  int pressingFrames = 0, idleFrames = 0;
  for (int f = 0; f < 60 * 8; ++f) {
    Step();
    const bool works = AnyWorks();
    (works ? pressingFrames : idleFrames)++;
    // Checked after every single step, so a viewer that lags its stage by even one frame fails
    // here.
    ASSERT_EQ(belt->enabled(), !works) << "frame " << f;
    ASSERT_EQ(conveyorViewer->IsMove(), !works) << "frame " << f;
    for (size_t i = 0; i < line.stages.size(); ++i) {
      const bool w = line.stages[i]->IsWork();
      ASSERT_EQ(presses[i]->GetBool("IsWork"), w) << "stage " << i << " frame " << f;
      for (engine::ParticleSystem* fx : fxSets[i]) ASSERT_EQ(fx->isEmitting(), w) << "stage " << i << " frame " << f;
    }
  }
  // Three stages of 1 s at 60 frames a second give at least 180 pressing frames. Two cars pressed
  // strictly in turn would give 360; a frame in which two stages work counts once, so any overlap
  // brings the total below that.
  EXPECT_GE(pressingFrames, 3 * 60) << "one car alone is pressed three times for 1 s";
  EXPECT_LT(pressingFrames, 6 * 60) << "the second car is pressed while the first one is";
  EXPECT_GT(idleFrames, 30) << "the belt ran while the cars flew between the presses";
  EXPECT_TRUE(belt->enabled());
}

TEST_F(PressViewersTest, ViewersOfAStageThatIsGoneStaySilent) {
  Build();
  ASSERT_TRUE(Drop(line, ScrapCar()));
  Step(30);
  ASSERT_TRUE(line.stages[0]->IsWork());
  // The belt viewer's list was filled with this stage, so the test pins that a destroyed entry no
  // longer holds the belt. AnyWorks() must not be called after this, as it would still go through
  // the destroyed stage.
  world->Destroy(line.stages[0]->gameObject());
  Step(300);
  EXPECT_TRUE(belt->enabled()) << "the stage that was pressing is gone, the rest are idle";
}

}  // namespace
}  // namespace press_testing
