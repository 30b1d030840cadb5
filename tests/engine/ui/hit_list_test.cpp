// The event system keeps the shape of the UI between hit tests. Whatever changes, the very next test
// must answer as a test over the tree as it is now.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>

#include "ui_fixture.h"

namespace ui_test {
namespace {

constexpr Vector2 kCentre{540, 960};   // Top, inside Panel
constexpr Vector2 kSide{150, 960};     // Side only, over Back
// Cover spans 600 to 800 across and Panel 240 to 840, while Top ends at 640, so with Cover out of
// the way this point shows Panel.
constexpr Vector2 kRight{700, 960};    // Cover, over Panel
constexpr Vector2 kHolder{540, 1600};  // Holder, which draws nothing, over Back

// Back (full screen), Side, Panel (600, with a group) > Top (200) > Label (text), Holder (no
// graphic), Cover (right of Top), Overlay (inactive, over the centre); and a lower canvas with Dialog.
class HitListFixture : public UiFixture {
 public:
  // The case table's actions reach in.
  using UiFixture::AddImage;
  using UiFixture::canvas;
  using UiFixture::engine;
  using UiFixture::events;
  using UiFixture::Frame;

  // Creation order is sibling order, and a later sibling is hit before an earlier one: Cover beats
  // Panel, and Overlay beats Panel and Top once it is active. Reordering these lines changes the
  // names the table expects.
  HitListFixture() {
    back = AddImage("Back", Anchors::Center, {0, 0});
    // Stretched over the whole canvas, so a point on it that nothing else takes falls to Back.
    back->rectTransform()->StretchToParent();
    side = AddImage("Side", Anchors::MiddleLeft, {200, 200}, {50, 0});
    panel = AddImage("Panel", Anchors::Center, {600, 600});
    group = panel->gameObject()->AddComponent<CanvasGroup>();
    top = AddImage("Top", Anchors::Center, {200, 200}, {}, &panel->transform());
    GameObject* l = CreateUIObject(engine, "Label", &top->transform());
    l->GetComponent<RectTransform>()->PlaceAt(Anchors::Center, {150, 50});
    // A text does not catch hits by default, so the centre answers Top although Label lies over
    // it.
    label = l->AddComponent<Text>();
    holder = CreateUIObject(engine, "Holder", &canvas->transform());
    holder->GetComponent<RectTransform>()->PlaceAt(Anchors::TopCenter, {300, 300}, {0, -200});
    cover = AddImage("Cover", Anchors::Center, {200, 200}, {160, 0});
    overlay = AddImage("Overlay", Anchors::Center, {300, 300});
    overlay->gameObject()->SetActive(false);
    // Below the main canvas, so Dialog is named at the centre only when that canvas drops out or
    // the order changes.
    dialogCanvas = CreateCanvas(engine, "DialogCanvas", -1);
    dialog = AddImage("Dialog", Anchors::Center, {100, 100}, {}, &dialogCanvas->transform());
  }

