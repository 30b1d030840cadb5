// The swaying stack, the lagging anchor it leans toward, and the random turn of item models.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/items/viewers/item_model_rotator.h"
#include "viewers_fixture.h"

namespace viewers_testing {
namespace {

using Core::CollectableItems::Items::Viewers::ItemModelRotator;
using engine::AnimationCurve;

// Checks three pieces that turn or move things without physics: the swaying stack, the anchor it
// leans toward, and the random turn given to item models. The stack tests use a plain object as
// the anchor, so its position is exact and slot positions can be worked out by hand. The anchor
// tests then cover the real chasing component, partly by calling its Step directly with a chosen
// time step. In most tests one world step comes before the checks, because components do their
// start work in a frame.
class DynamicStackTest : public ViewersWorld {
 protected:
  DynamicStackItemCollectionViewer* MakeDynamic(const Vector3& base, const Vector3& anchorAt, float maxHigh,
                                                AnimationCurve curve, int slots = 5) {
    anchor = world->CreateGameObject("Anchor");
    anchor->transform().SetPosition(anchorAt);
    auto* v = MakeSlotViewer<DynamicStackItemCollectionViewer>(
        rig, 10, slots, [&](DynamicStackItemCollectionViewer* d) {
          d->_upAnchor = &anchor->transform();
          d->maxHigh = maxHigh;
          d->_positionCurve = std::move(curve);
        });
    rig.root->transform().SetPosition(base);
    return v;
  }
  Rig rig;
  engine::GameObject* anchor = nullptr;
};

// Slot i stands at the base plus the summed sizes of the items below it. Sideways it moves from
// the base toward the anchor by the curve's value at height / maxHigh, clamped to 0..1. The
// anchor's own height plays no part: in the third case it lies below the base and the slots still
// rise.
struct LeanCase {
  const char* name;
  Vector3 base;
  Vector3 anchor;
  float maxHigh;
  AnimationCurve curve;
  std::vector<float> sizes;
  std::vector<Vector3> expected;  // slot world positions, head to tail
};

// Two cases traced: with sizes 2 and 0.5 below it, the third slot is 2.5 high, 2.5 / 4 = 0.625,
// and 0.625 of the 10 units to the anchor is 6.25. In the curve-above-1 case, height 0.25 gives
// 0.75 and x = 3, while height 0.5 gives 1.5, clamped to 1, so x = 4. With maxHigh 0 there is no
// ratio to take: the bottom slot uses the curve's start and the others its end.
std::vector<LeanCase> LeanCases() {
  return {
      {"anchor straight above: a vertical column", {1, 0, 2}, {1, 9, 2}, 2.f, AnimationCurve::Linear(0, 0, 1, 1),
       {1, 1, 1}, {{1, 0, 2}, {1, 1, 2}, {1, 2, 2}}},
      {"anchor aside: the lean grows with height", {0, 0, 0}, {2, 3, -4}, 2.f, AnimationCurve::Linear(0, 0, 1, 1),
       {1, 1, 1}, {{0, 0, 0}, {1, 1, -2}, {2, 2, -4}}},
      {"past maxHigh the curve holds its end", {0, 1, 0}, {4, 0, 0}, 1.f, AnimationCurve::Linear(0, 0, 1, 0.5f),
       {1, 1, 1}, {{0, 1, 0}, {2, 2, 0}, {2, 3, 0}}},
      {"a curve above 1 is clamped", {0, 0, 0}, {4, 0, 0}, 1.f, AnimationCurve::Linear(0, 0, 1, 3),
       {0.25f, 0.25f, 1}, {{0, 0, 0}, {3, 0.25f, 0}, {4, 0.5f, 0}}},
      {"a curve below 0 is clamped", {0, 0, 0}, {4, 0, 0}, 1.f, AnimationCurve::Linear(0, 0, 1, -1),
       {1, 1}, {{0, 0, 0}, {0, 1, 0}}},
      {"heights come from sizes", {0, 0, 0}, {0, 0, 10}, 4.f, AnimationCurve::Linear(0, 0, 1, 1),
       {2, 0.5f, 1}, {{0, 0, 0}, {0, 2, 5}, {0, 2.5f, 6.25f}}},
      {"no maxHigh: everything above the bottom takes the end value", {0, 0, 0}, {4, 0, 0}, 0.f,
       AnimationCurve::Linear(0, 0.25f, 1, 0.75f), {1, 1}, {{1, 0, 0}, {3, 1, 0}}},
  };
}

TEST_F(DynamicStackTest, SlotsStandAtTheirHeightsAndLeanTowardTheAnchorAlongTheCurve) {
  for (LeanCase& c : LeanCases()) {
    SCOPED_TRACE(c.name);
    // Drops the pointers of the previous case, whose objects are already destroyed, before a new
    // rig is filled in.
    rig = {};
    MakeDynamic(c.base, c.anchor, c.maxHigh, c.curve);
    Step();
    std::vector<Item*> items;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      items.push_back(Sized("I" + std::to_string(i), c.sizes[i]));
      ASSERT_TRUE(rig.collection->TryRegisterItem(items.back(), true));
    }
    Step();
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(Near(rig.slots[i]->Transform().position(), c.expected[i]));
      EXPECT_TRUE(Near(items[i]->Transform().position(), c.expected[i])) << "the items ride in their slots";
    }
    EXPECT_EQ(LiveRoutines(), 0u) << "no glides: the swaying stack is placed every frame";
    world->Destroy(rig.root);
    world->Destroy(anchor);
    for (Item* i : items) i->Dispose();
    // Destruction is carried out during a frame, so this step clears the case away before the next
    // one builds its objects.
    Step();
  }
}

