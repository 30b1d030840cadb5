// What the character reports to its presentation: the mover's current velocity across frames (a direct
// move is reported through the next frame, then the agent's own velocity), the "Speed" and
// "StackIsEmpty" parameters, path walking, jumps, and pieces of the character going away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters_fixture.h"

namespace characters_testing {
namespace {

class CharacterReports : public CharacterWorld {
 protected:
  // The yard is built before each test body, so the tests add just the character and, where
  // needed, items.
  void SetUp() override {
    CharacterWorld::SetUp();
    BuildYard();
  }
  float SpeedParam(const CharacterParts& c) const { return c.animator->GetFloat("Speed"); }
};

// --- "Speed" across frames ----------------------------------------------------------------------------

struct SpeedCase {
  const char* name;
  float agentSpeed;
  // The agent's speed times 0.125, so 8 gives 1 and 3.5 gives 0.4375.
  float expectedParam;
  // Decides whether the animation reads the velocity before or after the Player moves in the same
  // frame, which shifts the first walking value by one frame.
  bool animationBeforePlayer;
};

class SpeedParameter : public CharacterReports, public ::testing::WithParamInterface<SpeedCase> {};

// Follows the mover's stage counter through a walk. A move sets it to 2, the late update of that
// frame lowers it to 1, and one frame without a move brings it to 0. While it is above zero the
// direct move's velocity is reported; afterwards the agent's own.
TEST_P(SpeedParameter, FollowsTheWalkAndDropsToIdleOneFrameAfterTheStickIsReleased) {
  const SpeedCase& c = GetParam();
  CharacterSetup setup;
  setup.speed = c.agentSpeed;
  setup.animationBeforePlayer = c.animationBeforePlayer;
  CharacterParts ch = MakeCharacter(setup);
  Step();
  EXPECT_EQ(SpeedParam(ch), 0.f) << "standing";

  Stick(0, 1);
  Step();
  // In the first walking frame a reader that runs before the Player still sees the standing agent.
  EXPECT_FLOAT_EQ(SpeedParam(ch), c.animationBeforePlayer ? 0.f : c.expectedParam);
  // Starts at 2 because the first walking frame was checked above with its own expectation.
  for (int f = 2; f <= 20; ++f) {
    Step();
    ASSERT_FLOAT_EQ(SpeedParam(ch), c.expectedParam) << "walking frame " << f << ": no flicker to idle";
  }
  EXPECT_EQ(ch.mover->MoveToDirStage(), 1) << "lowered once by the late update of the move's frame";

  Stick(0, 0);
  // No move is made in this frame, but the stage is still 1 when the animation reads, so the old
  // velocity shows once more. The late update then lowers the stage to 0.
  Step();
  EXPECT_FLOAT_EQ(SpeedParam(ch), c.expectedParam) << "the last move is still reported in the next frame";
  EXPECT_EQ(ch.mover->MoveToDirStage(), 0);
  Step();
  EXPECT_EQ(SpeedParam(ch), 0.f) << "then the agent's own velocity, which is zero";
  EXPECT_EQ(ch.mover->CurrentVelocity(), engine::Vec3::zero);
  Step(5);
  EXPECT_EQ(SpeedParam(ch), 0.f);
  EXPECT_EQ(ch.mover->MoveToDirStage(), 0) << "never below zero";
}

INSTANTIATE_TEST_SUITE_P(
    Player, SpeedParameter,
    ::testing::Values(SpeedCase{"speed_8_is_one", 8.f, 1.f, false}, SpeedCase{"speed_8_read_first", 8.f, 1.f, true},
                      SpeedCase{"speed_4_is_half", 4.f, 0.5f, false}, SpeedCase{"speed_3_5", 3.5f, 0.4375f, true},
                      SpeedCase{"speed_12", 12.f, 1.5f, false}),
    [](const ::testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

// The character walks along +x from x = -3 until the machine stops it. The reported velocity is
// direction times speed, (4, 0, 0), so the parameter is 4 * 0.125 = 0.5 although the position no
// longer changes.
TEST_F(CharacterReports, PushingIntoAWallReportsTheIntendedVelocityNotTheBlockedOne) {
  CharacterSetup setup;
  setup.position = {-3, 0, 3};
  setup.speed = 4.f;
  CharacterParts ch = MakeCharacter(setup);
  Step();
  Stick(1, 0);
  Step(120);  // long since at the machine's face
  // Compared with the position one frame later, to be sure the character has really stopped before
  // the velocities are checked.
  const engine::Vector3 at = Pos(ch);
  Step();
  ASSERT_LT(engine::Magnitude(Flat(Pos(ch) - at)), 1e-4f) << "blocked";
  EXPECT_LT(engine::Magnitude(ch.agent->velocity()), 1e-3f);
  const engine::Vector3 reported = ch.mover->CurrentVelocity();
  EXPECT_NEAR(reported.x, 4.f, 1e-4f);
  EXPECT_NEAR(reported.z, 0.f, 1e-4f);
  EXPECT_FLOAT_EQ(SpeedParam(ch), 0.5f) << "the walk animation keeps playing against the wall";
}

TEST_F(CharacterReports, MoveWithAZeroDirectionLeavesTheReportingAlone) {
  CharacterParts ch = MakeCharacter();
  Step();
  // Called outside a frame, so no late update lowers the stage and it stays at 2 for the checks
  // below.
  ch.mover->Move({0, 0, 1});
  EXPECT_EQ(ch.mover->MoveToDirStage(), 2);
  const engine::Quaternion facing = ch.root->transform().rotation();
  const engine::Vector3 at = Pos(ch);
  // A zero direction must return before anything is written: stage, velocity, position and facing.
  // The tiny vector in the second call has a squared length of 1e-12 and counts as zero too.
  ch.mover->Move(engine::Vec3::zero);
  ch.mover->Move({0, 1e-6f, 0});  // squared length below 1e-10
  EXPECT_EQ(ch.mover->MoveToDirStage(), 2);
  EXPECT_EQ(ch.mover->CurrentVelocity(), engine::Vector3(0, 0, 3.5f));
  EXPECT_EQ(Pos(ch), at);
  EXPECT_EQ(ch.root->transform().rotation(), facing);
}

// --- Walking to a destination -------------------------------------------------------------------------

TEST_F(CharacterReports, PathWalkingReportsTheAgentsVelocityAndEndsNearTheDestination) {
  CharacterSetup setup;
  setup.position = {-6, 0, -6};
  CharacterParts ch = MakeCharacter(setup);
  ch.agent->SetStoppingDistance(0.5f);
  Step();
  ch.mover->MoveToPos({6, 0, 6});  // around the machine
  EXPECT_FALSE(ch.mover->IsMoveEnd());
  int frames = 0;
  float fastest = 0;
  // Taken before the step, because the parameter written in a frame is compared with the velocity
  // the agent had at the end of the frame before.
  engine::Vector3 previous = ch.agent->velocity();
  // The cap of 1200 frames, 20 seconds, ends the loop if the walk never arrives; the assertion
  // after the loop then reports it.
  while (!ch.mover->IsMoveEnd() && frames < 60 * 20) {
    Step();
    ++frames;
    ASSERT_EQ(ch.mover->CurrentVelocity(), ch.agent->velocity()) << "frame " << frames;
    // The animation reads in Update, before the agent steps in that frame: it shows the last step.
    ASSERT_FLOAT_EQ(SpeedParam(ch), engine::Magnitude(previous) * 0.125f) << "frame " << frames;
    previous = ch.agent->velocity();
    fastest = std::max(fastest, SpeedParam(ch));
  }
  EXPECT_NEAR(fastest, 3.5f * 0.125f, 1e-3f) << "reached full walking speed on the way";
  ASSERT_TRUE(ch.mover->IsMoveEnd()) << "never arrived";
  // With a stopping distance of 0.5 the move counts as ended once less than 0.7 remains, so the
  // distance here must lie between 0.5 and 0.7.
  EXPECT_LT(ch.agent->remainingDistance(), 0.5f + 0.2f);
  EXPECT_GT(ch.agent->remainingDistance(), 0.5f) << "ends within the slack, before the agent has stopped";
}

TEST_F(CharacterReports, StopMoveHaltsAPathWalkAndDoesNothingWhileTheAgentIsOff) {
  CharacterParts ch = MakeCharacter();
  Step();
  ch.mover->MoveToPos({6, 0, -6});
  Step(30);
  ch.mover->StopMove();
  // True at once, while the agent may still be braking; the resting position is therefore taken
  // only after 60 more frames.
  EXPECT_TRUE(ch.mover->IsMoveEnd());
  Step(60);  // brakes to a halt
  const engine::Vector3 rest = Pos(ch);
  Step(30);
  EXPECT_LT(engine::Distance(Pos(ch), rest), 1e-4f);

  // With the agent off, the two calls differ: StopMove leaves it off, while MoveToPos switches it
  // on and gives it a path within the same call.
  ch.agent->SetEnabled(false);
  ch.mover->StopMove();
  EXPECT_FALSE(ch.agent->enabled()) << "StopMove does not switch the agent on";
  EXPECT_FALSE(ch.mover->IsMoveEnd()) << "an agent that is off has not ended a move";
  ch.mover->MoveToPos({-6, 0, -6});
  EXPECT_TRUE(ch.agent->enabled()) << "MoveToPos does";
  EXPECT_TRUE(ch.agent->hasPath());
}

TEST_F(CharacterReports, MaxSpeedAndPriorityAreTheAgents) {
  CharacterParts ch = MakeCharacter();
  ch.mover->SetMaxSpeed(7.5f);
  ch.mover->SetPriority(12);
  EXPECT_EQ(ch.agent->speed(), 7.5f);
  EXPECT_EQ(ch.agent->avoidancePriority(), 12);
  // Written past the mover on purpose: MaxSpeed must return the agent's current value, not the 7.5
  // set earlier through the mover.
  ch.agent->SetSpeed(2.f);
  EXPECT_EQ(ch.mover->MaxSpeed(), 2.f);
  EXPECT_EQ(ch.mover->Priority(), 12);
}

// --- Jumps --------------------------------------------------------------------------------------------

TEST_F(CharacterReports, JumpToSwitchesTheAgentOffAndJumpBackOnAfterTheDelay) {
  CharacterParts ch = MakeCharacter();
  engine::GameObject* spot = world->CreateGameObject("JumpSpot");
  std::vector<engine::Transform*> jumpedTo;
  int jumpedBack = 0;
  // The expectation inside the handler runs during JumpTo, so it checks the order of switching off
  // and raising, not just the end state.
  ch.mover->JumpToEvent.Subscribe([&](engine::Transform* t) {
    jumpedTo.push_back(t);
    EXPECT_FALSE(ch.agent->enabled()) << "raised after the agent is off";
  });
  ch.mover->JumpBackEvent.Subscribe([&] { ++jumpedBack; });
  Step();
  Stick(1, 0);
  // Leaves a direct move at stage 1. No frame runs between releasing the stick and JumpTo, so the
  // zero velocity below comes from the agent being off and not from the move having run out.
  Step(5);
  Stick(0, 0);
  ch.mover->JumpTo(&spot->transform());
  EXPECT_EQ(jumpedTo, std::vector<engine::Transform*>{&spot->transform()});
  EXPECT_FALSE(ch.agent->enabled());
  EXPECT_EQ(ch.mover->CurrentVelocity(), engine::Vec3::zero) << "even while a direct move is still reported";
  EXPECT_FALSE(ch.mover->IsMoveEnd());

  ch.mover->JumpBack();
  EXPECT_EQ(jumpedBack, 1) << "raised at once";
  const double startedAt = world->time().time;
  while (!ch.agent->enabled() && world->time().time - startedAt < 2.0) Step();
  EXPECT_TRUE(ch.agent->enabled());
  // The wait is 0.8 s but can end only on a frame, hence a tolerance of one and a half frames.
  EXPECT_NEAR(world->time().time - startedAt, 0.8, 1.5 * kDt);
}

TEST_F(CharacterReports, JumpBackWaitsInScaledTimeAndASecondCallRestartsTheWait) {
  CharacterParts ch = MakeCharacter();
  Step();
  ch.agent->SetEnabled(false);
  // At half speed 60 frames are 0.5 s of game time. A wait in real time would have ended within
  // the first 60 frames.
  world->time().timeScale = 0.5f;
  ch.mover->JumpBack();
  Step(60);  // 0.5 s of game time
  EXPECT_FALSE(ch.agent->enabled());
  ch.mover->JumpBack();
  Step(60);  // 0.5 s since the second call, 1.0 s since the first
  EXPECT_FALSE(ch.agent->enabled()) << "only the latest wait counts";
  // Brings the time since the second call to about 0.83 s, just past the 0.8 s wait.
  Step(40);
  EXPECT_TRUE(ch.agent->enabled());
  world->time().timeScale = 1.f;
}

TEST_F(CharacterReports, AMoveSwitchesTheAgentBackOn) {
  CharacterParts ch = MakeCharacter();
  Step();
  // A null target is accepted and still switches the agent off.
  ch.mover->JumpTo(nullptr);
  ASSERT_FALSE(ch.agent->enabled());
  const engine::Vector3 at = Pos(ch);
  Stick(0, 1);
  Step(10);
  EXPECT_TRUE(ch.agent->enabled());
  // Ten full frames of walking, about 0.58 units, so the frame that switches the agent on already
  // moves it.
  EXPECT_NEAR(Pos(ch).z - at.z, 3.5f * 10 * kDt, 1e-3f);
}

// --- "StackIsEmpty" -----------------------------------------------------------------------------------

TEST_F(CharacterReports, StackIsEmptyFollowsTheStackAndIsNotWrittenBeforeItsFirstChange) {
  CharacterParts ch = MakeCharacter();
  // The controller's own default for an empty-handed pose, which nothing may overwrite early.
  ch.animator->SetBool("StackIsEmpty", false);
  Step(3);
  EXPECT_FALSE(ch.animator->GetBool("StackIsEmpty")) << "untouched before the stack first changes";

  Item* a = MakeItem("A");
  Item* b = MakeItem("B");
  // The steps run in order on the same stack and depend on those before them, so rows cannot be
  // reordered or dropped on their own.
  struct Change {
    const char* what;
    std::function<void()> act;
    bool expected;
  };
  const Change changes[] = {
      {"registered while flying in", [&] { ch.stack->TryRegisterItem(a, true); }, false},
      {"arrived", [&] { ch.stack->TryAddItem(a); }, false},
      {"second", [&] { ch.stack->TryRegisterItem(b, true); }, false},
      {"one of two removed", [&] { ch.stack->RemoveItem(a); }, false},
      {"last removed", [&] { ch.stack->RemoveItem(b); }, true},
      {"again", [&] { ch.stack->TryRegisterItem(a, true); }, false},
  };
  for (const Change& c : changes) {
    c.act();
    // Checked with no frame in between: the parameter is written during the stack's change, not by
    // a later update.
    EXPECT_EQ(ch.animator->GetBool("StackIsEmpty"), c.expected) << c.what;
  }
  // Item a was registered again by the last row and is the one item left, so disposing of it
  // empties the stack.
  a->Dispose();
  Step();
  EXPECT_TRUE(ch.animator->GetBool("StackIsEmpty")) << "a destroyed item leaves the stack empty";
}

// --- Pieces going away --------------------------------------------------------------------------------

TEST_F(CharacterReports, SurvivesItsStackMoverAndAgentBeingDestroyedWhileWalking) {
  // Takes the pieces away one by one with the stick still held, so the remaining components keep
  // running without them.
  CharacterParts ch = MakeCharacter();
  Step();
  Stick(1, 1);
  Step(5);

  world->Destroy(ch.stack->gameObject());
  Step(3);
  EXPECT_FLOAT_EQ(ch.animator->GetFloat("Speed"), 3.5f * 0.125f) << "still animating the walk";

  world->Destroy(ch.agent);
  Step(3);
  EXPECT_EQ(ch.mover->Agent(), nullptr);
  EXPECT_EQ(ch.mover->CurrentVelocity(), engine::Vec3::zero);
  EXPECT_FALSE(ch.mover->IsMoveEnd());
  // With no agent these calls have nothing to drive and must simply return. The 60 frames that
  // follow are longer than the 0.8 s jump wait, so a wait started here would end without an agent
  // as well.
  ch.mover->MoveToPos({0, 0, 0});
  ch.mover->JumpTo(nullptr);
  ch.mover->JumpBack();
  Step(60);

  world->Destroy(ch.mover);
  Step(3);
  world->Destroy(ch.root);
  Step(3);
}

TEST_F(CharacterReports, ACharacterDestroyedDuringAJumpBackWaitIsLeftAlone) {
  CharacterParts ch = MakeCharacter();
  Step();
  ch.mover->JumpTo(nullptr);
  ch.mover->JumpBack();
  // About 0.17 s into the 0.8 s wait, so it is still pending when the character is destroyed.
  Step(10);
  world->Destroy(ch.root);
  Step(60);  // the wait would have ended here
  EXPECT_EQ(world->Find("Player"), nullptr);
}

}  // namespace
}  // namespace characters_testing
