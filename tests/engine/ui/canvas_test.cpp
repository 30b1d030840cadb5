/*
 * Checks what a canvas hands over for drawing and in which order, how CanvasGroup settings combine
 * down the hierarchy, which part of its rectangle an image covers, and where a world label sits.
 * The draw-list and group tests build a small tree under the fixture's canvas, change it and query
 * it again. No test here ticks the engine, so each change has to show in the very next query. The
 * image and label tests do without the fixture and work on plain numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui_fixture.h"

namespace ui_test {
namespace {

using DrawListTest = UiFixture;

// Turns the list into names, so that a mismatch prints readable text. It dereferences each entry,
// so the objects must still exist.
std::vector<std::string> Names(const std::vector<const Graphic*>& list) {
  std::vector<std::string> out;
  for (const Graphic* g : list) out.push_back(g->gameObject()->name());
  return out;
}

TEST_F(DrawListTest, IsBackToFrontAndSkipsWhatIsNotDrawn) {
  Image* a = AddImage("A", Anchors::Center, {10, 10});
  AddImage("A1", Anchors::Center, {10, 10}, {}, &a->transform());
  GameObject* label = CreateUIObject(engine, "A2", &a->transform());
  label->AddComponent<Text>()->text = "hello";
  Image* b = AddImage("B", Anchors::Center, {10, 10});
  // Three ways to drop out of the list follow: B1's object is inactive, C's component is disabled,
  // and D's group has alpha 0, which hides its child D1 as well.
  AddImage("B1", Anchors::Center, {10, 10}, {}, &b->transform())->gameObject()->SetActive(false);
  AddImage("C", Anchors::Center, {10, 10})->SetEnabled(false);
  Image* d = AddImage("D", Anchors::Center, {10, 10});
  auto* group = d->gameObject()->AddComponent<CanvasGroup>();
  group->alpha = 0;
  AddImage("D1", Anchors::Center, {10, 10}, {}, &d->transform());

  std::vector<const Graphic*> list{a};  // stale content is replaced
  canvas->CollectDrawList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "A1", "A2", "B"}));

  // Only an alpha of 0 leaves a graphic out; 0.01 is enough to bring D and D1 back.
  group->alpha = 0.01f;
  // Sibling order is drawing order, and a parent comes before its children, so the first sibling
  // ends up farthest back.
  b->transform().SetAsFirstSibling();
  canvas->CollectDrawList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B", "A", "A1", "A2", "D", "D1"}));

  canvas->gameObject()->SetActive(false);
  // An inactive canvas must still clear the list; otherwise the entries of the last call would be
  // drawn again.
  canvas->CollectDrawList(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(DrawListTest, AnObjectQueuedForDestructionIsNoLongerDrawn) {
  Image* a = AddImage("A", Anchors::Center, {10, 10});
  AddImage("B", Anchors::Center, {10, 10});
  // Destroy only queues the object. As no tick follows, it still exists when the list is collected
  // and has to be skipped because it is queued.
  engine.Destroy(a->gameObject());
  std::vector<const Graphic*> list;
  canvas->CollectDrawList(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"B"}));
}

TEST_F(DrawListTest, ActiveCanvasesComeInAscendingSortOrderTiesInEnableOrder) {
  Canvas* high = CreateCanvas(engine, "High", 5);
  Canvas* low = CreateCanvas(engine, "Low", -1);
  Canvas* high2 = CreateCanvas(engine, "High2", 5);
  Canvas* off = CreateCanvas(engine, "Off", 3);
  off->SetEnabled(false);
  Canvas* hidden = CreateCanvas(engine, "Hidden", 4);
  hidden->gameObject()->SetActive(false);
  GameObject* nested = CreateUIObject(engine, "Nested", &high->transform());
  // With 100 this canvas would come last if it were listed by itself. It is missing from the
  // expected list because it sits inside another canvas.
  nested->AddComponent<Canvas>()->sortOrder = 100;

  std::vector<Canvas*> list;
  Canvas::CollectActive(list, &engine);
  // The fixture's own canvas belongs to the list too, with an order between -1 and 5. High comes
  // before High2, which has the same order but was enabled later.
  EXPECT_EQ(list, (std::vector<Canvas*>{low, canvas, high, high2}));

  // Re-enabling moves a canvas behind others of its order.
  high->SetEnabled(false);
  high->SetEnabled(true);
  Canvas::CollectActive(list, &engine);
  EXPECT_EQ(list, (std::vector<Canvas*>{low, canvas, high2, high}));
}

// --- CanvasGroup -------------------------------------------------------------------------------------

using CanvasGroupTest = UiFixture;

TEST_F(CanvasGroupTest, AlphaMultipliesDownAndFlagsTurnOffFromAnyAncestor) {
  GameObject* outer = CreateUIObject(engine, "Outer", &canvas->transform());
  GameObject* mid = CreateUIObject(engine, "Mid", &outer->transform());
  GameObject* leaf = CreateUIObject(engine, "Leaf", &mid->transform());
  auto* g1 = outer->AddComponent<CanvasGroup>();
  auto* g2 = mid->AddComponent<CanvasGroup>();
  g1->alpha = 0.5f;
  g2->alpha = 0.4f;

  // 0.5 * 0.4 = 0.2. The leaf has no group and takes the product of those above it; an object's
  // own group counts as well, as the next line shows.
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.2f);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(outer), 0.5f);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(canvas->gameObject()), 1.f);

  g2->alpha = 3.f;  // read as 1
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.5f);
  // A disabled group drops out of the product. What is left is the inner 3, read as 1, so the leaf
  // is fully opaque.
  g1->SetEnabled(false);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 1.f);
  g1->SetEnabled(true);

  EXPECT_TRUE(CanvasGroup::IsInteractable(leaf));
  EXPECT_TRUE(CanvasGroup::BlocksRaycasts(leaf));
  // The two flags are switched off at different levels. The outer one reaches the outer object and
  // all below it, while the middle one leaves the outer object still blocking raycasts.
  g1->interactable = false;
  g2->blocksRaycasts = false;
  EXPECT_FALSE(CanvasGroup::IsInteractable(leaf));
  EXPECT_FALSE(CanvasGroup::BlocksRaycasts(leaf));
  EXPECT_FALSE(CanvasGroup::IsInteractable(mid));
  EXPECT_TRUE(CanvasGroup::BlocksRaycasts(outer));
  EXPECT_FALSE(CanvasGroup::IsInteractable(outer));

  // A hidden panel still reports the groups it will be shown under.
  leaf->SetActive(false);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(leaf), 0.5f);
}

TEST_F(CanvasGroupTest, EffectiveColourCombinesColourTintAndGroups) {
  Image* img = AddImage("I", Anchors::Center, {10, 10});
  img->color = {1, 0.5f, 0.2f, 0.8f};
  img->tint = {0.5f, 1, 1, 0.5f};
  canvas->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  // Channels multiply one by one: red is 1 * 0.5 and alpha is 0.8 * 0.5 * 0.5 = 0.2. The group's
  // alpha acts on alpha only, so blue keeps its 0.2.
  const Vector4 c = img->EffectiveColor();
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 0.2f);
  EXPECT_FLOAT_EQ(c.a, 0.2f);
}

// --- Image -------------------------------------------------------------------------------------------

struct FillCase {
  const char* name;
  ImageType type;
  FillMethod method;
  // 0 fills from the left or the bottom, 1 from the right or the top, depending on the method.
  int origin;
  float amount;
  Rect expected;  // of the rectangle 100, 200, 400 x 100
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, CoversTheFilledPartFromItsOrigin) {
  const FillCase& c = GetParam();
  Engine engine;
  Image* img = engine.CreateGameObject("I")->AddComponent<Image>();
  img->type = c.type;
  img->fillMethod = c.method;
  img->fillOrigin = c.origin;
  img->SetFillAmount(c.amount);
  // Filling from the right by 0.25 gives a width of 100 and moves x to 100 + 400 - 100 = 400.
  // Filling from the top by 0.3 moves y to 200 + 100 - 30 = 270, so y grows upwards. A radial fill
  // returns the whole rectangle.
  const Rect r = img->FilledPart({100, 200, 400, 100});
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.width, c.expected.width);
  EXPECT_FLOAT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFill,
    ::testing::Values(FillCase{"simple ignores the amount", ImageType::Simple, FillMethod::Horizontal, 0, 0.25f, {100, 200, 400, 100}},
                      FillCase{"from the left", ImageType::Filled, FillMethod::Horizontal, 0, 0.25f, {100, 200, 100, 100}},
                      FillCase{"from the right", ImageType::Filled, FillMethod::Horizontal, 1, 0.25f, {400, 200, 100, 100}},
                      FillCase{"from the bottom", ImageType::Filled, FillMethod::Vertical, 0, 0.3f, {100, 200, 400, 30}},
                      FillCase{"from the top", ImageType::Filled, FillMethod::Vertical, 1, 0.3f, {100, 270, 400, 30}},
                      FillCase{"radial is the renderer's", ImageType::Filled, FillMethod::Radial360, 0, 0.3f, {100, 200, 400, 100}},
                      FillCase{"amount clamps high", ImageType::Filled, FillMethod::Horizontal, 0, 1.5f, {100, 200, 400, 100}},
                      FillCase{"amount clamps low", ImageType::Filled, FillMethod::Horizontal, 0, -1.f, {100, 200, 0, 100}}));

TEST(ImageAspect, FitsTheLargestCentredRectangleOfTheAspect) {
  struct Case {
    Rect in;
    float aspect;
    Rect out;
  } cases[] = {
      {{0, 0, 400, 100}, 1.f, {150, 0, 100, 100}},    // wide box, square sprite
      {{0, 0, 100, 400}, 2.f, {0, 175, 100, 50}},     // tall box, wide sprite
      {{10, 20, 200, 100}, 2.f, {10, 20, 200, 100}},  // already the aspect
      {{0, 0, 100, 100}, 0.f, {0, 0, 100, 100}},      // unknown aspect leaves the box
  };
  for (const Case& c : cases) {
    // The aspect is width over height. In the 400 x 100 box with aspect 1 the height is the limit:
    // the width becomes 100 and x is (400 - 100) / 2 = 150. In the tall box the width is the
    // limit: 100 / 2 = 50 high, with y at 175. An aspect of 0 cannot be divided by and returns the
    // box as it is.
    const Rect r = Image::FitAspect(c.in, c.aspect);
    EXPECT_FLOAT_EQ(r.x, c.out.x);
    EXPECT_FLOAT_EQ(r.y, c.out.y);
    EXPECT_FLOAT_EQ(r.width, c.out.width);
    EXPECT_FLOAT_EQ(r.height, c.out.height);
  }
}

TEST(WorldLabelTest, SitsAtItsObjectPlusTheOffsetInWorldAxes) {
  Engine engine;
  GameObject* parent = engine.CreateGameObject("Machine");
  parent->transform().SetPosition({10, 0, 5});
  parent->transform().SetEulerAngles({0, 90, 0});
  GameObject* go = engine.CreateGameObject("Head", &parent->transform());
  go->transform().SetLocalPosition({0, 1, 0});
  auto* label = go->AddComponent<WorldLabel>();
  label->offset = {0, 2, 1};
  // The head is at (10, 1, 5), as the parent's turn about y leaves its local (0, 1, 0) alone. The
  // offset is added without that turn, giving (10, 3, 6); had it turned with the parent, its z
  // part would have moved the label along x.
  EXPECT_TRUE(Approximately(label->worldPosition(), Vector3(10, 3, 6)));
}

}  // namespace
}  // namespace ui_test
