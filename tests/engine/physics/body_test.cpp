// Rigid bodies: falling, landing and resting on the ground and on colliders, piles that stay calm,
// impulses, kinematic pushers, sleeping and waking.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Runs rigid bodies through real engine frames and checks where they end up, how fast they move
// and whether they sleep. Bodies adds a helper to the shared physics fixture, and the
// parameterized suites derive from it to run one test over a table of cases. Tests build the scene
// first, with colliders, bodies and starting velocities, then advance time through Seconds,
// UntilFixedStep or single ticks, and read transforms and velocities afterwards. Expected heights
// follow from the geometry: top of the support plus half the height of the shape.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Base of the suites below. Its helper is public because case tables hold lambdas that work on the
// fixture from outside.
class Bodies : public PhysicsTest {
 public:
  // Adds the Rigidbody to an object that the caller has already placed, and returns it so that
  // velocity, drag or gravity can be set before the first tick.
  Rigidbody* Body(GameObject* go, float mass = 1) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
};

// --- Dropping -----------------------------------------------------------------------------------------

struct DropCase {
  const char* name;
  // Runs before the Rigidbody is added, so it may also turn or scale the object or hang the
  // collider on a child.
  std::function<void(Bodies&, GameObject*)> shape;
  float restY;  // height of the object's origin at rest
};

class Drops : public Bodies, public ::testing::WithParamInterface<DropCase> {};

// Samples every frame for four seconds, since a bounce through the ground or a late sleep would
// not show in the final position.
TEST_P(Drops, FromFiveMetresLandsAndComesToRestWithoutJitter) {
  const DropCase& c = GetParam();
  GameObject* go = Object("loot", Vector3(0.3f, 5, -0.2f));
  c.shape(*this, go);
  Rigidbody* rb = Body(go);
  // Starts above the 5 m drop height, so the first frame replaces it.
  float lowest = 100;
  // Stays -1 until the first frame in which the body sleeps; later frames do not overwrite it.
  int framesToSleep = -1;
  for (int f = 0; f < 4 * 60; ++f) {
    engine.Tick(1.f / 60.f);
    const Vector3 p = go->transform().position();
    ASSERT_TRUE(Finite(p)) << "frame " << f;
    lowest = std::min(lowest, p.y);
    if (framesToSleep < 0 && rb->IsSleeping()) framesToSleep = f;
  }
  // Covers the moment of impact too: the 0.25 m sphere may dip to just above 0.23 but no lower.
  EXPECT_GT(lowest, c.restY - 0.02f) << "sank into the ground";
  EXPECT_NEAR(go->transform().position().y, c.restY, 0.01f);
  EXPECT_NEAR(go->transform().position().x, 0.3f, 1e-3f);
  ASSERT_GE(framesToSleep, 0) << "never came to rest";
  // The fall itself takes about one second, which leaves about two for settling.
  EXPECT_LT(framesToSleep, 3 * 60);
  // Compared exactly: a sleeping body must have its velocity cleared, not merely small.
  EXPECT_EQ(rb->velocity(), Vector3(0));
  const Vector3 rest = go->transform().position();
  Seconds(2);
  EXPECT_EQ(go->transform().position(), rest);  // not a hair of drift once asleep
}

// Lowest point of a unit-half-size box turned 30 degrees about z: 0.25 * sin 30 + 0.25 * cos 30.
const float kTurnedBoxRest = 0.25f * 0.5f + 0.25f * std::sqrt(3.f) / 2.f;

