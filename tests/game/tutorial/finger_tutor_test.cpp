// The garage's pointing finger: its queue played once in order, breaking off at a touch, the timing of
// pauses and glides, the scale of taps and presses, gliding after a moving object, and the queue each
// finger step builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/camera.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/cards/group_viewer.h"
#include "game/tutorial/finger_steps.h"
#include "game/tutorial/finger_tutor.h"

namespace {

using Assets::Core::Tutor::ChangeColorStep;
using Assets::Core::Tutor::CollapseTutor;
using Assets::Core::Tutor::FingerStep;
using Assets::Core::Tutor::FingerTutor;
using Assets::Core::Tutor::Pump1;
using Assets::Core::Tutor::SpoilerStep;
using Assets::Core::Tutor::StepTap;
using Assets::Core::UI::DetailItemUiControl;
using Assets::Core::UI::GroupViewer;
using Kind = FingerTutor::MoveKind;
using engine::Vector2;
using engine::Vector3;

// One frame at 60 per second, about 0.0167 s, so a 0.25 s pause is 15 frames and a 0.5 s glide is
// 30.
constexpr float kFrame = 1.f / 60.f;

// Holds one canvas, one tutor with its finger, and a counter raised by the tutor's end action. A
// test queues moves, calls Run and ticks frames by hand until the counter changes, so time
// advances in fixed steps and results can be compared in frames.
class FingerTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // With this size the pointer position used in Frame, (540, 960), is the middle of the screen.
    engine::Input::Instance().SetScreenSize(1080, 1920);
    world->BeginBuild();  // as a scene is loaded: the tutor wakes with its fields set
    canvas = engine::CreateCanvas(*world, "Canvas");
    engine::GameObject* holder = engine::CreateUIObject(*world, "FingerHolder", &canvas->transform());
    holder->GetComponent<engine::RectTransform>()->StretchToParent();
    engine::GameObject* finger = engine::CreateUIObject(*world, "Finger", &holder->transform());
    finger->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {120, 160});
    finger->AddComponent<engine::Image>()->raycastTarget = false;
    tutor = holder->AddComponent<FingerTutor>();
    tutor->_pointFinger = &finger->transform();
    tutor->_moveSpeed = 0.5f;
    // The action stays registered from one play to the next, so tests that play more than once set
    // the counter back to 0 instead of registering again.
    tutor->DoOnComplited([this] { ++completed; });
    world->EndBuild();
  }

  engine::GameObject* Finger() const { return tutor->_pointFinger->gameObject(); }
  bool Shown() const { return Finger()->activeSelf(); }
  Vector3 Scale() const { return tutor->_pointFinger->localScale(); }

  // A spot on the canvas, its centre at p (canvas space).
  engine::Transform* Spot(const std::string& name, Vector2 p) {
    engine::GameObject* go = engine::CreateUIObject(*world, name, &canvas->transform());
    go->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {40, 40}, p);
    return &go->transform();
  }

  // One frame with the pointer held or not.
  void Frame(bool down = false) {
    // The pointer is set before the tick, so the tutor sees this frame's touch in the same frame.
    engine::Input::Instance().BeginFrame();
    engine::Input::Instance().SetPointer(down, {540, 960});
    world->Tick(kFrame);
  }
  // Frames until the action ran (at most max); the number run.
  int UntilDone(int max = 2000, bool down = false) {
    // Returns 0 at once when completed is already set, so a second play needs the counter reset
    // first. A result equal to max can mean that the play did not end; callers check completed
    // when that matters.
    int n = 0;
    while (completed == 0 && n < max) {
      Frame(down);
      ++n;
    }
    return n;
  }
  // Game seconds from Run to the action for this queue.
  float Duration(const std::function<void(FingerTutor&)>& queue) {
    // The counter and the queue are both reset, so calls don't affect one another. The result is a
    // whole number of frames and includes the frames the tutor spends starting and ending; tests
    // subtract the time of an empty pause to remove them. The cap of 2000 frames is about 33 s.
    completed = 0;
    tutor->Clear();
    queue(*tutor);
    tutor->Run();
    return static_cast<float>(UntilDone()) * kFrame;
  }

  static void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
  }

  engine::Canvas* canvas = nullptr;
  FingerTutor* tutor = nullptr;
  int completed = 0;
};

