/*
 * Checks how Canvas and RectTransform turn a screen size, anchors, pivots, offsets and local
 * scales into rectangles. A canvas works out one scale factor from the screen and its reference
 * resolution; elements are placed inside their parent's rectangle in canvas units, and that result
 * is scaled to pixels. The tests run no frames: they set fields and read back, so a change to the
 * screen or to a parent must show at the very next query. The last group goes the other way, from
 * a screen or canvas point to a position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "ui_fixture.h"

namespace ui_test {
namespace {

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.width, w, 1e-3f);
  EXPECT_NEAR(r.height, h, 1e-3f);
}

// --- Scale factor ----------------------------------------------------------------------------------------

struct ScaleCase {
  int w, h;
  // 0 follows the width alone, 1 the height alone, and values between blend the two.
  float match;
  float expected;
};

class CanvasScale : public UiFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, MatchesWidthOrHeightOnALogScale) {
  const ScaleCase& c = GetParam();
  Input::Instance().SetScreenSize(c.w, c.h);
  canvas->matchWidthOrHeight = c.match;
  // The ratios to the 1080 x 1920 reference are blended as logarithms. For 1080 x 7680, halfway
  // gives 2^((0 + 2) / 2) = 2, where a plain average would give 2.5. For 540 x 1920 the ratios are
  // 0.5 and 1, and halfway gives 2^(-0.5), about 0.707 and not 0.75.
  EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-5f);
  EXPECT_NEAR(canvas->size().x, c.w / c.expected, 1e-2f);
  EXPECT_NEAR(canvas->size().y, c.h / c.expected, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{1080, 1920, 0.5f, 1.f},     // the reference itself
                                           ScaleCase{2160, 3840, 0.5f, 2.f},     // same aspect, twice the pixels
                                           ScaleCase{540, 1920, 0.f, 0.5f},      // narrow, match width
                                           ScaleCase{540, 1920, 1.f, 1.f},       // narrow, match height
                                           ScaleCase{540, 1920, 0.5f, std::sqrt(0.5f)},
                                           ScaleCase{1080, 7680, 0.5f, 2.f},     // log blend of 1 and 4
                                           ScaleCase{1080, 7680, 0.f, 1.f},
                                           ScaleCase{1080, 7680, 1.f, 4.f},
                                           ScaleCase{2160, 960, 0.5f, 1.f}));    // wide and short cancel out

using CanvasTest = UiFixture;

TEST_F(CanvasTest, FollowsTheScreenSizeAsItChangesUnlessOverridden) {
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
  Input::Instance().SetScreenSize(2160, 3840);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  // A size set on the canvas itself wins over Input's, which is kept and counts again once the
  // override is cleared.
  canvas->SetScreenSize(540, 960);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->screenSize(), Vector2(540, 960));
  canvas->ClearScreenSize();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
  // The canvas's own settings, changed after it was read, count at the next read too.
  canvas->referenceResolution = {2160, 3840};
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
  Input::Instance().SetScreenSize(2160, 960);
  canvas->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.f);
  canvas->matchWidthOrHeight = 1;
  // 960 / 3840 = 0.25 when only the height counts, which makes the canvas 2160 / 0.25 = 8640 units
  // wide.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.25f);
  EXPECT_FLOAT_EQ(canvas->size().x, 8640.f);
}

TEST_F(CanvasTest, TheCanvasRectangleIsTheWholeScreenWhateverItsOwnAnchors) {
  auto* rt = canvas->GetComponent<RectTransform>();
  rt->PlaceAt(Anchors::TopRight, {10, 10}, {-500, -500});
  Input::Instance().SetScreenSize(1080, 7680);
  ExpectRect(rt->rect(), 0, 0, 540, 3840, "canvas units");
  ExpectRect(rt->screenRect(), 0, 0, 1080, 7680, "pixels");
}

// --- Anchors, pivots, stretch ------------------------------------------------------------------------

struct RectCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect onReference;  // canvas 1080 x 1920 on a 1080 x 1920 screen
  Rect onTall;       // canvas 540 x 3840 on a 1080 x 7680 screen (scale factor 2)
};

// Size is the anchor span plus sizeDelta, and the pivot sits at its own fraction of the anchor
// span, moved by anchoredPosition. The bottom bar is 1080 - 100 = 980 wide with its pivot at 540,
// so x = 540 - 490 = 50. The top-right case has its pivot at (1060, 1890) and goes back by its
// whole size to (960, 1840). A negative sum such as 1080 - 2000 reads as 0.
const RectCase kRectCases[] = {
    {"centred fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
     {440, 910, 200, 100}, {170, 1870, 200, 100}},
    {"top-right corner, pivot on the corner", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50},
     {960, 1840, 100, 50}, {420, 3760, 100, 50}},
    {"stretched with a 20 unit inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40},
     {20, 20, 1040, 1880}, {20, 20, 500, 3800}},
    {"bottom bar stretched across", {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {-100, 150},
     {50, 10, 980, 150}, {50, 10, 440, 150}},
    {"bottom-left pivot on the centre anchor", {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, -20}, {300, 200},
     {550, 940, 300, 200}, {280, 1900, 300, 200}},
    {"middle half of the width", {.25f, .5f}, {.75f, .5f}, {.5f, .5f}, {0, 0}, {0, 80},
     {270, 920, 540, 80}, {135, 1880, 270, 80}},
    {"sizes that would go negative read as empty", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-2000, -4000},
     {0, 0, 0, 0}, {0, 0, 0, 0}},
};

class RectLayout : public UiFixture, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectLayout, PlacesTheRectangleOnBothScreens) {
  const RectCase& c = GetParam();
  GameObject* go = CreateUIObject(engine, "E", &canvas->transform());
  auto* rt = go->GetComponent<RectTransform>();
  // Set one by one, since PlaceAt takes a single anchor and so cannot express a stretch between
  // two.
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.anchoredPosition;
  rt->sizeDelta = c.sizeDelta;

  const Rect& a = c.onReference;
  ExpectRect(rt->rect(), a.x, a.y, a.width, a.height, "reference, canvas units");
  ExpectRect(rt->screenRect(), a.x, a.y, a.width, a.height, "reference, pixels");

  // The element is not touched again, so only the new scale factor of 2 and the canvas of 540 x
  // 3840 can change the answers.
  Input::Instance().SetScreenSize(1080, 7680);
  const Rect& b = c.onTall;
  ExpectRect(rt->rect(), b.x, b.y, b.width, b.height, "tall, canvas units");
  ExpectRect(rt->screenRect(), 2 * b.x, 2 * b.y, 2 * b.width, 2 * b.height, "tall, pixels");
  EXPECT_EQ(rt->pixelsPerUnit(), Vector2(2, 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, RectLayout, ::testing::ValuesIn(kRectCases));

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, ChildrenLayOutInsideTheirParentsRectangle) {
  GameObject* parent = CreateUIObject(engine, "Parent", &canvas->transform());
  auto* prt = parent->GetComponent<RectTransform>();
  prt->PlaceAt(Anchors::BottomLeft, {500, 500}, {100, 100});
  GameObject* corner = CreateUIObject(engine, "Corner", &parent->transform());
  // Just the anchors move here: pivot and size keep their defaults, so the 100 x 100 box is
  // centred on the parent's corner at (600, 600).
  corner->GetComponent<RectTransform>()->anchorMin = corner->GetComponent<RectTransform>()->anchorMax = Anchors::TopRight;
  GameObject* fill = CreateUIObject(engine, "Fill", &parent->transform());
  // 50 off each side of a parent spanning 100 to 600 leaves 150 to 550.
  fill->GetComponent<RectTransform>()->StretchToParent(50);

  ExpectRect(corner->GetComponent<RectTransform>()->rect(), 550, 550, 100, 100, "centred on the parent's corner");
  ExpectRect(fill->GetComponent<RectTransform>()->rect(), 150, 150, 400, 400, "inset inside the parent");

  // Moving the parent carries the children; nothing is cached from the first query.
  prt->anchoredPosition = {0, 0};
  ExpectRect(corner->GetComponent<RectTransform>()->rect(), 450, 450, 100, 100, "after the parent moved");
}

TEST_F(RectTransformTest, LocalScaleShrinksAnElementAndItsChildrenAroundItsPivot) {
  GameObject* popup = CreateUIObject(engine, "Popup", &canvas->transform());
  popup->GetComponent<RectTransform>()->PlaceAt(Anchors::Center, {400, 400});
  popup->transform().SetLocalScale({0.5f, 0.5f, 1});
  GameObject* close = CreateUIObject(engine, "Close", &popup->transform());
  close->GetComponent<RectTransform>()->PlaceAt(Anchors::TopRight, {100, 100});

  // 400 units halved around the pivot at (540, 960) give 440..640 by 860..1060. The child's 100
  // units become 50 pixels too, set back from the scaled corner at (640, 1060).
  ExpectRect(popup->GetComponent<RectTransform>()->screenRect(), 440, 860, 200, 200, "popup");
  ExpectRect(close->GetComponent<RectTransform>()->screenRect(), 590, 1010, 50, 50, "child in the corner");
  EXPECT_EQ(close->GetComponent<RectTransform>()->pixelsPerUnit(), Vector2(0.5f, 0.5f));
  // The layout size is unscaled; only where it lands on screen changes.
  EXPECT_EQ(close->GetComponent<RectTransform>()->size(), Vector2(100, 100));

  popup->transform().SetLocalScale({0, 0, 1});
  // This is the low corner of the child's earlier rectangle, which counts as inside; once an
  // ancestor has no extent, neither has the child.
  EXPECT_FALSE(close->GetComponent<RectTransform>()->Contains({590, 1010}));
}

TEST_F(RectTransformTest, WithoutACanvasTheScreenIsTheParentAtOnePixelPerUnit) {
  Input::Instance().SetScreenSize(2160, 3840);
  GameObject* go = CreateUIObject(engine, "Loose");
  auto* rt = go->GetComponent<RectTransform>();
  rt->PlaceAt(Anchors::TopRight, {100, 100});
  EXPECT_EQ(rt->canvas(), nullptr);
  // 2160 - 100 = 2060 and 3840 - 100 = 3740. On this doubled screen the box would be 200 wide if a
  // canvas scale had been applied.
  ExpectRect(rt->screenRect(), 2060, 3740, 100, 100, "screen pixels");
}

TEST_F(RectTransformTest, ANestedCanvasIsLaidOutAsAnElementOfTheRootCanvas) {
  Input::Instance().SetScreenSize(2160, 3840);
  GameObject* inner = CreateUIObject(engine, "Inner", &canvas->transform());
  inner->AddComponent<Canvas>();
  // Unlike a root canvas, a nested one obeys its own placement: the offset of 10 and the size of
  // 200 are doubled to 20 and 400 pixels.
  inner->GetComponent<RectTransform>()->PlaceAt(Anchors::BottomLeft, {200, 200}, {10, 10});
  GameObject* child = CreateUIObject(engine, "Child", &inner->transform());
  child->GetComponent<RectTransform>()->StretchToParent();

  EXPECT_FALSE(inner->GetComponent<Canvas>()->isRootCanvas());
  EXPECT_TRUE(canvas->isRootCanvas());
  EXPECT_EQ(child->GetComponent<RectTransform>()->canvas(), canvas);
  ExpectRect(child->GetComponent<RectTransform>()->screenRect(), 20, 20, 400, 400, "scaled by the root canvas");
}

struct ContainsCase {
  Vector2 point;
  bool inside;
};

class RectContains : public UiFixture, public ::testing::WithParamInterface<ContainsCase> {};

// With half-open edges, two elements that share an edge do not both claim a point on it: x = 440
// is inside, while x = 640 is left to a neighbour.
TEST_P(RectContains, IncludesTheLowEdgesAndExcludesTheHighOnes) {
  // Screen rectangle 440..640 x 910..1010.
  GameObject* go = CreateUIObject(engine, "E", &canvas->transform());
  go->GetComponent<RectTransform>()->PlaceAt(Anchors::Center, {200, 100});
  EXPECT_EQ(go->GetComponent<RectTransform>()->Contains(GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Points, RectContains,
                         ::testing::Values(ContainsCase{{540, 960}, true}, ContainsCase{{440, 910}, true},
                                           ContainsCase{{639.9f, 1009.9f}, true}, ContainsCase{{640, 960}, false},
                                           ContainsCase{{540, 1010}, false}, ContainsCase{{439.9f, 960}, false},
                                           ContainsCase{{540, 909.9f}, false}));

TEST_F(RectTransformTest, CreatedGraphicsAlwaysHaveARectTransform) {
  GameObject* go = engine.CreateGameObject("Bare", &canvas->transform());
  Image* img = go->AddComponent<Image>();
  ASSERT_NE(img->rectTransform(), nullptr);
  // The default 100 x 100 at the centre, not the parent's whole rectangle.
  ExpectRect(img->screenRect(), 490, 910, 100, 100, "default rectangle");
}

// --- Canvas space ------------------------------------------------------------------------------------------

using CanvasSpace = UiFixture;

// The canvas's centre is the origin, whatever the screen: a half-size screen maps the same canvas point.
TEST_F(CanvasSpace, IsCanvasUnitsFromTheCentreOnAnyScreen) {
  Image* corner = AddImage("Corner", Anchors::BottomLeft, {100, 100});  // pivot on the bottom-left corner
  Image* middle = AddImage("Middle", Anchors::Center, {100, 100}, {30, -40});
  for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
    SCOPED_TRACE(w);
    Input::Instance().SetScreenSize(w, h);
    // canvasPosition is where the pivot lies, so this corner reads minus half the canvas: -1080 /
    // 2 and -1920 / 2.
    const Vector2 c = corner->rectTransform()->canvasPosition();
    EXPECT_NEAR(c.x, -540.f, 1e-3f);
    EXPECT_NEAR(c.y, -960.f, 1e-3f);
    const Vector2 m = middle->rectTransform()->canvasPosition();
    EXPECT_NEAR(m.x, 30.f, 1e-3f);
    EXPECT_NEAR(m.y, -40.f, 1e-3f);
    // The top middle of the screen: on the half-size one, (270, 960) pixels become (540, 1920)
    // units, less the centre at (540, 960). The cast avoids a narrowing conversion inside the
    // braces.
    const Vector2 s = middle->rectTransform()->ScreenToCanvas({w * 0.5f, static_cast<float>(h)});
    EXPECT_NEAR(s.x, 0.f, 1e-3f);
    EXPECT_NEAR(s.y, 960.f, 1e-3f);
  }
}

// Moving an element under a scaled, offset parent lands its pivot exactly on the point asked for, so
// one element can be put where another one is.
TEST_F(CanvasSpace, SetCanvasPositionLandsThePivotThroughScaledParents) {
  Image* parent = AddImage("Parent", Anchors::TopRight, {400, 400}, {-100, -200});
  parent->transform().SetLocalScale({2, 0.5f, 1});
  Image* child = AddImage("Child", Anchors::BottomLeft, {50, 50}, {10, 10}, &parent->transform());
  Image* target = AddImage("Target", Anchors::Center, {80, 80}, {-250, 300});
  RectTransform* rt = child->rectTransform();
  rt->SetCanvasPosition(target->rectTransform()->canvasPosition());
  EXPECT_NEAR(rt->canvasPosition().x, -250.f, 1e-3f);
  EXPECT_NEAR(rt->canvasPosition().y, 300.f, 1e-3f);
  // The screen agrees: the child's pivot (its bottom-left corner) is on the target's pivot (its centre).
  EXPECT_NEAR(child->screenRect().x, target->screenRect().center().x, 1e-2f);
  EXPECT_NEAR(child->screenRect().y, target->screenRect().center().y, 1e-2f);
  EXPECT_NEAR(child->screenRect().width, 100.f, 1e-3f) << "scaled by its parent";

  parent->transform().SetLocalScale({0, 1, 1});
  const Vector2 before = rt->anchoredPosition;
  // With no width left in the parent, no offset can move the child across, and solving for one
  // would divide by zero. The call then changes neither axis, although y alone could be solved.
  rt->SetCanvasPosition({0, 0});
  EXPECT_EQ(rt->anchoredPosition, before);
}

}  // namespace
}  // namespace ui_test