// The restY of each case is the height of the object's origin, not of the collider, which matters
// where the two differ.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Drops,
    ::testing::Values(
        DropCase{"Sphere", [](Bodies& t, GameObject* g) { t.AddSphere(g, 0.25f, false); }, 0.25f},
        DropCase{"Box", [](Bodies& t, GameObject* g) { t.AddBox(g, Vector3(0.5f), false); }, 0.25f},
        DropCase{"TurnedBox",
                 [](Bodies& t, GameObject* g) {
                   // Bodies do not turn, so the box lands on its edge and stays there, with its
                   // centre at about 0.125 + 0.217 = 0.342 instead of 0.25.
                   g->transform().SetEulerAngles(Vector3(0, 0, 30));
                   t.AddBox(g, Vector3(0.5f), false);
                 },
                 kTurnedBoxRest},
        DropCase{"ScaledSphere",
                 [](Bodies& t, GameObject* g) {
                   // The scale doubles the collider's radius, 2 * 0.25 = 0.5, which is the
                   // expected rest height.
                   g->transform().SetLocalScale(Vector3(2));
                   t.AddSphere(g, 0.25f, false);
                 },
                 0.5f},
        DropCase{"ChildCollider",
                 [](Bodies& t, GameObject* g) {
                   // The collider sits on a child while the body is on the parent. The sphere's
                   // centre is 1 m below the parent's origin, so the origin rests at 1 + 0.25 =
                   // 1.25.
                   GameObject* child = t.engine.CreateGameObject("shape", &g->transform());
                   child->transform().SetLocalPosition(Vector3(0, -1, 0));
                   t.AddSphere(child, 0.25f, false);
                 },
                 1.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bodies, RestsOnARaisedGround) {
  // The sphere must stop at 1.5 + 0.25 = 1.75; a ground fixed at zero would let it fall to 0.25.
  Physics::SetGroundHeight(1.5f);
  GameObject* go = Object("loot", Vector3(0, 4, 0));
  AddSphere(go, 0.25f, false);
  Body(go);
  Seconds(3);
  EXPECT_NEAR(go->transform().position().y, 1.75f, 0.01f);
}

TEST_F(Bodies, FastBodyDoesNotTunnelThroughAThinPlatform) {
  // 30 m/s is 0.6 m per step: far more than the platform and the ball together.
  GameObject* platform = Object("platform", Vector3(0, 2, 0));
  // No Rigidbody, so the platform is static. Its top is at 2 + 0.05 = 2.05, and the ball's radius
  // of 0.1 gives the 2.15 expected below; a ball that slipped through would end near 0.1.
  AddBox(platform, Vector3(4, 0.1f, 4), false);
  GameObject* ball = Object("ball", Vector3(0, 20, 0));
  AddSphere(ball, 0.1f, false);
  Rigidbody* rb = Body(ball);
  rb->SetVelocity(Vector3(0, -30, 0));
  Seconds(3);
  EXPECT_NEAR(ball->transform().position().y, 2.15f, 0.01f);
}

TEST_F(Bodies, FastBodyDoesNotTunnelThroughAnotherBody) {
  // The lower box already rests on the ground, with its top at 0.5. The fast one has to stop on it
  // with its centre at 0.5 + 0.25 = 0.75, without driving it down.
  GameObject* low = Object("low", Vector3(0, 0.25f, 0));
  AddBox(low, Vector3(0.5f), false);
  Body(low, 5);
  GameObject* high = Object("high", Vector3(0, 12, 0));
  AddBox(high, Vector3(0.5f), false);
  Body(high)->SetVelocity(Vector3(0, -25, 0));
  Seconds(4);
  EXPECT_NEAR(low->transform().position().y, 0.25f, 0.01f);
  EXPECT_NEAR(high->transform().position().y, 0.75f, 0.01f);
}

TEST_F(Bodies, BoxesStackAndSleepTogether) {
  std::vector<Rigidbody*> stack;
  for (int i = 0; i < 3; ++i) {
    // Centres start at 0.5, 1.5 and 2.5, so the boxes have gaps between them and land one after
    // another instead of starting as a finished stack.
    GameObject* go = Object("box" + std::to_string(i), Vector3(0, 0.5f + 1.f * i, 0));
    AddBox(go, Vector3(0.5f), false);
    stack.push_back(Body(go));
  }
  Seconds(4);
  for (int i = 0; i < 3; ++i) {
    // Each box adds its edge of 0.5 to the height: 0.25, 0.75, 1.25.
    EXPECT_NEAR(stack[i]->transform().position().y, 0.25f + 0.5f * i, 0.015f) << i;
    EXPECT_TRUE(stack[i]->IsSleeping()) << i;
  }
}

// --- Piles --------------------------------------------------------------------------------------------

// Pulls its body towards a point on the ground, as a magnet gathering loot does: a spring, capped.
class Pull : public Component {
 public:
  Vector3 to{0, 0, 0};
  // A force lasts for one fixed step only, so it has to be added again in each one.
  void FixedUpdate() override {
    Vector3 d = to - transform().position();
    // Pulls along the ground only and leaves the vertical motion to gravity and contacts.
    d.y = 0;
    // The cap takes over at 15 / 8 = 1.875 m. From the 3 m ring the spring would give 24, so items
    // start with a pull of 15.
    const float pull = std::min(8.f * Magnitude(d), 15.f);
    // Close to the target the direction is meaningless, and normalizing a vector of almost no
    // length must be avoided.
    if (pull > 1e-3f) GetComponent<Rigidbody>()->AddForce(Normalized(d) * pull);
  }
};

struct PileCase {
  const char* name;
  bool boxes;
};
class Piles : public Bodies, public ::testing::WithParamInterface<PileCase> {};

// Runs the same pile with spheres and with boxes: four seconds to gather, four seconds of speed
// sampling, then one check of the final layout.
TEST_P(Piles, TwentyItemsPulledToAPointPackWithoutExploding) {
  const float size = 0.4f;  // sphere diameter or box edge
  std::vector<GameObject*> items;
  for (int i = 0; i < 20; ++i) {
    // Twenty items stand 18 degrees apart on a ring of radius 3, at heights 0.3, 0.8 and 1.3 in
    // turn. Neighbours are about 0.94 m apart, so nothing overlaps at the start.
    const float a = 6.2831853f * i / 20.f;
    GameObject* go =
        Object("item" + std::to_string(i), Vector3(3 * std::cos(a), 0.3f + 0.5f * (i % 3), 3 * std::sin(a)));
    if (GetParam().boxes)
      AddBox(go, Vector3(size), false);
    else
      AddSphere(go, size / 2, false);
    Body(go)->SetDrag(0.5f);
    go->AddComponent<Pull>();
    items.push_back(go);
  }
  // Gathering takes a few seconds; afterwards the pile is calm: an item may still slip into a gap
  // now and then, but nothing shakes and nothing is thrown out.
  float fastest = 0, speedSum = 0;
  int samples = 0;
  for (int f = 0; f < 8 * 60; ++f) {
    engine.Tick(1.f / 60.f);
    // The gathering phase is fast by nature and would spoil the speed figures. The remaining 240
    // frames give 240 * 20 = 4800 samples.
    if (f < 4 * 60) continue;
    for (GameObject* go : items) {
      ASSERT_TRUE(Finite(go->transform().position())) << go->name();
      const float speed = Magnitude(go->GetComponent<Rigidbody>()->velocity());
      fastest = std::max(fastest, speed);
      speedSum += speed;
      ++samples;
    }
  }
  // Two limits for two faults: the peak allows a single item to slip but catches one thrown out,
  // while the mean catches a pile that keeps trembling.
  EXPECT_LT(fastest, 2.f);
  EXPECT_LT(speedSum / samples, 0.05f);
  float worstOverlap = 0, farthest = 0, lowest = 10;
  for (size_t i = 0; i < items.size(); ++i) {
    const auto si = items[i]->GetComponent<Collider>()->worldShape();
    const Vector3 p = items[i]->transform().position();
    farthest = std::max(farthest, glm::length(Vector3(p.x, 0, p.z)));
    lowest = std::min(lowest, p.y);
    // Starting at i + 1 visits each pair once and keeps an item from being compared with itself.
    for (size_t j = i + 1; j < items.size(); ++j) {
      // Bodies do not turn, so boxes stay axis-aligned: their gap is along the widest axis.
      const Vector3 d = si.center - items[j]->GetComponent<Collider>()->worldShape().center;
      const Vector3 a = glm::abs(d);
      // Negative when the shapes overlap. For boxes, d = (0.39, 0.1, 0) gives 0.39 - 0.4 = -0.01,
      // an overlap of 1 cm; spheres use the plain distance between centres.
      const float gap = (GetParam().boxes ? std::max(a.x, std::max(a.y, a.z)) : glm::length(d)) - size;
      // Starts from 0, so pairs that are apart do not count.
      worstOverlap = std::max(worstOverlap, -gap);
    }
  }
  EXPECT_LT(worstOverlap, 0.03f);
  EXPECT_LT(farthest, 1.5f) << "the pile did not gather";
  EXPECT_GT(lowest, size / 2 - 0.02f) << "pushed into the ground";
}
INSTANTIATE_TEST_SUITE_P(Bodies, Piles,
                         ::testing::Values(PileCase{"Spheres", false}, PileCase{"Boxes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Velocity set every frame straight at a point in the air, as the game's item pile does: the bodies
// crowd around the point for good, and the world must keep them apart without blowing up.
TEST_F(Bodies, ItemsSteeredByVelocityCrowdAPointWithoutExploding) {
  struct Steer : Component {
    Vector3 to{0, 1, 0};
    void Update() override {
      const Vector3 d = to - transform().position();
      // Overwrites the whole velocity, including what gravity and contacts did to it. At the
      // target it is set to zero, because a vector of almost no length has no usable direction.
      GetComponent<Rigidbody>()->SetVelocity(Magnitude(d) > 1e-5f ? Normalized(d) * 3.f : Vector3(0));
    }
  };
  std::vector<GameObject*> items;
  for (int i = 0; i < 20; ++i) {
    const float a = 6.2831853f * i / 20.f;
    // The boxes start on the ground, their centres at half the edge of 0.4, on a ring wide enough
    // to keep them apart.
    GameObject* go = Object("item" + std::to_string(i), Vector3(2 * std::cos(a), 0.2f, 2 * std::sin(a)));
    AddBox(go, Vector3(0.4f), false);
    Body(go, 100);
    go->AddComponent<Steer>();
    items.push_back(go);
  }
  float worstOverlap = 0, farthest = 0, lowest = 10;
  for (int f = 0; f < 6 * 60; ++f) {
    engine.Tick(1.f / 60.f);
    // The first two seconds are for gathering. After that overlap is checked in every frame, not
    // just at the end, because the steering keeps squeezing the crowd.
    if (f < 2 * 60) continue;
    for (size_t i = 0; i < items.size(); ++i) {
      const Vector3 p = items[i]->transform().position();
      ASSERT_TRUE(Finite(p)) << items[i]->name();
      farthest = std::max(farthest, Distance(p, Vector3(0, 1, 0)));
      lowest = std::min(lowest, p.y);
      for (size_t j = i + 1; j < items.size(); ++j) {
        const Vector3 d = glm::abs(p - items[j]->transform().position());
        // Boxes are apart as soon as one axis separates them, so the widest axis decides: 0.4
        // minus that distance is the depth of the overlap.
        worstOverlap = std::max(worstOverlap, 0.4f - std::max(d.x, std::max(d.y, d.z)));
      }
    }
  }
  EXPECT_LT(worstOverlap, 0.05f);
  EXPECT_LT(farthest, 2.f);
  EXPECT_GT(lowest, 0.2f - 0.02f);
}

// --- Forces, impulses, kinematic bodies -----------------------------------------------------------------

struct ImpulseCase {
  float mass;
  Vector3 impulse;
};
class Impulses : public Bodies, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(Impulses, ChangeVelocityByImpulseOverMassAndTheBodyMoves) {
  GameObject* go = Object("puck", Vector3(0, 5, 0));
  AddSphere(go, 0.2f, false);
  Rigidbody* rb = Body(go, GetParam().mass);
  // Without gravity the impulse alone accounts for the motion.
  rb->SetUseGravity(false);
  rb->AddImpulse(GetParam().impulse);
  // For mass 4 and impulse (-6, 0, 1) this is (-1.5, 0, 0.25).
  const Vector3 expected = GetParam().impulse / GetParam().mass;
  // Checked before any tick: an impulse changes the velocity at once, while a force waits for the
  // next step.
  EXPECT_TRUE(Approximately(rb->velocity(), expected));
  Seconds(1);
  // Uses the time covered by fixed steps rather than one second, as frames of 1/60 s and steps of
  // 0.02 s do not line up.
  EXPECT_NEAR(go->transform().position().x, expected.x * engine.time().fixedTime, 0.05f);
}
INSTANTIATE_TEST_SUITE_P(Bodies, Impulses,
                         ::testing::Values(ImpulseCase{1, {2, 0, 0}}, ImpulseCase{2, {2, 0, 0}},
                                           ImpulseCase{4, {-6, 0, 1}}));

TEST_F(Bodies, ForceAccumulatesOverOneStepOnly) {
  GameObject* go = Object("puck", Vector3(0, 5, 0));
  AddSphere(go, 0.2f, false);
  Rigidbody* rb = Body(go, 2);
  rb->SetUseGravity(false);
  rb->AddForce(Vector3(10, 0, 0));
  rb->AddForce(Vector3(10, 0, 0));
  UntilFixedStep();
  // Both forces add up, 20 N on 2 kg over one step of 0.02 s: 20 / 2 * 0.02 = 0.2.
  EXPECT_NEAR(rb->velocity().x, 20.f / 2.f * 0.02f, 1e-5f);
  Seconds(0.5f);
  EXPECT_NEAR(rb->velocity().x, 0.2f, 1e-5f);  // no force applied again
}

TEST_F(Bodies, DragSlowsAndNoDragKeepsSpeed) {
  GameObject* a = Object("a", Vector3(0, 5, 0));
  // Ten metres away along z, so the two bodies cannot touch each other.
  GameObject* b = Object("b", Vector3(0, 5, 10));
  Rigidbody* free = Body(a);
  Rigidbody* damped = Body(b);
  for (Rigidbody* rb : {free, damped}) {
    rb->SetUseGravity(false);
    rb->SetVelocity(Vector3(4, 0, 0));
  }
  damped->SetDrag(2);
  Seconds(1);
  EXPECT_NEAR(free->velocity().x, 4, 1e-5f);
  // Smooth decay would leave 4 * e^-2, about 0.54. The wide bounds do not tie the test to one
  // particular drag formula.
  EXPECT_LT(damped->velocity().x, 1);
  EXPECT_GT(damped->velocity().x, 0);
}

TEST_F(Bodies, KinematicBodyReachesItsTargetsAndPushesADynamicOne) {
  // The pusher's front face starts at x = -1.5 and the crate's near face at -0.25, which leaves
  // 1.25 m of free travel before contact.
  GameObject* pusher = Object("pusher", Vector3(-2, 0.5f, 0));
  AddBox(pusher, Vector3(1), false);
  Rigidbody* k = Body(pusher);
  k->SetKinematic(true);
  GameObject* crate = Object("crate", Vector3(0, 0.25f, 0));
  AddBox(crate, Vector3(0.5f), false);
  Body(crate);
  Seconds(1);  // the crate settles
  struct Drive : Component {
    Rigidbody* body = nullptr;
    float x = -2;
    void FixedUpdate() override {
      // Advances 0.04 m per fixed step, which is 2 m/s.
      x += 2.f * 0.02f;
      body->MovePosition(Vector3(x, 0.5f, 0));
    }
  };
  auto* drive = pusher->AddComponent<Drive>();
  // Must be set before the next tick, because FixedUpdate uses the pointer unchecked.
  drive->body = k;
  Seconds(2);
  // Compared with the last target given, not with a computed distance, so the exact number of
  // steps run does not matter.
  EXPECT_NEAR(pusher->transform().position().x, drive->x, 1e-4f);
  // Nothing here sets this velocity: it has to come from the moves, 0.04 / 0.02 = 2.
  EXPECT_NEAR(k->velocity().x, 2, 1e-3f);
  // The crate is ahead of the pusher's face, not inside it.
  EXPECT_GT(crate->transform().position().x, pusher->transform().position().x + 0.75f - 0.02f);
  EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.02f);
}

TEST_F(Bodies, GravityZeroFloats) {
  Physics::SetGravity(Vector3(0));
  GameObject* go = Object("balloon", Vector3(0, 3, 0));
  AddSphere(go, 0.2f, false);
  Body(go);
  Seconds(1);
  EXPECT_EQ(go->transform().position().y, 3);
}

// --- Sleeping and waking -------------------------------------------------------------------------------

struct WakeCase {
  const char* name;
  // Called once, with the body already asleep on the shelf. Cases reach the shelf by its name.
  std::function<void(Bodies&, Rigidbody* sleeper)> poke;
  bool moves;  // the sleeper ends more than a centimetre from where it slept
};
class Wakes : public Bodies, public ::testing::WithParamInterface<WakeCase> {};

// The poke comes only after sleep is asserted, since a body that is still awake would react anyway
// and prove nothing.
TEST_P(Wakes, ASleepingBodyWakesWhenPoked) {
  GameObject* shelf = Object("shelf", Vector3(0, 1, 0));
  // The shelf's top is at 1.1, so the sleeper's centre rests at 1.1 + 0.25 = 1.35.
  AddBox(shelf, Vector3(2, 0.2f, 2), false);
  GameObject* go = Object("sleeper", Vector3(0, 1.5f, 0));
  AddBox(go, Vector3(0.5f), false);
  Rigidbody* rb = Body(go);
  Seconds(2);
  ASSERT_TRUE(rb->IsSleeping());
  const Vector3 before = go->transform().position();
  EXPECT_NEAR(before.y, 1.35f, 0.01f);
  GetParam().poke(*this, rb);
  Seconds(3);
  // Tests both directions: cases marked false fail if the sleeper ends up elsewhere.
  EXPECT_EQ(Distance(go->transform().position(), before) > 0.01f, GetParam().moves);
  EXPECT_TRUE(rb->IsSleeping());  // and rests again
}
// The force case lasts a single step, yet 100 N on 1 kg for 0.02 s gives 2 m/s. Lowering the
// ground leaves the sleeper in place because the shelf holds it.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Wakes,
    ::testing::Values(
        WakeCase{"Impulse", [](Bodies&, Rigidbody* rb) { rb->AddImpulse(Vector3(1, 0, 0)); }, true},
        WakeCase{"Force", [](Bodies&, Rigidbody* rb) { rb->AddForce(Vector3(100, 0, 0)); }, true},
        WakeCase{"SupportDestroyed", [](Bodies& t, Rigidbody*) { t.engine.Destroy(t.engine.Find("shelf")); },
                 true},
        WakeCase{"SupportDeactivated",
                 [](Bodies& t, Rigidbody*) { t.engine.Find("shelf")->SetActive(false); }, true},
        WakeCase{"SupportMovedAway",
                 [](Bodies& t, Rigidbody*) { t.engine.Find("shelf")->transform().SetPosition(Vector3(10, 1, 0)); },
                 true},
        WakeCase{"SupportLowered",
                 [](Bodies& t, Rigidbody*) { t.engine.Find("shelf")->transform().SetPosition(Vector3(0, 0.5f, 0)); },
                 true},
        WakeCase{"SupportShrunkAway",
                 [](Bodies& t, Rigidbody*) {
                   auto* box = t.engine.Find("shelf")->GetComponent<BoxCollider>();
                   // The shelf object stays put while its collider now spans x from 2 to 4, clear
                   // of the sleeper, which reaches only to 0.25.
                   box->SetCenter(Vector3(3, 0, 0));
                 },
                 true},
        WakeCase{"SupportColliderDisabled",
                 [](Bodies& t, Rigidbody*) { t.engine.Find("shelf")->GetComponent<Collider>()->SetEnabled(false); },
                 true},
        WakeCase{"HitFromAbove",
                 [](Bodies& t, Rigidbody*) {
                   // Offset by 0.3, less than the box edge of 0.5, so it still lands on the
                   // sleeper. The hit is vertical, so even a mass of 20 should not shift what lies
                   // below.
                   GameObject* go = t.Object("hammer", Vector3(0.3f, 3, 0));
                   t.AddBox(go, Vector3(0.5f), false);
                   go->AddComponent<Rigidbody>()->SetMass(20);
                 },
                 false},
        WakeCase{"GroundLowered", [](Bodies&, Rigidbody*) { Physics::SetGroundHeight(-1); }, false},
        WakeCase{"Teleported", [](Bodies&, Rigidbody* rb) { rb->transform().SetPosition(Vector3(5, 3, 0)); },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Complements the HitFromAbove case, which sees only the final state and would also pass if the
// sleeper had not woken at all.
TEST_F(Bodies, HitFromAboveActuallyWakesTheSleeper) {
  GameObject* go = Object("sleeper", Vector3(0, 0.25f, 0));
  AddBox(go, Vector3(0.5f), false);
  Rigidbody* rb = Body(go);
  Seconds(2);
  ASSERT_TRUE(rb->IsSleeping());
  GameObject* hammer = Object("hammer", Vector3(0, 3, 0));
  AddBox(hammer, Vector3(0.5f), false);
  Body(hammer);
  bool wokeUp = false;
  for (int f = 0; f < 120; ++f) {
    engine.Tick(1.f / 60.f);
    // Latches, because the body may be asleep again by the last frame.
    wokeUp = wokeUp || !rb->IsSleeping();
  }
  EXPECT_TRUE(wokeUp);
  EXPECT_NEAR(hammer->transform().position().y, 0.75f, 0.01f);
  EXPECT_NEAR(go->transform().position().y, 0.25f, 0.01f);
}

TEST_F(Bodies, SleepingBodiesCostNoSimulation) {
  for (int i = 0; i < 10; ++i) {
    // One metre apart with a radius of 0.25, so the balls do not touch and each one settles alone.
    GameObject* go = Object("loot" + std::to_string(i), Vector3(i * 1.f, 0.5f, 0));
    AddSphere(go, 0.25f, false);
    Body(go);
  }
  Seconds(3);
  // Ends right after a fixed step, so the figures read below belong to a step with all ten asleep.
  UntilFixedStep();
  EXPECT_EQ(world().stats().awakeBodies, 0u);
  EXPECT_EQ(world().stats().contacts, 0u);
}

// --- Collision enter ----------------------------------------------------------------------------------

TEST_F(Bodies, CollisionEnterOnceWhenLandingOnACollider) {
  // The table's top is at 1.1; with the cup's radius of 0.2, contact happens at a height of 1.3.
  Box("table", Vector3(0, 1, 0), Vector3(2, 0.2f, 2), false);
  GameObject* go = Sphere("cup", Vector3(0, 3, 0), 0.2f, false);
  Body(go);
  struct Height : Component {
    float atCollision = -1;
    // Records the height at the moment of the callback, so an event sent early, while the cup is
    // still falling, shows as a larger value.
    void OnCollisionEnter(Collider*) override { atCollision = transform().position().y; }
  };
  auto* height = go->AddComponent<Height>();
  Seconds(3);
  EXPECT_NEAR(height->atCollision, 1.3f, 0.01f) << "heard before it touched";
  // Both sides hear of the landing exactly once, and resting on the table afterwards adds no more.
  // Two solid colliders send no trigger events.
  EXPECT_EQ(Count("collide", "table", "cup"), 1);
  EXPECT_EQ(Count("collide", "cup", "table"), 1);
  EXPECT_EQ(Count("enter"), 0);
  EXPECT_NEAR(go->transform().position().y, 1.3f, 0.01f);
}

TEST_F(Bodies, DisabledRigidbodyLeavesItsCollidersStatic) {
  GameObject* go = Object("crate", Vector3(0, 3, 0));
  AddBox(go, Vector3(0.5f), false);
  Rigidbody* rb = Body(go);
  // Long enough to start falling but far from landing, so the body is disabled in mid-air.
  Seconds(0.2f);
  const float y = go->transform().position().y;
  EXPECT_LT(y, 3);
  rb->SetEnabled(false);
  Seconds(1);
  // Exact, because a disabled body must not be moved at all.
  EXPECT_EQ(go->transform().position().y, y);
  EXPECT_EQ(world().bodyCount(), 0u);
  rb->SetEnabled(true);
  Seconds(2);
  EXPECT_NEAR(go->transform().position().y, 0.25f, 0.01f);
}

// Bodies leaving the world in a batch: the rest keep being simulated in the order they came, so a pile
// whose members left before it ever stepped settles exactly like the pile made without them.
TEST_F(Bodies, BodiesLeavingInABatchLeaveTheRestAsIfTheyHadNeverBeen) {
  // Builds the same crates in either fixture. Indices 1, 4 and 7 are the leavers, so five of eight
  // remain.
  auto pile = [](PhysicsTest& t, bool withLeavers) {
    std::vector<GameObject*> kept;
    for (int i = 0; i < 8; ++i) {
      const bool leaver = i % 3 == 1;
      // Skips the object but not its index, so the others keep the same names and positions in
      // both piles.
      if (leaver && !withLeavers) continue;
      // Steps of 0.45 exceed the diameter of 0.4, so nothing overlaps at first. The alternating
      // 0.1 offset makes the balls knock each other sideways, so the result depends on the order
      // of solving.
      GameObject* go = t.Object("crate" + std::to_string(i), Vector3(0.1f * (i % 2), 0.3f + 0.45f * i, 0));
      t.AddSphere(go, 0.2f, false);
      go->AddComponent<Rigidbody>();
      // Deactivated only after its body has been added, so the world has to remove one it already
      // knew.
      if (leaver)
        go->SetActive(false);
      else
        kept.push_back(go);
    }
    return kept;
  };
  const std::vector<GameObject*> withLeavers = pile(*this, true);
  EXPECT_EQ(world().bodyCount(), withLeavers.size());
  // TestBody is pure virtual in the test base class; the empty override lets a second fixture,
  // with a world of its own, be created by hand.
  struct Alone : PhysicsTest {
    void TestBody() override {}
  } alone;
  const std::vector<GameObject*> without = pile(alone, false);
  ASSERT_EQ(withLeavers.size(), without.size());
  Seconds(2);
  alone.Seconds(2);
  for (size_t k = 0; k < without.size(); ++k) {
    // Exact equality is intended: a different simulation order would show up in the last bits of
    // the floats.
    EXPECT_EQ(withLeavers[k]->transform().position(), without[k]->transform().position()) << k;
    EXPECT_LT(without[k]->transform().position().y, 0.3f + 0.45f * 7);  // they did fall
  }
  // Leaving and coming back: counted once, and simulated again.
  std::vector<Rigidbody*> all;
  // The flag includes inactive objects; without it the deactivated crate would not be found.
  engine.FindObjectsOfType(all, true);
  Rigidbody* back = nullptr;
  for (Rigidbody* rb : all)
    if (rb->gameObject()->name() == "crate1") back = rb;
  ASSERT_NE(back, nullptr);
  // Placed 3 m to the side so that it falls clear of the pile.
  back->gameObject()->transform().SetPosition(Vector3(3, 2, 0));
  back->gameObject()->SetActive(true);
  // Five plus one: the returning body must not be registered twice.
  EXPECT_EQ(world().bodyCount(), withLeavers.size() + 1);
  Seconds(1);
  EXPECT_LT(back->transform().position().y, 1.f);
}

}  // namespace
}  // namespace engine::physics_test