  // The engine owns these. An action may free some of them, so the checks that follow it compare
  // names from the hit results and leave these pointers alone.
  Image *back, *side, *panel, *top, *cover, *overlay, *dialog;
  CanvasGroup* group;
  Text* label;
  GameObject* holder;
  Canvas* dialogCanvas;
};

struct ChangeCase {
  const char* name;
  std::function<void(HitListFixture&)> prepare;  // before the first test; may be empty
  std::function<void(HitListFixture&)> act;
  Vector2 point;
  const char* before;
  const char* after;  // "" for nothing
};

std::string NameOf(const GameObject* go) { return go ? go->name() : ""; }

class SeenByTheNextHitTest : public HitListFixture, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(SeenByTheNextHitTest, AndEveryPointAnswersAsANewEventSystemWould) {
  const ChangeCase& c = GetParam();
  if (c.prepare) c.prepare(*this);
  Frame(false, c.point);  // a frame and a test at the point: whatever the system keeps is built now
  // Stops here on a wrong starting answer, since the change would then prove nothing.
  ASSERT_EQ(HitName(c.point), c.before);
  c.act(*this);
  // No frame runs between the action and this test except one the action plays itself, so the
  // query alone has to notice the change.
  EXPECT_EQ(HitName(c.point), c.after);
  // Everywhere else too, against a system that has seen nothing before.
  auto fresh = std::make_unique<EventSystem>(engine);
  // 22 columns by 39 rows, 858 points: a change can leave the case's own point right and still
  // spoil an answer elsewhere.
  for (float x = 5; x < 1080; x += 50)
    for (float y = 5; y < 1920; y += 50)
      ASSERT_EQ(NameOf(events.Raycast({x, y})), NameOf(fresh->Raycast({x, y}))) << "at " << x << ", " << y;
  fresh.reset();
  // And the frame's own test, from a press at the point.
  Frame(true, c.point);
  // hit() reports what the frame found for the pointer, where the checks above asked Raycast
  // directly.
  EXPECT_EQ(NameOf(events.hit()), c.after);
}

// The rows change what decides a hit: order, geometry, activity, raycast flags, groups and
// canvases. Side moved into Panel shows how a name is worked out: it now sits 50 from Panel's left
// edge at 240, spans 290 to 490, and so leaves x = 150 to Back.
const ChangeCase kChangeCases[] = {
    {"a new child", nullptr,
     [](HitListFixture& f) {
       f.AddImage("New", Anchors::Center, {50, 50}, {}, &f.top->transform());
     },
     kCentre, "Top", "New"},
    {"a new object under the canvas",
     nullptr,
     [](HitListFixture& f) {
       f.AddImage("New", Anchors::BottomLeft, {100, 100});
     },
     {20, 20},
     "Back",
     "New"},
    {"reparented into a panel that it now lies inside", nullptr,
     [](HitListFixture& f) { f.side->transform().SetParent(&f.panel->transform(), false); }, kSide, "Side",
     "Back"},
    {"moved to the back of its siblings", nullptr,
     [](HitListFixture& f) { f.cover->transform().SetAsFirstSibling(); }, kRight, "Cover", "Panel"},
    {"a graphic added to an object that had none", nullptr,
     [](HitListFixture& f) { f.holder->AddComponent<Image>(); }, kHolder, "Back", "Holder"},
    {"a graphic destroyed", nullptr, [](HitListFixture& f) { f.engine.Destroy(f.top); }, kCentre, "Top",
     "Panel"},
    {"a graphic freed at the end of the frame", nullptr,
     [](HitListFixture& f) {
       // Only the graphic is destroyed, not its object. The extra frame carries out the queued
       // destruction, so a kept pointer to the graphic would dangle by the time of the test.
       f.engine.Destroy(f.top);
       f.Frame(false, {0, 0});
     },
     kCentre, "Top", "Panel"},
    {"a graphic disabled", nullptr, [](HitListFixture& f) { f.top->SetEnabled(false); }, kCentre, "Top",
     "Panel"},
    {"an object deactivated", nullptr, [](HitListFixture& f) { f.top->gameObject()->SetActive(false); },
     kCentre, "Top", "Panel"},
    {"an inactive object activated", nullptr,
     [](HitListFixture& f) { f.overlay->gameObject()->SetActive(true); }, kCentre, "Top", "Overlay"},
    {"an object queued for destruction", nullptr,
     [](HitListFixture& f) { f.engine.Destroy(f.top->gameObject()); }, kCentre, "Top", "Panel"},
    {"an object freed at the end of the frame", nullptr,
     [](HitListFixture& f) {
       f.engine.Destroy(f.panel->gameObject());
       f.Frame(false, {0, 0});
     },
     kCentre, "Top", "Back"},
    {"taken out of a panel queued for destruction", nullptr,
     [](HitListFixture& f) {
       // The order matters: Top leaves after its old parent is queued, and must still count as
       // live. Centred in Cover at x = 700, it spans 600 to 800 and lies over Cover.
       f.engine.Destroy(f.panel->gameObject());
       f.top->transform().SetParent(&f.cover->transform(), false);
     },
     kRight, "Cover", "Top"},
    {"the group faded out", nullptr, [](HitListFixture& f) { f.group->alpha = 0; }, kCentre, "Top", "Back"},
    {"the group stops blocking", nullptr, [](HitListFixture& f) { f.group->blocksRaycasts = false; }, kCentre,
     "Top", "Back"},
    {"a group added that stops blocking", nullptr,
     [](HitListFixture& f) { f.top->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
     kCentre, "Top", "Panel"},
    {"a group above the canvas", nullptr,
     [](HitListFixture& f) {
       // Shell is a plain object above the canvas, yet its alpha of 0 must reach through the
       // canvas and hide everything on it, leaving Dialog.
       GameObject* shell = f.engine.CreateGameObject("Shell");
       shell->AddComponent<CanvasGroup>()->alpha = 0;
       f.canvas->transform().SetParent(&shell->transform(), false);
     },
     kCentre, "Top", "Dialog"},
    {"a rectangle moved", nullptr,
     [](HitListFixture& f) {
       f.cover->rectTransform()->anchoredPosition = {0, 0};
     },
     kCentre, "Top", "Cover"},
    {"a rectangle resized",
     nullptr,
     [](HitListFixture& f) {
       // Top shrinks from 440..640 to 515..565 across, so x = 460 is on Panel alone.
       f.top->rectTransform()->sizeDelta = {50, 50};
     },
     {460, 960},
     "Top",
     "Panel"},
    {"scaled to nothing", nullptr,
     [](HitListFixture& f) {
       // A zero scale leaves an empty rectangle, which contains no point.
       f.top->transform().SetLocalScale({0, 0, 1});
     },
     kCentre, "Top", "Panel"},
    {"raycast target turned off", nullptr, [](HitListFixture& f) { f.top->raycastTarget = false; }, kCentre,
     "Top", "Panel"},
    {"a label that starts catching taps", nullptr, [](HitListFixture& f) { f.label->raycastTarget = true; },
     kCentre, "Top", "Label"},
    {"the lower canvas raised", nullptr, [](HitListFixture& f) { f.dialogCanvas->sortOrder = 1; }, kCentre,
     "Top", "Dialog"},
    {"a new canvas on top", nullptr,
     [](HitListFixture& f) {
       Canvas* popup = CreateCanvas(f.engine, "PopupCanvas", 5);
       f.AddImage("Popup", Anchors::Center, {100, 100}, {}, &popup->transform());
     },
     kCentre, "Top", "Popup"},
    {"a new canvas built inside a build scope", nullptr,
     [](HitListFixture& f) {
       f.engine.BeginBuild();
       Canvas* popup = CreateCanvas(f.engine, "PopupCanvas", 5);
       f.AddImage("Popup", Anchors::Center, {100, 100}, {}, &popup->transform());
       // If the system kept the shape it saw for this query, the popup would stay left out; its
       // being enabled by EndBuild has to count as a change.
       f.events.Raycast(kCentre);  // asked while the popup is not enabled yet
       f.engine.EndBuild();
     },
     kCentre, "Top", "Popup"},
    {"the canvas disabled", nullptr, [](HitListFixture& f) { f.canvas->SetEnabled(false); }, kCentre, "Top",
     "Dialog"},
    {"the canvas queued for destruction", nullptr,
     [](HitListFixture& f) { f.engine.Destroy(f.canvas->gameObject()); }, kCentre, "Top", "Dialog"},
    {"a canvas nested into the other", nullptr,
     [](HitListFixture& f) { f.dialogCanvas->transform().SetParent(&f.canvas->transform(), false); }, kCentre,
     "Top", "Dialog"},
    {"a group switched off", [](HitListFixture& f) { f.group->alpha = 0; },
     [](HitListFixture& f) { f.group->SetEnabled(false); }, kCentre, "Back", "Top"},
    {"an object with no components freed",
     [](HitListFixture& f) { f.engine.CreateGameObject("Empty", &f.top->transform()); },
     [](HitListFixture& f) {
       // Empty has nothing to hit, so the name stays Top; what matters is that a kept tree does
       // not walk into the freed child.
       f.engine.Destroy(f.top->transform().Find("Empty")->gameObject());
       f.Frame(false, {0, 0});
     },
     kCentre, "Top", "Top"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SeenByTheNextHitTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) {
                           std::string out;
                           for (const char* p = info.param.name; *p; ++p)
                             out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return out;
                         });

using FindByNameTest = HitListFixture;

TEST_F(FindByNameTest, SeesNewRenamedMovedAndSwitchedObjectsAtOnce) {
  ASSERT_EQ(events.FindActiveByName("Top"), top->gameObject());
  // A miss must not be remembered: the same name has to be found right after the object is made.
  EXPECT_EQ(events.FindActiveByName("Late"), nullptr);
  GameObject* late = engine.CreateGameObject("Late", &canvas->transform());
  EXPECT_EQ(events.FindActiveByName("Late"), late);
  late->SetName("Renamed");
  EXPECT_EQ(events.FindActiveByName("Late"), nullptr);
  EXPECT_EQ(events.FindActiveByName("Renamed"), late);
  late->transform().SetParent(nullptr);  // off every canvas
  EXPECT_EQ(events.FindActiveByName("Renamed"), nullptr);
  // Inactive objects do not count, and switching one on is enough to find it.
  EXPECT_EQ(events.FindActiveByName("Overlay"), nullptr);
  overlay->gameObject()->SetActive(true);
  EXPECT_EQ(events.FindActiveByName("Overlay"), overlay->gameObject());
  engine.Destroy(overlay->gameObject());
  // Being queued is enough to vanish; no frame has freed the object yet.
  EXPECT_EQ(events.FindActiveByName("Overlay"), nullptr);
}

}  // namespace
}  // namespace ui_test
