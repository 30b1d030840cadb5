// Camera, effect and settings feedback: the camera backing away as the stack grows, effect sets,
// shakes gated by visibility, the vibration switch, the version label, and the zoom view taking over
// the main camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content.h"
#include "content/yard_camera.h"
#include "engine/core/camera.h"
#include "engine/core/screen.h"
#include "engine/data/data_assets.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/feedback/cam_shake_player.h"
#include "game/feedback/camera_distance_changer.h"
#include "game/feedback/fx_player.h"
#include "game/feedback/version_name_viewer.h"
#include "game/feedback/vibration_settings.h"
#include "game/infrastructure/input/input_service.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/machines/zoom_camera.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"
#include "game/util/follower.h"
#include "fixture.h"

namespace {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using IdleByTovrin::GameLogic::CameraLogic::CameraDistanceChanger;

class FeedbackCamera : public testing_support::GameTest {
 protected:
  Item* MakeItem() {
    world->BeginBuild();
    Item* item = world->CreateGameObject("Item")->AddComponent<Item>();
    world->EndBuild();
    return item;
  }
  ItemsCollection* MakeStack(int size = 50) {
    world->BeginBuild();
    auto* c = world->CreateGameObject("PlayerStack")->AddComponent<ItemsCollection>();
    c->_size = size;
    world->EndBuild();
    return c;
  }
  // The count changes when an item is picked (registered); its landing later changes nothing.
  void Pick(ItemsCollection* stack, int n) {
    // Each pick registers a new item and never lands it. That is enough here, because the distance
    // follows the count and not the arrival.
    for (int i = 0; i < n; ++i) stack->RegisterItem(MakeItem(), true);
  }
};

// --- Camera distance ---------------------------------------------------------------------------------------

class StackDistance : public FeedbackCamera {
 protected:
  // A rig eye at a lateral offset, so the x and y kept by every change are visible.
  CameraDistanceChanger* MakeChanger(ItemsCollection* stack, float time, engine::AnimationCurve curve,
                                     bool active = true) {
    world->BeginBuild();
    engine::GameObject* pivot = world->CreateGameObject("CameraRig");
    eye = world->CreateGameObject("Eye", &pivot->transform());
    // The depth of -99 is one that no test expects, so a reading such as -30 shows that the
    // changer has moved the eye and not that it was left where it stood.
    eye->transform().SetLocalPosition({1.5f, 2, -99});
    engine::GameObject* go = world->CreateGameObject("Distance");
    // With active set to false the component is built but not enabled, which lets a test set the
    // distance and the step before they are first used.
    go->SetActive(active);
    auto* d = go->AddComponent<CameraDistanceChanger>();
    d->_cameraObject = &eye->transform();
    d->_itemsCollection = stack;
    d->_changeDistanceTime = time;
    // The default distance and the step are left at the component's own values. The depths
    // expected by the tests that do not set them, -30 for an empty stack and 0.5 further for each
    // item, rest on those.
    d->_changeDistanceCurve = std::move(curve);
    world->EndBuild();
    return d;
  }
  // The eye looks along its rig's z axis from behind, so a greater distance is a smaller number:
  // 32 units away reads as -32.
  float depth() const { return eye->transform().localPosition().z; }
  engine::GameObject* eye = nullptr;
};

// The expected depth is minus the sum of the default distance and the step times the items: 3
// items at 0.25 on top of 12 give -12.75.
struct EnableCase {
  int items;
  float defaultDistance, step;
  float depth;
};

class DistanceOnEnable : public StackDistance, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(DistanceOnEnable, PutsTheRigAtItsDepthAtOnceKeepingXAndY) {
  const EnableCase& c = GetParam();
  ItemsCollection* stack = MakeStack();
  Pick(stack, c.items);
  // The last argument keeps the changer inactive, so the two distances written next are in place
  // when SetActive enables it.
  CameraDistanceChanger* d = MakeChanger(stack, 0.5f, engine::AnimationCurve::Linear(0, 0, 1, 1), false);
  d->_defaultCamDistance = c.defaultDistance;
  d->_camDistanceStep = c.step;
  d->gameObject()->SetActive(true);
  // No frame has passed since the changer was enabled. It has to put the rig at its depth within
  // that call and leave no change running, or the view would glide into place at the start of a
  // game.
  EXPECT_FLOAT_EQ(depth(), c.depth);
  EXPECT_EQ(eye->transform().localPosition().x, 1.5f);
  EXPECT_EQ(eye->transform().localPosition().y, 2.f);
  EXPECT_FALSE(d->IsChanging());
}

INSTANTIATE_TEST_SUITE_P(Depths, DistanceOnEnable,
                         ::testing::Values(EnableCase{0, 30, 0.5f, -30}, EnableCase{4, 30, 0.5f, -32},
                                           EnableCase{3, 12, 0.25f, -12.75f}, EnableCase{10, 0, 1, -10}));

TEST_F(StackDistance, EachFrameClosesTheCurvesFractionOfTheGapThenLandsExactly) {
  ItemsCollection* stack = MakeStack();
  // Half of what is left each frame, for 0.1 s (6 frames).
  MakeChanger(stack, 0.1f, engine::AnimationCurve::Constant(0, 1, 0.5f));
  ASSERT_FLOAT_EQ(depth(), -30);
  Step();  // the changer is in place before anything is added
  Pick(stack, 2);  // two count changes in one frame: the second restarts the first
  std::vector<float> seen{depth()};
  // Eight frames outlast the six of the change. Halving the gap only ever comes closer to the
  // target, 0.375 left, then 0.1875, then 0.09375, so the exact -31 at the end needs the final
  // snap.
  for (int i = 0; i < 8; ++i) {
    Step();
    seen.push_back(depth());
  }
  // Item 1: -30 -> -30.25 (first step at once); item 2 restarts from there toward -31: -30.625.
  EXPECT_FLOAT_EQ(seen[0], -30.625f);
  EXPECT_FLOAT_EQ(seen[1], -30.8125f);
  EXPECT_FLOAT_EQ(seen[2], -30.90625f);
  EXPECT_FLOAT_EQ(seen.back(), -31.f) << "the end snaps to the target";
}

TEST_F(StackDistance, ASecondItemMidChangeStartsFromTheRigsDepthNotTheFirstStart) {
  ItemsCollection* stack = MakeStack();
  auto* d = MakeChanger(stack, 1.f, engine::AnimationCurve::Constant(0, 1, 0.5f));
  Pick(stack, 1);  // target -30.5; at once -30.25
  Step(2);        // -30.375, -30.4375
  ASSERT_FLOAT_EQ(depth(), -30.4375f);
  Pick(stack, 1);  // target -31: half of the gap from -30.4375
  // The gap from -30.4375 to -31 is 0.5625, and half of it is 0.28125, which gives -30.71875. Had
  // the new change begun at the first one's start of -30, the rig would jump back to -30.5.
  EXPECT_FLOAT_EQ(depth(), -30.71875f);
  EXPECT_FLOAT_EQ(d->TargetPosition().z, -31.f);
  // Two seconds for a change of one second, so it has surely ended and the running flag must be
  // down.
  Step(120);
  EXPECT_FLOAT_EQ(depth(), -31.f);
  EXPECT_FALSE(d->IsChanging());
}

TEST_F(StackDistance, RemovingItemsBringsTheCameraCloserAgain) {
  ItemsCollection* stack = MakeStack();
  std::vector<Item*> carried;
  for (int i = 0; i < 6; ++i) {
    carried.push_back(MakeItem());
    stack->RegisterItem(carried.back(), true);
    stack->AddItem(carried.back());
  }
  // The stack is filled before the changer exists, so the changer begins at 30 + 6 * 0.5 = 33
  // away. After four removals two items are left, which makes 31.
  MakeChanger(stack, 0.2f, engine::AnimationCurve::Linear(0, 0, 1, 1));
  ASSERT_FLOAT_EQ(depth(), -33);
  for (int i = 0; i < 4; ++i) stack->RemoveItem(carried[static_cast<size_t>(i)]);
  Step(30);
  EXPECT_FLOAT_EQ(depth(), -31);
}

TEST_F(StackDistance, WhileDisabledItIgnoresTheStackAndSnapsWhenEnabledAgain) {
  ItemsCollection* stack = MakeStack();
  auto* d = MakeChanger(stack, 0.2f, engine::AnimationCurve::Linear(0, 0, 1, 1));
  // Only the component is switched off here, not its object. The 30 frames that follow are longer
  // than the 12 of a 0.2 s change, so a change wrongly started by the four picks would show in
  // full.
  d->SetEnabled(false);
  Pick(stack, 4);
  Step(30);
  EXPECT_FLOAT_EQ(depth(), -30);
  // The changes missed meanwhile are made up at once from the present count, 30 + 4 * 0.5 = 32,
  // with no frame run and no glide.
  d->SetEnabled(true);
  EXPECT_FLOAT_EQ(depth(), -32);
}

TEST_F(StackDistance, ARigDestroyedMidChangeEndsTheChangeQuietly) {
  ItemsCollection* stack = MakeStack();
  auto* d = MakeChanger(stack, 1.f, engine::AnimationCurve::Linear(0, 0, 1, 1));
  Pick(stack, 1);
  // The changer holds the eye's transform and is one step into a change of a second. It must find
  // the transform gone on its next step, end the change, and later also take a new count without a
  // rig.
  world->Destroy(eye);
  Step(3);
  EXPECT_FALSE(d->IsChanging());
  Pick(stack, 1);  // nothing to move any more
  Step();
}

// --- Effects ------------------------------------------------------------------------------------------------

TEST_F(FeedbackCamera, FxPlayerPlaysAndStopsEveryEffectOfItsSet) {
  world->BeginBuild();
  std::vector<engine::ParticleSystem*> fx;
  for (int i = 0; i < 3; ++i) {
    auto* ps = world->CreateGameObject("Fx")->AddComponent<engine::ParticleSystem>();
    // Off by default here, so an effect that emits later can only have been started by PlayEffect.
    ps->playOnEnable = false;
    // 600 particles a second are 10 in a frame, so three frames are ample for some to be out.
    ps->rateOverTime = 600;
    fx.push_back(ps);
  }
  auto* player = world->CreateGameObject("FxPlayer")->AddComponent<FxPlayer>();
  // The set holds two kinds of gap: an entry that was never filled and, after the destruction
  // below, one whose effect has gone. Both must be passed over without ending the walk, since
  // fx[1] comes after the first gap. fx[2] itself is not touched again after that.
  player->_fxSet = {fx[0], nullptr, fx[1], fx[2]};
  world->EndBuild();
  world->Destroy(fx[2]->gameObject());
  Step();  // one entry of the set is gone now

  player->PlayEffect();
  EXPECT_TRUE(fx[0]->isEmitting());
  EXPECT_TRUE(fx[1]->isEmitting());
  Step(3);
  EXPECT_GT(fx[0]->particleCount(), 0u);
  player->StopEffect();
  EXPECT_FALSE(fx[0]->isEmitting());
  EXPECT_FALSE(fx[1]->isEmitting());
  EXPECT_GT(fx[0]->particleCount(), 0u) << "particles already out live on";
}

// --- Shake --------------------------------------------------------------------------------------------------

struct ShakeCase {
  const char* name;
  bool onlyVisible;
  int renderer;  // 0 none, 1 in view, 2 behind the camera
  bool shakes;
};
// GoogleTest looks this function up by the type of its argument, so it has to stay in the same
// namespace as ShakeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ShakeCase& c, std::ostream* os) { *os << c.name; }

class ShakeGate : public FeedbackCamera, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeGate, ShakesUnlessOnlyVisibleAndTheRendererIsOffScreen) {
  const ShakeCase& c = GetParam();
  // Without a camera nothing could be in view, and the visible rows would fail for the wrong
  // reason.
  world->CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
  world->BeginBuild();
  auto* source = world->CreateGameObject("Impulse")->AddComponent<engine::CameraImpulseSource>();
  engine::MeshRenderer* renderer = nullptr;
  if (c.renderer) {
    engine::GameObject* box = world->CreateGameObject("Press");
    box->transform().SetPosition({0, 0, c.renderer == 1 ? 10.f : -10.f});
    renderer = box->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Box({1, 1, 1}), nullptr);
  }
  auto* shaker = world->CreateGameObject("Shaker")->AddComponent<CamShakePlayer>();
  shaker->_impulseSource = source;
  shaker->_renderer = renderer;
  shaker->_onlyVisibleShake = c.onlyVisible;
  world->EndBuild();
  Step();  // visibility is known from the end of the first frame

  shaker->Shake();
  // There may be no brain at all if nothing has shaken, so null counts as no shake. A row that
  // should shake needs a brain with exactly one impulse.
  const engine::CameraBrain* brain = engine::CameraBrain::Find(*world);
  EXPECT_EQ(brain && brain->impulseCount() == 1, c.shakes);
}