TEST_F(DynamicStackTest, TheStackFollowsTheAnchorAndClosesUpAfterARemoval) {
  MakeDynamic({0, 0, 0}, {0, 5, 0}, 2.f, AnimationCurve::Linear(0, 0, 1, 1));
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  Item* c = Sized("C", 1.f);
  for (Item* i : {a, b, c}) ASSERT_TRUE(rig.collection->TryRegisterItem(i, true));
  Step();
  EXPECT_TRUE(Near(rig.slots[2]->Transform().position(), Vector3(0, 2, 0)));
  // Slot 2 is at height 2 of maxHigh 2 and leans the full way to x = -2; slot 1 is at half height
  // and goes half the way, to -1.
  anchor->transform().SetPosition({-2, 5, 0});
  Step();
  EXPECT_TRUE(Near(rig.slots[2]->Transform().position(), Vector3(-2, 2, 0)));
  EXPECT_TRUE(Near(rig.slots[1]->Transform().position(), Vector3(-1, 1, 0)));

  // Removal frees slot 0 at once, but b and c keep slots 1 and 2. Heights are summed over the
  // items still present, so slot 1 drops to the base and slot 2 to height 1.
  rig.collection->RemoveItem(a);
  EXPECT_TRUE(rig.slots[0]->IsFree());
  Step();
  EXPECT_TRUE(Near(rig.slots[1]->Transform().position(), Vector3(0, 0, 0))) << "b is at the bottom now";
  EXPECT_TRUE(Near(rig.slots[2]->Transform().position(), Vector3(-1, 1, 0)));

  // The carrier walks: the base goes with it.
  rig.root->transform().SetPosition({3, 0, 0});
  anchor->transform().SetPosition({3, 5, 0});
  Step();
  // Base and anchor share x = 3, so there is no lean, and c stands on b alone at height 1.
  EXPECT_TRUE(Near(rig.slots[2]->Transform().position(), Vector3(3, 1, 0)));
}

TEST_F(DynamicStackTest, WithoutAnAnchorOrACollectionItDoesNoHarm) {
  auto* v = MakeDynamic({0, 0, 0}, {5, 0, 0}, 1.f, AnimationCurve::Linear(0, 0, 1, 1));
  Step();
  Item* a = Sized("A", 1.f);
  Item* b = Sized("B", 1.f);
  ASSERT_TRUE(rig.collection->TryRegisterItem(a, true));
  ASSERT_TRUE(rig.collection->TryRegisterItem(b, true));
  // The viewer still refers to the destroyed anchor; the lean has to vanish while the heights
  // stay.
  world->Destroy(anchor);
  Step(2);
  EXPECT_TRUE(Near(rig.slots[1]->Transform().position(), Vector3(0, 1, 0))) << "no anchor: straight up";
  // The collection on its own object, destroyed while the viewer goes on.
  world->BeginBuild();
  auto* store = world->CreateGameObject("Store")->AddComponent<ItemsCollection>();
  store->_size = 3;
  world->EndBuild();
  // Swapped in after the viewer has started, so the collection it refers to disappears under it
  // while its slots still hold a and b.
  v->_itemsCollection = store;
  world->Destroy(store->gameObject());
  Step(3);
  b->Dispose();
  Step(2);
  EXPECT_TRUE(rig.slots[1]->IsFree());
}

