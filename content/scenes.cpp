/*
 * Registers the game's two scenes and its prefabs with the engine, and holds the builders of the
 * first scene and of the HUD. The first scene is a loading curtain plus a bootstrapper that is
 * given that curtain and a scene number from the settings. BuildHud puts the counters from a table
 * on a canvas, adds the garage button, the joystick and three windows, and then does the steps
 * that need all of these in place: window order and button clicks.
 */
#include <iterator>

#include "content/arrows_content.h"
#include "content/awards_content.h"
#include "content/hud_panels.h"
#include "content/hud_widgets.h"
#include "content/content.h"
#include "content/garage_content.h"
#include "content/items_content.h"
#include "content/joystick.h"
#include "content/parking_content.h"
#include "content/settings.h"
#include "content/yard.h"
#include "content/yard_feedback.h"
#include "content/yard_looks.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/bootstrap/game.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/hud.h"
#include "game/persistence/money_service.h"
#include "game/ui/counters/res_count_viewer.h"

namespace content {

namespace {

using Assets::Core::Infrastructure::GameBootstrapper;
using Assets::Core::Infrastructure::HUD;
using Assets::Core::Infrastructure::LoadingCurtain;
using Assets::Core::Infrastructure::Services::ResType;

// One row of the counter table, from which AddCounter builds one pill. The name is also the stem
// for the pill's parts: "MoneyCounter" gives "MoneyCounterIcon" and "MoneyCounterText".
struct HudCounter {
  const char* name;
  ResType type;
  const char* sprite;
  engine::Vector4 color;
  // Parts, wheels and spoilers have nothing to be spent on until the garage exists: their pills stay
  // hidden until then (whatever shows the garage switches them on), so the HUD shows only what counts.
  bool shown;
};
// The order here is the order on screen, left to right. A hidden pill keeps its place, so
// switching one on moves none of the others.
const HudCounter kHudCounters[] = {
    {"MoneyCounter", ResType::MONEY, engine::Sprites::Coin, {1, 1, 1, 1}, true},
    {"DetailsCounter", ResType::DETAIL, engine::Sprites::Gear, {0.75f, 0.78f, 0.82f, 1}, false},
    {"WheelsCounter", ResType::WHEEL, engine::Sprites::WheelIcon, {0.9f, 0.9f, 0.9f, 1}, false},
    {"SpoilersCounter", ResType::SPOILER, engine::Sprites::Star, {1.f, 0.35f, 0.3f, 1}, false},
};

// Build index 0: the bootstrapper and the curtain that covers the scene change; both survive loads.
void BuildBootstrapScene(engine::Engine& e) {
  const BootstrapSettings& settings = Bootstrap();

  engine::GameObject* curtainRoot = e.CreateGameObject("LoadingCurtain");
  auto* canvas = curtainRoot->AddComponent<engine::Canvas>();
  canvas->sortOrder = 1000;  // above every other canvas
  // The group sits on the curtain's root, over the backdrop and both texts, so the curtain
  // component can treat them as one through a single pointer.
  auto* group = curtainRoot->AddComponent<engine::CanvasGroup>();
  engine::GameObject* backdrop = engine::CreateUIObject(e, "Backdrop", &curtainRoot->transform());
  backdrop->GetComponent<engine::RectTransform>()->StretchToParent();
  backdrop->AddComponent<engine::Image>()->color = {0.15f, 0.17f, 0.2f, 1};
  engine::GameObject* title = engine::CreateUIObject(e, "Title", &curtainRoot->transform());
  title->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {900, 160}, {0, 60});
  auto* titleText = title->AddComponent<engine::Text>();
  titleText->text = "SCRAPYARD";
  titleText->fontSize = 110;
  titleText->bold = true;
  titleText->color = {1.f, 0.78f, 0.2f, 1};
  engine::GameObject* loading = engine::CreateUIObject(e, "LoadingLabel", &curtainRoot->transform());
  loading->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {900, 80}, {0, -80});
  auto* loadingText = loading->AddComponent<engine::Text>();
  loadingText->text = "Loading...";
  loadingText->fontSize = 48;
  loadingText->color = {0.85f, 0.85f, 0.85f, 1};
  auto* curtain = curtainRoot->AddComponent<LoadingCurtain>();
  curtain->_curtain = group;
  curtain->_duration = settings.curtainDuration;

  engine::GameObject* boot = e.CreateGameObject("GameBootstrapper");
  auto* bootstrapper = boot->AddComponent<GameBootstrapper>();
  // The bootstrapper points at the curtain, which is why the curtain is built first.
  bootstrapper->_loadingCurtain = curtain;
  bootstrapper->_sceneId = settings.sceneId;
}