INSTANTIATE_TEST_SUITE_P(
    Visibility, ShakeGate,
    ::testing::Values(ShakeCase{"always, on screen", false, 1, true}, ShakeCase{"always, off screen", false, 2, true},
                      ShakeCase{"always, no renderer", false, 0, true},
                      ShakeCase{"only visible, on screen", true, 1, true},
                      ShakeCase{"only visible, off screen", true, 2, false},
                      ShakeCase{"only visible, no renderer", true, 0, false}),
    [](const ::testing::TestParamInfo<ShakeCase>& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores here, so "always, on screen"
      // becomes "always__on_screen". The cast matters because std::isalnum is undefined for a
      // negative char.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(FeedbackCamera, AShakeWithoutASourceDoesNothing) {
  auto* shaker = world->CreateGameObject("Shaker")->AddComponent<CamShakePlayer>();
  shaker->Shake();
  // The brain is not there until it is needed, so its absence shows that the call ended before it
  // reached the impulse code.
  EXPECT_EQ(engine::CameraBrain::Find(*world), nullptr);
}

// --- Vibration switch ------------------------------------------------------------------------------------------

class Vibration : public FeedbackCamera {
 protected:
  void SetUp() override {
    FeedbackCamera::SetUp();
    // With no platform instance set, the pulses end up in the recorder, where the tests can count
    // them. The switch and the recorder are shared by the whole process, so they are reset both
    // here and in TearDown.
    engine::IHaptics::SetInstance(nullptr);
    engine::Haptics::Recorder().Reset();
  }
  void TearDown() override {
    // A test may end with the vibration off, and a later test in the same process would then find
    // its pulses swallowed.
    engine::Haptics::SetEnabled(true);
    engine::Haptics::Recorder().Reset();
    FeedbackCamera::TearDown();
  }
  Core::UI::VibrationSettings* MakePanel() {
    world->BeginBuild();
    engine::GameObject* b = engine::CreateUIObject(*world, "VibrationButton");
    b->AddComponent<engine::Image>();
    button = b->AddComponent<engine::Button>();
    icon = engine::CreateUIObject(*world, "VibrationIcon", &b->transform())->AddComponent<engine::Image>();
    // A sprite that neither state uses, so that "vibration_on" can only have been written by the
    // panel.
    icon->sprite = "unset";
    auto* s = world->CreateGameObject("Settings")->AddComponent<Core::UI::VibrationSettings>();
    s->_switchButton = button;
    s->_statusIcon = icon;
    s->_enableSprite = "vibration_on";
    s->_disableSprite = "vibration_off";
    world->EndBuild();
    // The panel gets one frame to start, so the tests begin with the switch and the icon already
    // set by it.
    Step();
    return s;
  }
  engine::Button* button = nullptr;
  engine::Image* icon = nullptr;
};

TEST_F(Vibration, StartsOnAndEachTapFlipsTheSwitchAndTheIcon) {
  engine::Haptics::SetEnabled(false);  // left off by an earlier run of the panel
  auto* s = MakePanel();
  EXPECT_TRUE(engine::Haptics::IsEnabled());
  EXPECT_TRUE(s->EnableVibration());
  EXPECT_EQ(icon->sprite, "vibration_on");

  button->onClick.Raise();
  EXPECT_FALSE(engine::Haptics::IsEnabled());
  EXPECT_EQ(icon->sprite, "vibration_off");
  engine::Haptics::Medium();
  EXPECT_EQ(engine::Haptics::Recorder().total(), 0u) << "switched off: the pulse never plays";

  button->onClick.Raise();
  EXPECT_TRUE(engine::Haptics::IsEnabled());
  EXPECT_EQ(icon->sprite, "vibration_on");
  engine::Haptics::Medium();
  // The total is one and not two: the pulse asked for while the switch was off is dropped, not
  // kept for later.
  EXPECT_EQ(engine::Haptics::Recorder().total(), 1u);
}

TEST_F(Vibration, ADestroyedPanelNoLongerListensToItsButton) {
  auto* s = MakePanel();
  world->Destroy(s->gameObject());
  Step();
  // The button is still there, and a handler left on it would turn the vibration off. It was on
  // when the panel started, so still on means that nobody answered.
  button->onClick.Raise();
  EXPECT_TRUE(engine::Haptics::IsEnabled());
}

// --- Version label -----------------------------------------------------------------------------------------------

struct VersionCase {
  bool version, sample;
  const char* bucket;
  std::string text;
};

class VersionLabel : public FeedbackCamera, public ::testing::WithParamInterface<VersionCase> {
 protected:
  void TearDown() override {
    // The global instance points at the fixture's own sdk member, so it must be cleared before the
    // fixture is destroyed. Otherwise the next reader would follow a dangling pointer.
    engine::IPublisherSdk::SetInstance(nullptr);
    FeedbackCamera::TearDown();
  }
  engine::LocalPublisherSdk sdk;
};

TEST_P(VersionLabel, ShowsTheVersionAndTheBucketAsAsked) {
  const VersionCase& c = GetParam();
  sdk.SetBucket(c.bucket);
  // The sdk is in place before the viewer is built, and its bucket is set before that, so the
  // viewer finds both whenever it first asks.
  engine::IPublisherSdk::SetInstance(&sdk);
  world->BeginBuild();
  auto* text = engine::CreateUIObject(*world, "Version")->AddComponent<engine::Text>();
  auto* viewer = world->CreateGameObject("Viewer")->AddComponent<Core::UI::VersionNameViewer>();
  viewer->_text = text;
  viewer->_viewVersionName = c.version;
  viewer->_viewSampleName = c.sample;
  world->EndBuild();
  Step();
  EXPECT_EQ(text->text, c.text);
}

// The table below uses this string while the program starts. Such objects are set up from top to
// bottom within a file, so the definition must stay above it.
const std::string kV = Core::UI::kApplicationVersion;
// The version brings its trailing space along even when no bucket follows, hence kV + " " in the
// third row. An empty bucket is shown as Default, and with both flags off the text is empty.
INSTANTIATE_TEST_SUITE_P(Labels, VersionLabel,
                         ::testing::Values(VersionCase{true, true, "", kV + " Default"},
                                           VersionCase{true, true, "NoPressButton30", kV + " NoPressButton30"},
                                           VersionCase{true, false, "Adnotification", kV + " "},
                                           VersionCase{false, true, "Adnotification", "Adnotification"},
                                           VersionCase{false, true, "", "Default"},
                                           VersionCase{false, false, "Adnotification", ""}));

// --- Zoom view --------------------------------------------------------------------------------------------------

TEST_F(FeedbackCamera, TheZoomViewTakesOverTheMainCameraAndGivesItBack) {
  auto* camera = world->CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
  world->BeginBuild();
  engine::GameObject* follow = world->CreateGameObject("FollowCamera");
  follow->transform().SetPosition({0, 14, -11});
  follow->AddComponent<engine::VirtualCamera>()->priority = 10;
  engine::GameObject* zoomCam = world->CreateGameObject("PressZoomCamera");
  zoomCam->transform().SetPosition({8, 5, 2});
  zoomCam->AddComponent<engine::VirtualCamera>()->priority = 20;
  // The zoom view has the higher priority and would win from the start, so it has to be inactive
  // while the follow view takes the camera.
  zoomCam->SetActive(false);
  auto* zoom = world->CreateGameObject("Zoom")->AddComponent<IdleByTovrin::GameLogic::ZoomCamera>();
  zoom->_zoomCam = zoomCam;
  world->EndBuild();
  Step();
  ASSERT_EQ(camera->transform().position(), engine::Vector3(0, 14, -11));

  zoom->SetEnable(true);
  // The camera blends from one view to the other, and a second is enough for it to arrive. The
  // positions are therefore compared with a small tolerance, whereas the first view is taken
  // exactly and at once.
  Step(60);
  EXPECT_LT(engine::Distance(camera->transform().position(), {8, 5, 2}), 1e-4f);
  zoom->SetEnable(false);
  Step(60);
  EXPECT_LT(engine::Distance(camera->transform().position(), {0, 14, -11}), 1e-4f);
}

// --- The yard's view -------------------------------------------------------------------------------------------

// The rig as the yard builds it: a pitched rig chasing the player with a follower, the lens on its
// child, the stack on the player's back, one upgrade level; then the yard's camera is added.
class YardView : public FeedbackCamera {
 protected:
  static constexpr int kCapacity = 10;  // the most the player ever carries
  static constexpr float kTallest = 1.2f;  // a whole car, the tallest item

  void SetUp() override {
    FeedbackCamera::SetUp();
    engine::Screen::SetSize(540, 960);
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    // The save service is registered before the level is made, because the SaveableVariable built
    // below depends on it.
    services().RegisterSingle<Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin>(
        std::make_unique<Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin>());
    world->BeginBuild();
    player = world->CreateGameObject("Player");
    player->transform().SetPosition({0, 0, -3});
    engine::GameObject* stackGo = world->CreateGameObject("PlayerStack", &player->transform());
    stackGo->transform().SetLocalPosition({0, 1.05f, -1.05f});
    stack = stackGo->AddComponent<ItemsCollection>();
    stack->_size = kCapacity;
    rig = world->CreateGameObject("CameraRig");
    rig->transform().SetPosition({0, 0, -3});
    rig->transform().SetEulerAngles({50, 0, 0});
    rig->AddComponent<Internal::Utils::Follower>()->_followTarget = &player->transform();
    lens = world->CreateGameObject("Main Camera", &rig->transform());
    lens->transform().SetLocalPosition({0, 0, -17});
    lens->transform().SetLocalEulerAngles({-7, 0, 0});
    camera = lens->AddComponent<engine::Camera>();
    level = world->CreateGameObject("PlayerLevel")->AddComponent<IdleByTovrin::GameLogic::SaveableVariable>();
    level->_valueName = "YardViewLevel";
    level->_maxValue = 3;
    // It is given only the world, so it has to find the rig, the lens, the stack and the level
    // there by itself. That is why it comes after all of them, yet still inside the build bracket,
    // before any of them starts.
    content::AddYardCamera(*world);
    world->EndBuild();
    Step();
  }
  void TearDown() override {
    engine::Screen::SetSize(540, 960);
    FeedbackCamera::TearDown();
  }
  // Counts the impulses still running, not all there have been, so it falls back to 0 as a shake
  // dies away.
  size_t Shakes() const {
    const engine::CameraBrain* brain = engine::CameraBrain::Find(*world);
    return brain ? brain->impulseCount() : 0;
  }

  engine::GameObject* player = nullptr;
  engine::GameObject* rig = nullptr;
  engine::GameObject* lens = nullptr;
  engine::Camera* camera = nullptr;
  ItemsCollection* stack = nullptr;
  IdleByTovrin::GameLogic::SaveableVariable* level = nullptr;
};

TEST_F(YardView, TheRigFollowsThePlayerAsAVirtualCameraAtTheTunedDistance) {
  // The follower that SetUp put on the rig must be gone. If it stayed, it and the virtual camera
  // would both move the same view.
  EXPECT_EQ(rig->GetComponent<Internal::Utils::Follower>(), nullptr) << "one chaser only";
  EXPECT_EQ(lens->transform().parent(), nullptr);
  const auto* view = rig->GetComponent<engine::VirtualCamera>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isLive());
  const float d = content::YardCamera().baseDistance;
  // The player covers 120 * 0.1 = 12 units along x. The check asks only for more than 5, which
  // leaves room for a camera that trails behind.
  for (int i = 0; i < 120; ++i) {
    player->transform().Translate({0.1f, 0, 0.05f});
    Step();
  }
  EXPECT_GT(camera->transform().position().x, 5.f) << "the camera went along";
  Step(120);  // the player stands still; the chase settles
  EXPECT_NEAR(engine::Distance(camera->transform().position(), player->transform().position()), d, 1e-3f);
  // The lens is tilted 7 degrees up from the rig's tuned pitch.
  EXPECT_LT(engine::Angle(camera->transform().rotation(), engine::Euler(content::YardCamera().pitch - 7, 0, 0)), 0.01f)
      << "the rig's pitch and the lens's tilt are kept";
}

