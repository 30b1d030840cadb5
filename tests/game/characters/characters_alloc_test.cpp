// Steady play with the character touches no heap: reading the stick, turning, the relative move on the
// mesh, the velocity reporting and the animation parameters only write values that already exist.
#include <gtest/gtest.h>

#include "characters_fixture.h"
#include "support/allocation_counter.h"

namespace characters_testing {
namespace {

class CharacterAllocations : public CharacterWorld {
 protected:
  void SetUp() override {
    CharacterWorld::SetUp();
    if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "allocations cannot be counted in this build";
  }
};

TEST_F(CharacterAllocations, WalkingTurningStoppingAndPushingIntoAWallDoNotAllocate) {
  BuildYard();
  CharacterSetup setup;
  setup.position = {-3, 0, 3};
  CharacterParts ch = MakeCharacter(setup);
  // Warm-up: every parameter has been written once and every path through the frame taken.
  Stick(1, 0);
  Step(10);
  Stick(0, 0);
  Step(3);

  test_support::StartCountingAllocations();
  Stick(0, 1);
  Step(30);  // walking and turning
  Stick(1, 0);
  Step(90);  // turning again and into the machine's face
  Stick(0.05f, 0);
  Step(10);  // inside the dead zone
  Stick(-1, -1);
  Step(30);
  const long allocations = test_support::StopCountingAllocations();
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(ch.animator->GetFloat("Speed"), 0.f) << "it did walk";
}

}  // namespace
}  // namespace characters_testing