// Records the finger's position in every visible frame and then checks the order of events from
// the recorded path. The limit of 600 frames, 10 s, keeps a play that never ends from hanging the
// test.
TEST_F(FingerTest, PlaysTheQueueOnceInOrderThenHidesAndRunsTheAction) {
  const Vector3 a{-300, 200, 0}, b{250, -400, 0};
  EXPECT_FALSE(Shown()) << "hidden while idle";
  tutor->SetPosition(a).Wait(0.25f).MoveToPoint(b).Wait(0.25f);
  tutor->Run();
  // Each frame's position: the start out of view, a, the glide, b.
  std::vector<Vector3> seen;
  while (completed == 0 && seen.size() < 600) {
    Frame();
    if (Shown()) seen.push_back(tutor->FingerPosition());
  }
  ASSERT_EQ(completed, 1);
  ASSERT_GE(seen.size(), 4u);
  ExpectNear(seen.front(), FingerTutor::RestPoint);
  size_t atA = 0, atB = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Index 0 stands for "not found yet". That works because the first visible frame shows the
    // rest point, so neither spot can be met at index 0.
    if (!atA && glm::length(seen[i] - a) < 1e-2f) atA = i;
    if (!atB && glm::length(seen[i] - b) < 1e-2f) atB = i;
  }
  ASSERT_GT(atA, 0u);
  ASSERT_GT(atB, atA) << "the glide comes after the jump";
  // The 0.25 s pause holds the finger on a, then a 0.5 s glide; each move starts a frame after the last.
  const float between = static_cast<float>(atB - atA) * kFrame;
  // In frames, the bounds are 45 - 1 = 44 and 45 + 6 = 51 between reaching a and reaching b.
  EXPECT_GE(between, 0.25f + 0.5f - kFrame);
  EXPECT_LE(between, 0.25f + 0.5f + 6 * kFrame);
  // The distance to b may not grow from one frame to the next, which rules out overshooting or
  // turning back. The index i + 1 goes no further than atB, so it stays inside the list.
  for (size_t i = atA; i < atB; ++i) EXPECT_LE(glm::length(seen[i + 1] - b), glm::length(seen[i] - b) + 1e-3f);
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(tutor->Queue().empty());
  EXPECT_FALSE(tutor->IsPlaying());
  // Another 2 s of frames would show a queue that started over or an action that ran twice.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(completed, 1) << "the queue plays once";
  EXPECT_FALSE(Shown());
}

// With break-on-touch the first frame with the screen held ends the play; without it, nothing does.
TEST_F(FingerTest, BreaksOffAtATouchOnlyWhenAskedTo) {
  // A touch in the middle of a long pause.
  tutor->SetPosition(Vector3{0, 0, 0}).Wait(10).OneTap().BreakeWhenMouseDown().Run();
  // Half a second, well inside the 10 s pause, so the play cannot have ended by itself.
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(completed, 0);
  EXPECT_TRUE(Shown());
  Frame(true);
  // UntilDone returns 0 if the touched frame already ended the play; up to 3 more frames are
  // allowed.
  const int frames = UntilDone(10);
  EXPECT_EQ(completed, 1);
  EXPECT_LE(frames, 3);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(tutor->WaitsForTouch()) << "Stop clears the flag";

  // Held when the play starts: over in the first frames, before the first move placed the finger.
  completed = 0;
  const Vector3 spot{100, 100, 0};
  tutor->Clear();
  tutor->SetPosition(spot).Wait(10).BreakeWhenMouseDown().Run();
  int held = 0;
  bool shownAtSpot = false;
  while (completed == 0 && held < 10) {
    Frame(true);
    ++held;
    // The flag stays set once raised, so a single frame with the finger on the spot is enough to
    // fail the check below.
    shownAtSpot |= Shown() && glm::length(tutor->FingerPosition() - spot) < 1.f;
  }
  EXPECT_EQ(completed, 1);
  EXPECT_LE(held, 4);
  EXPECT_FALSE(shownAtSpot) << "the animation was not shown";

  // Without break-on-touch a held screen changes nothing: the queue plays its whole length.
  completed = 0;
  tutor->Clear();
  tutor->SetPosition(spot).Wait(0.5f).Run();
  for (int i = 0; i < 20; ++i) Frame(true);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(Shown());
  // The pointer stays held here too, so the whole pause is played under a touch.
  const int rest = UntilDone(200, true);
  EXPECT_EQ(completed, 1);
  // A 0.5 s pause is 30 frames. The 20 already run count toward it, so rest has to be more than
  // 10.
  EXPECT_GT(20 + rest, 30) << "the 0.5 s pause ran to its end";
}