TEST_F(YardView, EveryStackHeightStaysInFrameAndLooksTallerAsItGrows) {
  float lastHeight = 0;
  // One stack grows through the whole loop and is not rebuilt, so each round adds a single item to
  // the last. It starts at zero to cover the bare player too.
  for (int n = 0; n <= kCapacity; ++n) {
    SCOPED_TRACE(n);
    if (n > 0) {
      Item* item = MakeItem();
      stack->RegisterItem(item, true);
      stack->AddItem(item);
    }
    // The camera backs away over several frames after each item, so the frame is measured only
    // once that has settled.
    Step(90);
    const engine::Vector3 stackBase = stack->transform().position();
    // The stack is taken at its worst, as if each item were the tallest one, with 0.3 to spare on
    // top. Ten items reach 10 * 1.2 + 0.3 = 12.3 above the base.
    const engine::Vector3 top = stackBase + engine::Vector3(0, kTallest * static_cast<float>(n) + 0.3f, 0);
    const engine::Vector3 feet = camera->WorldToViewportPoint(player->transform().position());
    const engine::Vector3 head = camera->WorldToViewportPoint(top);
    for (const engine::Vector3& v : {feet, head}) {
      // Viewport coordinates run from 0 to 1 across the screen, so these bounds keep a margin of a
      // tenth at the sides and a little less above and below.
      EXPECT_GT(v.x, 0.1f);
      EXPECT_LT(v.x, 0.9f);
      EXPECT_GT(v.y, 0.08f);
      EXPECT_LT(v.y, 0.92f);
    }
    const float height = head.y - camera->WorldToViewportPoint(stackBase).y;
    if (n > 0) {
      // The camera moves back with each item, which shrinks the stack on screen. Each item must
      // still add over a hundredth of the screen's height, so a distance step that eats up the
      // growth fails here.
      EXPECT_GT(height, lastHeight + 0.01f) << "the growth is visible";
    }
    lastHeight = height;
  }
}

