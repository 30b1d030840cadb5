/*
 * Feeds pointer, key, virtual axis and virtual button states into the shared Input object by hand
 * and checks what it reports back. BeginFrame marks the border between frames: a press or release
 * shows as an edge until the next call, while held state and axis values carry on. Since Input is
 * a singleton, the fixture resets it before and after each test so that nothing held leaks into
 * the next one. The last tests cover key names, extreme pointer positions and the screen size it
 * shares with engine::Screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/screen.h"
#include "engine/input/input.h"

namespace {

using engine::Input;
using engine::Key;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { in.Reset(); }
  void TearDown() override { in.Reset(); }
  Input& in = Input::Instance();
};

TEST_F(InputTest, PointerEdgesLastOneFrame) {
  in.BeginFrame();
  in.SetPointer(true, {10, 20});
  EXPECT_TRUE(in.GetPointerDown());
  EXPECT_TRUE(in.GetPointer());
  EXPECT_EQ(in.pointerDelta(), engine::Vector2(0, 0)) << "a new press has no movement of its own";
  in.BeginFrame();
  // The movement is measured from the previous frame's position: 15 - 10 = 5 in x, 0 in y.
  in.SetPointer(true, {15, 20});
  EXPECT_FALSE(in.GetPointerDown());
  EXPECT_EQ(in.pointerDelta(), engine::Vector2(5, 0));
  in.BeginFrame();
  in.SetPointer(false, {15, 20});
  EXPECT_TRUE(in.GetPointerUp());
  in.BeginFrame();
  EXPECT_FALSE(in.GetPointerUp());
}

TEST_F(InputTest, KeyboardAxes) {
  struct Case {
    std::vector<Key> held;
    float h, v;
  } cases[] = {
      {{}, 0, 0},
      {{Key::D}, 1, 0},
      {{Key::Left}, -1, 0},
      {{Key::A, Key::D}, 0, 0},
      {{Key::W, Key::Right}, 1, 1},
      {{Key::S, Key::Down}, 0, -1},
  };
  for (const auto& c : cases) {
    // Without this the keys of earlier rows stay held: D from the second row would cancel Left in
    // the third and give 0 instead of -1.
    in.Reset();
    for (Key k : c.held) in.SetKey(k, true);
    EXPECT_EQ(in.GetAxisRaw("Horizontal"), c.h);
    EXPECT_EQ(in.GetAxisRaw("Vertical"), c.v);
  }
}

TEST_F(InputTest, KeyDownOnlyInThePressFrame) {
  in.BeginFrame();
  in.SetKey(Key::M, true);
  EXPECT_TRUE(in.GetKeyDown(Key::M));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKeyDown(Key::M));
  EXPECT_TRUE(in.GetKey(Key::M));
  in.SetKey(Key::M, false);
  EXPECT_TRUE(in.GetKeyUp(Key::M));
}

TEST_F(InputTest, VirtualAxesAreClampedAndKeptUntilChanged) {
  in.SetVirtualAxis("Horizontal", 3.f);
  in.SetVirtualAxis("Vertical", -0.5f);
  in.BeginFrame();
  // Two frame starts show that axis values outlive a frame, unlike button edges.
  in.BeginFrame();
  EXPECT_EQ(in.GetVirtualAxis("Horizontal"), 1.f);
  EXPECT_EQ(in.GetVirtualAxis("Vertical"), -0.5f);
  EXPECT_EQ(in.GetVirtualAxis("Unknown"), 0.f);
}

TEST_F(InputTest, VirtualButtonEdges) {
  in.SetVirtualButton("Fire", true);
  EXPECT_TRUE(in.GetVirtualButtonDown("Fire"));
  in.BeginFrame();
  EXPECT_FALSE(in.GetVirtualButtonDown("Fire"));
  EXPECT_TRUE(in.GetVirtualButton("Fire"));
  in.SetVirtualButton("Fire", false);
  EXPECT_TRUE(in.GetVirtualButtonUp("Fire"));
  in.BeginFrame();
  EXPECT_FALSE(in.GetVirtualButtonUp("Fire"));
}

TEST_F(InputTest, KeyNames) {
  struct Case {
    const char* name;
    Key key;
  } cases[] = {{"M", Key::M}, {"m", Key::M}, {"7", Key::Alpha7}, {"Space", Key::Space}, {"Left", Key::Left},
               {"Enter", Key::Return}, {"", Key::None}, {"F13", Key::None}};
  for (const auto& c : cases) EXPECT_EQ(engine::KeyFromName(c.name), c.key) << c.name;
}

TEST_F(InputTest, PointerPositionsFarOffTheScreenOrNotANumberStayNearIt) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  // Each coordinate is limited to one screen size beyond either edge, so x stays within -W to 2W.
  // A NaN coordinate keeps its previous value and leaves the other one alone.
  struct Case {
    engine::Vector2 sent, seen;
  } cases[] = {
      {{3e38f, 10}, {2 * W, 10}}, {{-5, -1e30f}, {-5, -H}},  {{inf, -inf}, {2 * W, -H}},
      {{nan, 30}, {100, 30}},     {{40, nan}, {40, 200}},    {{W + 1, H + 1}, {W + 1, H + 1}},
  };
  for (const auto& c : cases) {
    in.BeginFrame();
    // Gives each row the same last position, which is where the 100 and 200 of the NaN rows come
    // from.
    in.SetPointer(true, {100, 200});
    in.BeginFrame();
    in.SetPointer(true, c.sent);
    EXPECT_EQ(in.pointerPosition(), c.seen) << c.sent.x << ", " << c.sent.y;
    EXPECT_TRUE(std::isfinite(in.pointerDelta().x) && std::isfinite(in.pointerDelta().y));
  }
  in.SetVirtualAxis("Horizontal", nan);
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0.f);
}

TEST_F(InputTest, ScreenSizeIsTheEnginesOne) {
  in.SetScreenSize(720, 1280);
  EXPECT_EQ(engine::Screen::width(), 720);
  EXPECT_EQ(in.screenHeight(), 1280);
  // The size is shared with Screen and outlasts this test, so a known one is left behind.
  in.SetScreenSize(540, 960);
}

}  // namespace
