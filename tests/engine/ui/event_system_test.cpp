/*
 * Feeds simulated pointer frames to the UI event system and checks which object it hits, clicks,
 * hovers over, drags or captures. Each fixture builds a small scene in its constructor. A test
 * then sends a held flag and a position through Frame, or a tap through Tap, and reads the result
 * from the event system or from counters and logs kept by probe components. Press, hover and drag
 * state carries over from one frame to the next, so the order of the steps is part of what is
 * tested. Positions are screen pixels, with y growing upward and the centre at 540, 960.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/render_scene.h"
#include "support/allocation_counter.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// Inside Back, Panel, Top, Label, Overlay and Dialog at once, so which one is reported depends
// purely on order, visibility and the flags a case changes.
constexpr Vector2 kCentre{540, 960};
constexpr Vector2 kCorner{20, 20};  // on the background only

// Turns a readable case title into a test name, since gtest accepts just letters, digits and
// underscores there: "two taps" becomes "two_taps". Titles in one table must still differ after
// this replacement, or the suite has duplicate names. The cast matters because std::isalnum is
// undefined for a negative char.
std::string CaseName(const char* name) {
  std::string out;
  for (const char* p = name; *p; ++p) out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return out;
}

// --- Hit testing -------------------------------------------------------------------------------------

// Back (full screen) < Panel (600) < Top (200, child of Panel) < Label (text over Top, child of Top),
// then Overlay (300, inactive) as the canvas's last child, and a second canvas with Dialog (100).
class HitFixture : public UiFixture {
 protected:
  // Creation order is part of the setup: siblings made later lie on top, so Overlay covers Panel
  // and all its children once it is activated.
  HitFixture() {
    back = AddImage("Back", Anchors::Center, {0, 0});
    back->rectTransform()->StretchToParent();
    panel = AddImage("Panel", Anchors::Center, {600, 600});
    top = AddImage("Top", Anchors::Center, {200, 200}, {}, &panel->transform());
    GameObject* l = CreateUIObject(engine, "Label", &top->transform());
    // Wider than Top on purpose. The label spans x 340..740 and Top spans 440..640, so the point
    // 700, 960 is on the label and Panel but not on Top.
    l->GetComponent<RectTransform>()->PlaceAt(Anchors::Center, {400, 100});
    label = l->AddComponent<Text>();
    overlay = AddImage("Overlay", Anchors::Center, {300, 300});
    overlay->gameObject()->SetActive(false);
    // Starts beneath the main canvas, so Dialog stays hidden at the centre until a case raises
    // sortOrder or clears what lies above it.
    dialogCanvas = CreateCanvas(engine, "DialogCanvas", -1);
    dialog = AddImage("Dialog", Anchors::Center, {100, 100}, {}, &dialogCanvas->transform());
  }

 public:  // the case table's setups reach in
  Image *back, *panel, *top, *overlay, *dialog;
  Text* label;
  Canvas* dialogCanvas;
};

struct HitCase {
  const char* name;
  // May be null for cases that use the scene as built; the test checks it before calling, because
  // calling an empty std::function throws.
  std::function<void(HitFixture&)> setup;
  Vector2 point;
  const char* expected;  // "" for nothing
};

// gtest constructs the fixture anew for each case, so what one setup changes does not reach the
// next.
class HitTest : public HitFixture, public ::testing::WithParamInterface<HitCase> {};

// Asks twice: first by a direct query at the point, then through a whole frame, so the two paths
// cannot drift apart unnoticed.
TEST_P(HitTest, TopmostRaycastTargetWins) {
  const HitCase& c = GetParam();
  if (c.setup) c.setup(*this);
  EXPECT_EQ(HitName(c.point), c.expected);
  // The per-frame pass sees the same.
  Frame(false, c.point);
  EXPECT_EQ(events.hit() ? events.hit()->name() : "", c.expected);
  // The std::string wrapper makes this compare text; two const char pointers would be compared by
  // address.
  EXPECT_EQ(events.IsPointerOverUI(), std::string(c.expected) != "");
}

// A pointer resting untouched keeps its last answer, but whatever it does next (a press where it
// rests, a move) is tested against the UI of that frame.
TEST_F(HitFixture, APressOrAMoveAfterRestingIsTestedAgainstTheUiOfItsFrame) {
  auto hitName = [this] { return std::string(events.hit() ? events.hit()->name() : ""); };
  Frame(false, kCentre);
  EXPECT_EQ(hitName(), "Top");
  overlay->gameObject()->SetActive(true);  // opens under the resting pointer
  // Nothing is asserted after this frame, because a resting pointer may still report Top although
  // Overlay has opened above it.
  Frame(false, kCentre);
  // Same position as before, so the press alone has to cause the new hit test.
  Frame(true, kCentre);
  EXPECT_EQ(hitName(), "Overlay");
  Frame(false, kCentre);
  overlay->gameObject()->SetActive(false);
  // One pixel is enough to count as a move and refresh the answer.
  Frame(false, kCentre + Vector2(1, 0));
  EXPECT_EQ(hitName(), "Top");
  panel->gameObject()->SetActive(false);
  // Rests again while the object last hit has just become inactive along with its parent; the move
  // to the corner must then work from that state.
  Frame(false, kCentre + Vector2(1, 0));
  Frame(false, kCorner);
  EXPECT_EQ(hitName(), "Back");
  EXPECT_TRUE(events.IsPointerOverUI());
}

// The setups receive the fixture as an argument and capture nothing, so the table can be built
// before any scene exists.
const HitCase kHitCases[] = {
    {"child above parent above background", nullptr, kCentre, "Top"},
    {"text is transparent by default", nullptr, {700, 960}, "Panel"},
    {"text that asks for raycasts catches them", [](HitFixture& f) { f.label->raycastTarget = true; }, kCentre, "Label"},
    {"raycastTarget off passes through", [](HitFixture& f) { f.top->raycastTarget = false; }, kCentre, "Panel"},
    {"inactive object is ignored", [](HitFixture& f) { f.top->gameObject()->SetActive(false); }, kCentre, "Panel"},
    {"disabled graphic is ignored", [](HitFixture& f) { f.top->SetEnabled(false); }, kCentre, "Panel"},
    {"group not blocking passes through its whole subtree",
     [](HitFixture& f) { f.panel->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, kCentre, "Back"},
    {"group at alpha 0 passes through",
     [](HitFixture& f) { f.top->gameObject()->AddComponent<CanvasGroup>()->alpha = 0; }, kCentre, "Panel"},
    {"a faded group still catches",
     [](HitFixture& f) { f.panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.1f; }, kCentre, "Top"},
    {"a transparent image still catches", [](HitFixture& f) { f.top->color.a = 0; }, kCentre, "Top"},
    {"later sibling is on top of an earlier one's children",
     [](HitFixture& f) { f.overlay->gameObject()->SetActive(true); }, kCentre, "Overlay"},
    {"moved to the back it is covered",
     [](HitFixture& f) {
       f.overlay->gameObject()->SetActive(true);
       // As first sibling Overlay lies below Back as well as Panel, so being active no longer puts
       // it in front.
       f.overlay->transform().SetAsFirstSibling();
     },
     kCentre, "Top"},
    {"a higher canvas is hit first", [](HitFixture& f) { f.dialogCanvas->sortOrder = 1; }, kCentre, "Dialog"},
    {"nothing where only the background was", [](HitFixture& f) { f.back->SetEnabled(false); }, kCorner, ""},
    {"a lower canvas under a gap", [](HitFixture& f) {
       // Both steps are needed to open the gap: Back fills the screen, and deactivating Panel
       // takes Top and Label with it. The main canvas then has nothing at the centre and the
       // search goes on to the lower canvas.
       f.back->SetEnabled(false);
       f.panel->gameObject()->SetActive(false);
     },
     kCentre, "Dialog"},
    {"disabled canvas is ignored", [](HitFixture& f) {
       // Raised first, so that Dialog would win if the disabled canvas were still searched.
       f.dialogCanvas->sortOrder = 1;
       f.dialogCanvas->SetEnabled(false);
     },
     kCentre, "Top"},
    {"background outside the panel", nullptr, kCorner, "Back"},
    {"nothing outside the screen", nullptr, {-5, 960}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, HitTest, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return CaseName(info.param.name); });

// --- Clicks ------------------------------------------------------------------------------------------

struct Step {
  // Held state during the frame, not an event: a press or a release is the change from the
  // previous step, so two steps in a row with true are one press.
  bool down;
  Vector2 at;
};

// The button is 200 x 80 about the centre, covering x 440..640 and y 920..1000.
constexpr Vector2 kOnButton{540, 960};
constexpr Vector2 kOnButtonEdge{620, 990};  // still on it, 80 px from the centre
constexpr Vector2 kOffButton{540, 400};     // on the background

class ClickFixture : public UiFixture {
 protected:
  // Caption covers the whole button but lets the pointer through by default, so presses reach the
  // button's own image. Cover is a later sibling, which puts it in front of the button as soon as
  // a case activates it.
  ClickFixture() {
    AddImage("Back", Anchors::Center, {0, 0})->rectTransform()->StretchToParent();
    button = AddButton("Button", Anchors::Center, {200, 80});
    GameObject* l = CreateUIObject(engine, "Caption", &button->transform());
    l->GetComponent<RectTransform>()->StretchToParent();
    caption = l->AddComponent<Text>();
    caption->text = "Play";
    cover = AddImage("Cover", Anchors::Center, {50, 50});
    cover->gameObject()->SetActive(false);
    button->onClick.Subscribe([this] { ++clicks; });
  }

 public:  // the case table's setups reach in
  Button* button;
  Text* caption;
  Image* cover;
  int clicks = 0;
};

struct ClickCase {
  const char* name;
  std::function<void(ClickFixture&)> setup;
  // Must not be empty, since the test reads the last step for its idle frame, and should end with
  // the pointer up so that frame is not itself a release.
  std::vector<Step> steps;
  int clicks;
};

class ButtonClick : public ClickFixture, public ::testing::WithParamInterface<ClickCase> {};

// The count is checked once, after the idle frame, so a click that came a frame late or fired
// twice would show up too.
TEST_P(ButtonClick, FiresOnlyForAPressAndReleaseOnIt) {
  const ClickCase& c = GetParam();
  if (c.setup) c.setup(*this);
  for (const Step& s : c.steps) Frame(s.down, s.at);
  Frame(false, c.steps.back().at);  // an idle frame after: nothing late
  EXPECT_EQ(clicks, c.clicks);
}

// A press that moves 80 px within the button still clicks here, whereas in the ScrollRect tests a
// scroll that starts on a button cancels its click. What counts for a plain button is where the
// press began and where it ended.
const ClickCase kClickCases[] = {
    {"down and up on it", nullptr, {{true, kOnButton}, {false, kOnButton}}, 1},
    {"held for several frames still one click", nullptr,
     {{true, kOnButton}, {true, kOnButton}, {true, kOnButton}, {false, kOnButton}}, 1},
    {"released elsewhere", nullptr, {{true, kOnButton}, {true, kOffButton}, {false, kOffButton}}, 0},
    {"pressed elsewhere, released on it", nullptr, {{true, kOffButton}, {true, kOnButton}, {false, kOnButton}}, 0},
    {"left and came back before the release", nullptr,
     {{true, kOnButton}, {true, kOffButton}, {true, kOnButton}, {false, kOnButton}}, 1},
    {"moved within it past the drag threshold", nullptr, {{true, kOnButton}, {true, kOnButtonEdge}, {false, kOnButtonEdge}}, 1},
    {"through its caption", [](ClickFixture& f) { f.caption->raycastTarget = true; },
     {{true, kOnButton}, {false, kOnButton}}, 1},
    {"not interactable", [](ClickFixture& f) { f.button->interactable = false; }, {{true, kOnButton}, {false, kOnButton}}, 0},
    {"group not interactable",
     [](ClickFixture& f) { f.button->gameObject()->AddComponent<CanvasGroup>()->interactable = false; },
     {{true, kOnButton}, {false, kOnButton}}, 0},
    {"component disabled", [](ClickFixture& f) { f.button->SetEnabled(false); }, {{true, kOnButton}, {false, kOnButton}}, 0},
    {"covered by an image on top", [](ClickFixture& f) { f.cover->gameObject()->SetActive(true); },
     {{true, kOnButton}, {false, kOnButton}}, 0},
    {"two taps", nullptr, {{true, kOnButton}, {false, kOnButton}, {true, kOnButton}, {false, kOnButton}}, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, ButtonClick, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return CaseName(info.param.name); });

using ButtonTest = ClickFixture;

// Interactability has to be checked again at release, not just at the press. Turning it back on
// afterwards must not revive the old press; it takes a new tap to reach one click.
TEST_F(ButtonTest, MadeNonInteractableWhileHeldItDoesNotClick) {
  Frame(true, kOnButton);
  button->interactable = false;
  Frame(false, kOnButton);
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  Tap(kOnButton);
  EXPECT_EQ(clicks, 1);
}

// Leaving the button while held drops both the pressed state and the tint, and coming back
// restores them. These changes come with pointer events and show at once; the later part changes
// interactable while the pointer rests, so no event carries the new colour.
TEST_F(ButtonTest, PressedStateAndTintFollowThePointer) {
  Image* img = button->gameObject()->GetComponent<Image>();
  button->pressedColor = {0.5f, 0.5f, 0.5f, 1};
  button->disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
  Frame(true, kOnButton);
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(img->tint, button->pressedColor);
  Frame(true, kOffButton);
  EXPECT_FALSE(button->isPressed());  // still held, but not over it
  EXPECT_EQ(img->tint, button->normalColor);
  Frame(true, kOnButton);
  EXPECT_TRUE(button->isPressed());
  Frame(false, kOnButton);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(img->tint, button->normalColor);

  // Without a pointer event the tint follows in drawn frames only.
  button->interactable = false;
  Frame(false, kOnButton);
  EXPECT_EQ(img->tint, button->normalColor) << "retinted in a frame nobody drew";
  // This is what makes a frame count as drawn here: the same Frame call that left normalColor in
  // place above now applies disabledColor.
  RenderScene::Of(engine).UpdateVisibility(nullptr);
  Frame(false, kOnButton);
  EXPECT_EQ(img->tint, button->disabledColor);
  button->interactable = true;
  RenderScene::Of(engine).UpdateVisibility(nullptr);
  Frame(false, kOnButton);
  EXPECT_EQ(img->tint, button->normalColor);
}

// Destroy is deferred to the end of the frame. The frames after it therefore cover an object
// waiting to be freed, a pointer still held once it is gone, and a release with no press target
// left.
TEST_F(ButtonTest, AButtonDestroyedDuringItsPressIsForgottenSafely) {
  Frame(true, kOnButton);
  engine.Destroy(button->gameObject());
  Frame(true, kOnButton);  // freed at the end of this frame
  Frame(true, kOnButton);
  Frame(false, kOnButton);
  EXPECT_EQ(clicks, 0);
  // Back fills the screen, so a hit must exist here and it shows that the search has moved on from
  // the button.
  EXPECT_EQ(events.hit()->name(), "Back");
}

// The handler switches off the object whose click is still being delivered. The second tap then
// falls through to Back and the count stays at 1. After reactivation no pressed state may be left
// over, and the third tap brings the count to 2.
TEST_F(ButtonTest, AClickHandlerMayDeactivateItsOwnWindow) {
  button->onClick.Subscribe([this] { button->gameObject()->SetActive(false); });
  Tap(kOnButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->gameObject()->activeInHierarchy());
  Tap(kOnButton);
  EXPECT_EQ(clicks, 1);
  button->gameObject()->SetActive(true);
  EXPECT_FALSE(button->isPressed());
  Tap(kOnButton);
  EXPECT_EQ(clicks, 2);
}

// --- Where handlers are found ---------------------------------------------------------------------

struct ClickCounter : Component, IPointerClickHandler {
  int clicks = 0;
  void OnPointerClick(const PointerEventData& e) override {
    ++clicks;
    // The object that took the press, not the graphic that was hit: with Leaf under the pointer
    // the test expects Inner here.
    lastPress = e.pointerPress;
  }
  GameObject* lastPress = nullptr;
};

using HandlerSearch = UiFixture;

// The search climbs from the hit object through its parents and stops at the first one with an
// enabled handler. Every enabled handler on that object is called, and nothing above it is, so
// Outer stays at 0.
TEST_F(HandlerSearch, TheNearestObjectWithAHandlerGetsItOnEveryHandlingComponent) {
  Image* outer = AddImage("Outer", Anchors::Center, {400, 400});
  Image* inner = AddImage("Inner", Anchors::Center, {200, 200}, {}, &outer->transform());
  Image* leaf = AddImage("Leaf", Anchors::Center, {100, 100}, {}, &inner->transform());
  auto* outerCounter = outer->gameObject()->AddComponent<ClickCounter>();
  auto* innerA = inner->gameObject()->AddComponent<ClickCounter>();
  auto* innerB = inner->gameObject()->AddComponent<ClickCounter>();

  Tap(kCentre);  // hits Leaf, which has no handler
  EXPECT_EQ(innerA->clicks, 1);
  EXPECT_EQ(innerB->clicks, 1);
  EXPECT_EQ(outerCounter->clicks, 0);
  EXPECT_EQ(innerA->lastPress, inner->gameObject());

  // A disabled handler does not count; the search goes on upward.
  innerA->SetEnabled(false);
  // Both have to be off, since one enabled counter would keep Inner the nearest handling object.
  innerB->SetEnabled(false);
  Tap(kCentre);
  EXPECT_EQ(outerCounter->clicks, 1);
  // Looking for a handler leaves the hit itself alone: it is still Leaf although Outer got the
  // click.
  EXPECT_EQ(leaf->gameObject()->name(), events.hit()->name());
}

// --- Enter and exit ------------------------------------------------------------------------------------

struct HoverProbe : Component, IPointerEnterHandler, IPointerExitHandler {
  bool inside = false;
  // One character per callback, so missing, repeated or misordered calls all show in a single
  // comparison.
  std::string log;
  void OnPointerEnter(const PointerEventData&) override {
    inside = true;
    log += "+";
  }
  void OnPointerExit(const PointerEventData&) override {
    inside = false;
    log += "-";
  }
};

class HoverFixture : public UiFixture {
 protected:
  HoverFixture() {
    AddImage("Back", Anchors::Center, {0, 0})->rectTransform()->StretchToParent();
    Image* panel = AddImage("Panel", Anchors::Center, {400, 200});
    probe = panel->gameObject()->AddComponent<HoverProbe>();
    // Anchored by its left edge at 340 + 60 = 400, so it ends at 500. Right mirrors it and begins
    // at 580, which leaves x 540 on Panel itself, between the two.
    Image* left = AddImage("Left", Anchors::MiddleLeft, {100, 100}, {60, 0}, &panel->transform());
    leftProbe = left->gameObject()->AddComponent<HoverProbe>();
    AddImage("Right", Anchors::MiddleRight, {100, 100}, {-60, 0}, &panel->transform());
    AddImage("Cover", Anchors::Center, {100, 100}, {0, 500});  // not over the panel
  }
  HoverProbe* probe;
  HoverProbe* leftProbe;
};

constexpr Vector2 kOnPanel{540, 960};
constexpr Vector2 kOnLeft{450, 960};   // panel 340..740 x 860..1060, Left 400..500
constexpr Vector2 kOnRight{630, 960};  // Right 580..680
constexpr Vector2 kOffPanel{540, 300};

using HoverTest = HoverFixture;

TEST_F(HoverTest, WithTouchThePointerHoversOnlyWhileDown) {
  struct {
    bool down;
    Vector2 at;
    bool inside;
  } steps[] = {
      {false, kOnPanel, false},  // resting over it does not hover
      {true, kOffPanel, false},
      {true, kOnPanel, true},
      {true, kOnPanel, true},
      {true, kOffPanel, false},
      {true, kOnPanel, true},
      {false, kOnPanel, false},  // lifting the finger leaves
      {false, kOnPanel, false},
  };
  for (const auto& s : steps) {
    Frame(s.down, s.at);
    EXPECT_EQ(probe->inside, s.inside);
  }
  // Entered at the third step, left at the fifth, entered at the sixth and left at the lift in the
  // seventh. The steps that repeat a state add nothing.
  EXPECT_EQ(probe->log, "+-+-");
}

TEST_F(HoverTest, WithAMouseThePointerHoversWheneverOverIt) {
  events.hoverOnlyWhilePressed = false;
  Frame(false, kOffPanel);
  Frame(false, kOnPanel);
  EXPECT_TRUE(probe->inside);
  // Pressing and releasing in place must not count as leaving, which is why the log ends with one
  // enter and one exit.
  Tap(kOnPanel);
  EXPECT_TRUE(probe->inside);
  Frame(false, kOffPanel);
  EXPECT_FALSE(probe->inside);
  EXPECT_EQ(probe->log, "+-");
}

// Hovering covers the hit object and its parents. Going from Left to Panel to Right exits Left
// alone, because Panel stays in the chain throughout; leaving for the background then exits what
// remains.
TEST_F(HoverTest, MovingBetweenChildrenLeavesTheParentHovered) {
  Frame(true, kOnLeft);
  Frame(true, kOnPanel);
  Frame(true, kOnRight);
  Frame(true, kOnLeft);
  EXPECT_EQ(probe->log, "+");
  EXPECT_EQ(leftProbe->log, "+-+");
  Frame(true, kOffPanel);
  EXPECT_EQ(probe->log, "+-");
  EXPECT_EQ(leftProbe->log, "+-+-");
}

TEST_F(HoverTest, ACoveringElementHidesTheOneBelow) {
  GameObject* cover = events.FindActiveByName("Cover");
  // Cover now spans x 490..590, so it hides 540 but not 630. It is a sibling of Panel rather than
  // a child, so hitting it does not hover Panel.
  cover->GetComponent<RectTransform>()->anchoredPosition = {0, 0};  // now over the panel's centre
  Frame(true, kOnPanel);
  EXPECT_FALSE(probe->inside);
  Frame(true, kOnRight);
  EXPECT_TRUE(probe->inside);
}

// No exit call comes for an object that was switched off, so its log goes from "+" straight to
// "++" and its inside flag stays true in between. Code that keeps state from enter to exit cannot
// count on the exit here.
TEST_F(HoverTest, ADeactivatedHoveredObjectIsDroppedWithoutCallbacks) {
  Frame(true, kOnLeft);
  ASSERT_TRUE(leftProbe->inside);
  leftProbe->gameObject()->SetActive(false);
  Frame(true, kOnLeft);
  EXPECT_EQ(leftProbe->log, "+");
  EXPECT_TRUE(probe->inside);
  leftProbe->gameObject()->SetActive(true);
  Frame(true, kOnLeft);
  EXPECT_EQ(leftProbe->log, "++");
}

// --- Drag ----------------------------------------------------------------------------------------------

// Takes the down too, so it is also the press target and gets the up.
struct DragProbe : Component, IBeginDragHandler, IDragHandler, IEndDragHandler, IPointerDownHandler, IPointerUpHandler {
  int begins = 0, drags = 0, ends = 0, ups = 0;
  void OnPointerDown(const PointerEventData&) override {}
  Vector2 moved{0, 0};
  void OnBeginDrag(const PointerEventData& e) override {
    ++begins;
    // The flag must already be set when the begin callback runs, not just from the first OnDrag.
    EXPECT_TRUE(e.dragging);
  }
  void OnDrag(const PointerEventData& e) override {
    ++drags;
    // Sums the per-frame deltas, so a lost or doubled movement shows in the total.
    moved += e.delta;
  }
  void OnEndDrag(const PointerEventData&) override { ++ends; }
  void OnPointerUp(const PointerEventData&) override { ++ups; }
};

using DragTest = UiFixture;

TEST_F(DragTest, BeginsPastTheThresholdFollowsThePressAndEndsOnRelease) {
  Image* pad = AddImage("Pad", Anchors::Center, {200, 200});
  auto* probe = pad->gameObject()->AddComponent<DragProbe>();
  Frame(true, {540, 960});
  Frame(true, {545, 960});  // 5 px: below the 10 px threshold
  EXPECT_EQ(probe->begins, 0);
  EXPECT_EQ(probe->drags, 0);
  // The distance is measured from the press: 552 is 12 px from 540, though just 7 px from the
  // previous frame. Begin and the first drag call arrive in this same frame.
  Frame(true, {552, 960});
  EXPECT_EQ(probe->begins, 1);
  EXPECT_EQ(probe->drags, 1);
  Frame(true, {552, 960});  // no movement, no drag call
  EXPECT_EQ(probe->drags, 1);
  Frame(true, {900, 100});  // off the pad: the drag stays with it
  EXPECT_EQ(probe->drags, 2);
  Frame(false, {910, 100});  // the release's own movement is delivered first
  EXPECT_EQ(probe->drags, 3);
  EXPECT_EQ(probe->ends, 1);
  EXPECT_EQ(probe->ups, 1);
  // Counted from 545, not from the press at 540. The first 5 px stayed below the threshold and are
  // not made up later, so x is 7 + 348 + 10 = 365.
  EXPECT_EQ(probe->moved, Vector2(910 - 545, 100 - 960));
  Frame(false, {910, 100});
  EXPECT_EQ(probe->begins, 1);
  EXPECT_EQ(probe->ends, 1);
}

TEST_F(DragTest, APressBelowTheThresholdNeverBeginsOrEndsADrag) {
  Image* pad = AddImage("Pad", Anchors::Center, {200, 200});
  auto* probe = pad->gameObject()->AddComponent<DragProbe>();
  // Raised so that a 30 px move, which would start a drag at 10 px, stays an ordinary press. The
  // up call must still arrive.
  events.dragThreshold = 50;
  Frame(true, {540, 960});
  Frame(true, {570, 960});
  Frame(false, {570, 960});
  EXPECT_EQ(probe->begins + probe->drags + probe->ends, 0);
  EXPECT_EQ(probe->ups, 1);
}

// --- Over UI and capture ---------------------------------------------------------------------------

// Stands for the joystick: acts on the pointer in Update unless the UI owns it.
struct Steering : Component {
  int steeredFrames = 0;
  int releasesSeen = 0;
  void Update() override {
    EventSystem* es = EventSystem::current();
    // Returning here also skips the release check, so capture has to last through the release
    // frame or the end of a UI press would be counted as a release in the world.
    if (es->PointerCapturedByUI()) return;
    if (Input::Instance().GetPointer()) ++steeredFrames;
    if (Input::Instance().GetPointerUp()) ++releasesSeen;
  }
};

class CaptureTest : public ClickFixture {
 protected:
  CaptureTest() {
    // No background here: the rest of the screen belongs to the world.
    engine.Destroy(events.FindActiveByName("Back"));
    // Lets the deferred destruction finish, so that Back is gone before the first step. Steering
    // is added afterwards and takes no part in this frame.
    engine.Tick(1 / 60.f);
    steering = engine.CreateGameObject("Player")->AddComponent<Steering>();
  }
  Steering* steering;
};

TEST_F(CaptureTest, APressThatStartsOnUIBelongsToItUntilTheFrameAfterRelease) {
  // Steering finds the event system through current(), so its counters mean something only if that
  // is the one this test drives.
  EXPECT_EQ(EventSystem::current(), &events);
  struct {
    bool down;
    Vector2 at;
    bool over, captured;
  } steps[] = {
      {true, kOnButton, true, true},
      {true, kOffButton, false, true},  // slid off the button onto the world: still the UI's
      {false, kOffButton, false, true},  // the release frame too
      {false, kOffButton, false, false},
      {true, kOffButton, false, false},  // a press on the world
      {true, kOnButton, true, false},    // sliding over a button does not take it
      {false, kOnButton, true, false},
      {false, kOnButton, true, false},  // resting over UI is over UI, but nothing is captured
  };
  int i = 0;
  for (const auto& s : steps) {
    // Labels a failure with the index of its step, starting at 0.
    SCOPED_TRACE(i++);
    Frame(s.down, s.at);
    EXPECT_EQ(events.IsPointerOverUI(), s.over);
    EXPECT_EQ(events.PointerCapturedByUI(), s.captured);
  }
  // Update ran after the input phase each frame: it never steered during the UI's press.
  EXPECT_EQ(steering->steeredFrames, 2);
  // The fifth and sixth steps steer and the seventh is the release seen here. The earlier release,
  // in the third step, belonged to the UI and is not counted.
  EXPECT_EQ(steering->releasesSeen, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(CaptureTest, ATapOnAButtonNeverSteers) {
  Tap(kOnButton);
  // The frame after the release is no longer captured, but the pointer is neither held nor just
  // released, so both counters stay at 0.
  Frame(false, kOnButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(steering->steeredFrames, 0);
  EXPECT_EQ(steering->releasesSeen, 0);
}

// Capture depends on the press landing on UI, not on anything there reacting to it.
TEST_F(CaptureTest, ANonInteractableButtonStillOwnsThePress) {
  button->interactable = false;
  Tap(kOnButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(steering->steeredFrames, 0);
}

// --- Automation -----------------------------------------------------------------------------------------

struct TapByNameCase {
  int w, h;
};

class TapByName : public ClickFixture, public ::testing::WithParamInterface<TapByNameCase> {};

// The button hangs from the top right corner, so its screen position changes with each size and
// has to be worked out by ScreenCenterOf.
TEST_P(TapByName, FindsTheActiveElementAndItsCentreTapClicksIt) {
  Input::Instance().SetScreenSize(GetParam().w, GetParam().h);
  // An inactive namesake earlier in the hierarchy, a world namesake, and the real one in a corner.
  AddButton("Shop", Anchors::Center, {100, 100})->gameObject()->SetActive(false);
  engine.CreateGameObject("Shop");
  Button* shop = AddButton("Shop", Anchors::TopRight, {160, 120}, {-40, -40});
  int shopClicks = 0;
  shop->onClick.Subscribe([&] { ++shopClicks; });

  GameObject* found = events.FindActiveByName("Shop");
  // Stops the test if a namesake was picked: the hidden button, or the world object that has no
  // place on the screen.
  ASSERT_EQ(found, shop->gameObject());
  std::optional<Vector2> at = EventSystem::ScreenCenterOf(found);
  ASSERT_TRUE(at.has_value());
  Frame(true, *at);
  Frame(false, *at);
  EXPECT_EQ(shopClicks, 1);
  EXPECT_EQ(clicks, 0);

  EXPECT_EQ(events.FindActiveByName("Nope"), nullptr);
  // Objects outside the UI and null both give an empty optional, so callers have to check it
  // before using the point.
  EXPECT_FALSE(EventSystem::ScreenCenterOf(engine.CreateGameObject("World")).has_value());
  EXPECT_FALSE(EventSystem::ScreenCenterOf(nullptr).has_value());
}

INSTANTIATE_TEST_SUITE_P(Screens, TapByName,
                         ::testing::Values(TapByNameCase{1080, 1920}, TapByNameCase{720, 1600},
                                           TapByNameCase{1440, 2560}));

// Two active objects share the name "Button", and the one on the canvas with the higher order is
// returned. Deactivating that canvas hides its children from the search, which brings back the
// fixture's button.
TEST_F(ButtonTest, FindActiveByNamePrefersTheTopCanvas) {
  Canvas* popup = CreateCanvas(engine, "Popups", 10);
  Button* ok = AddButton("Button", Anchors::BottomCenter, {100, 100}, {}, &popup->transform());
  EXPECT_EQ(events.FindActiveByName("Button"), ok->gameObject());
  popup->gameObject()->SetActive(false);
  EXPECT_EQ(events.FindActiveByName("Button"), button->gameObject());
}

// --- Steady frames --------------------------------------------------------------------------------------

TEST_F(HoverTest, AFrameOfPointerWorkDoesNotAllocate) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  // Warm-up: these frames visit both children of Panel before counting starts, so that buffer
  // growth on first use is left out.
  Frame(true, kOnLeft);
  Frame(true, kOnRight);
  Frame(true, kOnLeft);  // every buffer has seen its largest size
  test_support::StartCountingAllocations();
  Frame(true, kOnRight);
  Frame(true, kOnLeft);
  Frame(true, kOffPanel);
  Frame(false, kOffPanel);
  Frame(true, kOnLeft);
  // Read before the EXPECT, so whatever the assertion allocates is not counted. The frames counted
  // include moves between children, leaving the panel, a release and a new press.
  const long n = test_support::StopCountingAllocations();
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace ui_test
