// The stage machine: the cyclic walk, ids out of range, and leaving without exiting a stage twice.
#include <string>
#include <vector>

#include "fixture.h"
#include "game/garage/tuning_state_machine.h"

namespace {

using Assets::Core::TuningState::TuningStateBase;
using Assets::Core::TuningState::TuningStateMachine;

// Writes "enter <name>" / "exit <name>" into a shared journal.
class JournalStage final : public TuningStateBase {
 public:
  // Not owned. It must be set before the first Enter or Exit, since both write through it without
  // a check. All stages share one journal, so the order of calls across stages can be seen.
  std::vector<std::string>* journal = nullptr;
  void Enter() override { journal->push_back("enter " + name()); }
  void Exit() override { journal->push_back("exit " + name()); }
};

class TuningMachineTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The position in this list is the stage id: select is 0, tune 1 and sell 2. The object name
    // is what the journal prints.
    for (const char* n : {"select", "tune", "sell"}) {
      auto* stage = world->CreateGameObject(n)->AddComponent<JournalStage>();
      stage->journal = &journal;
      states.push_back(stage);
    }
  }
  std::vector<std::string> journal;
  TuningStateMachine::States states;
  // The machine is given the vector's address while the vector is still empty, so stages added in
  // SetUp or removed by a test are seen without rebuilding it. It is declared after states because
  // it points at it.
  TuningStateMachine machine{&states};
};

TEST_F(TuningMachineTest, WalksInOrderAndWrapsAfterTheLast) {
  EXPECT_EQ(machine.GetIdActiveState(), -1);
  machine.NextState();  // none active: the first stage
  machine.NextState();
  machine.NextState();
  machine.NextState();  // after the last: the first again
  EXPECT_EQ(machine.GetIdActiveState(), 0);
  // The old stage is exited before the new one is entered, also on the wrap from sell to select.
  EXPECT_EQ(journal, (std::vector<std::string>{"enter select", "exit select", "enter tune", "exit tune", "enter sell",
                                               "exit sell", "enter select"}));
}

TEST_F(TuningMachineTest, AnIdOutOfRangeChangesNothing) {
  machine.Enter(1);
  journal.clear();
  // One id below the range, the first one past the end of three stages, and one far beyond it.
  for (int id : {-1, 3, 100}) {
    machine.Enter(id);
    EXPECT_EQ(machine.GetIdActiveState(), 1) << id;
  }
  EXPECT_TRUE(journal.empty()) << "the active stage is not exited";
}

TEST_F(TuningMachineTest, ExitLeavesNoActiveStageSoItIsNotExitedAgain) {
  machine.Enter(2);
  machine.Exit();
  EXPECT_EQ(machine.GetIdActiveState(), -1);
  machine.Enter(0);
  EXPECT_EQ(journal, (std::vector<std::string>{"enter sell", "exit sell", "enter select"}));
  machine.Exit();
  // The second Exit finds no active stage and writes nothing, so the journal ends at four lines:
  // the three above and one "exit select".
  machine.Exit();
  EXPECT_EQ(journal.back(), "exit select");
  EXPECT_EQ(journal.size(), 4u);
}

TEST_F(TuningMachineTest, WithOneStageAfterTheSelectionNextWrapsToTheSelection) {
  // Two stages remain, so the step from id 1 goes past the end and lands on 0.
  states.pop_back();
  machine.Enter(1);
  machine.NextState();
  EXPECT_EQ(machine.GetIdActiveState(), 0);
}

}  // namespace
