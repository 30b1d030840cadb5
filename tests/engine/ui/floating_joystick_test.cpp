// The floating joystick: appears where a press outside the UI goes down, publishes the virtual axes
// and "Fire" while held, and lets go on release. Pointer frames are fed through Input as the platform
// feeds them.
#include <gtest/gtest.h>

#include "engine/ui/floating_joystick.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// These read through Input, as game code does, so the tests check what is published and still work
// once the joystick itself is gone.
float H() { return Input::Instance().GetVirtualAxis(FloatingJoystick::kHorizontal); }
float V() { return Input::Instance().GetVirtualAxis(FloatingJoystick::kVertical); }
bool Fire() { return Input::Instance().GetVirtualButton(FloatingJoystick::kFire); }

class Joystick : public UiFixture {
 protected:
  Joystick() {
    stick = FloatingJoystick::Create(engine, &canvas->transform(), 300, 100);
    // With a radius of 100 units a drag of 50 units reads 0.5, and the dead zone ends at 0.1 * 100
    // = 10 units.
    stick->radius = 100;
    stick->deadZone = 0.1f;
  }
  GameObject* base() const { return stick->background->gameObject(); }
  Vector2 knobOffset() const { return stick->handle->anchoredPosition; }

  // Not owned here: once the engine has freed the object this pointer dangles, so the destruction
  // test reads only through Input after that.
  FloatingJoystick* stick = nullptr;
};

struct DragCase {
  const char* name;
  int screenW, screenH;
  Vector2 press, to;
  Vector2 axes;
  Vector2 knob;  // canvas units from the base's centre
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class Drag : public Joystick, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, PublishesTheDeflectionAndMovesTheKnobWithinTheRadius) {
  const DragCase& c = GetParam();
  Input::Instance().SetScreenSize(c.screenW, c.screenH);
  // The press only fixes the centre that later frames are measured from, so it needs a frame of
  // its own and reads zero.
  Frame(true, c.press);
  EXPECT_EQ(H(), 0.f);
  EXPECT_EQ(V(), 0.f);
  Frame(true, c.to);
  // From (500, 500) to (800, 900) the offset is (300, 400), 500 long; cut to 100 it leaves the
  // knob at (60, 80) and the axes at (0.6, 0.8). A drag of 50 units reads exactly 0.5, so values
  // past the dead zone are not rescaled to start from zero there.
  EXPECT_NEAR(H(), c.axes.x, 1e-5f);
  EXPECT_NEAR(V(), c.axes.y, 1e-5f);
  EXPECT_NEAR(stick->value().x, c.axes.x, 1e-5f);
  // The knob follows the pointer even inside the dead zone: (5, 3) is about 5.8 units long, under
  // the limit of 10, so the axes stay zero while the knob moves.
  EXPECT_NEAR(knobOffset().x, c.knob.x, 1e-3f);
  EXPECT_NEAR(knobOffset().y, c.knob.y, 1e-3f);
}