TEST_F(YardView, AnUpgradeBoughtShakesTheViewButTheReplayAtStartDoesNot) {
  level->SetValue(1);  // as a load would, in the first second
  EXPECT_EQ(Shakes(), 0u);
  // 70 frames are a little over a second, which takes the level past the time in which a change
  // still counts as loading.
  Step(70);
  level->SetValue(2);
  EXPECT_EQ(Shakes(), 1u);
  // The first shake has to die away, or its impulse would be mistaken for one set off by the
  // writes that follow.
  Step(30);
  ASSERT_EQ(Shakes(), 0u);
  level->SetValue(2);  // written again, not raised
  level->SetValue(1);
  EXPECT_EQ(Shakes(), 0u);
  // From 1 to 3 is a rise of two levels in a single write, and it gives one shake, not two.
  level->SetValue(3);
  EXPECT_EQ(Shakes(), 1u);
}

// --- Steering through the HUD ----------------------------------------------------------------------------------

// The real start-up: bootstrap scene, curtain, yard, HUD. The HUD's joystick is the only thing that
// turns a drag into the input service's axis.
class HudSteering : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::Screen::SetSize(540, 960);
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    // The cache is shared by the process and may hold assets read by an earlier test. It is
    // emptied after the root is set and before loading, so everything is read from this root.
    engine::DataAssets::ClearCache();
    content::LoadDataAssets();
    events = std::make_unique<engine::EventSystem>(*world);
    // The scenes must be registered before the first one is asked for by its index. Loading is
    // asynchronous, so nothing of it is there until frames have run.
    content::RegisterContent(*world);
    world->LoadSceneAsync(0);
  }
  void TearDown() override {
    // The event system was built on the world and refers to it, so it has to go first.
    events.reset();
    GameTest::TearDown();
  }
  // Runs one frame with the pointer in a given state. The pointer is set after BeginFrame and
  // before the tick, so the tick sees it as this frame's input. A drag takes two calls, a press
  // and then a move with the pointer still down.
  void Frame(bool down, engine::Vector2 p) {
    engine::Input& in = engine::Input::Instance();
    in.BeginFrame();
    in.SetPointer(down, p);
    world->Tick(1.f / 60.f);
  }
  engine::Vector2 Axis() {
    return services().Single<Internal::Infrastructure::Services::Input::IInputService>()->Axis();
  }
  std::unique_ptr<engine::EventSystem> events;
};

TEST_F(HudSteering, ADragOnTheYardSteersOnceTheCurtainIsGone) {
  Step(5);
  ASSERT_NE(world->FindObjectOfType<engine::FloatingJoystick>(true), nullptr) << "the HUD carries the joystick";
  // The curtain still covers the screen: it takes the press.
  Frame(true, {270, 400});
  Frame(true, {370, 400});
  EXPECT_EQ(Axis(), engine::Vector2(0, 0));
  // The finger is lifted before the wait. A press that the curtain took must not carry over, so
  // the drag after it has to begin with a press of its own.
  Frame(false, {370, 400});
  Step(120);
  // The same drag as before, 100 pixels straight to the right, so only the curtain's absence can
  // explain the different result. With no vertical part, the y axis must stay at 0.
  Frame(true, {270, 400});
  Frame(true, {370, 400});
  EXPECT_GT(Axis().x, 0.5f);
  EXPECT_NEAR(Axis().y, 0, 1e-5f);
  // Letting go has to bring the axis back to the centre in the same frame, or the player would
  // keep walking.
  Frame(false, {370, 400});
  EXPECT_EQ(Axis(), engine::Vector2(0, 0));
}

}  // namespace
