// The screen-border arrow: where it stands for a place on screen, off each edge, on the diagonal and
// behind the camera, projected through a real camera onto a real canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/screen.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/tutorial/border_arrow.h"

namespace {

using BorderArrows::BorderArrow;

constexpr int kW = 1000;
constexpr int kH = 500;
constexpr float kOffset = 50.f;  // inset half sizes 450 x 200, centre (500, 250), diagonal slope 4/9
constexpr float kFov = 60.f;
constexpr float kDepth = 10.f;

class BorderArrowTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    savedW = engine::Screen::width();
    savedH = engine::Screen::height();
    engine::Screen::SetSize(kW, kH);
    world->BeginBuild();
    camera = world->CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
    camera->fieldOfView = kFov;
    world->EndBuild();
  }
  void TearDown() override {
    GameTest::TearDown();
    engine::Screen::SetSize(savedW, savedH);
  }
  // The arrow stands only in drawn frames: each step here follows one the renderer drew.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::RenderScene::Of(*world).UpdateVisibility(engine::Camera::main());
      GameTest::Step();
    }
  }
  void StepUndrawn(int frames) { GameTest::Step(frames); }

  // An arrow on a canvas at 2 pixels per unit, its pivot anchored at the bottom-left corner.
  BorderArrow* MakeArrow(bool viewInScreen, float centerOffZone = 0.f) {
    world->BeginBuild();
    engine::Canvas* canvas = engine::CreateCanvas(*world, "Arrows");
    canvas->referenceResolution = {kW / 2.f, kH / 2.f};
    canvas->matchWidthOrHeight = 0;
    engine::GameObject* go = engine::CreateUIObject(*world, "Arrow", &canvas->transform());
    go->GetComponent<engine::RectTransform>()->StretchToParent();
    engine::GameObject* pivot = engine::CreateUIObject(*world, "Pivot", &go->transform());
    auto* rect = pivot->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = engine::Anchors::BottomLeft;
    rect->sizeDelta = {20, 20};
    pivot->AddComponent<engine::Image>();
    auto* arrow = go->AddComponent<BorderArrow>();
    arrow->_arrowPivot = &pivot->transform();
    arrow->_borderOffset = kOffset;
    arrow->_viewInScreen = viewInScreen;
    arrow->_centerOffZone = centerOffZone;
    target = &world->CreateGameObject("Target")->transform();
    world->EndBuild();
    arrow->SetTarget(target);
    return arrow;
  }
  static engine::RectTransform* PivotRect(BorderArrow* a) {
    return a->_arrowPivot->gameObject()->GetComponent<engine::RectTransform>();
  }
  // Where the pivot is drawn, in screen pixels.
  static engine::Vector2 OnScreen(BorderArrow* a) { return PivotRect(a)->screenRect().center(); }
  static bool Hidden(BorderArrow* a) {
    const engine::Vector2 p = PivotRect(a)->anchoredPosition;
    return p.x > kW && p.y > kH;
  }
  // The world point a camera at the origin looking along +z projects to screen pixel (sx, sy).
  static engine::Vector3 WorldAt(float sx, float sy, float depth = kDepth) {
    const float tanHalf = std::tan(kFov * engine::kDeg2Rad * 0.5f);
    const float aspect = static_cast<float>(kW) / kH;
    const float nx = sx / kW * 2 - 1, ny = sy / kH * 2 - 1;
    return {nx * depth * tanHalf * aspect, ny * depth * tanHalf, depth};
  }

  int savedW = 0, savedH = 0;
  engine::Camera* camera = nullptr;
  engine::Transform* target = nullptr;
};

