// Colliders follow their transforms: whatever changes a collider's place, shape, layer or fate reaches
// the world at the next step, while colliders that did not change are not looked at again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

class Sync : public PhysicsTest {};

// --- Still colliders cost nothing --------------------------------------------------------------------

TEST_F(Sync, StillStaticCollidersAreNotLookedAtAgain) {
  for (int i = 0; i < 50; ++i) Box("zone" + std::to_string(i), Vector3(i * 3.f, 0, 0), Vector3(1), true);
  for (int i = 0; i < 20; ++i) Sphere("wall" + std::to_string(i), Vector3(i * 3.f, 0, 10), 0.5f, false);
  UntilFixedStep();
  UntilFixedStep();
  EXPECT_EQ(world().stats().syncedColliders, 0u);
  EXPECT_EQ(world().colliderCount(), 70u);

  engine.Find("zone7")->transform().SetPosition(Vector3(21, 0, 1));
  UntilFixedStep();
  EXPECT_EQ(world().stats().syncedColliders, 1u);
  UntilFixedStep();
  EXPECT_EQ(world().stats().syncedColliders, 0u);
}

TEST_F(Sync, AsleepBodiesAreNotLookedAtAwakeOnesAre) {
  GameObject* crate = Object("crate", Vector3(0, 0.25f, 0));
  AddBox(crate, Vector3(0.5f), false);
  Rigidbody* rb = crate->AddComponent<Rigidbody>();
  Box("zone", Vector3(5, 0, 0), Vector3(1), true);
  Seconds(2);
  ASSERT_TRUE(rb->IsSleeping());
  UntilFixedStep();
  EXPECT_EQ(world().stats().syncedColliders, 0u);
  rb->AddImpulse(Vector3(0, 2, 0));
  UntilFixedStep();
  EXPECT_EQ(world().stats().syncedColliders, 1u);
}

// --- Every kind of change reaches the world at the next step ----------------------------------------

// A zone at the origin and a probe 5 m away; the change brings them together with nothing else moving,
// so the enter shows the world saw it.
struct Change {
  const char* name;
  std::function<void(Sync&, GameObject* zone, GameObject* probe)> act;
};
class Changes : public Sync, public ::testing::WithParamInterface<Change> {};

TEST_P(Changes, ReachTheWorldAtTheNextStep) {
  GameObject* zoneParent = Object("zoneParent", Vector3(0));
  GameObject* zone = Object("zone", Vector3(0), &zoneParent->transform());
  AddBox(zone, Vector3(1), true);
  zone->AddComponent<Recorder>(&log);
  GameObject* probeParent = Object("probeParent", Vector3(5, 0, 0));
  GameObject* probe = Object("probe", Vector3(5, 0, 0), &probeParent->transform());
  AddSphere(probe, 0.25f, false);
  probe->AddComponent<Recorder>(&log);
  Object("anchor", Vector3(0));
  Seconds(0.5f);
  ASSERT_EQ(Count("enter"), 0);

  GetParam().act(*this, zone, probe);
  UntilFixedStep();
  EXPECT_EQ(Count("enter", "zone", "probe"), 1);
  EXPECT_EQ(Count("enter", "probe", "zone"), 1);
  EXPECT_TRUE(world().AreTouching(zone->GetComponent<Collider>(), probe->GetComponent<Collider>()));
}

