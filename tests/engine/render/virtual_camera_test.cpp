// Virtual cameras: the brain puts the main camera at the live one every frame after LateUpdate, blends
// between live cameras, follows and looks at targets, and adds deterministic shakes to the position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/virtual_camera.h"

namespace {

using namespace engine;

// Frame counts in the tests are durations at this step: 30 frames are 0.5 s and 15 are 0.25 s.
// Changing it shifts the points at which blends, damping and shakes are sampled.
constexpr float kDt = 1 / 60.f;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  // The tolerance bounds the straight-line distance, not each axis. A NaN coordinate makes the
  // comparison false, so it reports a failure instead of passing unnoticed.
  if (Distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

class VirtualCameras : public ::testing::Test {
 protected:
  // The member initialisers run before this body, so the engine already exists here. The fixed
  // seed keeps anything random in a test repeatable from run to run.
  VirtualCameras() {
    Random::InitState(3);
    camera = engine->CreateGameObject("Main Camera")->AddComponent<Camera>();
  }

  // Built as a prefab is, so the fields are set before OnEnable registers it.
  VirtualCamera* AddVcam(const char* name, int priority, Vector3 position, Vector3 euler = {0, 0, 0},
                         bool active = true) {
    engine->BeginBuild();
    GameObject* go = engine->CreateGameObject(name);
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(euler);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    // Done before EndBuild, so a camera asked for as inactive does not go live until its test
    // activates it.
    go->SetActive(active);
    engine->EndBuild();
    return v;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Tick(kDt);
  }
  // Looked up on each call instead of being cached, so it stays right after a test swaps the
  // engine for a new one.
  CameraBrain& brain() { return CameraBrain::Of(*engine); }
  Vector3 camPos() const { return camera->transform().position(); }

  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  // Belongs to the engine that created it. A test that replaces the engine has to fetch a camera
  // from the new one before calling camPos().
  Camera* camera = nullptr;
};

// --- Choosing the live camera -------------------------------------------------------------------------

struct PickCase {
  const char* name;
  std::vector<int> priorities;  // enabled in this order
  // Must have as many entries as priorities, because the test reads both lists with the same
  // index.
  std::vector<bool> enabled;    // the component's own flag
  int live;                     // index, or -1 for none
};
// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class Pick : public VirtualCameras, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Pick, TheHighestPriorityActiveCameraIsLiveAndTheMainCameraCutsToIt) {
  const PickCase& c = GetParam();
  std::vector<VirtualCamera*> cams;
  for (size_t i = 0; i < c.priorities.size(); ++i) {
    // The cameras stand 10 units apart along x, so the main camera's position alone tells which
    // one is live: index 2 sits at (20, 5, -3).
    cams.push_back(AddVcam("Vcam", c.priorities[i], {static_cast<float>(i) * 10, 5, -3}));
    cams.back()->SetEnabled(c.enabled[i]);
  }
  const Vector3 before = camPos();
  Frames(1);
  // Handled first and left early, because -1 must not be used as an index into cams.
  if (c.live < 0) {
    EXPECT_EQ(brain().liveCamera(), nullptr);
    EXPECT_TRUE(Near(camPos(), before)) << "with nothing live the camera keeps its own pose";
    return;
  }
  EXPECT_EQ(brain().liveCamera(), cams[c.live]);
  EXPECT_TRUE(cams[c.live]->isLive());
  EXPECT_FALSE(brain().isBlending()) << "the first camera of a scene cuts in";
  EXPECT_TRUE(Near(camPos(), cams[c.live]->transform().position()));
}

// In "highest wins" the winner stands in the middle of the enable order, so neither picking the
// first nor the last camera would pass. The tie case has equal priorities and leaves the order to
// decide.
INSTANTIATE_TEST_SUITE_P(
    Priorities, Pick,
    ::testing::Values(PickCase{"one", {10}, {true}, 0}, PickCase{"highest wins", {10, 30, 20}, {true, true, true}, 1},
                      PickCase{"tie goes to the later enabled", {20, 20}, {true, true}, 1},
                      PickCase{"disabled component is passed over", {10, 30}, {true, false}, 0},
                      PickCase{"negative priorities still count", {-5, -2}, {true, true}, 1},
                      PickCase{"all disabled", {10, 20}, {false, false}, -1}),
    [](const ::testing::TestParamInfo<PickCase>& info) {
      // GoogleTest accepts just letters, digits and underscores in a parameter name, so "highest
      // wins" becomes "highest_wins". Case names must still differ from each other after this
      // replacement.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(VirtualCameras, ReEnablingATiedCameraMakesItLiveAgain) {
  VirtualCamera* a = AddVcam("A", 10, {0, 0, 0});
  VirtualCamera* b = AddVcam("B", 10, {5, 0, 0});
  Frames(1);
  ASSERT_EQ(brain().liveCamera(), b);
  // Off and on happen with no frame between them, so the brain gets no tick while A is away. The
  // toggle itself has to move A behind B in the enable order.
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(brain().liveCamera(), a);
}

// --- Blends -----------------------------------------------------------------------------------------------

TEST_F(VirtualCameras, AHigherPriorityCameraBlendsInAndBlendsBackOut) {
  brain().blendTime = 0.5f;  // 30 frames
  AddVcam("Follow", 10, {0, 10, -10}, {45, 0, 0});
  VirtualCamera* zoom = AddVcam("Zoom", 20, {6, 4, -2}, {20, 90, 0}, false);
  // The first camera cuts in, so the main camera already stands on Follow and no blend is running
  // when Zoom is activated.
  Frames(2);
  ASSERT_TRUE(Near(camPos(), {0, 10, -10}));

  zoom->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(brain().liveCamera(), zoom);
  EXPECT_TRUE(brain().isBlending());
  Frames(14);  // half way: 15 of 30 frames, eased
  const Vector3 mid = camPos();
  EXPECT_GT(Distance(mid, {0, 10, -10}), 1.f);
  EXPECT_GT(Distance(mid, {6, 4, -2}), 1.f);
  // The midpoint is (3, 7, -6). The two cameras are about 11.7 apart and the easing is steepest
  // here, so being one frame off would shift the camera by about 0.58, well past the 0.05 allowed.
  EXPECT_TRUE(Near(mid, (Vector3{0, 10, -10} + Vector3{6, 4, -2}) * 0.5f, 0.05f)) << "smoothstep is 1/2 at 1/2";
  // This makes 1 + 14 + 15 = 30 frames, exactly the blend time, so the frame that completes the
  // blend must also land on Zoom.
  Frames(15);
  EXPECT_FALSE(brain().isBlending());
  EXPECT_TRUE(Near(camPos(), {6, 4, -2}));
  EXPECT_LT(Angle(camera->transform().rotation(), Euler(20, 90, 0)), 0.01f);

  zoom->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_TRUE(brain().isBlending()) << "going back blends as well";
  // With the frame above this is 31, one more than the blend back lasts.
  Frames(30);
  EXPECT_TRUE(Near(camPos(), {0, 10, -10}));
  EXPECT_LT(Angle(camera->transform().rotation(), Euler(45, 0, 0)), 0.01f);
}

TEST_F(VirtualCameras, ABlendEndsOnTheNewCameraEvenWhileItMoves) {
  brain().blendTime = 0.25f;
  AddVcam("A", 10, {0, 0, 0});
  VirtualCamera* b = AddVcam("B", 20, {10, 0, 0}, {0, 0, 0}, false);
  Frames(1);
  b->gameObject()->SetActive(true);
  for (int i = 0; i < 20; ++i) {
    // B moves before each tick. The blend lasts 15 of the 20 frames, so it ends while B is still
    // rising, and the camera must finish at B's current place, (10, 10, 0), not where B stood when
    // the blend began.
    b->transform().Translate({0, 0.5f, 0});
    Frames(1);
  }
  EXPECT_FALSE(brain().isBlending());
  EXPECT_TRUE(Near(camPos(), b->transform().position()));
}

TEST_F(VirtualCameras, AnInterruptedBlendStartsFromWhereTheCameraIsNotFromTheOldCamera) {
  brain().blendTime = 0.5f;
  AddVcam("A", 10, {0, 0, 0});
  VirtualCamera* b = AddVcam("B", 20, {12, 0, 0}, {0, 0, 0}, false);
  VirtualCamera* c = AddVcam("C", 30, {12, 12, 0}, {0, 0, 0}, false);
  Frames(1);
  b->gameObject()->SetActive(true);
  Frames(15);
  const Vector3 midway = camPos();
  // Half way between A and B is x = 6. This guards the check below: a camera that had hardly left
  // A would pass it without showing anything about interruption.
  ASSERT_GT(midway.x, 3.f);
  c->gameObject()->SetActive(true);
  Frames(1);
  // The camera is about 6 units from both A and B here, so restarting from either would far exceed
  // 0.5, while the first eased frame towards C covers only a few hundredths.
  EXPECT_LT(Distance(camPos(), midway), 0.5f) << "no jump back to A or on to B";
}

TEST_F(VirtualCameras, BlendTimeZeroCuts) {
  brain().blendTime = 0;
  AddVcam("A", 10, {0, 0, 0});
  VirtualCamera* b = AddVcam("B", 20, {10, 0, 0}, {0, 0, 0}, false);
  Frames(1);
  b->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_TRUE(Near(camPos(), {10, 0, 0}));
}

TEST_F(VirtualCameras, ADestroyedLiveCameraHandsOverToTheNextOne) {
  // Without a blend the position can be compared as soon as the other camera takes over.
  brain().blendTime = 0;
  VirtualCamera* low = AddVcam("Low", 10, {1, 2, 3});
  VirtualCamera* high = AddVcam("High", 20, {9, 9, 9});
  Frames(1);
  ASSERT_EQ(brain().liveCamera(), high);
  engine->Destroy(high->gameObject());
  // The destroy completes inside a tick, so the second frame gives the brain a full pass without
  // the destroyed camera.
  Frames(2);
  EXPECT_EQ(brain().liveCamera(), low);
  EXPECT_TRUE(Near(camPos(), {1, 2, 3}));
}

// --- Follow, look-at and the eye ------------------------------------------------------------------------

TEST_F(VirtualCameras, FollowWithoutDampingStaysExactlyOnTargetPlusOffset) {
  GameObject* player = engine->CreateGameObject("Player");
  VirtualCamera* v = AddVcam("Rig", 10, {0, 0, 0});
  v->follow = &player->transform();
  v->followOffset = {0, 8, -6};
  for (int i = 0; i < 10; ++i) {
    // The target moves before the tick, so a follow that lagged by even one frame would be about
    // 0.32 units off.
    player->transform().Translate({0.3f, 0, 0.1f});
    Frames(1);
    ASSERT_TRUE(Near(camPos(), player->transform().position() + Vector3{0, 8, -6}));
  }
}

TEST_F(VirtualCameras, DampedFollowSnapsOnFirstSightThenClosesTwoThirdsPerDampingTime) {
  GameObject* player = engine->CreateGameObject("Player");
  player->transform().SetPosition({5, 0, 5});
  VirtualCamera* v = AddVcam("Rig", 10, {0, 0, 0});
  v->follow = &player->transform();
  v->followDamping = 0.5f;
  Frames(1);
  EXPECT_TRUE(Near(camPos(), {5, 0, 5})) << "the first step puts it on target";
  player->transform().SetPosition({15, 0, 5});
  Frames(30);  // one damping time
  // The gap of 10 shrinks by exp(-1/30) per frame, which after 30 frames leaves 10 / e = 3.68, so
  // x is about 11.32. A plain step of 1/30 of the gap per frame would leave 3.62, outside the
  // tolerance.
  EXPECT_NEAR(camPos().x, 15 - 10 * std::exp(-1.f), 0.01f);
  Frames(600);
  EXPECT_TRUE(Near(camPos(), {15, 0, 5}, 1e-3f));
}

TEST_F(VirtualCameras, DestroyedTargetsAndEyeFallBackToTheRigsOwnPose) {
  GameObject* player = engine->CreateGameObject("Player");
  player->transform().SetPosition({3, 0, 3});
  engine->BeginBuild();
  GameObject* rig = engine->CreateGameObject("Rig");
  GameObject* eye = engine->CreateGameObject("Eye", &rig->transform());
  eye->transform().SetLocalPosition({0, 4, -4});
  auto* v = rig->AddComponent<VirtualCamera>();
  v->follow = &player->transform();
  v->lookAt = &player->transform();
  v->eye = &eye->transform();
  engine->EndBuild();
  Frames(1);
  const Vector3 seen = camPos();
  // The rig sits on the player at (3, 0, 3) and the eye adds its local (0, 4, -4).
  ASSERT_TRUE(Near(seen, {3, 4, -1}));
  // Looking at the player from the eye means 45 degrees down, yet the eye's own transform keeps
  // its rotation. That difference gives the check after the destroy its meaning.
  ASSERT_GT(Angle(camera->transform().rotation(), eye->transform().rotation()), 10.f);
  // The player is both follow and lookAt, so both references lose their target at once.
  engine->Destroy(player);
  Frames(2);
  EXPECT_TRUE(Near(camPos(), seen)) << "no target to chase: the rig stays";
  EXPECT_LT(Angle(camera->transform().rotation(), eye->transform().rotation()), 1e-3f)
      << "nothing to look at: the eye's own rotation";
  engine->Destroy(eye);
  Frames(2);
  EXPECT_TRUE(Near(camPos(), {3, 0, 3})) << "the rig itself is the lens now";
}

TEST_F(VirtualCameras, LookAtTurnsTheLensToTheTarget) {
  GameObject* target = engine->CreateGameObject("Target");
  target->transform().SetPosition({0, 0, 10});
  // The rig faces -z, away from the target, so a lens that kept the rig's own rotation could not
  // pass.
  VirtualCamera* v = AddVcam("Watcher", 10, {0, 10, 0}, {0, 180, 0});
  v->lookAt = &target->transform();
  Frames(1);
  const Vector3 want = Normalized(Vector3{0, -10, 10});
  EXPECT_TRUE(Near(camera->transform().forward(), want));
  target->transform().SetPosition({10, 10, 0});
  Frames(1);
  EXPECT_TRUE(Near(camera->transform().forward(), {1, 0, 0}));
}

TEST_F(VirtualCameras, TheEyeRidesTheFollowAndItsLocalDepthIsTheDistance) {
  GameObject* player = engine->CreateGameObject("Player");
  engine->BeginBuild();
  GameObject* rig = engine->CreateGameObject("Rig");
  rig->transform().SetEulerAngles({60, 0, 0});
  GameObject* eye = engine->CreateGameObject("Eye", &rig->transform());
  eye->transform().SetLocalPosition({0, 0, -20});
  auto* v = rig->AddComponent<VirtualCamera>();
  v->follow = &player->transform();
  v->eye = &eye->transform();
  engine->EndBuild();

  player->transform().SetPosition({3, 0, 4});
  Frames(1);
  // Pitched 60 degrees down, the rig's forward is about (0, -0.87, 0.5), which puts the camera
  // near (3, 17.3, -6).
  EXPECT_TRUE(Near(camPos(), Vector3{3, 0, 4} - rig->transform().forward() * 20.f));
  EXPECT_NEAR(Distance(camPos(), {3, 0, 4}), 20, 1e-3f);
  EXPECT_LT(Angle(camera->transform().rotation(), Euler(60, 0, 0)), 0.01f);
  // Moving the eye along its local z changes the distance alone: the direction to the player stays
  // as the rig's rotation sets it.
  eye->transform().SetLocalPosition({0, 0, -26});
  Frames(1);
  EXPECT_NEAR(Distance(camPos(), {3, 0, 4}), 26, 1e-3f);
}

struct OrbitCase {
  float pitch, yaw, distance;
  // Its length equals distance. Pitch 30 at distance 10 gives a height of 10 * sin 30 = 5 and a
  // depth of -10 * cos 30 = -8.66. Yaw 90 puts the camera on the -x side, looking along +x.
  Vector3 fromTarget;  // where the camera sits relative to the target
};

class Orbit : public VirtualCameras, public ::testing::WithParamInterface<OrbitCase> {};

TEST_P(Orbit, SitsOnTheOrbitFacingTheTarget) {
  const OrbitCase& c = GetParam();
  GameObject* car = engine->CreateGameObject("Car");
  car->transform().SetPosition({4, 1, 2});
  VirtualCamera* v = AddVcam("Orbit", 10, {0, 0, 0});
  v->follow = &car->transform();
  v->orbit = true;
  v->orbitPitch = c.pitch;
  v->orbitYaw = c.yaw;
  v->orbitDistance = c.distance;
  Frames(1);
  EXPECT_TRUE(Near(camPos(), Vector3{4, 1, 2} + c.fromTarget, 1e-3f));
  // No lookAt is set, so the facing must come from the orbit angles themselves.
  EXPECT_TRUE(Near(camera->transform().forward(), Normalized(-c.fromTarget), 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(Views, Orbit,
                         ::testing::Values(OrbitCase{0, 0, 10, {0, 0, -10}}, OrbitCase{0, 90, 10, {-10, 0, 0}},
                                           OrbitCase{0, 180, 5, {0, 0, 5}}, OrbitCase{90, 0, 8, {0, 8, 0}},
                                           OrbitCase{30, 0, 10, {0, 5, -8.660254f}},
                                           OrbitCase{45, -90, 2, {1.4142136f, 1.4142136f, 0}}));

TEST_F(VirtualCameras, ATurnedOrbitWithDampingSettlesOnItsNewPlaceFacingTheTarget) {
  GameObject* car = engine->CreateGameObject("Car");
  VirtualCamera* v = AddVcam("Orbit", 10, {0, 0, 0});
  v->follow = &car->transform();
  v->orbit = true;
  v->orbitPitch = 0;
  v->orbitDistance = 6;
  Frames(1);
  v->orbitYaw = 90;
  // Damping starts after the first frame has placed the rig at (0, 0, -6), so the turn is chased
  // instead of snapped to. The 600 frames are 50 damping times, ample to settle.
  v->followDamping = 0.2f;
  Frames(600);
  EXPECT_TRUE(Near(camPos(), {-6, 0, 0}, 1e-3f));
  EXPECT_TRUE(Near(camera->transform().forward(), {1, 0, 0}, 1e-4f));
}

// A rig at rest is not worked out again; any change of what it reads wakes it in the same frame.
struct WakeCase {
  const char* name;
  // A plain function pointer takes only lambdas without captures, so whatever a case changes has
  // to be reached through these parameters.
  void (*change)(VirtualCamera&, Transform& target, Transform& sight, Transform& eye);
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class RestingRig : public VirtualCameras, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(RestingRig, WakesOnAnyChangeOfWhatItReads) {
  GameObject* target = engine->CreateGameObject("Target");
  GameObject* sight = engine->CreateGameObject("Sight");
  sight->transform().SetPosition({0, 0, 30});
  VirtualCamera* v = AddVcam("Rig", 10, {0, 0, 0});
  GameObject* eye = engine->CreateGameObject("Eye", &v->transform());
  eye->transform().SetLocalPosition({0, 2, -6});
  v->follow = &target->transform();
  v->followOffset = {0, 1, 0};
  v->lookAt = &sight->transform();
  v->eye = &eye->transform();
  // Has no effect while orbit is off. It is set in advance so that the OrbitTurnsOn case changes
  // the position through the flag.
  v->orbitDistance = 4;
  Frames(10);  // at rest: no damping, nothing moves
  GetParam().change(*v, target->transform(), sight->transform(), eye->transform());
  Frames(1);
  // Where an undamped rig stands after one step, worked out from the scene as it is now.
  const Transform* followed = v->follow.get();
  // Before a change this is (0, 1, 0). A rig moved by hand is expected back there because it still
  // follows its target, whereas one whose target is gone is expected to stay where it was put.
  Vector3 rig = followed ? followed->position() + v->followOffset : v->transform().position();
  if (followed && v->orbit) rig -= Euler(v->orbitPitch, v->orbitYaw, 0) * Vec3::forward * v->orbitDistance;
  EXPECT_TRUE(Near(v->transform().position(), rig, 1e-3f));
  EXPECT_TRUE(Near(v->statePosition(), eye->transform().position(), 1e-3f));
  EXPECT_TRUE(Near(camPos(), eye->transform().position(), 1e-3f));
  // Measured from the eye, not the rig, since the eye is the lens. Moving the eye alone therefore
  // changes the expected direction too.
  const Vector3 toSight = Normalized(sight->transform().position() - eye->transform().position());
  EXPECT_TRUE(Near(camera->transform().forward(), toSight, 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RestingRig,
    ::testing::Values(
        WakeCase{"TargetMoves", [](VirtualCamera&, Transform& t, Transform&, Transform&) { t.SetPosition({3, 0, 1}); }},
        WakeCase{"OffsetChanges", [](VirtualCamera& v, Transform&, Transform&, Transform&) { v.followOffset = {2, 1, 0}; }},
        WakeCase{"OrbitTurnsOn",
                 [](VirtualCamera& v, Transform&, Transform&, Transform&) {
                   v.orbit = true;
                   v.orbitYaw = 90;
                 }},
        WakeCase{"SightMoves", [](VirtualCamera&, Transform&, Transform& s, Transform&) { s.SetPosition({20, 0, 5}); }},
        WakeCase{"EyeMoves", [](VirtualCamera&, Transform&, Transform&, Transform& e) { e.SetLocalPosition({1, 3, -4}); }},
        WakeCase{"RigMovedByHand",
                 [](VirtualCamera& v, Transform&, Transform&, Transform&) { v.transform().SetPosition({9, 9, 9}); }},
        WakeCase{"TargetSwapped",
                 [](VirtualCamera& v, Transform&, Transform&, Transform&) {
                   GameObject* other = v.gameObject()->engine()->CreateGameObject("Other");
                   other->transform().SetPosition({-5, 0, 2});
                   v.follow = &other->transform();
                 }},
        WakeCase{"TargetDestroyed",
                 [](VirtualCamera& v, Transform& t, Transform&, Transform&) {
                   v.gameObject()->engine()->Destroy(t.gameObject());
                   // Were the old target still followed, the rig would be pulled back to (0, 1,
                   // 0).
                   v.transform().SetPosition({1, 1, 1});  // and it stays where it is put
                 }}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

// Moves its object in LateUpdate, as a follower of the player would.
struct LateMover : Component {
  void LateUpdate() override { transform().Translate({1, 0, 0}); }
};

TEST_F(VirtualCameras, WhatMovedInLateUpdateIsSeenTheSameFrame) {
  GameObject* player = engine->CreateGameObject("Player");
  player->AddComponent<LateMover>();
  VirtualCamera* v = AddVcam("Rig", 10, {0, 0, 0});
  v->follow = &player->transform();
  Frames(3);
  // The player moves one unit per LateUpdate, so a camera placed before LateUpdate would trail by
  // a whole unit.
  EXPECT_TRUE(Near(camPos(), player->transform().position()));
}

// --- Shake -------------------------------------------------------------------------------------------------

class Shake : public VirtualCameras {
 protected:
  Shake() {
    engine->BeginBuild();
    source = engine->CreateGameObject("Shaker")->AddComponent<CameraImpulseSource>();
    source->amplitude = 0.5f;
    source->frequency = 10;
    source->duration = 0.5f;
    engine->EndBuild();
  }
  // Camera positions over the frames of one shake, emitted once the earlier ones died down.
  std::vector<Vector3> Record(int frames) {
    std::vector<Vector3> out;
    while (brain().impulseCount() > 0) Frames(1);
    // One more frame after the last shake has ended, so recording starts from an unshaken camera.
    Frames(1);
    source->Emit();
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      out.push_back(camPos());
    }
    return out;
  }
  CameraImpulseSource* source = nullptr;
};

TEST_F(Shake, MovesOnlyThePositionAndFadesBackToExactlyTheView) {
  VirtualCamera* v = AddVcam("View", 10, {0, 10, -10}, {45, 0, 0});
  std::vector<Vector3> path = Record(40);
  float largest = 0;
  for (const Vector3& p : path) largest = std::max(largest, Distance(p, {0, 10, -10}));
  EXPECT_GT(largest, 0.1f);
  // The bound is 0.75. Full amplitude on both axes at once gives 0.5 * sqrt(2) = 0.71, which stays
  // inside it.
  EXPECT_LE(largest, 0.5f * 1.5f) << "never more than the amplitude on both axes together";
  EXPECT_LT(Angle(camera->transform().rotation(), v->stateRotation()), 1e-3f);
  EXPECT_EQ(brain().impulseCount(), 0u) << "0.5 s is 30 frames";
  // Compared exactly, so a finished shake may not leave even a rounding remainder behind.
  EXPECT_EQ(camPos(), Vector3(0, 10, -10));
  // Offsets lie in the lens's right/up plane: nothing along its forward axis.
  const Vector3 fwd = camera->transform().forward();
  for (const Vector3& p : path) EXPECT_NEAR(Dot(p - Vector3{0, 10, -10}, fwd), 0, 1e-4f);
}

TEST_F(Shake, TheSameSeedShakesTheSameAndAnotherSeedDoesNot) {
  AddVcam("View", 10, {0, 0, 0});
  Random::InitState(42);
  std::vector<Vector3> first = Record(20);
  // Record first ticks until the previous shake is over, after this seeding. The two paths match
  // only if those waiting frames draw no random numbers.
  Random::InitState(42);
  std::vector<Vector3> again = Record(20);
  Random::InitState(43);
  std::vector<Vector3> other = Record(20);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
}

TEST_F(Shake, WithoutAVirtualCameraTheShakeComesOffTheCameraAgain) {
  camera->transform().SetPosition({2, 3, 4});
  std::vector<Vector3> path = Record(40);
  EXPECT_GT(Distance(path[2], {2, 3, 4}), 1e-3f);
  // No virtual camera rewrites the pose here, so the shake has to give back the exact position it
  // started from.
  EXPECT_EQ(camPos(), Vector3(2, 3, 4));
}

TEST_F(Shake, ACameraPlacedDuringAShakeKeepsItsNewPlace) {
  camera->transform().SetPosition({2, 3, 4});
  Frames(1);
  source->Emit();
  Frames(3);
  // Placed while a shake offset is applied. The new position must become the base, neither
  // overwritten by the old one nor shifted by the offset that was on the camera.
  camera->transform().SetPosition({-7, 1, 0});
  Frames(40);
  EXPECT_EQ(camPos(), Vector3(-7, 1, 0));
}

TEST_F(Shake, MoreOverlappingShakesThanSlotsReplaceTheOldest) {
  AddVcam("View", 10, {0, 0, 0});
  for (size_t i = 0; i < CameraBrain::kMaxImpulses + 3; ++i) {
    source->Emit();
    Frames(1);
  }
  // The loop runs a frame per Emit, so this count also needs kMaxImpulses to stay below the 30
  // frames a shake lasts. Otherwise the oldest would expire before the slots are full.
  EXPECT_EQ(brain().impulseCount(), CameraBrain::kMaxImpulses);
  Frames(40);
  EXPECT_EQ(brain().impulseCount(), 0u);
}

TEST_F(Shake, ForceScalesTheAmplitude) {
  AddVcam("View", 10, {0, 0, 0});
  Random::InitState(5);
  std::vector<Vector3> one = Record(10);
  Random::InitState(5);
  while (brain().impulseCount() > 0) Frames(1);
  Frames(1);
  // Repeats the steps of Record by hand because Record emits at the default force. With the view
  // at the origin, camera positions are the offsets themselves and can be scaled directly.
  source->Emit(2.f);
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    EXPECT_TRUE(Near(camPos(), one[i] * 2.f, 1e-5f)) << i;
  }
}

TEST_F(Shake, ASteadyFrameWithAFollowAndAShakeAllocatesNothing) {
  GameObject* player = engine->CreateGameObject("Player");
  VirtualCamera* v = AddVcam("Rig", 10, {0, 0, 0});
  v->follow = &player->transform();
  v->followDamping = 0.3f;
  AddVcam("Zoom", 20, {5, 5, 5}, {0, 0, 0}, false);
  // Warm-up frames, so that what is allocated on first use falls outside the counted stretch.
  Frames(3);
  render_test::StartCountingAllocations();
  for (int i = 0; i < 30; ++i) {
    player->transform().Translate({0.1f, 0, 0});
    // Emits at frames 0, 7, 14, 21 and 28, so shakes start and overlap while allocations are being
    // counted.
    if (i % 7 == 0) source->Emit();
    Frames(1);
  }
  EXPECT_EQ(render_test::StopCountingAllocations(), 0);
}

// --- Lifetime ------------------------------------------------------------------------------------------------

TEST_F(VirtualCameras, ANewEngineStartsWithAFreshBrain) {
  // Priority 50 beats the 10 used later, so a registration left over from the first engine would
  // win and show.
  AddVcam("Old", 50, {9, 9, 9});
  Frames(1);
  ASSERT_NE(CameraBrain::Find(*engine), nullptr);
  // The old engine is gone before the next is built, so the new one may get the same address.
  // State still filed under that address would then be found by the check below.
  engine.reset();
  engine = std::make_unique<Engine>();
  EXPECT_EQ(CameraBrain::Find(*engine), nullptr);
  camera = engine->CreateGameObject("Main Camera")->AddComponent<Camera>();
  AddVcam("New", 10, {1, 1, 1});
  Frames(1);
  EXPECT_EQ(brain().liveCamera()->name(), "New");
  EXPECT_FALSE(brain().isBlending());
  EXPECT_TRUE(Near(camPos(), {1, 1, 1}));
}

TEST_F(VirtualCameras, AMainCameraOfAnotherEngineIsLeftAlone) {
  // The other engine's camera comes first in the process-wide list of cameras.
  camera->gameObject()->SetActive(false);
  auto other = std::make_unique<Engine>();
  Camera* foreign = other->CreateGameObject("Foreign")->AddComponent<Camera>();
  foreign->transform().SetPosition({-1, -1, -1});
  // Switching the fixture's camera off and on again around the creation of the other one puts it
  // behind the foreign camera in the list.
  camera->gameObject()->SetActive(true);
  AddVcam("View", 10, {4, 4, 4});
  Frames(1);
  EXPECT_EQ(foreign->transform().position(), Vector3(-1, -1, -1));
  other.reset();
}

}  // namespace