// Radius 100 canvas units; at 1080 x 1920 a unit is a pixel, at 540 x 960 two units are a pixel.
INSTANTIATE_TEST_SUITE_P(
    Deflections, Drag,
    ::testing::Values(DragCase{"half up", 1080, 1920, {500, 500}, {500, 550}, {0, 0.5f}, {0, 50}},
                      DragCase{"full left", 1080, 1920, {500, 500}, {400, 500}, {-1, 0}, {-100, 0}},
                      DragCase{"past the rim is clamped", 1080, 1920, {500, 500}, {800, 900}, {0.6f, 0.8f}, {60, 80}},
                      DragCase{"down and right", 1080, 1920, {500, 500}, {530, 460}, {0.3f, -0.4f}, {30, -40}},
                      DragCase{"inside the dead zone", 1080, 1920, {500, 500}, {505, 503}, {0, 0}, {5, 3}},
                      DragCase{"half-size screen", 540, 960, {200, 200}, {225, 200}, {0.5f, 0}, {50, 0}},
                      DragCase{"half-size screen past the rim", 540, 960, {200, 200}, {200, 100}, {0, -1}, {0, -100}}),
    [](const ::testing::TestParamInfo<DragCase>& info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names. The cast matters
      // because isalnum is undefined for a negative char.
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(Joystick, AppearsUnderThePressAndHidesAndLetsGoOnRelease) {
  EXPECT_FALSE(base()->activeSelf()) << "hidden until pressed";
  Frame(true, {300, 700});
  ASSERT_TRUE(base()->activeInHierarchy());
  EXPECT_TRUE(stick->isHeld());
  const Rect r = stick->background->screenRect();
  EXPECT_NEAR(r.center().x, 300, 1e-3f);
  EXPECT_NEAR(r.center().y, 700, 1e-3f);
  EXPECT_NEAR(r.width, 300, 1e-3f);
  EXPECT_TRUE(Fire());
  EXPECT_TRUE(Input::Instance().GetVirtualButtonDown(FloatingJoystick::kFire));

  Frame(true, {380, 700});
  EXPECT_GT(H(), 0.5f);
  EXPECT_TRUE(Fire());
  EXPECT_FALSE(Input::Instance().GetVirtualButtonDown(FloatingJoystick::kFire));

  Frame(false, {380, 700});
  EXPECT_FALSE(stick->isHeld());
  EXPECT_FALSE(base()->activeSelf());
  // The release frame itself zeroes the axes, raises the up edge and recentres the knob; nothing
  // is left for a later frame to clear.
  EXPECT_EQ(H(), 0.f);
  EXPECT_EQ(V(), 0.f);
  EXPECT_FALSE(Fire());
  EXPECT_TRUE(Input::Instance().GetVirtualButtonUp(FloatingJoystick::kFire));
  EXPECT_EQ(knobOffset(), Vector2(0, 0));

  // The next press floats to its own point.
  Frame(true, {800, 300});
  EXPECT_NEAR(stick->background->screenRect().center().x, 800, 1e-3f);
  EXPECT_EQ(H(), 0.f) << "a fresh press starts at rest";
}

TEST_F(Joystick, ItsImagesNeverCatchAPress) {
  // The press puts the background right under this point, so if its images were raycast targets
  // they would be the topmost hit.
  Frame(true, {540, 960});
  EXPECT_EQ(events.Raycast({540, 960}), nullptr);
  EXPECT_FALSE(events.IsPointerOverUI());
}

TEST_F(Joystick, APressOnAButtonNeverSteersEvenWhenDraggedOff) {
  Button* button = AddButton("Shop", Anchors::Center, {200, 100});
  int clicks = 0;
  button->onClick.Subscribe([&] { ++clicks; });
  Frame(true, {540, 960});
  Frame(true, {540, 960});
  Frame(false, {540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(stick->isHeld());
  EXPECT_FALSE(base()->activeSelf());
  EXPECT_FALSE(Fire());

  Frame(true, {540, 960});
  Frame(true, {900, 300});  // off the button onto the world: still the button's press
  EXPECT_FALSE(stick->isHeld());
  EXPECT_EQ(H(), 0.f);
  Frame(false, {900, 300});
  Frame(true, {900, 300});  // a new press on the world steers
  EXPECT_TRUE(stick->isHeld());
}

TEST_F(Joystick, APressOnTheWorldKeepsSteeringOverAButton) {
  AddButton("Shop", Anchors::Center, {200, 100});
  Frame(true, {400, 960});
  // The point lies on the button and 140 pixels from the press, past the radius of 100, so the
  // axis reads a full 1.
  Frame(true, {540, 960});
  EXPECT_TRUE(stick->isHeld());
  EXPECT_NEAR(H(), 1.f, 1e-5f);
}

TEST_F(Joystick, WhileIdleItLeavesAxesSetByAutomationAlone) {
  Input::Instance().SetVirtualAxis(FloatingJoystick::kHorizontal, 0.7f);
  // An idle joystick that wrote zeros every frame would wipe the value set above; the pointer
  // moving without a press must not trigger a write either.
  Frame(false, {100, 100});
  Frame(false, {200, 100});
  EXPECT_NEAR(H(), 0.7f, 1e-6f);
}

TEST_F(Joystick, SwitchedOffMidDragItLetsGoAtOnce) {
  Frame(true, {500, 500});
  Frame(true, {600, 500});
  ASSERT_NEAR(H(), 1.f, 1e-5f);
  // Checked with no frame in between: switching off has to clear the axes and the button itself,
  // not leave it to the next input pass.
  stick->gameObject()->SetActive(false);
  EXPECT_EQ(H(), 0.f);
  EXPECT_FALSE(Fire());
  Frame(true, {700, 500});
  EXPECT_EQ(H(), 0.f) << "no longer listening";
  stick->gameObject()->SetActive(true);
  Frame(true, {800, 500});
  EXPECT_FALSE(stick->isHeld()) << "a press already down when it came back is not its own";
  Frame(false, {800, 500});
  Frame(true, {800, 500});
  EXPECT_TRUE(stick->isHeld());
}

TEST_F(Joystick, ADestroyedJoystickLeavesTheInputPhase) {
  Frame(true, {500, 500});
  Frame(true, {550, 500});
  engine.Destroy(stick->gameObject());
  Frame(true, {600, 500});  // destroyed at this frame's end
  EXPECT_EQ(H(), 0.f);
  Frame(false, {600, 500});
  Frame(true, {600, 500});
  EXPECT_EQ(H(), 0.f);
}

// Reads the axes in Update, as the character does.
struct AxisReader : Component {
  // Outside the axis range of -1 to 1, so an Update that never ran cannot pass for a reading.
  float seen = -2;
  void Update() override { seen = Input::Instance().GetVirtualAxis(FloatingJoystick::kVertical); }
};

TEST_F(Joystick, UpdateReadsThisFramesDrag) {
  auto* reader = engine.CreateGameObject("Player")->AddComponent<AxisReader>();
  Frame(true, {500, 500});
  Frame(true, {500, 580});
  // 80 of 100 units gives 0.8 in the very frame of the drag. If the joystick ran after Update, the
  // reader would still see the press frame's 0 here, and 0.8 after the release.
  EXPECT_NEAR(reader->seen, 0.8f, 1e-5f);
  Frame(false, {500, 580});
  EXPECT_EQ(reader->seen, 0.f);
}

}  // namespace
}  // namespace ui_test
