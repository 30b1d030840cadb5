/*
 * Drives popup, activator and slider components frame by frame in a test world and checks which
 * objects are active, what the animator was told and which events were heard. Time passes only
 * through Step, one frame of 1/60 s at a time, so a delay in seconds times 60 gives the frames to
 * step. MakePopup builds the usual popup and fills the fixture's pointers; tests that need other
 * wiring build their own objects in a build scope.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/ui/popup.h"

using Internal::Utils::AnimatedActivator;
using Internal::Utils::Popup;
using Internal::Utils::SmoothSlider;

namespace {

class PopupTest : public testing_support::GameTest {
 protected:
  // A popup object with a body and one animated child, built like a scene would build it.
  Popup* MakePopup(float openDelay, float closeDelay, float closeAnim, bool startActive = true) {
    // Fields must be set before EndBuild: the body is already hidden when it returns, with no
    // frame stepped, so _body has been read by then.
    world->BeginBuild();
    root = world->CreateGameObject("Popup");
    root->SetActive(startActive);
    body = world->CreateGameObject("Body", &root->transform());
    animated = world->CreateGameObject("Anim", &root->transform());
    animator = animated->AddComponent<engine::Animator>();
    auto* p = root->AddComponent<Popup>();
    p->_body = body;
    p->_openDelay = openDelay;
    p->_closeDelay = closeDelay;
    p->_closeAnimDuration = closeAnim;
    p->_animators = {animator};
    // Subscribed inside the build scope, so an event raised during creation would be recorded too.
    p->OpenStatusChangedEvent.Subscribe([this](bool open) { heard.push_back(open); });
    world->EndBuild();
    return p;
  }
  engine::GameObject *root = nullptr, *body = nullptr, *animated = nullptr;
  engine::Animator* animator = nullptr;
  std::vector<bool> heard;
};

TEST_F(PopupTest, BodyIsHiddenAtCreationAndShownOnlyAfterTheWait) {
  Popup* p = MakePopup(0, 0, 0);
  EXPECT_FALSE(body->activeSelf());
  p->OpenPopup();
  EXPECT_EQ(heard, (std::vector<bool>{true})) << "listeners hear true at once";
  EXPECT_FALSE(body->activeSelf()) << "even a zero delay waits for a later frame";
  Step();
  EXPECT_TRUE(body->activeSelf());
  EXPECT_TRUE(animator->GetBool("IsOpen"));
}

// The open delay of 0.5 s is 30 frames, so frame 29 is the last hidden one. Closing runs its two
// waits one after the other: 0.25 s is 15 frames until the animator flag drops, then 0.5 s is 30
// more until body and root go inactive.
TEST_F(PopupTest, OpenAndCloseFollowTheirDelays) {
  Popup* p = MakePopup(0.5f, 0.25f, 0.5f);
  p->OpenPopup();
  Step(29);
  EXPECT_FALSE(body->activeSelf());
  Step(1);
  EXPECT_TRUE(body->activeSelf());
  p->ClosePopup();
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  Step(15);
  EXPECT_FALSE(animator->GetBool("IsOpen")) << "closing animation started after the close delay";
  EXPECT_TRUE(body->activeSelf());
  Step(30);
  EXPECT_FALSE(body->activeSelf());
  EXPECT_FALSE(root->activeSelf());
}

// Each 0.1 s wait is 6 frames. Left running, the close would hide the window after about 12
// frames; stepping 60 proves that reopening stopped it.
TEST_F(PopupTest, CloseFollowedAtOnceByOpenKeepsTheWindowUp) {
  Popup* p = MakePopup(0.1f, 0.1f, 0.1f);
  p->OpenPopup();
  Step(10);
  p->ClosePopup();
  p->OpenPopup();
  Step(60);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(body->activeSelf());
  EXPECT_TRUE(animator->GetBool("IsOpen"));
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
}

TEST_F(PopupTest, ClosingAPopupThatIsNotActiveRaisesNothing) {
  Popup* p = MakePopup(0, 0, 0, /*startActive=*/false);
  p->ClosePopup();
  EXPECT_TRUE(heard.empty());
}

TEST_F(PopupTest, OpeningUnderAnInactiveAncestorOnlyMarksItActive) {
  Popup* p = MakePopup(0, 0, 0);
  auto* parent = world->CreateGameObject("Hidden");
  parent->SetActive(false);
  root->transform().SetParent(&parent->transform());
  // Switched off by itself as well, so that activeSelf turning true can only come from OpenPopup.
  root->SetActive(false);
  p->OpenPopup();
  EXPECT_TRUE(root->activeSelf());
  EXPECT_TRUE(heard.empty());
  Step(5);
  EXPECT_FALSE(body->activeSelf());
}