INSTANTIATE_TEST_SUITE_P(
    Sync, Changes,
    ::testing::Values(
        Change{"ProbeMoved", [](Sync&, GameObject*, GameObject* p) { p->transform().SetPosition(Vector3(0.5f, 0, 0)); }},
        Change{"ProbeParentMoved",
               [](Sync&, GameObject*, GameObject* p) { p->transform().parent()->SetPosition(Vector3(0.5f, 0, 0)); }},
        Change{"ZoneParentMoved",
               [](Sync&, GameObject* z, GameObject*) { z->transform().parent()->SetPosition(Vector3(4.5f, 0, 0)); }},
        Change{"ZoneParentScaled",
               [](Sync&, GameObject* z, GameObject*) { z->transform().parent()->SetLocalScale(Vector3(12)); }},
        Change{"ZoneTurnedAboutAFarPivot",
               [](Sync&, GameObject* z, GameObject*) {
                 // Put the zone 5 m off its parent, then turn the parent so it swings onto the probe.
                 z->transform().SetLocalPosition(Vector3(0, 0, 5));
                 z->transform().parent()->SetEulerAngles(Vector3(0, 90, 0));
               }},
        Change{"ProbeReparentedInPlace",
               [](Sync& t, GameObject*, GameObject* p) {
                 p->transform().SetParent(&t.engine.Find("anchor")->transform(), false);  // keeps local (5,0,0)
                 p->transform().SetLocalPosition(Vector3(0.2f, 0, 0));
               }},
        Change{"ZoneResized",
               [](Sync&, GameObject* z, GameObject*) { z->GetComponent<BoxCollider>()->SetSize(Vector3(11)); }},
        Change{"ProbeRadiusGrown",
               [](Sync&, GameObject*, GameObject* p) { p->GetComponent<SphereCollider>()->SetRadius(5); }},
        Change{"ProbeCentreShifted",
               [](Sync&, GameObject*, GameObject* p) { p->GetComponent<Collider>()->SetCenter(Vector3(-5, 0, 0)); }},
        Change{"ZoneCentreShifted",
               [](Sync&, GameObject* z, GameObject*) { z->GetComponent<Collider>()->SetCenter(Vector3(5, 0, 0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The reverse: an overlapping pair parted by a change that moves nothing.
struct Parting {
  const char* name;
  std::function<void(Sync&, GameObject* zone, GameObject* probe)> act;
};
class Partings : public Sync, public ::testing::WithParamInterface<Parting> {};

TEST_P(Partings, EndThePairAtTheNextStep) {
  GameObject* zone = Box("zone", Vector3(0), Vector3(2), true);
  GameObject* probe = Sphere("probe", Vector3(0.5f, 0, 0), 0.25f, false);
  probe->SetLayer(9);
  Seconds(0.5f);
  ASSERT_EQ(Count("enter"), 2);
  GetParam().act(*this, zone, probe);
  UntilFixedStep();
  EXPECT_EQ(Count("exit", "zone", "probe"), 1);
  EXPECT_EQ(Count("exit", "probe", "zone"), 1);
  EXPECT_EQ(world().stats().triggerPairs, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sync, Partings,
    ::testing::Values(
        Parting{"ProbeToALayerTheZoneIgnores",
                [](Sync&, GameObject*, GameObject* p) {
                  Physics::SetLayersCollide(0, 10, false);
                  p->SetLayer(10);
                }},
        Parting{"ZoneNoLongerATrigger",
                [](Sync&, GameObject* z, GameObject*) { z->GetComponent<Collider>()->SetTrigger(false); }},
        Parting{"ZoneShrunk",
                [](Sync&, GameObject* z, GameObject*) { z->GetComponent<BoxCollider>()->SetSize(Vector3(0.2f)); }},
        Parting{"ProbeObjectDestroyed", [](Sync& t, GameObject*, GameObject* p) { t.engine.Destroy(p); }},
        Parting{"ProbeColliderDestroyed",
                [](Sync& t, GameObject*, GameObject* p) { t.engine.Destroy(p->GetComponent<Collider>()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Changes that keep a collider in its cells --------------------------------------------------------

// A zone and a probe share one grid cell, apart. The zone changes without leaving that cell; then the
// probe moves to where only the changed zone would (or would not) meet it. The probe's search learns of
// the zone from the cell, so the cell must tell of the zone as it is now, not as it was placed.
struct InCell {
  const char* name;
  std::function<void(Sync&, GameObject* zone, GameObject* probe)> setup;  // before the world first steps
  std::function<void(Sync&, GameObject* zone, GameObject* probe)> change;
  Vector3 probeTo;
  bool sameStep;  // the probe moves in the change's own step (both changed: the older one searches)
  bool enters;
};
void PrintTo(const InCell& c, std::ostream* os) { *os << c.name; }
class InCellChanges : public Sync, public ::testing::WithParamInterface<InCell> {};

TEST_P(InCellChanges, AreSeenByANeighbourAtItsNextStep) {
  const InCell& c = GetParam();
  GameObject* rig = Object("rig", Vector3(0));
  GameObject* zone = Object("zone", Vector3(1, 0, 1), &rig->transform());  // x, z 0.5..1.5: cell (0, 0)
  AddBox(zone, Vector3(1), true);
  zone->AddComponent<Recorder>(&log);
  GameObject* probe = Object("probe", Vector3(3, 0, 3), &rig->transform());  // also cell (0, 0)
  AddSphere(probe, 0.25f, false);
  probe->AddComponent<Recorder>(&log);
  if (c.setup) c.setup(*this, zone, probe);
  Seconds(0.3f);
  ASSERT_TRUE(log.empty());

  c.change(*this, zone, probe);
  if (!c.sameStep) {
    UntilFixedStep();
    ASSERT_TRUE(log.empty());
  }
  probe->transform().SetPosition(c.probeTo);
  UntilFixedStep();
  EXPECT_EQ(Count("enter", "probe", "zone"), c.enters ? 1 : 0);
  EXPECT_EQ(Count("enter", "zone", "probe"), c.enters ? 1 : 0);
  EXPECT_EQ(world().AreTouching(zone->GetComponent<Collider>(), probe->GetComponent<Collider>()), c.enters);
}

INSTANTIATE_TEST_SUITE_P(
    Sync, InCellChanges,
    ::testing::Values(
        // Only the moved zone (x 2.5..3.5) reaches z 1.6; where it was placed, it does not.
        InCell{"ZoneMovedByHand", nullptr,
               [](Sync&, GameObject* z, GameObject*) { z->transform().SetPosition(Vector3(3, 0, 1)); },
               Vector3(3, 0, 1.6f), false, true},
        InCell{"ZoneAndProbeMovedInOneStep", nullptr,
               [](Sync&, GameObject* z, GameObject*) { z->transform().SetPosition(Vector3(3, 0, 1)); },
               Vector3(3, 0, 1.6f), true, true},
        InCell{"ZoneResizedWithinItsCell", nullptr,
               [](Sync&, GameObject* z, GameObject*) { z->GetComponent<BoxCollider>()->SetSize(Vector3(1.8f)); },
               Vector3(1, 0, 2.05f), false, true},
        // A solid block is in the other grid, which its own search does not walk.
        InCell{"SolidBlockMovedByHand",
               [](Sync&, GameObject* z, GameObject* p) {
                 z->GetComponent<Collider>()->SetTrigger(false);
                 p->GetComponent<Collider>()->SetTrigger(true);
               },
               [](Sync&, GameObject* z, GameObject*) { z->transform().SetPosition(Vector3(3, 0, 1)); },
               Vector3(3, 0, 1.6f), false, true},
        InCell{"ZoneToALayerThatMeetsTheProbe",
               [](Sync&, GameObject* z, GameObject*) {
                 Physics::SetLayersCollide(0, 10, false);
                 z->SetLayer(10);
               },
               [](Sync&, GameObject* z, GameObject*) { z->SetLayer(0); }, Vector3(1, 0, 1), false, true},
        InCell{"ZoneToALayerThatIgnoresTheProbe",
               [](Sync&, GameObject*, GameObject*) { Physics::SetLayersCollide(0, 10, false); },
               [](Sync&, GameObject* z, GameObject*) { z->SetLayer(10); }, Vector3(1, 0, 1), false, false},
        // Both now ride the rig's body: colliders of one body never pair.
        InCell{"ZoneAndProbeGivenOneBody", nullptr,
               [](Sync&, GameObject* z, GameObject*) {
                 z->transform().parent()->gameObject()->AddComponent<Rigidbody>()->SetKinematic(true);
               },
               Vector3(1, 0, 1), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Objects gone before the world looks -------------------------------------------------------------

// Moved and destroyed in the same frame, after that frame's steps: the list of moved objects still names
// it when the next step reads it, and its slot in the handle registry is taken by a new object by then.
TEST_F(Sync, AnObjectMovedThenFreedBeforeTheStepIsSkipped) {
  Box("zone", Vector3(0), Vector3(2), true);
  GameObject* doomed = Sphere("doomed", Vector3(5, 0, 0), 0.25f, true);
  GameObject* mover = Sphere("mover", Vector3(-5, 0, 0), 0.25f, true);
  Seconds(0.5f);
  UntilFixedStep();
  doomed->transform().SetPosition(Vector3(0.5f, 0, 0));
  mover->transform().SetPosition(Vector3(-0.5f, 0, 0));
  engine.Destroy(doomed);
  engine.Tick(0.001f);  // no fixed step: the object is freed with its entry still listed
  GameObject* newcomer = Sphere("newcomer", Vector3(20, 0, 0), 0.25f, true);
  UntilFixedStep();
  EXPECT_EQ(Count("enter", "zone", "mover"), 1);
  EXPECT_EQ(Count("enter", "zone", "doomed"), 0);
  EXPECT_EQ(Count("enter", "zone", "newcomer"), 0);
  EXPECT_EQ(world().colliderCount(), 3u);
  newcomer->transform().SetPosition(Vector3(0, 0, 0.5f));
  UntilFixedStep();
  EXPECT_EQ(Count("enter", "zone", "newcomer"), 1);
}

// A zone that keeps to its cells remembers them; a cell made since (the first collider in it) must still
// be searched. Both changed in the same step, the older zone is the one that works the pair out.
TEST_F(Sync, AZoneMovingInsideItsCellsFindsANeighbourInACellMadeSince) {
  // Made far away: a collider starts solid, and would leave a solid cell where it was made.
  GameObject* zone = Box("zone", Vector3(101, 0, 101), Vector3(2), true);
  Seconds(0.2f);
  zone->transform().SetPosition(Vector3(1, 0, 1));
  UntilFixedStep();
  zone->transform().SetPosition(Vector3(1.1f, 0, 1));
  UntilFixedStep();
  zone->transform().SetPosition(Vector3(1.2f, 0, 1));
  Sphere("crate", Vector3(1, 0, 1), 0.25f, false);
  UntilFixedStep();
  EXPECT_EQ(Count("enter", "zone", "crate"), 1);
  EXPECT_EQ(Count("enter", "crate", "zone"), 1);
}

// --- Triggers and sleeping bodies ---------------------------------------------------------------------

TEST_F(Sync, ZonesMovingOverASleepingBodyEnterAndExit) {
  GameObject* crate = Sphere("crate", Vector3(0, 0.25f, 0), 0.25f, false);
  Rigidbody* rb = crate->AddComponent<Rigidbody>();
  GameObject* zone = Box("zone", Vector3(5, 0.5f, 0), Vector3(1), true);
  Seconds(2);
  ASSERT_TRUE(rb->IsSleeping());

  zone->transform().SetPosition(Vector3(0.2f, 0.5f, 0));
  UntilFixedStep();
  EXPECT_EQ(Count("enter", "zone", "crate"), 1);
  EXPECT_EQ(Count("enter", "crate", "zone"), 1);
  EXPECT_TRUE(rb->IsSleeping()) << "a trigger pushes nothing";

  Seconds(1);
  EXPECT_EQ(Count("exit"), 0);
  zone->transform().SetPosition(Vector3(5, 0.5f, 0));
  UntilFixedStep();
  EXPECT_EQ(Count("exit", "zone", "crate"), 1);
  EXPECT_EQ(Count("exit", "crate", "zone"), 1);
  EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(Sync, ASleepingBodyWokenIntoAZoneEntersIt) {
  GameObject* crate = Sphere("crate", Vector3(0, 0.25f, 0), 0.25f, false);
  Rigidbody* rb = crate->AddComponent<Rigidbody>();
  Box("zone", Vector3(3, 0.5f, 0), Vector3(1), true);
  Seconds(2);
  ASSERT_TRUE(rb->IsSleeping());
  rb->SetVelocity(Vector3(6, 0, 0));
  rb->SetDrag(0);
  bool entered = false;
  for (int f = 0; f < 120 && !entered; ++f) {
    engine.Tick(1.f / 60.f);
    entered = Count("enter", "zone", "crate") == 1;
  }
  EXPECT_TRUE(entered);
}

// --- How long a body rests before it sleeps ----------------------------------------------------------

class SleepSteps : public Sync, public ::testing::WithParamInterface<int> {};

TEST_P(SleepSteps, ABodyAtRestSleepsAfterThatManySteps) {
  Physics::SetSleepSteps(GetParam());
  EXPECT_EQ(Physics::sleepSteps(), GetParam());
  GameObject* crate = Object("crate", Vector3(0, 0.25f, 0));  // already resting on the ground
  AddBox(crate, Vector3(0.5f), false);
  Rigidbody* rb = crate->AddComponent<Rigidbody>();
  int steps = 0;
  while (!rb->IsSleeping() && steps < 500) {
    world().Step(0.02f);
    ++steps;
  }
  EXPECT_EQ(steps, GetParam());
}
INSTANTIATE_TEST_SUITE_P(Sync, SleepSteps, ::testing::Values(1, 25, 80));

TEST_F(Sync, SleepStepsBelowOneAreRaisedToOne) {
  Physics::SetSleepSteps(0);
  EXPECT_EQ(Physics::sleepSteps(), 1);
  Physics::SetSleepSteps(-4);
  EXPECT_EQ(Physics::sleepSteps(), 1);
}

}  // namespace
}  // namespace engine::physics_test