// --- The lagging anchor ----------------------------------------------------------------------------

class UpAnchorTest : public ViewersWorld {
 protected:
  // Both positions are in world space, even when a parent is given. The tuning fields are set
  // inside the build, before the component starts. The target member is overwritten by each call,
  // so a test that loops must destroy the old target first.
  UpAnchor* MakeAnchor(const Vector3& at, const Vector3& targetAt, float inertia, float maxDev, float maxSpeed,
                       engine::Transform* parent = nullptr) {
    target = world->CreateGameObject("Target");
    target->transform().SetPosition(targetAt);
    world->BeginBuild();
    auto* go = world->CreateGameObject("Anchor", parent);
    go->transform().SetPosition(at);
    auto* a = go->AddComponent<UpAnchor>();
    a->_target = &target->transform();
    a->_inertia = inertia;
    a->_maxSpeedSqrDeviation = maxDev;
    a->_maxSpeed = maxSpeed;
    world->EndBuild();
    return a;
  }
  engine::GameObject* target = nullptr;
};

// The carrier is turned by 90 degrees and the anchor has a local rotation too, so an identity
// world rotation can only come from a reset at start. The position must survive the detaching.
TEST_F(UpAnchorTest, AtStartItLeavesItsParentWhereItIsWithAWorldRotationOfIdentity) {
  auto* carrier = world->CreateGameObject("Carrier");
  carrier->transform().SetPositionAndRotation({1, 0, 0}, engine::Euler(0, 90, 0));
  auto* a = MakeAnchor({1, 2, 0}, {1, 2, 0}, 1.f, 1.f, 1.f, &carrier->transform());
  a->transform().SetLocalRotation(engine::Euler(10, 20, 30));
  Step();
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(Near(a->transform().position(), Vector3(1, 2, 0)));
  EXPECT_LT(engine::Angle(a->transform().rotation(), engine::QuatIdentity()), 0.01f);
  carrier->transform().SetPosition({9, 0, 0});
  EXPECT_TRUE(Near(a->transform().position(), Vector3(1, 2, 0))) << "it no longer moves with the carrier";
}

// Expected speed is _maxSpeed * min(distance squared, deviation) / deviation. At distance 1 that
// is 3 * 1 / 4 = 0.75, at the square root of 2 it is 3 * 2 / 4 = 1.5, and from distance 2 on it
// stays at 3.
struct SpeedCase {
  float distance;
  float expectedSpeed;  // with _maxSpeed 3 and _maxSpeedSqrDeviation 4
};

TEST_F(UpAnchorTest, TargetSpeedGrowsWithTheSquaredDistanceUpToTheMaximum) {
  const SpeedCase cases[] = {{0.f, 0.f}, {1.f, 0.75f}, {std::sqrt(2.f), 1.5f}, {2.f, 3.f}, {5.f, 3.f}, {100.f, 3.f}};
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.distance);
    // With inertia 0 the anchor never moves, so the world step before the direct call leaves the
    // distance exactly as the case gives it.
    auto* a = MakeAnchor({0, 0, 0}, {0, 0, c.distance}, 0.f, 4.f, 3.f);
    Step();
    a->Step(0.1f);
    EXPECT_NEAR(glm::length(a->TargetVelocity()), c.expectedSpeed, 1e-4f);
    EXPECT_NEAR(a->SqrDistance(), std::min(4.f, c.distance * c.distance), 1e-3f);
    // At distance 0 the target velocity is zero and has no direction; normalizing it would give
    // NaN.
    if (c.distance > 0) {
      EXPECT_TRUE(Near(glm::normalize(a->TargetVelocity()), Vector3(0, 0, 1)));
    }
    EXPECT_TRUE(Near(a->CurrentVelocity(), Vector3(0))) << "no inertia: it never picks up speed";
    world->Destroy(a->gameObject());
    world->Destroy(target);
    Step();
  }
}