TEST_F(BorderArrowTest, SetupTakesTheInsetHalfSizesTheCentreTheSlopeAndTheMainCamera) {
  BorderArrow* a = MakeArrow(false);
  EXPECT_FLOAT_EQ(a->_screenXh, 450.f);
  EXPECT_FLOAT_EQ(a->_screenYh, 200.f);
  EXPECT_EQ(a->_center, engine::Vector2(500, 250));
  EXPECT_FLOAT_EQ(a->_screenTg, 200.f / 450.f);
  EXPECT_EQ(a->_canvasCamera.get(), camera);
  EXPECT_EQ(a->CanvasScale(), engine::Vector2(2, 2));
  engine::Screen::SetSize(300, 300);
  Step();
  EXPECT_FLOAT_EQ(a->_screenXh, 450.f) << "the sizes are taken once";
}

TEST_F(BorderArrowTest, OffScreenPlacesSitOnTheInsetBorderAlongTheLineFromTheCentre) {
  BorderArrow* a = MakeArrow(false);
  struct Case {
    const char* what;
    engine::Vector2 relative;
    engine::Vector2 pixel;  // where the pivot ends up on screen
  };
  const std::vector<Case> cases{
      {"right", {1000, 0}, {950, 250}},
      {"left", {-1000, 0}, {50, 250}},
      {"straight up (r.x = 0): middle of the top border", {0, 500}, {500, 450}},
      {"straight down", {0, -700}, {500, 50}},
      {"up and right, through the top edge", {300, 400}, {500 + 150, 450}},
      {"down and left, through the left edge", {-900, -200}, {50, 250 - 100}},
      {"exactly on the diagonal: the side edge, at the inset corner", {900, 400}, {950, 450}},
      {"on the diagonal, lower left", {-900, -400}, {50, 50}},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(a->IsInScreen(c.relative)) << c.what;
    a->SetBorderPos(c.relative);
    const engine::Vector2 px = OnScreen(a);
    EXPECT_NEAR(px.x, c.pixel.x, 1e-3f) << c.what;
    EXPECT_NEAR(px.y, c.pixel.y, 1e-3f) << c.what;
    EXPECT_NEAR(PivotRect(a)->anchoredPosition.x, c.pixel.x / 2, 1e-3f) << c.what << ": canvas units";
    const engine::Vector3 forward = a->_arrowPivot->forward();
    const engine::Vector3 along = engine::Normalized({c.relative.x, c.relative.y, 0});
    EXPECT_NEAR(engine::Distance(forward, along), 0.f, 1e-4f) << c.what << ": points along the line";
    EXPECT_NEAR(engine::Distance(a->_arrowPivot->up(), {0, 0, -1}), 0.f, 1e-4f) << c.what;
  }
}

TEST_F(BorderArrowTest, ThroughTheCameraEachPlaceLandsWhereItsCaseSays) {
  struct Case {
    const char* what;
    bool viewInScreen;
    float zone;
    engine::Vector3 world;
    bool hidden;
    engine::Vector2 pixel;  // when shown
  };
  const std::vector<Case> cases{
      {"in view, not shown in view", false, 0.f, WorldAt(520, 260), true, {}},
      {"in view near the border, not shown in view", false, 0.f, WorldAt(940, 440), true, {}},
      {"in view inside the central zone", true, 0.25f, WorldAt(600, 300), true, {}},
      {"in view outside the central zone: over the place", true, 0.25f, WorldAt(800, 100), false, {800, 100}},
      {"just inside the inset rectangle", true, 0.25f, WorldAt(949, 449), false, {949, 449}},
      {"off the right edge", false, 0.f, WorldAt(1500, 250), false, {950, 250}},
      {"off the left edge", true, 0.25f, WorldAt(-300, 250), false, {50, 250}},
      {"above", false, 0.f, WorldAt(500, 900), false, {500, 450}},
      {"below and a little right", false, 0.f, WorldAt(600, -750), false, {500 + 20, 50}},
      // Straight behind projects to the centre with z < 0. Negated that is (-500, -250): the line runs
      // from the centre toward (-1000, -500) and leaves through the bottom edge. A mirror through the
      // centre would have left it at the centre, hidden.
      {"straight behind the camera", false, 0.f, {0, 0, -kDepth}, false, {100, 50}},
  };
  for (const Case& c : cases) {
    BorderArrow* a = MakeArrow(c.viewInScreen, c.zone);
    target->SetPosition(c.world);
    Step();
    EXPECT_EQ(Hidden(a), c.hidden) << c.what;
    if (!c.hidden) {
      const engine::Vector2 px = OnScreen(a);
      EXPECT_NEAR(px.x, c.pixel.x, 0.05f) << c.what;
      EXPECT_NEAR(px.y, c.pixel.y, 0.05f) << c.what;
    }
    world->Destroy(a->transform().parent()->gameObject());
    Step();
  }
}

