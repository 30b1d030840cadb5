/*
 * Drives machine purchases through a simulated world and checks the zones, payments, events,
 * stored flags and labels that result. A test creates its machines inside Build, advances time
 * with Step or StepUntil, then reads the rig's parts. Money goes from the character's wallet into
 * an activator sum. Reaching the price creates the machine, which writes its flags to the store
 * and can trigger a link that opens or creates another machine. The restart tests rely on the
 * store outliving the world, so what one start wrote is what the next one loads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/item.h"
#include "game/items/item_property.h"
#include "machines_fixture.h"

namespace {

using namespace machines_testing;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Properties::MoneyProperty;

class MachinesUnlockTest : public MachinesWorld {
 protected:
  // Records every payment step the activator takes, with the frame it came in.
  struct Payments {
    // Differences between successive sums, not the sums themselves.
    std::vector<int> steps;
    // Runs parallel to steps: frames[i] is the frame in which steps[i] arrived.
    std::vector<int> frames;
    // Sum reported by the latest event. It starts at 0, so recording has to begin before anything
    // is paid, or the first step would include earlier money.
    int last = 0;
  };
  // The event reports running totals, and subtracting the previous one gives the step: totals 100,
  // 200, 250 are recorded as 100, 100, 50. The handler holds p by reference, so p has to live as
  // long as the event can still fire.
  void Record(MachineActivator* a, Payments& p) {
    connections.push_back(a->CurrentSumChangedEvent.Connect([&p](int sum) {
      p.steps.push_back(sum - p.last);
      p.frames.push_back(static_cast<int>(engine::Time::frameCount()));
      p.last = sum;
    }));
  }
  // Keeps the handlers subscribed after the function that connected them returns; clearing the
  // vector drops them all.
  std::vector<engine::ScopedConnection> connections;
};

// --- Paying in ------------------------------------------------------------------------------------------

TEST_F(MachinesUnlockTest, PurchaseZoneTakesMoneyInSixthsOfThePriceOrWhatIsLeft) {
  struct Case {
    int cost, money;
    // Payments expected in order; their total is also what the wallet must lose and the activator
    // must hold.
    std::vector<int> steps;
    bool created;
  } cases[] = {
      {10, 100, {2, 2, 2, 2, 2}, true},               // ceiling of 10 / 6
      {600, 250, {100, 100, 50}, false},              // then waits for more money
      {6, 100, {1, 1, 1, 1, 1, 1}, true},
      {7, 100, {2, 2, 2, 1}, true},                   // the last step is only what is missing
      {600, 1000, {100, 100, 100, 100, 100, 100}, true},
      {1000, 0, {}, false},
  };
  // Gives each case its own machine name. Flags are stored under the name and survive Restart, so
  // a reused name would load a machine that an earlier case had already created.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("cost " + std::to_string(c.cost) + ", money " + std::to_string(c.money));
    Restart();
    MachineRig m;
    Build([&] { m = MakeMachine("Machine" + std::to_string(n++), c.cost, {0, 0, 0}, true); });
    Payments paid;
    Record(m.activator, paid);
    Player* character = MakeCharacter();
    SetMoney(c.money);
    Step(2);
    MoveTo(character, {0, 0, 0});
    ASSERT_TRUE(m.area->HasPlayer());
    // Ten seconds at 60 frames per second. Six payments need roughly 30 + 5 * 7 = 65 frames, so a
    // payment too many would have ample time to show up.
    Step(600);
    EXPECT_EQ(paid.steps, c.steps);
    int total = 0;
    for (int s : c.steps) total += s;
    EXPECT_EQ(Money(), c.money - total);
    EXPECT_EQ(m.activator->CurrentSum(), total);
    EXPECT_EQ(m.machine->IsCreated(), c.created);
    EXPECT_EQ(m.activator->IsTargetSumReached(), c.created);
    // One bundle worth nothing flies from above the character into the zone per step.
    ASSERT_EQ(m.moneyPile->RegisteredCount(), static_cast<int>(c.steps.size()));
    // The bundles are only for show: the price is accounted for by the wallet and the activator's
    // sum checked above, so a bundle with a cost of its own would stand for the same money twice.
    for (Item* bundle : m.moneyPile->RegisteredItems()) {
      ASSERT_NE(bundle->GetProperty<MoneyProperty>(), nullptr);
      EXPECT_EQ(bundle->GetProperty<MoneyProperty>()->Cost, 0);
    }
  }
}

TEST_F(MachinesUnlockTest, BundlesStartTwoUnitsAboveTheCharacter) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 60, {0, 0, 0}, true); });
  Player* character = MakeCharacter();
  SetMoney(100);
  Step(2);
  MoveTo(character, {1.5f, 0, -1});
  // Stops in the frame that registers the first bundle, because the position below must be read
  // before the bundle has flown any distance.
  ASSERT_GT(StepUntil([&] { return m.moneyPile->RegisteredCount() == 1; }, 120), 0);
  const engine::Vector3 at = m.moneyPile->RegisteredItems()[0]->transform().position();
  EXPECT_FLOAT_EQ(at.x, 1.5f);
  EXPECT_FLOAT_EQ(at.y, 2.f);
  EXPECT_FLOAT_EQ(at.z, -1.f);
}

TEST_F(MachinesUnlockTest, FirstPaymentWaitsForTheStartDelayThenOnePerCooldown) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 60, {0, 0, 0}, true); });
  Payments paid;
  Record(m.activator, paid);
  Player* character = MakeCharacter();
  SetMoney(1000);
  Step(2);
  // Sets the position directly and steps until the area notices. After MoveTo the character is
  // already inside, and the exact frame of entry, from which the delay is measured, would be lost.
  character->transform().SetPosition({0, 0, 0});
  ASSERT_GT(StepUntil([&] { return m.area->HasPlayer(); }, 5), 0);
  const int entered = static_cast<int>(engine::Time::frameCount());
  Step(120);
  // Has to be an ASSERT: the checks below index paid.frames, which would be empty if nothing had
  // been paid.
  ASSERT_EQ(paid.steps, (std::vector<int>{10, 10, 10, 10, 10, 10}));
  // 0.5 s of standing is 30 frames at 60 per second; 0.1 s of cooldown is 6.
  EXPECT_GE(paid.frames[0] - entered, 30);
  // The upper bounds leave a frame or two for where the timers fall relative to frame boundaries;
  // the lower bounds are strict, so paying early fails.
  EXPECT_LE(paid.frames[0] - entered, 32);
  for (size_t i = 1; i < paid.frames.size(); ++i) {
    EXPECT_GE(paid.frames[i] - paid.frames[i - 1], 6) << i;
    EXPECT_LE(paid.frames[i] - paid.frames[i - 1], 7) << i;
  }
}

TEST_F(MachinesUnlockTest, LeavingRestartsTheStartDelayButKeepsTheSumPaid) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
  Payments paid;
  Record(m.activator, paid);
  Player* character = MakeCharacter();
  SetMoney(1000);
  Step(2);
  MoveTo(character, {0, 0, 0});
  // A price of 600 gives steps of 100, so the character leaves with 200 paid.
  ASSERT_GT(StepUntil([&] { return paid.steps.size() == 2; }, 120), 0);
  MoveTo(character, {20, 0, 0});
  EXPECT_FALSE(m.area->HasPlayer());
  // Two seconds is enough for the start delay and many cooldowns, so a zone that kept charging
  // would be caught.
  Step(120);
  EXPECT_EQ(m.activator->CurrentSum(), 200) << "nothing is taken while nobody stands in the zone";
  character->transform().SetPosition({0, 0, 0});
  ASSERT_GT(StepUntil([&] { return m.area->HasPlayer(); }, 5), 0);
  const int back = static_cast<int>(engine::Time::frameCount());
  ASSERT_GT(StepUntil([&] { return paid.steps.size() == 3; }, 120), 0);
  // Index 2 is the third payment, the first one after the return. Had the earlier standing time
  // been kept, it would come in fewer than 30 frames.
  EXPECT_GE(paid.frames[2] - back, 30) << "the start delay counts from 0 again";
  EXPECT_EQ(m.activator->CurrentSum(), 300);
}

TEST_F(MachinesUnlockTest, AZoneThatRanDryGoesOnWhenMoneyArrives) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
  Payments paid;
  Record(m.activator, paid);
  Player* character = MakeCharacter();
  SetMoney(250);
  Step(2);
  MoveTo(character, {0, 0, 0});
  Step(300);
  // 250 covers two full steps and a last one of 50, which leaves 350 of the price open.
  ASSERT_EQ(paid.steps, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(Money(), 0);
  SetMoney(400);
  Step(120);
  // The step stays a sixth of the full price. A sixth of the remaining 350, rounded up, would be
  // 59 instead of 100. The character never left the zone, so new money alone is enough to resume.
  EXPECT_EQ(paid.steps, (std::vector<int>{100, 100, 50, 100, 100, 100, 50}));
  EXPECT_TRUE(m.machine->IsCreated());
  EXPECT_EQ(Money(), 50) << "only what was missing is taken";
}

TEST_F(MachinesUnlockTest, AddMoneyAddsAtMostWhatIsMissing) {
  // The sum is first set to start, then add is paid in. With a price of 10, 8 + 5 takes only 2 and
  // stops at 10, while a negative amount leaves the sum at 3.
  struct Case {
    int cost, start, add, sum;
    bool reached;
  } cases[] = {
      {10, 0, 4, 4, false}, {10, 8, 5, 10, true}, {10, 3, -2, 3, false}, {10, 0, 25, 10, true}, {10, 9, 1, 10, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.add));
    MachineRig m;
    // These machines are not open by default and no character exists, so reaching the price is by
    // itself enough to create one. The cases share one world, hence the distinct names.
    Build([&] { m = MakeMachine("M" + std::to_string(n++), c.cost, {0, 0, 0}); });
    m.activator->SetCurrentSum(c.start);
    m.activator->AddMoney(c.add);
    // No frame is stepped after AddMoney, so the sum, the reached state and the creation must all
    // take effect within the call.
    EXPECT_EQ(m.activator->CurrentSum(), c.sum);
    EXPECT_EQ(m.activator->IsTargetSumReached(), c.reached);
    EXPECT_EQ(m.machine->IsCreated(), c.reached);
  }
}

// --- Zone ring and the character ------------------------------------------------------------------------

TEST_F(MachinesUnlockTest, ZoneRingLightsOnlyForTheCharacter) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 60, {0, 0, 0}, true); });
  Player* character = MakeCharacter();
  engine::GameObject* crate = nullptr;
  Build([&] {
    crate = Make("Crate");
    // Sharing the player's layer lets the crate pass any filter by layer, so only its lack of a
    // Player can make the area ignore it.
    crate->SetLayer(playerLayer);
    crate->transform().SetPosition({50, 0, 0});
    crate->AddComponent<engine::SphereCollider>();
  });
  Step(2);
  EXPECT_FALSE(m.zone->IsActive());
  EXPECT_EQ(m.ring->startColor, kIdleRing);

  crate->transform().SetPosition({0, 0, 0});
  Step(2);
  EXPECT_FALSE(m.area->HasPlayer()) << "a collider without a Player is ignored";
  EXPECT_FALSE(m.zone->IsActive());

  // The character enters while the crate is still inside, which sets up the check that the crate's
  // exit is not mistaken for the character's.
  MoveTo(character, {0.5f, 0, 0});
  EXPECT_TRUE(m.area->HasPlayer());
  EXPECT_TRUE(m.zone->IsActive());
  EXPECT_EQ(m.ring->startColor, kActiveRing);
  EXPECT_EQ(m.ring->startColor2, kActiveRing);

  crate->transform().SetPosition({50, 0, 0});
  Step(2);
  EXPECT_TRUE(m.zone->IsActive()) << "another collider leaving does not end the character's stay";

  MoveTo(character, {20, 0, 0});
  EXPECT_FALSE(m.area->HasPlayer());
  EXPECT_FALSE(m.zone->IsActive());
  EXPECT_EQ(m.ring->startColor, kIdleRing);
}

TEST_F(MachinesUnlockTest, ZoneStartsInItsDefaultState) {
  for (bool active : {false, true}) {
    ActivatableZone* zone = nullptr;
    engine::ParticleSystem* fx = nullptr;
    Build([&] {
      fx = Make("Fx")->AddComponent<engine::ParticleSystem>();
      zone = Make("Zone")->AddComponent<ActivatableZone>();
      zone->_defaultActiveStatus = active;
      zone->_zoneFx = fx;
      zone->_defaultColor = kIdleRing;
      zone->_activeColor = kActiveRing;
    });
    // Wipes the colour between Build and the first frame, so the colour checked next can only have
    // been written by the zone as it starts.
    fx->startColor = {0, 0, 0, 0};
    Step();
    EXPECT_EQ(zone->IsActive(), active);
    EXPECT_EQ(fx->startColor, active ? kActiveRing : kIdleRing);
    // The zeroed colour serves as a marker: if SetIsActive wrote the colour again for an unchanged
    // state, the marker would be gone.
    fx->startColor = {0, 0, 0, 0};
    zone->SetIsActive(active);
    EXPECT_EQ(fx->startColor, engine::Vector4(0, 0, 0, 0)) << "writing the state already held recolours nothing";
  }
}

TEST_F(MachinesUnlockTest, CharacterDestroyedInsideTheZoneEndsItsStay) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
  Player* character = MakeCharacter();
  SetMoney(1000);
  Step(2);
  MoveTo(character, {0, 0, 0});
  ASSERT_GT(StepUntil([&] { return m.activator->CurrentSum() == 100; }, 120), 0);
  // The whole object goes while it is inside, so the stay has to end without the character ever
  // walking out.
  world->Destroy(character->gameObject());
  Step(2);
  EXPECT_FALSE(m.area->HasPlayer());
  EXPECT_FALSE(m.zone->IsActive());
  // Longer than the start delay plus several cooldowns, so a payment loop still running for the
  // destroyed character would raise the sum above 100.
  Step(120);
  EXPECT_EQ(m.activator->CurrentSum(), 100);
}

TEST_F(MachinesUnlockTest, CharacterThatLostItsPlayerStopsPayingAndStillLeaves) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 600, {0, 0, 0}, true); });
  Player* character = MakeCharacter();
  // Fetched up front because the Player is destroyed below and can no longer lead to its object.
  engine::GameObject* body = character->gameObject();
  SetMoney(1000);
  Step(2);
  MoveTo(character, {0, 0, 0});
  ASSERT_GT(StepUntil([&] { return m.activator->CurrentSum() == 100; }, 120), 0);
  // Removes only the Player component. The object and its collider stay in the zone, so payment
  // has to stop although nothing has left.
  world->Destroy(character);
  Step(60);
  EXPECT_EQ(m.activator->CurrentSum(), 100);
  body->transform().SetPosition({20, 0, 0});
  Step(2);
  EXPECT_FALSE(m.zone->IsActive()) << "its collider's exit still ends the stay";
}

// --- Creation, flags and the chain ----------------------------------------------------------------------

TEST_F(MachinesUnlockTest, PaidMachineIsCreatedStoredAndOpensTheNextOne) {
  // The first machine is open from the start and costs 10; the second is hidden until the link
  // reacts to the first one's creation.
  MachineRig a, b;
  Build([&] {
    a = MakeMachine("Press", 10, {0, 0, 0}, true);
    b = MakeMachine("Garage", 600, {30, 0, 0});
    MakeLink(a.machine, MachineActionType::CREATE, b.machine, MachineActionType::OPEN);
  });
  int created = 0, opened = 0;
  connections.push_back(a.machine->CreateMachineEvent.Connect([&](Machine* m) {
    EXPECT_EQ(m, a.machine);
    ++created;
  }));
  connections.push_back(b.machine->OpenMachineEvent.Connect([&](Machine*) { ++opened; }));
  Player* character = MakeCharacter();
  SetMoney(100);
  Step(30);
  EXPECT_FALSE(b.openForm->gameObject()->activeSelf()) << "a hidden machine shows nothing";
  EXPECT_TRUE(a.openBody->activeSelf());
  EXPECT_TRUE(a.openAnimator->GetBool("IsOpen"));

  MoveTo(character, {0, 0, 0});
  ASSERT_GT(StepUntil([&] { return a.machine->IsCreated(); }, 120), 0);
  // Read in the frame that completes the purchase, so the link must open the second machine as
  // part of the creation and not some frames later.
  EXPECT_EQ(created, 1);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(b.machine->IsOpen());
  EXPECT_FALSE(b.machine->IsCreated());
  EXPECT_EQ(store.GetInt(OpenKey("Press")), 1);
  // Creation leaves the open flag at 1, so a created machine has both flags set, while the second
  // machine is open only.
  EXPECT_EQ(store.GetInt(CreatedKey("Press")), 1);
  EXPECT_EQ(store.GetInt(OpenKey("Garage")), 1);
  EXPECT_EQ(store.GetInt(CreatedKey("Garage")), 0);
  EXPECT_EQ(store.PendingCount(), 0u) << "written through the flushing store";

  // Gives the closing and opening animations a second to finish; the bodies are switched only
  // around them.
  Step(60);
  EXPECT_FALSE(a.openForm->gameObject()->activeSelf()) << "the purchase zone closes after its animation";
  EXPECT_FALSE(a.openAnimator->GetBool("IsOpen"));
  EXPECT_TRUE(a.createBody->activeSelf());
  EXPECT_TRUE(a.createAnimator->GetBool("IsOpen"));
  EXPECT_TRUE(b.openBody->activeSelf());
  EXPECT_TRUE(b.openAnimator->GetBool("IsOpen"));
  EXPECT_FALSE(a.area->HasPlayer()) << "the closed zone's collider left the character";
  EXPECT_FALSE(a.zone->IsActive());
}

TEST_F(MachinesUnlockTest, OpeningACreatedMachineDoesNothing) {
  MachineRig m;
  Build([&] { m = MakeMachine("Press", 10, {0, 0, 0}, false, true); });
  // Lets the machine settle before the counter is connected, so that only the explicit OpenMachine
  // call below could be counted.
  Step(60);
  int opened = 0;
  connections.push_back(m.machine->OpenMachineEvent.Connect([&](Machine*) { ++opened; }));
  m.machine->OpenMachine();
  Step(60);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(m.openForm->gameObject()->activeSelf());
  EXPECT_TRUE(m.machine->IsCreated());
}

TEST_F(MachinesUnlockTest, ChainLinksActOnlyOnTheirTriggerAndOnlyWhenNeeded) {
  struct Case {
    const char* name;
    // Trigger is the action of the previous machine that the link listens for; result is what it
    // then does to the next machine. NONE on either side makes the link inert.
    MachineActionType trigger, result;
    bool nextDefaultCreated;
    bool act;  // what the previous machine does: false opens it, true creates it
    // Expected state and event counts of the next machine. Creating a hidden machine also makes it
    // open, but raises only the create event, which is why that case expects nextOpen true with 0
    // open events.
    bool nextOpen, nextCreated;
    int nextOpenEvents, nextCreateEvents;
  } cases[] = {
      {"create opens", MachineActionType::CREATE, MachineActionType::OPEN, false, true, true, false, 1, 0},
      {"open opens", MachineActionType::OPEN, MachineActionType::OPEN, false, false, true, false, 1, 0},
      {"create creates a hidden one", MachineActionType::CREATE, MachineActionType::CREATE, false, true, true, true, 0, 1},
      {"open ignores a creation", MachineActionType::OPEN, MachineActionType::OPEN, false, true, false, false, 0, 0},
      {"no trigger", MachineActionType::NONE, MachineActionType::OPEN, false, true, false, false, 0, 0},
      {"no result", MachineActionType::CREATE, MachineActionType::NONE, false, true, false, false, 0, 0},
      {"open leaves a created one", MachineActionType::OPEN, MachineActionType::OPEN, true, false, true, true, 0, 0},
      {"create leaves a created one", MachineActionType::CREATE, MachineActionType::CREATE, true, true, true, true, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineRig a, b;
    const std::string suffix = std::to_string(n++);
    Build([&] {
      a = MakeMachine("A" + suffix, 10, {0, 0, 0});
      b = MakeMachine("B" + suffix, 10, {30, 0, 0}, false, c.nextDefaultCreated);
      MakeLink(a.machine, c.trigger, b.machine, c.result);
    });
    // Must come before the counters are connected: a machine created by default raises its create
    // event in the first frame, and the cases that expect 0 events would then count 1.
    Step();
    int opens = 0, creates = 0;
    connections.push_back(b.machine->OpenMachineEvent.Connect([&](Machine*) { ++opens; }));
    connections.push_back(b.machine->CreateMachineEvent.Connect([&](Machine*) { ++creates; }));
    if (c.act)
      a.machine->CreateMachine();
    else
      a.machine->OpenMachine();
    // Checked without another step, so the link has to act inside the previous machine's call.
    EXPECT_EQ(b.machine->IsOpen(), c.nextOpen);
    EXPECT_EQ(b.machine->IsCreated(), c.nextCreated);
    EXPECT_EQ(opens, c.nextOpenEvents);
    EXPECT_EQ(creates, c.nextCreateEvents);
    // The handlers refer to counters local to this pass of the loop, so they are dropped before
    // those go out of scope.
    connections.clear();
  }
}

TEST_F(MachinesUnlockTest, DestroyedLinkNoLongerActs) {
  MachineRig a, b;
  ByPreviousMachineActivator* link = nullptr;
  Build([&] {
    a = MakeMachine("A", 10, {0, 0, 0});
    b = MakeMachine("B", 10, {30, 0, 0});
    link = MakeLink(a.machine, MachineActionType::OPEN, b.machine, MachineActionType::OPEN);
  });
  Step();
  world->Destroy(link->gameObject());
  // The destruction is given a frame to complete before the first machine opens.
  Step();
  a.machine->OpenMachine();
  EXPECT_FALSE(b.machine->IsOpen());
  // The other way round: the machines go while the link stays.
  Build([&] { link = MakeLink(a.machine, MachineActionType::OPEN, b.machine, MachineActionType::OPEN); });
  world->Destroy(b.machine->gameObject());
  Step();
  a.machine->OpenMachine();
  EXPECT_TRUE(a.machine->IsOpen());
  world->Destroy(a.machine->gameObject());
  Step();
  // The link outlives both machines, and its references must then test as empty and not point at
  // destroyed objects.
  EXPECT_FALSE(link->_previousMachine);
  EXPECT_FALSE(link->_activatedMachine);
}

// --- Restarts -------------------------------------------------------------------------------------------

class MachinesRestartTest : public MachinesUnlockTest {
 protected:
  // The same yard every start: a first machine shown from the beginning, a second opened by its creation.
  void BuildYard() {
    Build([&] {
      a = MakeMachine("Press", 10, {0, 0, 0}, true);
      b = MakeMachine("Garage", 600, {30, 0, 0});
      MakeLink(a.machine, MachineActionType::CREATE, b.machine, MachineActionType::OPEN);
    });
    // Connected after Build and before the first frame. Stored states are loaded during Build but
    // announced in the first frame, so handlers added here still catch the replay.
    connections.push_back(a.machine->CreateMachineEvent.Connect([this](Machine*) { ++aCreates; }));
    connections.push_back(b.machine->OpenMachineEvent.Connect([this](Machine*) { ++bOpens; }));
  }
  // Handlers and counters are reset first, so the counts seen after a restart belong to the new
  // start alone.
  void Restart() {
    connections.clear();
    aCreates = bOpens = 0;
    // The qualification is required, since a plain Restart() here would call this method again
    // without end.
    MachinesUnlockTest::Restart();
  }
  // Refilled by each BuildYard; pointers copied out of them before a Restart belong to the old
  // world.
  MachineRig a, b;
  int aCreates = 0, bOpens = 0;
};

TEST_F(MachinesRestartTest, StoredStatesReplayAtTheNextStart) {
  BuildYard();
  Player* character = MakeCharacter();
  // Press takes 10 and leaves 240, so Garage can receive 100 and 100, then only 40 of its 600.
  SetMoney(250);
  Step(2);
  MoveTo(character, {0, 0, 0});
  ASSERT_GT(StepUntil([&] { return a.machine->IsCreated(); }, 120), 0);
  MoveTo(character, {30, 0, 0});
  // Stops with 200 of 600 paid, so the restart meets a purchase that is begun but not finished.
  ASSERT_GT(StepUntil([&] { return b.activator->CurrentSum() == 200; }, 120), 0);

  Restart();
  BuildYard();
  EXPECT_TRUE(a.machine->IsCreated()) << "loaded when the machine is created";
  EXPECT_TRUE(b.machine->IsOpen());
  // Loading the flags is silent: the machine already reads as created here, but the event waits
  // for the first frame, when links and other listeners are in place.
  EXPECT_EQ(aCreates, 0);
  Step();
  EXPECT_EQ(aCreates, 1) << "the stored creation is replayed in the first frame";
  EXPECT_EQ(bOpens, 1) << "its own stored state; the replayed chain finds it open already";
  EXPECT_FALSE(b.machine->IsCreated());
  EXPECT_EQ(b.activator->CurrentSum(), 0) << "an unfinished purchase starts again";
  EXPECT_EQ(b.label->text, "$600");
  Step(30);
  EXPECT_TRUE(a.createBody->activeSelf());
  EXPECT_TRUE(a.createAnimator->GetBool("IsOpen"));
  EXPECT_FALSE(a.openForm->gameObject()->activeSelf());
  EXPECT_TRUE(b.openBody->activeSelf());
  EXPECT_FALSE(b.createForm->gameObject()->activeSelf());
}

TEST_F(MachinesRestartTest, ChainIsRebuiltFromTheFirstMachineAlone) {
  // Only the first machine's flags survive (say, the second's were never written): the replayed
  // creation opens the second machine again.
  store.SetInt(OpenKey("Press"), 1);
  store.SetInt(CreatedKey("Press"), 1);
  // The flags must be in the store before this call, because machines read them while they are
  // being built.
  BuildYard();
  EXPECT_FALSE(b.machine->IsOpen());
  Step();
  EXPECT_TRUE(b.machine->IsOpen());
  EXPECT_EQ(store.GetInt(OpenKey("Garage")), 1);
}

TEST_F(MachinesRestartTest, MissingKeysReadAsHiddenAndOnlyOneCountsAsTrue) {
  struct Case {
    int open, created;  // -1: not stored
    bool isOpen, isCreated;
  } cases[] = {{-1, -1, false, false}, {1, 0, true, false}, {1, 1, true, true}, {2, 2, false, false}, {0, 1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open) + "/" + std::to_string(c.created));
    Restart();
    // All cases use the same machine name, so flags from the previous case would otherwise be
    // read, above all in the case that expects no keys.
    store.DeleteAll();
    if (c.open >= 0) store.SetInt(OpenKey("Lone"), c.open);
    if (c.created >= 0) store.SetInt(CreatedKey("Lone"), c.created);
    MachineRig m;
    Build([&] { m = MakeMachine("Lone", 10, {0, 0, 0}); });
    Step();
    EXPECT_EQ(m.machine->IsOpen(), c.isOpen);
    EXPECT_EQ(m.machine->IsCreated(), c.isCreated);
  }
}

TEST_F(MachinesRestartTest, DefaultCreatedMachineIsCreatedWhateverIsStored) {
  store.SetInt(OpenKey("Gate"), 0);
  store.SetInt(CreatedKey("Gate"), 0);
  // Two starts, each facing a store that contradicts the default, show that the default wins again
  // after a restart.
  for (int start = 0; start < 2; ++start) {
    Restart();
    MachineRig m;
    Build([&] { m = MakeMachine("Gate", 10, {0, 0, 0}, false, true); });
    int creates = 0;
    connections.push_back(m.machine->CreateMachineEvent.Connect([&](Machine*) { ++creates; }));
    Step(30);
    EXPECT_TRUE(m.machine->IsCreated());
    EXPECT_EQ(creates, 1);
    EXPECT_TRUE(m.createBody->activeSelf());
    EXPECT_EQ(store.GetInt(CreatedKey("Gate")), 1);
    // The machine has just written 1; putting the zeros back makes the next start disagree with
    // the default again.
    store.SetInt(CreatedKey("Gate"), 0);
    store.SetInt(OpenKey("Gate"), 0);
  }
}

TEST_F(MachinesRestartTest, DefaultOpenMachineIsOpenButNotCreated) {
  MachineRig m;
  Build([&] { m = MakeMachine("Gate", 10, {0, 0, 0}, true); });
  Step(30);
  EXPECT_TRUE(m.machine->IsOpen());
  EXPECT_FALSE(m.machine->IsCreated());
  EXPECT_TRUE(m.openBody->activeSelf());
  EXPECT_FALSE(m.createForm->gameObject()->activeSelf());
  // The default state is written to the store too, so the key reads 1 although nobody opened the
  // machine by hand.
  EXPECT_EQ(store.GetInt(OpenKey("Gate")), 1);
  EXPECT_EQ(store.GetInt(CreatedKey("Gate")), 0);
}

// --- Price label ----------------------------------------------------------------------------------------

TEST_F(MachinesUnlockTest, PriceLabelShowsTheMissingMoney) {
  struct Case {
    // The label shows cost minus sum, shortened to one decimal from a thousand up. 1500 - 250 =
    // 1250 is 1.25k and must round up to $1.3k; rounding the tie to even would give $1.2k.
    int cost, sum;
    const char* text;
  } cases[] = {{600, 0, "$600"}, {600, 100, "$500"}, {1500, 0, "$1.5k"}, {1500, 250, "$1.3k"}, {10, 10, "$0"}};
  int n = 0;
  for (const Case& c : cases) {
    MachineRig m;
    Build([&] { m = MakeMachine("M" + std::to_string(n++), c.cost, {0, 0, 0}, true); });
    Step();
    // Skipped for a sum of 0, so those cases check the text that the label takes on by itself at
    // the start.
    if (c.sum) m.activator->SetCurrentSum(c.sum);
    EXPECT_EQ(m.label->text, c.text) << c.cost << " - " << c.sum;
  }
}

TEST_F(MachinesUnlockTest, PriceLabelCountsTowardANewSumOverItsRefreshTime) {
  MachineRig m;
  Build([&] {
    m = MakeMachine("M", 1200, {0, 0, 0}, true);
    m.viewer->_refreshTextDuration = 0.5f;
  });
  Step();
  EXPECT_EQ(m.label->text, "$1.2k");
  m.activator->SetCurrentSum(600);
  // Entry 0 is the value right after the change and before any frame, so shown[i] is the value i
  // frames later.
  std::vector<int> shown{m.viewer->ViewedSum()};
  for (int i = 0; i < 40; ++i) {
    Step();
    shown.push_back(m.viewer->ViewedSum());
  }
  EXPECT_EQ(shown.back(), 600);
  EXPECT_EQ(m.label->text, "$600");
  // The count may pause but must never run backwards.
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
  // The count runs from 0 to 600 in 0.5 s, or 30 frames. Frame 15 should be near 300 and frame 25
  // near 500; frame 32 allows two frames of slack for reaching the end.
  EXPECT_GT(shown[15], 200);
  EXPECT_LT(shown[15], 400) << "about half way after a quarter second";
  EXPECT_LT(shown[25], 600);
  EXPECT_EQ(shown[32], 600);
}

TEST_F(MachinesUnlockTest, PriceLabelCountingSurvivesItsActivatorGoing) {
  MachineRig m;
  Build([&] {
    m = MakeMachine("M", 1200, {0, 0, 0}, true);
    m.viewer->_refreshTextDuration = 0.5f;
  });
  Step();
  m.activator->SetCurrentSum(600);
  // Five of the 30 frames, so the count is still under way when its activator is destroyed.
  Step(5);
  // Only the activator component is removed. The viewer has to finish from the target it already
  // took, without asking the activator again.
  world->Destroy(m.activator);
  Step(60);
  EXPECT_EQ(m.viewer->ViewedSum(), 600);
}

}  // namespace