// Even with inertia and a high top speed, zero distance means zero target velocity, so nothing may
// creep in over 30 frames.
TEST_F(UpAnchorTest, AtItsTargetItStaysStill) {
  auto* a = MakeAnchor({2, 1, 2}, {2, 1, 2}, 5.f, 1.f, 10.f);
  Step(30);
  EXPECT_TRUE(Near(a->transform().position(), Vector3(2, 1, 2), 1e-6f));
  EXPECT_TRUE(Near(a->CurrentVelocity(), Vector3(0), 1e-6f));
}

// Each step moves the velocity toward the target velocity by the fraction inertia * dt, capped at
// 1, and then moves the anchor by the new velocity. The target is 10 away, far beyond the
// deviation, so the target speed is 2 throughout: 0 + 2 * 0.5 = 1, then 1 + 1 * 0.5 = 1.5, then
// the whole way to 2.
TEST_F(UpAnchorTest, ItsVelocityEasesTowardTheTargetVelocityAtTheInertiaRate) {
  // Started without inertia, so the frame that runs Start leaves it at rest.
  auto* a = MakeAnchor({0, 0, 0}, {10, 0, 0}, 0.f, 1.f, 2.f);
  Step();
  ASSERT_TRUE(Near(a->CurrentVelocity(), Vector3(0)));
  a->_inertia = 10.f;
  const Vector3 start = a->transform().position();
  a->Step(0.05f);  // inertia x dt = 0.5
  EXPECT_TRUE(Near(a->CurrentVelocity(), Vector3(1, 0, 0)));
  EXPECT_TRUE(Near(a->transform().position(), start + Vector3(0.05f, 0, 0)));
  a->Step(0.05f);
  EXPECT_TRUE(Near(a->CurrentVelocity(), Vector3(1.5f, 0, 0)));
  a->Step(1.f);  // inertia x dt beyond 1 is clamped: the target velocity at once
  EXPECT_TRUE(Near(a->CurrentVelocity(), Vector3(2, 0, 0)));
}

TEST_F(UpAnchorTest, ItChasesAMovingTargetAndSettlesOnIt) {
  auto* a = MakeAnchor({0, 0, 0}, {0, 0, 0}, 8.f, 0.25f, 4.f);
  Step();
  target->transform().SetPosition({1, 0, 0});
  Step();
  const float first = a->transform().position().x;
  EXPECT_GT(first, 0.f);
  EXPECT_LT(first, 1.f) << "it lags";
  // Below a distance of 0.5 the target speed falls with the square of the distance, 4 * d * d /
  // 0.25, so the last stretch is ever slower. That is why it gets 600 frames and a tolerance of
  // 0.02.
  Step(600);
  EXPECT_NEAR(a->transform().position().x, 1.f, 0.02f);
  world->Destroy(target);
  Step(2);  // a lost target stops the chase quietly
}

// --- Random turn of item models ----------------------------------------------------------------------

class ItemModelRotatorTest : public ViewersWorld {};

TEST_F(ItemModelRotatorTest, EachEnableTurnsTheModelAboutItsOwnUpAxisByARandomAngle) {
  const engine::Quaternion tilt = engine::Euler(30, 0, 0);
  // Draws the two angles in advance, then seeds again with the same value so the component draws
  // the same pair. Any other draw from this generator in between would shift them.
  engine::Random::InitState(42);
  const float first = engine::Random::Range(0.f, 360.f);
  const float second = engine::Random::Range(0.f, 360.f);
  engine::Random::InitState(42);

  world->BeginBuild();
  auto* go = world->CreateGameObject("Model");
  go->transform().SetLocalRotation(tilt);
  go->AddComponent<ItemModelRotator>();
  world->EndBuild();
  // Multiplying on the right turns the model about its own up axis, not the world's, so the tilt
  // is kept.
  const engine::Quaternion once = tilt * engine::AngleAxis(first, engine::Vec3::up);
  EXPECT_LT(engine::Angle(go->transform().localRotation(), once), 0.01f);
  EXPECT_TRUE(Near(go->transform().up(), tilt * engine::Vec3::up)) << "its own up axis stays put";

  // Switching off and on enables the component a second time; the second angle is added to the
  // first turn and does not replace it.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_LT(engine::Angle(go->transform().localRotation(), once * engine::AngleAxis(second, engine::Vec3::up)), 0.01f)
      << "applied after the current rotation, every time";
}

}  // namespace
}  // namespace viewers_testing