TEST_F(BorderArrowTest, BehindTheCameraBothCoordinatesAreNegatedBeforeTheTest) {
  BorderArrow* a = MakeArrow(false);
  EXPECT_EQ(a->TranslateToVector2({700, 300, -4}), engine::Vector2(-700, -300));
  EXPECT_EQ(a->TranslateToVector2({700, 300, 4}), engine::Vector2(700, 300));
  EXPECT_EQ(a->TranslateToVector2({700, 300, 0}), engine::Vector2(700, 300));
  // Places a little off the axis behind the camera project near the centre; negated, those pixels lie
  // below and left of the screen, so the arrow stands on the lower-left part of the border either way.
  for (const engine::Vector3& p : {engine::Vector3{3, 1, -10}, engine::Vector3{-3, -1, -10}}) {
    target->SetPosition(p);
    Step();
    const engine::Vector2 px = OnScreen(a);
    EXPECT_TRUE(std::fabs(px.x - 50.f) < 0.05f || std::fabs(px.y - 50.f) < 0.05f) << p.x << "," << p.y;
    EXPECT_LT(px.x, 500.f);
    EXPECT_LT(px.y, 250.f);
  }
}

TEST_F(BorderArrowTest, AnArrowWithoutTargetOrWhoseTargetIsGoneStaysPutAndAnUnsetCameraIsTakenLater) {
  BorderArrow* a = MakeArrow(false);
  target->SetPosition(WorldAt(1500, 250));
  Step();
  const engine::Vector2 before = OnScreen(a);
  world->Destroy(target->gameObject());
  Step(3);
  EXPECT_EQ(a->Target(), nullptr);
  EXPECT_EQ(OnScreen(a), before);

  world->Destroy(camera->gameObject());
  Step();
  BorderArrow* late = MakeArrow(false);
  EXPECT_FALSE(late->_canvasCamera);
  target->SetPosition({0, 0, 10});
  Step(2);  // no camera: nothing to project with
  world->BeginBuild();
  auto* next = world->CreateGameObject("Next Camera")->AddComponent<engine::Camera>();
  next->fieldOfView = kFov;
  world->EndBuild();
  target->SetPosition(WorldAt(500, 900));
  Step();
  EXPECT_EQ(late->_canvasCamera.get(), next);
  EXPECT_NEAR(OnScreen(late).y, 450.f, 0.05f);
}

TEST_F(BorderArrowTest, UndrawnFramesLeaveThePivotWhereItWasAndTheNextDrawnFramePlacesIt) {
  BorderArrow* a = MakeArrow(false);
  target->SetPosition(WorldAt(1500, 250));
  Step();
  const engine::Vector2 right = OnScreen(a);
  ASSERT_NEAR(right.x, 950.f, 0.05f);
  target->SetPosition(WorldAt(500, 900));
  StepUndrawn(3);  // a drawn frame counts through the tick after it, so the first of these still places
  const engine::Vector2 unseen = OnScreen(a);
  EXPECT_NEAR(unseen.y, 450.f, 0.05f) << "the tick after a drawn frame";
  target->SetPosition(WorldAt(-300, 250));
  StepUndrawn(3);
  EXPECT_EQ(OnScreen(a), unseen) << "moved in frames nobody saw";
  Step();
  EXPECT_NEAR(OnScreen(a).x, 50.f, 0.05f) << "the drawn frame places it";
}

}  // namespace