TEST_F(FingerTest, PausesLastTheirDurationAndAPauseOfZeroEndsAtOnce) {
  // A zero pause measures the frames any play costs, and is the baseline for the durations below.
  // A negative pause has to cost exactly the same.
  const float none = Duration([](FingerTutor& f) { f.Wait(0); });
  EXPECT_FLOAT_EQ(Duration([](FingerTutor& f) { f.Wait(-1); }), none);
  // A jump ends in the next frame, a zero pause in its own.
  EXPECT_LT(none, Duration([](FingerTutor& f) { f.SetPosition(Vector3{0, 0, 0}); }));
  for (float d : {0.25f, 1.f}) {
    SCOPED_TRACE(d);
    // Ending on a whole frame can shift a pause slightly; 1.5 frames, 0.025 s, are allowed for
    // that.
    EXPECT_NEAR(Duration([d](FingerTutor& f) { f.Wait(d); }) - none, d, 1.5f * kFrame);
  }
}

TEST_F(FingerTest, AGlideTakesMoveSpeedSecondsAndJumpsWhenItIsZero) {
  const Vector3 from{-400, 0, 0}, to{400, 300, 0};
  // The field is a duration in seconds, not a speed: 0.5 makes a glide last half a second, and 0
  // leaves no time in between, so the finger goes straight to the end point.
  tutor->_moveSpeed = 0;
  tutor->SetPosition(from).MoveToPoint(to).Wait(1).Run();
  std::vector<Vector3> seen;
  for (int i = 0; i < 20; ++i) {
    Frame();
    if (Shown()) seen.push_back(tutor->FingerPosition());
  }
  // No frame shows the finger between the two spots.
  bool reachedFrom = false, reachedTo = false;
  for (const Vector3& p : seen) {
    const bool atFrom = glm::length(p - from) < 1e-2f, atTo = glm::length(p - to) < 1e-2f;
    const bool atRest = glm::length(p - FingerTutor::RestPoint) < 1e-2f;
    EXPECT_TRUE(atFrom || atTo || atRest) << p.x << "," << p.y;
    reachedFrom |= atFrom;
    // Runs after reachedFrom is updated, so the end point counts only once the finger has been at
    // the start point. Arriving in the wrong order would fail.
    reachedTo |= atTo && reachedFrom;
  }
  EXPECT_TRUE(reachedTo);

  // The first queue sets the duration back to 0.5, since the test set it to 0 above. C++ may
  // evaluate the two Duration calls in either order, which is fine because each resets the counter
  // and the queue.
  EXPECT_NEAR(Duration([](FingerTutor& f) {
                f._moveSpeed = 0.5f;
                f.MoveToPoint({100, 100, 0});
              }) - Duration([](FingerTutor& f) { f.Wait(0); }),
              0.5f, 1.5f * kFrame);
}

// Taps change the height only, double taps and press-and-release width and height alike, from whatever
// scale the finger had; after each the scale is exactly (1, 1, 1).
struct CurveCase {
  const char* name;
  Kind kind;
  bool width;  // x changes with y
};