// The setter does not compare with the old value, so listeners must cope with hearing the same
// state twice.
TEST_F(PopupTest, WritingTheSameOpenStateRaisesAgain) {
  Popup* p = MakePopup(0, 0, 0);
  p->SetIsOpen(false);
  p->SetIsOpen(false);
  EXPECT_EQ(heard, (std::vector<bool>{false, false}));
}

// With a zero delay the open is applied during the first Step, while the animated child is off.
// The flag is not kept for later, and the three further frames show that nothing retries it.
TEST_F(PopupTest, InactiveAnimatorMissesTheChangeForGood) {
  Popup* p = MakePopup(0, 0, 0);
  animated->SetActive(false);
  p->OpenPopup();
  Step();
  animated->SetActive(true);
  Step(3);
  EXPECT_FALSE(animator->GetBool("IsOpen"));
}

TEST_F(PopupTest, PopupStartingInactiveHidesItsBodyWhenFirstOpened) {
  Popup* p = MakePopup(0.2f, 0, 0, /*startActive=*/false);
  body->SetActive(true);  // the scene left it visible; the popup's creation step hides it
  // Activating the root runs the postponed creation step before this call returns, so the body is
  // hidden first and shown after the 12 frames of the 0.2 s delay.
  p->OpenPopup();
  EXPECT_FALSE(body->activeSelf());
  Step(12);
  EXPECT_TRUE(body->activeSelf());
}

TEST_F(PopupTest, CloseButtonClosesThePopup) {
  world->BeginBuild();
  auto* go = world->CreateGameObject("P");
  auto* b = world->CreateGameObject("Body", &go->transform());
  auto* btnObject = engine::CreateUIObject(*world, "Close", &go->transform());
  auto* button = btnObject->AddComponent<engine::Button>();
  auto* p = go->AddComponent<Popup>();
  p->_body = b;
  p->_closePopupButton = button;
  world->EndBuild();
  p->OpenPopup();
  Step(2);
  // Raising the event stands in for a press, so no pointer input is needed. The state changes at
  // once, while the root goes inactive only in later frames.
  button->onClick.Raise();
  EXPECT_FALSE(p->IsOpen());
  Step(2);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(PopupTest, ActivatorShowsAndHidesWithoutEvents) {
  world->BeginBuild();
  auto* go = world->CreateGameObject("Form");
  auto* b = world->CreateGameObject("Body", &go->transform());
  auto* a = go->AddComponent<AnimatedActivator>();
  a->_body = b;
  a->_openDelay = 0.1f;
  a->_closeAnimDuration = 0.1f;
  world->EndBuild();
  EXPECT_FALSE(b->activeSelf());
  a->Activate();
  Step(6);
  EXPECT_TRUE(b->activeSelf());
  a->Deactivate();
  // Six frames cover the 0.1 s closing animation; one more leaves room for the close delay, which
  // keeps its default.
  Step(7);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(go->activeSelf());
  a->Deactivate();  // inactive in the hierarchy: ignored
  EXPECT_FALSE(go->activeSelf());
}

// The slider covers a share of 1 - smoothness of the remaining distance in the frame, with
// smoothness held to 0..1. From 0 towards 10, 0.5 gives 5, while 2 acts like 1 (no movement) and
// -1 like 0 (arrives at once).
TEST_F(PopupTest, SmoothSliderEasesByAFixedFractionPerFrame) {
  struct Case {
    float smoothness;
    float afterOneFrame;
  } cases[] = {{0.f, 10.f}, {0.5f, 5.f}, {1.f, 0.f}, {2.f, 0.f}, {-1.f, 10.f}};
  for (const auto& c : cases) {
    auto* go = world->CreateGameObject("S");
    auto* slider = go->AddComponent<engine::Slider>();
    slider->minValue = 0;
    slider->maxValue = 100;
    auto* s = go->AddComponent<SmoothSlider>();
    s->_slider = slider;
    s->_smoothnes = c.smoothness;
    s->SetValue(10);
    Step();
    EXPECT_FLOAT_EQ(slider->value(), c.afterOneFrame) << c.smoothness;
    world->Destroy(go);
    Step();
  }
}

// _slider stays null here. The final Step checks that the per-frame easing copes with that too,
// not just the setter.
TEST_F(PopupTest, SmoothSliderWithoutSliderIgnoresEverything) {
  auto* s = world->CreateGameObject("S")->AddComponent<SmoothSlider>();
  s->HardSetValue(3);
  EXPECT_EQ(s->Value(), 0.f) << "not even the target is stored";
  Step();
}

}  // namespace