// One resource counter of the HUD: a pill with the counter's icon and its number.
void AddCounter(engine::Engine& e, engine::Transform* parent, const HudCounter& c, int index) {
  // One step is 240 + 16 = 256, so the four pills start at x = 36, 292, 548 and 804, and the last
  // one ends at 1044. A wider pill or a fifth counter has to be checked against the canvas width.
  constexpr float kWidth = 240, kHeight = 96, kGap = 16;
  // The pivot sits on the anchor: x is the pill's left edge.
  const float x = 36 + (kWidth + kGap) * static_cast<float>(index);
  engine::GameObject* pill = engine::CreateUIObject(e, c.name, parent);
  pill->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::TopLeft, {kWidth, kHeight}, {x, -40});
  auto* bg = pill->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Pill;
  bg->color = {0.1f, 0.12f, 0.16f, 0.95f};  // nearly opaque: world labels behind never show through
  bg->raycastTarget = false;  // never in the way of the joystick
  engine::GameObject* icon = engine::CreateUIObject(e, std::string(c.name) + "Icon", &pill->transform());
  icon->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleLeft, {72, 72}, {14, 0});
  auto* iconImage = icon->AddComponent<engine::Image>();
  iconImage->sprite = c.sprite;
  iconImage->color = c.color;
  iconImage->preserveAspect = true;
  iconImage->raycastTarget = false;
  engine::GameObject* label = engine::CreateUIObject(e, std::string(c.name) + "Text", &pill->transform());
  // The icon covers 14 to 86, so the number starts 8 further on, at 94; with a width of 240 - 100
  // = 140 it ends at 234, just inside the pill.
  label->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleLeft, {kWidth - 100, kHeight}, {94, 0});
  auto* text = label->AddComponent<engine::Text>();
  text->fontSize = 50;
  text->bold = true;
  text->color = {1, 1, 1, 1};
  text->alignment = engine::TextAnchor::MiddleLeft;
  text->text = "0";
  auto* viewer = pill->AddComponent<IdleByTovrin::GameLogic::ResCountViewer>();
  viewer->_resType = c.type;
  viewer->_textField = text;
  // Switched off last, with its icon, label and viewer already wired, so showing a hidden counter
  // later takes no more than activating it.
  pill->SetActive(c.shown);
}

engine::GameObject* BuildHud(engine::Engine& e) {
  engine::GameObject* root = e.CreateGameObject("Hud");
  root->AddComponent<engine::Canvas>();
  root->AddComponent<HUD>();
  for (size_t i = 0; i < std::size(kHudCounters); ++i) AddCounter(e, &root->transform(), kHudCounters[i], static_cast<int>(i));
  AddGarageButton(e, &root->transform());
  AddFloatingJoystick(e, root);
  engine::GameObject* settings = AddSettingsPanel(e, root);
  engine::GameObject* skins = AddSkinShop(e, root);
  engine::GameObject* awards = AddAwardsRoll(e, root);
  // Runs after the last widget has been added to the HUD, since anything added later would not be
  // taken into account in the order.
  hud::MoveWindowsToFront({settings, skins, awards});
  // Gives null when the HUD root has no such child, so the list below can hold nulls if a button
  // is renamed or left out.
  auto child = [root](const char* name) {
    engine::Transform* t = root->transform().Find(name);
    return t ? t->gameObject() : nullptr;
  };
  // The open buttons are listed beside the windows because they are looked up on the HUD root: the
  // skin shop's button, for one, is not under the object AddSkinShop returns.
  AddButtonClicks(e, root,
                  {settings, skins, awards, child(hud_names::kSettingsButton), child(hud_names::kSkinShopButton),
                   child(awards_names::kAwardsRollButton)});
  return root;
}

}  // namespace

// The bootstrapper takes its scene number from the Bootstrap settings and not from here, so
// renumbering the scenes means checking that value too.
void RegisterContent(engine::Engine& e) {
  e.RegisterScene(0, "Bootstrap", BuildBootstrapScene);
  e.RegisterScene(1, "Yard", [](engine::Engine& en) {
    BuildYardScene(en);
    AddGarage(en);  // the workshop is a room of the same world, away from the yard
  });
  looks::RegisterFxPrefabs(e);
  e.RegisterPrefab(Assets::Core::Infrastructure::AssetPath::HUD, BuildHud);
  RegisterItemPrefabs(e);
  RegisterArrowPrefabs(e);
  RegisterGaragePrefabs(e);
  RegisterAwardsPrefabs(e);
}

}  // namespace content