// FingerTest is already a gtest fixture, so the parameter support is added through
// WithParamInterface instead of TestWithParam, which would bring in a second Test base.
class FingerCurves : public FingerTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(FingerCurves, ScaleTheirAxesAndEndAtExactlyOne) {
  const CurveCase& c = GetParam();
  // A flat curve of 0.4 that lasts 0.5 s. Its value is added to the scale the finger had, so a
  // height of 2 becomes 2.4.
  const engine::AnimationCurve curve = engine::AnimationCurve::Constant(0, 0.5f, 0.4f);
  tutor->_oneTapCurve = tutor->_doubleTapCurve = tutor->_holdTapCurve = curve;
  // Starting away from 1 shows that the curve builds on the current scale, and the different depth
  // of 3 shows whether z was touched. It also makes the final reset to (1, 1, 1) a visible change.
  tutor->_pointFinger->SetLocalScale({2, 2, 3});
  tutor->Wait(0);
  switch (c.kind) {
    case Kind::Tap: tutor->OneTap(); break;
    case Kind::DoubleTap: tutor->DoubleTap(); break;
    default: tutor->HoldAndUp(); break;
  }
  tutor->Wait(1);
  tutor->Run();
  bool grew = false;
  // 90 frames are 1.5 s, against a curve of 0.5 s.
  for (int i = 0; i < 90; ++i) {
    Frame();
    const Vector3 s = Scale();
    // This must come before the depth check, because the closing reset also brings z from 3 to 1.
    if (s == Vector3(1, 1, 1)) break;
    EXPECT_FLOAT_EQ(s.z, 3) << "depth never changes";
    // The threshold skips frames in which the curve is not acting yet and the height is still 2.
    if (s.y > 2.01f) {
      grew = true;
      if (c.width)
        EXPECT_FLOAT_EQ(s.x, s.y);
      else
        EXPECT_FLOAT_EQ(s.x, 2);
      EXPECT_LE(s.y, 2 + 0.4f + 1e-4f);
    }
  }
  // Without this the checks inside the loop could be skipped altogether and the test would still
  // pass.
  EXPECT_TRUE(grew);
  EXPECT_EQ(Scale(), Vector3(1, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Curves, FingerCurves,
                         ::testing::Values(CurveCase{"Tap", Kind::Tap, false}, CurveCase{"DoubleTap", Kind::DoubleTap, true},
                                           CurveCase{"HoldAndUp", Kind::PressAndRelease, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FingerTest, PressAndReleaseEndOnTheirExactScales) {
  // Pressing and releasing take 0.3 s each here, so there are frames between the end scales to
  // look at.
  tutor->_holdUpDuration = 0.3f;
  tutor->_pressScale = 0.8f;
  tutor->_pointFinger->SetLocalScale({1, 1, 1});
  tutor->Hold().Wait(0.2f).Up().Wait(0.2f).Run();
  std::vector<Vector3> seen;
  while (completed == 0 && seen.size() < 300) {
    Frame();
    seen.push_back(Scale());
  }
  // The comparison is exact on purpose: a press that stopped close to 0.8 would not be found.
  auto held = std::find(seen.begin(), seen.end(), Vector3(0.8f, 0.8f, 1));
  ASSERT_NE(held, seen.end()) << "pressed exactly to (0.8, 0.8, 1)";
  // On the way down the scale stays between 0.8 and 1 and shrinks evenly in width and height.
  for (auto it = seen.begin(); it != held; ++it) {
    EXPECT_GE(it->x, 0.8f);
    EXPECT_LE(it->x, 1.f);
    EXPECT_FLOAT_EQ(it->x, it->y);
  }
  EXPECT_EQ(seen.back(), Vector3(1, 1, 1));
  EXPECT_EQ(Scale(), Vector3(1, 1, 1));
}

// The target moves while the finger is on its way, so a glide that fixed its destination at the
// start would end in the wrong place.
TEST_F(FingerTest, GlidesToAnObjectWhereItIsEachFrame) {
  engine::Transform* spot = Spot("Moving", {-200, -200});
  auto* rt = spot->gameObject()->GetComponent<engine::RectTransform>();
  tutor->_moveSpeed = 0.5f;
  tutor->SetPosition(Vector3{0, 0, 0}).MoveToTransform(spot).Wait(5).Run();
  const Vector3 start = tutor->PositionOf(*spot);
  for (int i = 0; i < 60; ++i) {
    // 20 frames of (10, 5) move the spot by (200, 100), a distance of about 224, which is why the
    // check below expects more than 200. That takes a third of a second, within the 0.5 s glide.
    if (i < 20) rt->anchoredPosition += Vector2(10, 5);  // it walks away during the glide
    Frame();
  }
  const Vector3 where = tutor->PositionOf(*spot);
  EXPECT_GT(glm::length(where - start), 200.f);
  // After 60 frames, 1 s, the glide is over and the long pause still keeps the finger in view.
  ExpectNear(tutor->FingerPosition(), where, 0.05f);
  // The finger's pivot is on the spot's centre on screen.
  const Vector2 screenSpot = rt->screenRect().center();
  const auto* fingerRect = Finger()->GetComponent<engine::RectTransform>();
  const Vector2 screenFinger = fingerRect->screenRect().center();  // its pivot is its centre here
  EXPECT_NEAR(screenSpot.x, screenFinger.x, 0.05f);
  EXPECT_NEAR(screenSpot.y, screenFinger.y, 0.05f);
}

TEST_F(FingerTest, PointsAtA3DObjectWhereTheCameraShowsIt) {
  engine::GameObject* camGo = world->CreateGameObject("Camera");
  camGo->transform().SetPosition({0, 0, -10});
  auto* cam = camGo->AddComponent<engine::Camera>();
  engine::GameObject* thing = world->CreateGameObject("Thing");
  // The object is off the camera's axis in both directions, so a finger left at the middle of the
  // screen would fail both checks.
  thing->transform().SetPosition({1.5f, -2, 0});
  const Vector3 screen = cam->WorldToScreenPoint(thing->transform().position());
  tutor->SetPosition(&thing->transform()).Wait(1).Run();
  // A few frames let the jump happen; the 1 s pause after it keeps the finger there while it is
  // measured.
  for (int i = 0; i < 4; ++i) Frame();
  const auto* fingerRect = Finger()->GetComponent<engine::RectTransform>();
  EXPECT_NEAR(fingerRect->screenRect().center().x, screen.x, 0.05f);
  EXPECT_NEAR(fingerRect->screenRect().center().y, screen.y, 0.05f);
}

TEST_F(FingerTest, AStopFromOutsideRunsTheActionOnceAndAFreshRunReplacesAPlay) {
  tutor->Wait(10).Run();
  for (int i = 0; i < 5; ++i) Frame();
  // The stop itself has to run the action. The ten frames after it show that the interrupted play
  // does not run it a second time.
  tutor->Stop();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(completed, 1) << "the play it stopped does not stop again";

  completed = 0;
  tutor->Wait(10).Run();
  Frame();
  tutor->Clear();
  tutor->Wait(0.1f).Run();
  UntilDone(100);
  // 700 frames are about 11.7 s, longer than the 10 s pause that was replaced. If the old play
  // were still running, it would end in this time and raise the counter to 2.
  for (int i = 0; i < 700; ++i) Frame();
  EXPECT_EQ(completed, 1) << "the replaced play never ends with the action";
}

// --- the steps ---------------------------------------------------------------------------------------

// One move as the table writes it: its kind, and either a point, a target's name or a duration.
struct Expected {
  Kind kind = Kind::Pause;
  Vector3 point{0, 0, 0};
  const char* target = nullptr;
  float duration = 0;
};
// Fields that don't matter for a kind keep their defaults. The test compares the target's name
// when one is given, the point for jumps and glides without a target, and the duration for pauses.
Expected Move(Kind k, Vector3 p = {0, 0, 0}, const char* target = nullptr, float d = 0) {
  Expected e;
  e.kind = k;
  e.point = p;
  e.target = target;
  e.duration = d;
  return e;
}
Expected Jump(Vector3 p) { return Move(Kind::Jump, p); }
Expected JumpTo(const char* t) { return Move(Kind::Jump, {}, t); }
Expected GlideTo(const char* t) { return Move(Kind::Glide, {}, t); }
Expected Pause(float d) { return Move(Kind::Pause, {}, nullptr, d); }

// One row of the table: how to build the step, the queue it should make, and whether a touch
// should end it. The maker is a function because steps need the world of the running test, which
// does not exist when the table is set up. Writing class before FingerSteps declares the fixture's
// name ahead of its definition.
struct StepCase {
  const char* name;
  std::function<FingerStep*(class FingerSteps&)> make;
  std::vector<Expected> queue;
  bool breaksOnTouch;
};

// The helpers are public because the table's lambdas call them from outside the class; the tutor
// and Spot they pass on are protected in FingerTest.
class FingerSteps : public FingerTest, public ::testing::WithParamInterface<StepCase> {
 public:
  template <class T>
  T* Step() {
    engine::GameObject* go = world->CreateGameObject(GetParam().name);
    auto* step = go->AddComponent<T>();
    step->_fingerTutor = tutor;
    return step;
  }
  engine::Transform* Named(const char* name) { return Spot(name, {0, 0}); }
  FingerTutor* Tutor() { return tutor; }
  // Two cards are added although the cases point at Card0, so a step that took the last card
  // instead of the first would fail.
  GroupViewer* Row() {
    engine::GameObject* go = engine::CreateUIObject(*world, "Row", &canvas->transform());
    auto* row = go->AddComponent<GroupViewer>();
    row->_content = engine::CreateUIObject(*world, "Content", &go->transform())->GetComponent<engine::RectTransform>();
    for (const char* name : {"Card0", "Card1"})
      row->Add(engine::CreateUIObject(*world, name, &canvas->transform())->AddComponent<DetailItemUiControl>());
    return row;
  }
};

TEST_P(FingerSteps, BuildTheirQueueAndEndWithTheFinger) {
  const StepCase& c = GetParam();
  FingerStep* step = c.make(*this);
  int finished = 0;
  // Subscribed before the start, because a step may finish inside StartStep.
  step->FinishedStepEvent.Subscribe([&] { ++finished; });
  step->StartStep();
  // This is a reference to the tutor's own queue, so it is checked before any frame runs: the
  // queue is empty once the play ends.
  const auto& queue = tutor->Queue();
  // An ASSERT, because the loop uses one index for both lists.
  ASSERT_EQ(queue.size(), c.queue.size());
  for (size_t i = 0; i < queue.size(); ++i) {
    SCOPED_TRACE(i);
    const Expected& e = c.queue[i];
    EXPECT_EQ(queue[i].kind, e.kind);
    if (e.target) {
      ASSERT_TRUE(queue[i].toObject);
      // Stops the test here on a null target, before the next line reads its object's name.
      ASSERT_NE(queue[i].target.get(), nullptr);
      EXPECT_EQ(queue[i].target->gameObject()->name(), e.target);
    } else if (e.kind == Kind::Jump || e.kind == Kind::Glide) {
      EXPECT_FALSE(queue[i].toObject);
      EXPECT_EQ(queue[i].point, e.point);
    }
    if (e.kind == Kind::Pause) EXPECT_FLOAT_EQ(queue[i].duration, e.duration);
  }
  EXPECT_EQ(tutor->WaitsForTouch(), c.breaksOnTouch);
  EXPECT_TRUE(tutor->IsPlaying());
  UntilDone();
  EXPECT_EQ(finished, 1) << "the finger's end is the step's end";
  // Another stop after the end must not report the step as finished again.
  tutor->Stop();
  EXPECT_EQ(finished, 1) << "once per start";
}

// Starting points far to the left and right of the canvas centre, from which the finger makes its
// first jump.
const Vector3 kLeft{-1000, 0, 0}, kRight{1000, 0, 0};

// The last argument turns each row's name into part of the test name, so the names must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Steps, FingerSteps,
    ::testing::Values(
        StepCase{"StepTap",
                 [](FingerSteps& t) -> FingerStep* {
                   auto* s = t.Step<StepTap>();
                   s->_pointTransform = t.Named("Fix");
                   return s;
                 },
                 {Jump(kLeft), Pause(1), JumpTo("Fix"), Move(Kind::Tap), Pause(1), Move(Kind::Tap), Pause(0.5f)},
                 true},
        StepCase{"Pump1",
                 [](FingerSteps& t) -> FingerStep* {
                   // Where the tap step taps twice, this one presses, holds for 1 s and releases.
                   auto* s = t.Step<Pump1>();
                   s->_pointTransform = t.Named("PumpSpot");
                   return s;
                 },
                 {Jump(kLeft), Pause(1), JumpTo("PumpSpot"), Move(Kind::Press), Pause(1), Move(Kind::Release),
                  Pause(0.5f)},
                 true},
        StepCase{"SpoilerStep",
                 [](FingerSteps& t) -> FingerStep* {
                   // The finger starts 200 units left of the centre and glides to the first card,
                   // where the steps above jump to their target.
                   auto* s = t.Step<SpoilerStep>();
                   s->_groupViewer = t.Row();
                   return s;
                 },
                 {Jump({-200, 0, 0}), Pause(1), GlideTo("Card0"), Move(Kind::Tap), Pause(0.5f), Move(Kind::Tap),
                  Pause(0.5f)},
                 true},
        StepCase{"CollapseTutorOnTouch",
                 [](FingerSteps& t) -> FingerStep* {
                   auto* s = t.Step<CollapseTutor>();
                   // This flag makes the step end at a touch; the next case leaves it unset and
                   // expects the opposite.
                   s->_isMouseDown = true;
                   s->_handle = t.Named("Handle");
                   s->_leftPoint = t.Named("Left");
                   s->_rightPoint = t.Named("Right");
                   return s;
                 },
                 {Jump(kLeft), Pause(1), JumpTo("Handle"), Move(Kind::Press), Pause(0.5f), GlideTo("Right"), Pause(0.5f)},
                 true},
        // It does not clear first: what was queued before stays in front.
        StepCase{"CollapseTutorKeepsTheQueue",
                 [](FingerSteps& t) -> FingerStep* {
                   auto* s = t.Step<CollapseTutor>();
                   s->_handle = t.Named("Handle");
                   s->_rightPoint = t.Named("Right");
                   // Queued before the step starts, so the expected list begins with this 0.25 s
                   // pause.
                   t.Tutor()->Wait(0.25f);
                   return s;
                 },
                 {Pause(0.25f), Jump(kLeft), Pause(1), JumpTo("Handle"), Move(Kind::Press), Pause(0.5f), GlideTo("Right"),
                  Pause(0.5f)},
                 false},
        StepCase{"ChangeColorStepOnTouch",
                 [](FingerSteps& t) -> FingerStep* {
                   auto* s = t.Step<ChangeColorStep>();
                   // With this set, the finger goes through the six points once and a touch ends
                   // the step. The next case leaves it unset and expects P0 to be visited first,
                   // with a pause, before the full round.
                   s->_waitMouseDown = true;
                   s->_groupViewer = t.Row();
                   // Pointers to the six separate fields let one loop fill them, with P0 to P5 in
                   // the order the glides should follow.
                   engine::TransformRef* points[] = {&s->_point_0, &s->_point_1, &s->_point_2,
                                                     &s->_point_3, &s->_point_4, &s->_point_5};
                   // The temporary string lives until the end of this statement, which covers the
                   // whole call that reads its characters.
                   for (int i = 0; i < 6; ++i) *points[i] = t.Named(("P" + std::to_string(i)).c_str());
                   return s;
                 },
                 {Jump(kRight), Pause(1), JumpTo("Card0"), Move(Kind::Tap), GlideTo("P0"), GlideTo("P1"), GlideTo("P2"),
                  GlideTo("P3"), GlideTo("P4"), GlideTo("P5"), Pause(0.5f)},
                 true},
        StepCase{"ChangeColorStepPlayedThrough",
                 [](FingerSteps& t) -> FingerStep* {
                   auto* s = t.Step<ChangeColorStep>();
                   s->_groupViewer = t.Row();
                   engine::TransformRef* points[] = {&s->_point_0, &s->_point_1, &s->_point_2,
                                                     &s->_point_3, &s->_point_4, &s->_point_5};
                   for (int i = 0; i < 6; ++i) *points[i] = t.Named(("P" + std::to_string(i)).c_str());
                   return s;
                 },
                 {Jump(kRight), Pause(1), JumpTo("Card0"), Move(Kind::Tap), GlideTo("P0"), Pause(0.5f), GlideTo("P0"),
                  GlideTo("P1"), GlideTo("P2"), GlideTo("P3"), GlideTo("P4"), GlideTo("P5"), Pause(0.5f)},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A step with nothing to show ends at once instead of holding its tutor.
TEST_F(FingerTest, StepsWithoutTheirFingerOrOptionsEndAtOnce) {
  int finished = 0;
  // This step is given no tutor. It has to report its end inside StartStep, since no frame is run
  // before the check.
  auto* lone = world->CreateGameObject("Lone")->AddComponent<StepTap>();
  lone->FinishedStepEvent.Subscribe([&] { ++finished; });
  lone->StartStep();
  EXPECT_EQ(finished, 1);

  auto* empty = world->CreateGameObject("Empty")->AddComponent<SpoilerStep>();
  empty->_fingerTutor = tutor;
  // The row has no cards, so there is nothing to point at even though the tutor is set.
  empty->_groupViewer = engine::CreateUIObject(*world, "EmptyRow", &canvas->transform())->AddComponent<GroupViewer>();
  empty->FinishedStepEvent.Subscribe([&] { ++finished; });
  empty->StartStep();
  // Both steps raise the same counter, so 2 means one finish from each.
  EXPECT_EQ(finished, 2);
  // The tutor must not be left playing by a step that gave up.
  EXPECT_FALSE(tutor->IsPlaying());
}

}  // namespace
