#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

// --- Slider ----------------------------------------------------------------------------------------------

// A bar 800 wide at the centre (x 140..940 on the reference screen), its fill inside a stretched area.
class SliderFixture : public UiFixture {
 protected:
  SliderFixture() {
    Image* bar = AddImage("Volume", Anchors::Center, {800, 40});
    slider = bar->gameObject()->AddComponent<Slider>();
    GameObject* area = CreateUIObject(engine, "FillArea", &bar->transform());
    area->GetComponent<RectTransform>()->StretchToParent();
    GameObject* fill = CreateUIObject(engine, "Fill", &area->transform());
    fillRt = fill->GetComponent<RectTransform>();
    fillRt->anchorMin = {0, 0};
    fillRt->anchorMax = {0, 1};
    fillRt->sizeDelta = {0, 0};
    fill->AddComponent<Image>();
    slider->fillRect = fillRt;
    slider->maxValue = 10;
    slider->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
  }
  static Vector2 At(float fraction) { return {140 + 800 * fraction, 960}; }

  Slider* slider;
  RectTransform* fillRt;
  std::vector<float> changes;
};

struct SetValueCase {
  float min, max;
  bool whole;
  float input;
  float value;
  float fill;  // anchorMax.x of the fill
};

class SliderSetValue : public SliderFixture, public ::testing::WithParamInterface<SetValueCase> {};

TEST_P(SliderSetValue, ClampsRoundsAndMovesTheFill) {
  const SetValueCase& c = GetParam();
  slider->minValue = c.min;
  slider->maxValue = c.max;
  slider->wholeNumbers = c.whole;
  slider->SetValue(c.input);
  EXPECT_FLOAT_EQ(slider->value(), c.value);
  EXPECT_NEAR(fillRt->anchorMax.x, c.fill, 1e-6f);
  EXPECT_NEAR(slider->normalizedValue(), c.fill, 1e-6f);
  // The fill's on-screen width follows: 800 px times the fraction.
  EXPECT_NEAR(fillRt->screenRect().width, 800 * c.fill, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderSetValue,
                         ::testing::Values(SetValueCase{0, 10, false, 5, 5, 0.5f},
                                           SetValueCase{0, 10, false, -3, 0, 0},
                                           SetValueCase{0, 10, false, 12, 10, 1},
                                           SetValueCase{0, 10, true, 3.4f, 3, 0.3f},
                                           SetValueCase{0, 10, true, 3.6f, 4, 0.4f},
                                           SetValueCase{2, 4, false, 3, 3, 0.5f},
                                           SetValueCase{2, 4, false, 1, 2, 0},
                                           SetValueCase{0.5f, 3.5f, true, 0.6f, 1, 1.f / 6},  // rounds inside the range
                                           SetValueCase{0, 10, false, std::numeric_limits<float>::quiet_NaN(), 0, 0}));

using SliderTest = SliderFixture;

TEST_F(SliderTest, ReportsOnlyRealChanges) {
  slider->SetValue(5);
  slider->SetValue(5);
  slider->SetValue(50);
  slider->SetValue(60);  // still 10 after clamping
  slider->SetValueWithoutNotify(2);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  EXPECT_FLOAT_EQ(fillRt->anchorMax.x, 0.2f);
  slider->SetNormalizedValue(0.25f);
  EXPECT_EQ(changes, (std::vector<float>{5, 10, 2.5f}));
}

TEST_F(SliderTest, PressAndDragSetTheValueAndClampAtTheEnds) {
  struct {
    bool down;
    Vector2 at;
    float value;
  } steps[] = {
      {true, At(0.25f), 2.5f},             // the press itself jumps there
      {true, At(0.75f), 7.5f},             // dragged along
      {true, {1070, 960}, 10.f},           // past the right end, off the bar
      {true, {10, 1500}, 0.f},             // past the left end, far off the bar
      {true, At(0.5f) + Vector2(0, 400), 5.f},  // only x counts
      {false, At(0.6f), 6.f},              // the release's movement still counts
      {false, At(0.1f), 6.f},              // no longer held
  };
  for (const auto& s : steps) {
    Frame(s.down, s.at);
    EXPECT_NEAR(slider->value(), s.value, 1e-4f);
  }
  EXPECT_EQ(changes.size(), 6u);
}

TEST_F(SliderTest, WholeNumbersSnapWhileDragging) {
  slider->wholeNumbers = true;
  Frame(true, At(0.27f));
  EXPECT_FLOAT_EQ(slider->value(), 3);
  Frame(true, At(0.64f));
  EXPECT_FLOAT_EQ(slider->value(), 6);
  Frame(true, At(0.66f));
  EXPECT_FLOAT_EQ(slider->value(), 7);
  EXPECT_EQ(changes, (std::vector<float>{3, 6, 7}));
}

TEST_F(SliderTest, IgnoresThePointerWhenNotInteractable) {
  slider->SetValue(4);
  changes.clear();
  slider->interactable = false;
  Frame(true, At(0.9f));
  Frame(true, At(0.1f));
  Frame(false, At(0.1f));
  auto* group = slider->gameObject()->AddComponent<CanvasGroup>();
  slider->interactable = true;
  group->interactable = false;
  Tap(At(0.9f));
  EXPECT_FLOAT_EQ(slider->value(), 4);
  EXPECT_TRUE(changes.empty());
  group->interactable = true;
  Tap(At(0.9f));
  EXPECT_FLOAT_EQ(slider->value(), 9);
}

TEST_F(SliderTest, FollowsThePointerOnAScaledScreen) {
  Input::Instance().SetScreenSize(2160, 3840);  // the bar now spans x 280..1880
  Frame(true, {280 + 1600 * 0.3f, 1920});
  EXPECT_NEAR(slider->value(), 3, 1e-4f);
}

TEST_F(SliderTest, RangeSetBeforeActivationIsAppliedOnEnable) {
  GameObject* go = CreateUIObject(engine, "Hidden", &canvas->transform());
  go->SetActive(false);
  go->AddComponent<Image>();
  auto* s = go->AddComponent<Slider>();
  s->minValue = 5;
  s->maxValue = 8;
  go->SetActive(true);
  EXPECT_FLOAT_EQ(s->value(), 5);
}

// --- ScrollRect ------------------------------------------------------------------------------------------

// A 400 x 400 viewport at the centre (y 760..1160) holding a 400 x 1000 list hung from its top edge,
// with a button on the list's first row.
class ScrollFixture : public UiFixture {
 protected:
  ScrollFixture() {
    Image* view = AddImage("Viewport", Anchors::Center, {400, 400});
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    GameObject* list = CreateUIObject(engine, "List", &view->transform());
    content = list->GetComponent<RectTransform>();
    content->PlaceAt(Anchors::TopCenter, {400, 1000});
    list->AddComponent<Image>()->color.a = 0;  // catches drags between the rows
    scroll->content = content;
    row = AddButton("Row", Anchors::TopCenter, {400, 100}, {0, 0}, &list->transform());
    row->onClick.Subscribe([this] { ++clicks; });
  }
  ScrollRect* scroll;
  RectTransform* content;
  Button* row;
  int clicks = 0;
};

using ScrollTest = ScrollFixture;

TEST_F(ScrollTest, DragMovesTheContentAndStopsAtItsEnds) {
  struct {
    Vector2 to;
    float y;  // anchoredPosition.y of the content after the move
  } steps[] = {
      {{540, 1200}, 250},  // 250 up (past the threshold on the way)
      {{560, 1500}, 550},  // horizontal movement is ignored
      {{540, 1600}, 600},  // the bottom of the list meets the bottom of the view
      {{540, 1300}, 300},
      {{540, 600}, 0},  // the top cannot come down into the view
  };
  Frame(true, {540, 950});
  for (const auto& s : steps) {
    Frame(true, s.to);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, s.y);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
  }
  EXPECT_TRUE(scroll->isDragging());
  Frame(false, {540, 600});
  EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollTest, MovesInCanvasUnitsOnAScaledScreen) {
  Input::Instance().SetScreenSize(2160, 3840);
  Frame(true, {1080, 1900});
  Frame(true, {1080, 2300});  // 400 px = 200 units
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
}

TEST_F(ScrollTest, ShortContentSticksToTheTop) {
  content->sizeDelta = {400, 300};
  content->anchoredPosition = {0, -80};
  scroll->ClampContent();
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

TEST_F(ScrollTest, ScrollingFromAButtonCancelsItsClick) {
  const Vector2 onRow{540, 1110};
  Frame(true, onRow);
  EXPECT_TRUE(row->isPressed());
  Frame(true, onRow + Vector2(0, 40));
  EXPECT_FALSE(row->isPressed());
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 40);
  Frame(true, onRow);  // back where it started
  Frame(false, onRow);
  EXPECT_EQ(clicks, 0);
  // A plain tap on the row still clicks.
  Tap(onRow);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ui_test
