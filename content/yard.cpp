#include "content/yard.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/ads_content.h"
#include "content/parking_content.h"
#include "content/yard_camera.h"
#include "content/yard_feedback.h"
#include "content/yard_looks.h"
#include "content/yard_parts.h"
#include "content/yard_settings.h"
#include "content/yard_tutor.h"
#include "content/worker_model.h"
#include "engine/core/animator.h"
#include "engine/core/camera.h"
#include "engine/core/curve.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/characters/agent_mover.h"
#include "game/characters/character_stats_changer.h"
#include "game/characters/item_mover_animation_controller.h"
#include "game/characters/model_changer.h"
#include "game/characters/position_changer.h"
#include "game/characters/player.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/debug_tools.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/create/resource_creator.h"
#include "game/items/feedback/collection_change_vibrator.h"
#include "game/items/feedback/items_collection_monitor.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/items/movers/ballistic_lerp_item_mover.h"
#include "game/items/movers/direction_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/items/sinks/resources_collector.h"
#include "game/items/transfer/item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/items/transfer/take_item_progress_viewer.h"
#include "game/items/transfer/trigger_observer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/one_point_item_collection_viewer.h"
#include "game/items/viewers/stack_item_collection_viewer.h"
#include "game/machines/activatable_zone.h"
#include "game/machines/by_machine_status_activator.h"
#include "game/machines/by_previous_machine_activator.h"
#include "game/machines/door.h"
#include "game/machines/machine.h"
#include "game/machines/machine_activator.h"
#include "game/machines/machine_activator_viewer.h"
#include "game/machines/machine_preview.h"
#include "game/machines/machine_upgrader.h"
#include "game/machines/open_popup_zone.h"
#include "game/machines/player_stat_ui_control.h"
#include "game/machines/player_tabel.h"
#include "game/machines/player_upgrade_panel.h"
#include "game/machines/press/car_press_conveyor.h"
#include "game/machines/press/car_press_stats_changer.h"
#include "game/machines/press/conveyor_stage.h"
#include "game/machines/press/conveyor_viewer.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/machines/press/stage_working_aimator_viewer.h"
#include "game/machines/press/stage_working_fx_viewer.h"
#include "game/machines/saveable_variable.h"
#include "game/machines/saveable_variable_upgreadable.h"
#include "game/machines/smooth_create_collider.h"
#include "game/machines/spend_money_area.h"
#include "game/machines/start_money.h"
#include "game/machines/upgrade_fx_starter.h"
#include "game/machines/variable_upgrade_panel.h"
#include "game/ui/popup.h"
#include "game/util/follower.h"

namespace content {

namespace {

using namespace IdleByTovrin::GameLogic;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Create::LootSpawner;
using Core::CollectableItems::Create::ResourceCreator;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Givers::ItemGiver;
using Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer;
using Core::CollectableItems::Items::ItemsBehaviours::ResourcesCollector;
using Core::CollectableItems::Items::Movers::BallisticLerpItemMover;
using Core::CollectableItems::Items::Movers::DirectionLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Properties::DetailTypeProperty;
using Core::CollectableItems::Items::Properties::MoneyProperty;
using Core::CollectableItems::Items::Properties::RarityProperty;
using Core::CollectableItems::Items::Properties::ScrapCarProperty;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using Core::CollectableItems::Items::UI::CollectionChangeVibrator;
using Core::CollectableItems::Items::UI::ItemsCollectionMonitor;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::OnePointItemCollectionViewer;
using Core::CollectableItems::Items::Viewers::StackItemCollectionViewer;
using engine::Vector3;
using engine::Vector4;
using Internal::Utils::AnimatedActivator;
using Internal::Utils::Popup;
using Internal::Utils::TriggerObserver;
namespace palette = looks::palette;
namespace names = yard_names;

// The yard's floor and the place kept for the parking lot and the garage.
constexpr float kMinX = -15.f, kMaxX = 15.f, kMinZ = -12.f, kMaxZ = 44.f;
constexpr float kReservedMinX = 1.f, kReservedMinZ = 33.f;
constexpr float kGateMinX = 4.f, kGateMaxX = 7.f;
constexpr float kFenceHeight = 1.2f;
constexpr float kZoneSize = 3.f;        // purchase zones are this square
constexpr float kFormDelay = 0.3f;      // a machine's forms appear this long after the change
constexpr float kFlight = 0.35f;        // seconds of a hop into a stack
constexpr int kMoneyPileSize = 100;
constexpr int kPocketSize = 30;         // money and parts in flight to the counters at once     // paid bundles fly in and vanish; the pile only needs room

int Layer(const char* name) {
  const int layer = engine::PhysicsLayers::NameToLayer(name);
  if (layer >= 0) return layer;
  engine::Log(std::string("Yard: no physics layer \"") + name + "\" in Config/Physics.json; using Default");
  return engine::PhysicsLayers::kDefault;
}

engine::AnimationCurve Arc() { return engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }

engine::GameObject* Make(engine::Engine& e, const std::string& name, engine::Transform* parent = nullptr,
                         const Vector3& at = {0, 0, 0}) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetPosition(at);
  return go;
}

engine::WorldLabel* AddLabel(engine::GameObject* go, const std::string& text, float size, const Vector4& color,
                             float height) {
  auto* l = go->AddComponent<engine::WorldLabel>();
  l->text = text;
  l->size = size;
  l->color = color;
  l->bold = true;
  l->offset = {0, height, 0};
  return l;
}

// A Text that game code writes, drawn as a world label over the object.
engine::Text* AddMirroredLabel(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               const Vector3& at, float size, const Vector4& color, const std::string& prefix = {}) {
  engine::GameObject* go = Make(e, name, parent, at);
  auto* text = go->AddComponent<engine::Text>();
  auto* label = AddLabel(go, prefix, size, color, 0);
  auto* mirror = go->AddComponent<LabelFromText>();
  mirror->_source = text;
  mirror->_label = label;
  mirror->_prefix = prefix;
  return text;
}

engine::NavObstacle* AddObstacle(engine::GameObject* go, const Vector3& size, const Vector3& center = {0, 0, 0}) {
  auto* o = go->AddComponent<engine::NavObstacle>();
  o->SetSize(size);
  o->SetCenter(center);
  return o;
}

// A trigger on the zone layer.
template <class C>
C* AddTrigger(engine::GameObject* go, const std::string& layer) {
  go->SetLayer(Layer(layer.c_str()));
  auto* c = go->AddComponent<C>();
  c->SetTrigger(true);
  return c;
}

engine::ParticleSystem* AddZoneRing(engine::Engine& e, engine::Transform* parent, float radius) {
  auto* fx = Make(e, "Ring", parent, parent->position() + Vector3{0, 0.05f, 0})->AddComponent<engine::ParticleSystem>();
  fx->rateOverTime = 16;
  fx->maxParticles = 40;
  fx->radius = radius;
  fx->coneAngle = 0;
  fx->startSpeed = {0.5f, 0.9f};
  fx->startLifetime = {0.8f, 1.1f};
  fx->startSize = {0.25f, 0.35f};
  fx->endSize = 0.4f;
  fx->additive = true;
  return fx;
}

// The pad a zone is drawn as: a flat tile with a border.
void AddPad(engine::Engine& e, engine::Transform* parent, float size, const Vector4& color) {
  looks::AddMesh(e, parent, "Pad", engine::MeshBuilder::Plane(size, size, 1, 1, color, 1), looks::Unlit(color),
                 {0, 0.02f, 0})
      ->castShadow = false;
  const Vector4 inner{color.x * 0.55f, color.y * 0.55f, color.z * 0.55f, 1};
  looks::AddMesh(e, parent, "PadInner", engine::MeshBuilder::Plane(size - 0.5f, size - 0.5f, 1, 1, inner, 1),
                 looks::Unlit(inner), {0, 0.03f, 0})
      ->castShadow = false;
}

ItemsCollection* MakeStack(engine::Engine& e, engine::GameObject* go, int size, int slots, float flight,
                           bool arc) {
  auto* c = go->AddComponent<ItemsCollection>();
  c->_size = size;
  auto* mover = go->AddComponent<BallisticLerpItemMover>();
  mover->_itemsCollection = c;
  mover->_moveDuration = flight;
  if (arc) {
    mover->_high = 1.5f;
    mover->_hightCurve = Arc();
  }
  auto* viewer = go->AddComponent<StackItemCollectionViewer>();
  viewer->_itemsCollection = c;
  viewer->_itemMover = mover;
  viewer->_refreshPositionsDuration = 0.12f;
  for (int i = 0; i < slots; ++i)
    viewer->_slots.push_back(e.CreateGameObject("Slot" + std::to_string(i), &go->transform())->AddComponent<ItemSlot>());
  return c;
}

// A single spot items glide into: a stage's slot or output.
ItemsCollection* MakeSpot(engine::Engine& e, const std::string& name, engine::Transform* parent, const Vector3& local,
                          float travel) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetLocalPosition(local);
  auto* c = go->AddComponent<ItemsCollection>();
  c->_size = 1;
  auto* mover = go->AddComponent<DirectionLerpItemMover>();
  mover->_moveDuration = travel;
  mover->_itemsCollection = c;
  auto* viewer = go->AddComponent<OnePointItemCollectionViewer>();
  viewer->_itemsCollection = c;
  viewer->_itemMover = mover;
  viewer->_slot = e.CreateGameObject(name + "Slot", &go->transform())->AddComponent<ItemSlot>();
  return c;
}

// --- UI --------------------------------------------------------------------------------------------

engine::GameObject* UiObject(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                             engine::Vector2 size, engine::Vector2 pos) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size, pos);
  return go;
}

engine::Text* UiText(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                     engine::Vector2 size, engine::Vector2 pos, const std::string& text, float fontSize,
                     const Vector4& color = {1, 1, 1, 1}) {
  auto* t = UiObject(e, name, parent, anchor, size, pos)->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = true;
  return t;
}

struct UiButton {
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;
  engine::Image* image = nullptr;
};

UiButton MakeButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                    engine::Vector2 size, engine::Vector2 pos, const Vector4& color, const std::string& text) {
  UiButton b;
  engine::GameObject* go = UiObject(e, name, parent, anchor, size, pos);
  b.image = go->AddComponent<engine::Image>();
  b.image->sprite = engine::Sprites::Rounded;
  b.image->color = color;
  b.button = go->AddComponent<engine::Button>();
  engine::GameObject* labelGo = engine::CreateUIObject(e, name + "Text", &go->transform());
  labelGo->GetComponent<engine::RectTransform>()->StretchToParent();
  b.label = labelGo->AddComponent<engine::Text>();
  b.label->text = text;
  b.label->fontSize = 44;
  b.label->bold = true;
  b.label->color = {1, 1, 1, 1};
  return b;
}

// A popup: its body is a panel across the lower part of the screen, so the top half keeps showing
// the character, and the area around the panel still takes the joystick to walk away.
struct PopupParts {
  Popup* popup = nullptr;
  engine::GameObject* body = nullptr;
  engine::Transform* panel = nullptr;
};

PopupParts MakePopup(engine::Engine& e, engine::Transform* canvas, const std::string& name, const std::string& title,
                     float height, const Vector4& color) {
  PopupParts p;
  engine::GameObject* root = engine::CreateUIObject(e, name, canvas);
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  p.body = engine::CreateUIObject(e, "Body", &root->transform());
  p.body->GetComponent<engine::RectTransform>()->StretchToParent();
  // The pivot sits on the anchor: the panel's bottom edge is this far above the screen's.
  engine::GameObject* panel = UiObject(e, "Panel", &p.body->transform(), engine::Anchors::BottomCenter, {980, height},
                                       {0, 60});
  auto* bg = panel->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Rounded;
  bg->color = {0.12f, 0.14f, 0.18f, 0.92f};
  // Only the buttons take taps: a drag that starts on the panel beside them walks the worker away,
  // since the panel lies where the thumb rests.
  bg->raycastTarget = false;
  UiText(e, "Title", &panel->transform(), engine::Anchors::TopCenter, {700, 100}, {0, -30}, title, 60, color);
  UiButton close = MakeButton(e, names::kClosePopupButton, &panel->transform(), engine::Anchors::TopRight, {100, 100},
                              {-30, -30}, {0.8f, 0.25f, 0.25f, 1}, "X");
  p.popup = root->AddComponent<Popup>();
  p.popup->_body = p.body;
  p.popup->_closePopupButton = close.button;
  p.panel = &panel->transform();
  return p;
}

// One row of a machine's upgrade popup: the level, what it gives now and next ("Capacity 5 → 7"), and
// the price button with a coin; at the top level the button goes grey and reads "max".
void MakeUpgradeRow(engine::Engine& e, engine::Transform* panel, const std::string& caption, const std::string& buttonName,
                    float y, SaveableVariable* variable, const std::vector<int>& costs,
                    const std::vector<std::string>& valueByLevel) {
  engine::Text* level = UiText(e, caption + "Level", panel, engine::Anchors::TopLeft, {200, 50}, {60, y + 40}, "", 34,
                               {0.7f, 0.75f, 0.8f, 1});
  level->alignment = engine::TextAnchor::MiddleLeft;
  engine::Text* label = UiText(e, caption + "Caption", panel, engine::Anchors::TopLeft, {520, 90}, {60, y - 15}, caption, 44);
  label->alignment = engine::TextAnchor::MiddleLeft;
  auto* text = label->gameObject()->AddComponent<UpgradeCaption>();
  text->_variable = variable;
  text->_caption = label;
  text->_level = level;
  text->_name = caption;
  text->_valueByLevel = valueByLevel;
  UiButton b = MakeButton(e, buttonName, panel, engine::Anchors::TopRight, {320, 120}, {-50, y}, {0.2f, 0.7f, 0.3f, 1}, "");
  b.button->disabledColor = {0.45f, 0.45f, 0.45f, 0.7f};
  b.label->gameObject()->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleRight, {200, 120}, {-24, 0});
  b.label->alignment = engine::TextAnchor::MiddleRight;
  engine::GameObject* coin = UiObject(e, buttonName + "Coin", &b.button->transform(), engine::Anchors::MiddleLeft, {64, 64}, {24, 0});
  auto* coinImage = coin->AddComponent<engine::Image>();
  coinImage->sprite = engine::Sprites::Coin;
  coinImage->preserveAspect = true;
  coinImage->raycastTarget = false;
  auto* upgrade = b.button->gameObject()->AddComponent<VariableUpgradePanel>();
  upgrade->_variable = variable;
  upgrade->_costValues = costs;
  upgrade->_costText = b.label;
  upgrade->_upgreadButton = b.button;
}

std::vector<std::string> Figures(const std::vector<int>& values) {
  std::vector<std::string> out;
  for (int v : values) out.push_back(std::to_string(v));
  return out;
}

std::vector<std::string> Seconds(const std::vector<float>& values) {
  std::vector<std::string> out;
  char buf[32];
  for (float v : values) {
    std::snprintf(buf, sizeof buf, "%.1fs", static_cast<double>(v));
    out.push_back(buf);
  }
  return out;
}

// --- the yard ------------------------------------------------------------------------------------

struct Yard {
  engine::Engine& e;
  engine::Transform* ui = nullptr;  // the yard's canvas: popups
  Player* player = nullptr;
  engine::GameObject* playerObject = nullptr;
  ItemFilter* scrapCars = nullptr;
  ItemFilter* carriedItems = nullptr;   // cars, on the back
  ItemFilter* resourceItems = nullptr;  // money and parts, into the pocket
  Machine* press = nullptr;
  std::vector<SaveableVariable*> pressVariables;
  ItemsCollection* playerStack = nullptr;
  engine::GameObject* pressInput = nullptr;
  std::vector<ItemsCollection*> moneyStacks;

  explicit Yard(engine::Engine& en) : e(en) {}

  // The ring that fills while a take area counts down to its next item, over the place on screen.
  void ProgressRing(const std::string& name, TakeItemArea* area, engine::Transform* over, const Vector3& offset) {
    engine::GameObject* root = engine::CreateUIObject(e, name, ui);
    root->GetComponent<engine::RectTransform>()->StretchToParent();
    engine::GameObject* ringGo = engine::CreateUIObject(e, name + "Ring", &root->transform());
    auto* rect = ringGo->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = engine::Anchors::BottomLeft;
    rect->pivot = engine::Anchors::Center;
    rect->sizeDelta = {110, 110};
    auto* group = ringGo->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    auto* back = ringGo->AddComponent<engine::Image>();
    back->sprite = engine::Sprites::Ring;
    back->color = {0, 0, 0, 0.35f};
    back->raycastTarget = false;
    engine::GameObject* fillGo = engine::CreateUIObject(e, name + "Fill", &ringGo->transform());
    fillGo->GetComponent<engine::RectTransform>()->StretchToParent();
    auto* fill = fillGo->AddComponent<engine::Image>();
    fill->sprite = engine::Sprites::Ring;
    fill->color = palette::kZoneActive;
    fill->fillMethod = engine::FillMethod::Radial360;
    fill->fillOrigin = 2;  // from the top, clockwise
    fill->raycastTarget = false;
    auto* follow = root->AddComponent<ScreenFollower>();
    follow->_target = over;
    follow->_offset = offset;
    follow->_rect = rect;
    auto* viewer = root->AddComponent<Core::CollectableItems::Items::Takers::TakeItemProgressViewer>();
    viewer->_takeItemArea = area;
    viewer->_canvasGroup = group;
    viewer->_fill = fill;
    viewer->_viewDuration = 0.15f;
    viewer->_hideDuration = 0.2f;
    ringGo->SetActive(false);
  }

  void Ground() {
    const float w = kMaxX - kMinX, d = kMaxZ - kMinZ;
    const Vector3 centre{(kMinX + kMaxX) * 0.5f, 0, (kMinZ + kMaxZ) * 0.5f};
    // Concrete slabs, two metres each, far past what the camera sees; flat, so it casts no blob.
    auto* outside = e.CreateGameObject("Ground")->AddComponent<engine::MeshRenderer>(
        engine::MeshBuilder::Plane(160, 160, 1, 1, engine::MeshBuilder::kWhite, 8),
        engine::Material::Create({0.5f, 0.56f, 0.42f, 1}, engine::MaterialMode::Lit));
    outside->castShadow = false;
    outside->gameObject()->transform().SetPosition({0, -0.02f, centre.z});
    engine::GameObject* floor = Make(e, "YardFloor", nullptr, centre);
    auto* slabs = looks::AddMesh(e, &floor->transform(), "Slabs",
                                 engine::MeshBuilder::Plane(w, d, 1, 1, engine::MeshBuilder::kWhite, 2),
                                 looks::Lit(palette::kGround, engine::Sprites::Tiles));
    slabs->castShadow = false;
    auto* walk = floor->AddComponent<engine::NavWalkable>();
    walk->SetShape(engine::NavWalkable::Shape::kQuad);
    walk->SetSize({w, 0, d});

    // The fence around the yard; the floor ends there, so it needs no obstacle of its own.
    engine::GameObject* fence = Make(e, "Fence");
    FenceLine(fence, {kMinX, 0, kMinZ}, {kMaxX, 0, kMinZ}, false);
    FenceLine(fence, {kMinX, 0, kMaxZ}, {kMaxX, 0, kMaxZ}, false);
    FenceLine(fence, {kMinX, 0, kMinZ}, {kMinX, 0, kMaxZ}, false);
    FenceLine(fence, {kMaxX, 0, kMinZ}, {kMaxX, 0, kMaxZ}, false);

    engine::GameObject* sun = e.CreateGameObject("Directional Light");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>()->intensity = 0.9f;
  }

  // A straight fence from a to b (axis-aligned); solid ones also block the navigation mesh.
  void FenceLine(engine::GameObject* parent, const Vector3& a, const Vector3& b, bool solid) {
    const Vector3 mid = (a + b) * 0.5f;
    const Vector3 span = b - a;
    const bool alongX = std::abs(span.x) > std::abs(span.z);
    const float len = alongX ? std::abs(span.x) : std::abs(span.z);
    engine::GameObject* go = Make(e, "FenceLine", &parent->transform(), mid);
    const Vector3 size = alongX ? Vector3{len, kFenceHeight, 0.12f} : Vector3{0.12f, kFenceHeight, len};
    looks::AddMesh(e, &go->transform(), "Mesh", engine::MeshBuilder::Box(size), looks::Lit(palette::kFence, engine::Sprites::Stripes),
                   {0, kFenceHeight * 0.5f, 0})
        ->castShadow = false;
    const int posts = std::max(2, static_cast<int>(len / 3.f) + 1);
    for (int i = 0; i < posts; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(posts - 1) - 0.5f;
      const Vector3 at = alongX ? Vector3{t * len, 0, 0} : Vector3{0, 0, t * len};
      looks::AddBox(e, &go->transform(), "Post", {0.25f, kFenceHeight + 0.3f, 0.25f}, palette::kPost,
                    at + Vector3{0, (kFenceHeight + 0.3f) * 0.5f, 0});
    }
    if (solid) AddObstacle(go, size, {0, kFenceHeight * 0.5f, 0});
  }

  void Decoration() {
    // Old wrecks in the corners; each is an obstacle.
    struct Wreck {
      Vector3 at;
      float yaw;
      int stack;
    };
    const Wreck wrecks[] = {{{-13, 0, -10}, 20, 2}, {{13, 0, -10}, -15, 3}, {{-13, 0, 41}, 80, 2}, {{-2, 0, 42}, 5, 1}};
    engine::GameObject* root = Make(e, "Wrecks");
    for (const Wreck& w : wrecks) {
      engine::GameObject* pile = Make(e, "WreckPile", &root->transform(), w.at);
      for (int i = 0; i < w.stack; ++i)
        looks::BuildScrapCarShape(e, &pile->transform(), {0, 0.85f * static_cast<float>(i), 0}, w.yaw + 25.f * static_cast<float>(i));
      AddObstacle(pile, {2.2f, 2.f, 3.4f}, {0, 1, 0});
    }
  }

  void Camera() {
    engine::GameObject* rig = Make(e, names::kCameraRig, nullptr, YardPlayer().start);
    rig->transform().SetEulerAngles({50, 0, 0});
    auto* follow = rig->AddComponent<Internal::Utils::Follower>();
    follow->_followTarget = &playerObject->transform();
    follow->_updateMode = Internal::Utils::UpdateMode::LATEUPDATE;
    follow->_followMode = Internal::Utils::FollowMode::LERP;
    follow->_speed = 8.f;
    // Behind and above the character along the rig's own depth, tilted up a little so the character
    // stands in the lower middle of a portrait screen with the yard ahead of it in view.
    engine::GameObject* cam = e.CreateGameObject(names::kMainCamera, &rig->transform());
    cam->transform().SetLocalPosition({0, 0, -17});
    cam->transform().SetLocalEulerAngles({-7, 0, 0});
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 50;
    camera->backgroundColor = {0.6f, 0.78f, 0.92f, 1};
  }

  void MakePlayer() {
    const YardPlayerSettings& s = YardPlayer();
    playerObject = Make(e, names::kPlayer, nullptr, s.start);
    playerObject->SetLayer(Layer("Player"));
    auto* agent = playerObject->AddComponent<engine::NavMeshAgent>();
    agent->SetSpeed(s.speedByLevel.front());
    agent->SetAngularSpeed(s.angularSpeed);
    agent->SetAcceleration(s.acceleration);
    auto* mover = playerObject->AddComponent<AgentMover>();
    auto* body = playerObject->AddComponent<engine::SphereCollider>();
    body->SetRadius(0.45f);
    body->SetCenter({0, 0.9f, 0});

    // The stack rides across the back, so a car lies sideways behind the character.
    engine::GameObject* stackGo = e.CreateGameObject(names::kPlayerStack, &playerObject->transform());
    stackGo->transform().SetLocalPosition(s.stackPositions.front());
    stackGo->transform().SetLocalEulerAngles({0, 90, 0});
    const int maxCapacity = *std::max_element(s.capacityByLevel.begin(), s.capacityByLevel.end());
    ItemsCollection* stack = MakeStack(e, stackGo, s.capacityByLevel.front(), maxCapacity, kFlight, true);
    playerStack = stack;
    stackGo->AddComponent<CollectionChangeVibrator>()->itemsCollection = stack;
    // Money and parts hop into a pocket that turns them into the counters; a collector destroys
    // whatever arrives, so cars must never land there.
    engine::GameObject* pocketGo = e.CreateGameObject(names::kPlayerPocket, &playerObject->transform());
    pocketGo->transform().SetLocalPosition({0, 1.1f, 0});
    auto* pocket = pocketGo->AddComponent<ItemsCollection>();
    pocket->_size = kPocketSize;
    auto* pocketMover = pocketGo->AddComponent<BallisticLerpItemMover>();
    pocketMover->_itemsCollection = pocket;
    pocketMover->_moveDuration = kFlight;
    pocketMover->_high = 1.2f;
    pocketMover->_hightCurve = Arc();
    auto* pocketView = pocketGo->AddComponent<OnePointItemCollectionViewer>();
    pocketView->_itemsCollection = pocket;
    pocketView->_itemMover = pocketMover;
    pocketView->_slot = e.CreateGameObject("PocketSlot", &pocketGo->transform())->AddComponent<ItemSlot>();
    pocketGo->AddComponent<ResourcesCollector>()->_itemsCollection = pocket;
    pocketGo->AddComponent<CollectionChangeVibrator>()->itemsCollection = pocket;
    // Its giver sits with the body's collider: the press's take zone finds it there.
    auto* giver = playerObject->AddComponent<ItemGiver>();
    giver->_itemsCollection = stack;
    giver->_isBackEnumerating = true;

    // The take zone lies on the giver layer: it meets loot, piles and money stacks, and never the
    // character's own body (Player and ItemGiver do not meet), so it never lists its own stack.
    engine::GameObject* takeGo = e.CreateGameObject("TakeZone", &playerObject->transform());
    auto* reach = AddTrigger<engine::SphereCollider>(takeGo, "ItemGiver");
    reach->SetRadius(s.takeRadius);
    reach->SetCenter({0, 0.5f, 0});
    auto* observer = takeGo->AddComponent<TriggerObserver>();
    auto take = [&](ItemsCollection* into, ItemFilter* filter) {
      auto* taker = takeGo->AddComponent<ItemTaker>();
      taker->_itemCollection = into;
      taker->_filter = filter;
      taker->_takeItemCoolDown = s.takeCoolDown;
      taker->_isTailAdd = true;
      auto* area = takeGo->AddComponent<TakeItemArea>();
      area->_triggerObserver = observer;
      area->_itemTaker = taker;
      return area;
    };
    // The ring shows the cars' countdown (money and parts come quickly, a ring for them would flicker).
    ProgressRing("WorkerTakeProgress", take(stack, carriedItems), &playerObject->transform(), {1.1f, 1.2f, 0});
    take(pocket, resourceItems);

    engine::GameObject* model = e.CreateGameObject("Model", &playerObject->transform());
    auto* animator = model->AddComponent<engine::Animator>();
    engine::GameObject* look = e.CreateGameObject("Body", &model->transform());
    BuildWorkerModel(e, &look->transform());
    auto* bob = model->AddComponent<looks::WalkBobClip>();
    bob->_animator = animator;
    bob->_body = &look->transform();

    player = playerObject->AddComponent<Player>();
    player->_mover = mover;
    auto* animation = model->AddComponent<ItemMoverAnimationController>();
    animation->_mover = mover;
    animation->_itemsCollection = stack;

    auto* level = Make(e, "PlayerLevel", &playerObject->transform(), s.start)->AddComponent<SaveableVariable>();
    level->_valueName = "PlayerLevel";
    level->_maxValue = static_cast<int>(s.speedByLevel.size()) - 1;
    // The carrier frame on the back grows with the level, and the stack rides where the frame holds it.
    std::vector<engine::Ref<engine::GameObject>> frames;
    for (int big = 0; big < 2; ++big) {
      engine::GameObject* frame = e.CreateGameObject(big ? "FrameBig" : "FrameSmall", &model->transform());
      const float h = big ? 1.5f : 1.1f, back = big ? -0.55f : -0.45f;
      for (float x : {-0.28f, 0.28f})
        looks::AddBox(e, &frame->transform(), "Post", {0.08f, h, 0.08f}, big ? palette::kZone : palette::kPost, {x, 0.45f + h * 0.5f, back});
      looks::AddBox(e, &frame->transform(), "Shelf", {0.7f, 0.08f, 0.35f}, big ? palette::kZone : palette::kPost, {0, 0.5f, back - 0.1f});
      if (big) looks::AddBox(e, &frame->transform(), "Bar", {0.7f, 0.08f, 0.08f}, palette::kZone, {0, 0.45f + h, back});
      frame->SetActive(big == 0);
      frames.emplace_back(frame);
    }
    auto* frameChanger = model->AddComponent<ModelChanger>();
    frameChanger->_playerLevelSaveableVariable = level;
    frameChanger->_modelIdByLevelValues = s.frameByLevel;
    frameChanger->_models = frames;
    auto* stackPlace = stackGo->AddComponent<PositionChanger>();
    stackPlace->_playerLevelSaveableVariable = level;
    stackPlace->_posIdByLevelValues = s.stackPositionByLevel;
    stackPlace->_positions = s.stackPositions;

    auto* stats = playerObject->AddComponent<CharacterStatsChanger>();
    stats->_agent = agent;
    stats->_itemsCollection = stack;
    stats->_playerLevelSaveableVariable = level;
    stats->_powerByLevelValues = s.capacityByLevel;
    stats->_speedByLevelValues = s.speedByLevel;

    engine::Text* count = AddMirroredLabel(e, &playerObject->transform(), "StackLabel", s.start + Vector3{0, 2.6f, 0}, 0.55f,
                                           {1, 1, 1, 1});
    auto* lift = count->gameObject()->AddComponent<StackTopLabel>();
    lift->_label = count->gameObject()->GetComponent<engine::WorldLabel>();
    lift->_stack = stack;
    auto* monitor = stackGo->AddComponent<ItemsCollectionMonitor>();
    monitor->itemsCollection = stack;
    monitor->_monitorTextField = count;
  }

  // Templates of the item properties the filters name, and the filters.
  void Filters() {
    engine::GameObject* go = Make(e, "ItemFilters");
    auto* scrap = go->AddComponent<ScrapCarProperty>();
    auto* car = go->AddComponent<RarityProperty>();
    auto* money = go->AddComponent<MoneyProperty>();
    auto* part = go->AddComponent<DetailTypeProperty>();
    scrapCars = Make(e, "ScrapCars", &go->transform())->AddComponent<ItemFilter>();
    scrapCars->_containingProps.push_back(scrap);
    carriedItems = Make(e, "CarriedItems", &go->transform())->AddComponent<ItemFilter>();
    carriedItems->_excludingProps = {money, part};
    resourceItems = Make(e, "ResourceItems", &go->transform())->AddComponent<ItemFilter>();
    resourceItems->_excludingProps = {scrap, car};
  }

  ItemsCollection* StartMoneyPile(Machine* first) {
    const YardChainSettings& chain = YardChain();
    engine::GameObject* root = Make(e, names::kStartMoney, nullptr, chain.startMoney);
    engine::GameObject* pileGo = Make(e, "StartMoneyPile", &root->transform(), chain.startMoney);
    pileGo->SetLayer(Layer("ItemGiver"));
    ItemsCollection* pile = MakeStack(e, pileGo, static_cast<int>(chain.startBundles.size()),
                                      static_cast<int>(chain.startBundles.size()), 0.f, false);
    pileGo->AddComponent<ItemGiver>()->_itemsCollection = pile;
    auto* reach = pileGo->AddComponent<engine::SphereCollider>();
    reach->SetTrigger(true);
    reach->SetRadius(1.f);
    AddLabel(pileGo, "FREE $", 0.8f, palette::kMoney, 1.8f);
    auto* start = root->AddComponent<StartMoney>();
    start->_firstMachine = first;
    start->_moneyCollection = pile;
    start->_cost = chain.startBundles.back();
    for (int value : chain.startBundles) {
      engine::GameObject* bundle =
          e.Instantiate(Assets::Core::AssetManagament::AssetPath::MoneyItemPath, chain.startMoney, engine::Quaternion{1, 0, 0, 0});
      bundle->GetComponent<MoneyProperty>()->Cost = value;
      start->_moneyItems.push_back(bundle->GetComponent<Item>());
    }
    return pile;
  }

  LootSpawner* ScrapSpot(engine::Transform* parent, const std::string& name, const Vector3& at) {
    const YardLootSettings& s = YardLoot();
    engine::GameObject* go = Make(e, name, parent, at);
    looks::AddMesh(e, &go->transform(), "Patch", engine::MeshBuilder::Plane(3.4f, 4.2f, 1, 1, palette::kLotGround, 1),
                   looks::Lit(palette::kLotGround), {0, 0.015f, 0})
        ->castShadow = false;
    auto* spawner = go->AddComponent<LootSpawner>();
    spawner->_spawnHeight = s.spawnHeight;
    spawner->_spawnCooldown = s.spawnCooldown;
    spawner->_spawnDetailChance = s.bonusPartChance;
    spawner->_maxLooseParts = s.maxLooseParts;
    spawner->_collectFxTemplate = looks::kCollectFx;
    spawner->_carGlowFxTemplate = looks::kGlowFx;
    spawner->_detailGlowFxTemplate = looks::kGlowFx;
    return spawner;
  }

  // --- machines ---

  struct MachineParts {
    Machine* machine = nullptr;
    engine::Transform* open = nullptr;     // the purchase zone's body
    engine::Transform* created = nullptr;  // the built machine's body
  };

  MachineParts MakeMachine(const YardChainEntry& m, const Vector4& color, const char* caption) {
    MachineParts r;
    engine::GameObject* root = Make(e, m.name);
    r.machine = root->AddComponent<Machine>();

    engine::GameObject* open = Make(e, "OpenForm", &root->transform());
    engine::GameObject* openBody = Make(e, "Body", &open->transform());
    auto* openForm = open->AddComponent<AnimatedActivator>();
    openForm->_body = openBody;
    openForm->_openDelay = kFormDelay;
    openForm->_closeDelay = 0.f;
    engine::GameObject* created = Make(e, "CreateForm", &root->transform());
    engine::GameObject* createdBody = Make(e, "Body", &created->transform());
    auto* createForm = created->AddComponent<AnimatedActivator>();
    createForm->_body = createdBody;
    createForm->_openDelay = kFormDelay;
    r.machine->_openForm = openForm;
    r.machine->_createForm = createForm;
    r.open = &openBody->transform();
    r.created = &createdBody->transform();

    engine::GameObject* zone = Make(e, names::kBuyZonePrefix + m.name, r.open, m.zone);
    auto* box = AddTrigger<engine::BoxCollider>(zone, "Zone");
    box->SetSize({kZoneSize, 2, kZoneSize});
    box->SetCenter({0, 1, 0});
    AddPad(e, &zone->transform(), kZoneSize, palette::kZone);
    auto* ring = AddZoneRing(e, &zone->transform(), kZoneSize * 0.5f);
    auto* activatable = zone->AddComponent<ActivatableZone>();
    activatable->_zoneFx = ring;
    activatable->_defaultColor = palette::kZone;
    activatable->_activeColor = palette::kZoneActive;
    auto* activator = zone->AddComponent<MachineActivator>();
    activator->_machine = r.machine;
    activator->_cost = m.cost;
    // The pile stays active when the zone closes on the last payment, so the bundles still on their way
    // land and are spent instead of stopping in mid-air.
    engine::GameObject* pileGo = Make(e, "MoneyPile", &root->transform(), m.zone + Vector3{0, 0.1f, 0});
    auto* pile = pileGo->AddComponent<ItemsCollection>();
    pile->_size = kMoneyPileSize;
    auto* mover = pileGo->AddComponent<BallisticLerpItemMover>();
    mover->_itemsCollection = pile;
    mover->_moveDuration = kFlight;
    mover->_high = 1.f;
    mover->_hightCurve = Arc();
    auto* viewer = pileGo->AddComponent<OnePointItemCollectionViewer>();
    viewer->_itemsCollection = pile;
    viewer->_itemMover = mover;
    viewer->_slot = Make(e, "MoneyPileSlot", &pileGo->transform(), m.zone)->AddComponent<ItemSlot>();
    pileGo->AddComponent<ItemsDestroyer>()->_itemsCollection = pile;
    auto* area = zone->AddComponent<SpendMoneyArea>();
    area->_machineActivator = activator;
    area->_moneyCollection = pile;
    area->_zone = activatable;
    engine::Text* price = AddMirroredLabel(e, &zone->transform(), "PriceLabel", m.zone + Vector3{0, 1.6f, 0}, 0.9f,
                                           {1, 1, 1, 1});
    auto* priceViewer = price->gameObject()->AddComponent<MachineActivatorViewer>();
    priceViewer->_machine = activator;
    priceViewer->_costTextField = price;
    priceViewer->_refreshTextDuration = 0.25f;
    // What will stand there: a see-through outline of the machine's site.
    engine::GameObject* ghost = Make(e, "Ghost", r.open, m.site);
    auto* ghostMesh = ghost->AddComponent<engine::MeshRenderer>(
        engine::MeshBuilder::Box({2.4f, 0.08f, 2.4f}),
        engine::Material::Create({color.x, color.y, color.z, 0.45f}, engine::MaterialMode::Transparent));
    ghostMesh->castShadow = false;
    AddLabel(ghost, caption, 0.65f, color, 0.6f);

    // A moment's look at a machine bought during play (not at the replay of a saved one).
    engine::GameObject* view = Make(e, "View_" + m.name, &root->transform(), m.site + Vector3{0, 9, -9});
    view->transform().LookAt(m.site);
    view->SetActive(false);
    auto* preview = root->AddComponent<MachinePreview>();
    preview->_machine = r.machine;
    preview->_camera = view;
    preview->_previewAction = MachineActionType::CREATE;
    return r;
  }

  // The physics body of a bought machine, so thrown loot bounces off it; it grows in when the machine
  // is bought, pushing aside what stands there instead of trapping it.
  void SolidBody(MachineParts& parts, engine::GameObject* at, const Vector3& size, const Vector3& center) {
    engine::GameObject* go = Make(e, "Collider", &at->transform(), at->transform().position());
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->SetSize(size);
    box->SetCenter(center);
    go->SetActive(false);
    auto* grow = at->AddComponent<SmoothCreateCollider>();
    grow->_machine = parts.machine;
    grow->_colliderObject = go;
    grow->_growDuration = 0.5f;
  }

  void Press(const YardChainEntry& m, MachineParts& parts) {
    const YardPressSettings& s = YardPress();
    press = parts.machine;
    engine::Transform* body = parts.created;
    const Vector3 site = m.site;
    engine::GameObject* line = Make(e, "PressLine", body, site);

    // Upgrade levels live on the line.
    auto* power = Make(e, "PressPower", &line->transform(), site)->AddComponent<SaveableVariable>();
    power->_valueName = "PressPower";
    power->_maxValue = static_cast<int>(s.inputCapacityByPower.size()) - 1;
    auto* speed = Make(e, "PressSpeed", &line->transform(), site)->AddComponent<SaveableVariable>();
    speed->_valueName = "PressSpeed";
    speed->_maxValue = static_cast<int>(s.workTimeBySpeed.size()) - 1;
    pressVariables = {power, speed};

    // The input: a take zone where the purchase zone was, and the pile of cars waiting beside it.
    engine::GameObject* inputZone = Make(e, names::kPressInput, body, m.zone);
    pressInput = inputZone;
    auto* reach = AddTrigger<engine::SphereCollider>(inputZone, "Zone");
    reach->SetRadius(1.6f);
    reach->SetCenter({0, 1, 0});
    AddPad(e, &inputZone->transform(), 2.8f, palette::kPress);
    const int maxInput = *std::max_element(s.inputCapacityByPower.begin(), s.inputCapacityByPower.end());
    engine::GameObject* pileGo = Make(e, "PressInputPile", &line->transform(), {site.x - 2.6f, 0, m.zone.z});
    pileGo->transform().SetEulerAngles({0, 90, 0});
    ItemsCollection* input = MakeStack(e, pileGo, s.inputCapacityByPower.front(), maxInput, kFlight, true);
    auto* observer = inputZone->AddComponent<TriggerObserver>();
    auto* taker = inputZone->AddComponent<ItemTaker>();
    taker->_itemCollection = input;
    taker->_filter = scrapCars;
    taker->_takeItemCoolDown = s.takeCoolDown;
    taker->_isTailAdd = true;
    auto* area = inputZone->AddComponent<TakeItemArea>();
    area->_triggerObserver = observer;
    area->_itemTaker = taker;
    ProgressRing("PressTakeProgress", area, &inputZone->transform(), {0, 0.3f, -1.4f});
    engine::Text* inputCount = AddMirroredLabel(e, &inputZone->transform(), "InputLabel", m.zone + Vector3{0, 1.4f, 0}, 0.6f,
                                                palette::kPress, "CARS ");
    auto* monitor = inputZone->AddComponent<ItemsCollectionMonitor>();
    monitor->itemsCollection = input;
    monitor->_monitorTextField = inputCount;

    // Belt and three presses along +z.
    constexpr int kStages = 3;
    const float firstZ = -2.f, step = 3.f;
    engine::GameObject* belt = Make(e, "Belt", &line->transform(), site);
    looks::AddBox(e, &belt->transform(), "BeltBed", {1.8f, 0.35f, 11.f}, palette::kBelt, {0, 0.18f, 3.f});
    auto* beltAnim = belt->AddComponent<engine::Animator>();
    auto* beltClip = belt->AddComponent<looks::BeltClip>();
    beltClip->_animator = beltAnim;
    for (int i = 0; i < 8; ++i)
      beltClip->_rollers.push_back(&looks::AddMesh(e, &belt->transform(), "Roller",
                                                   engine::MeshBuilder::Cylinder(0.16f, 1.9f, 6), looks::Lit({0.5f, 0.5f, 0.55f, 1}),
                                                   {0, 0.38f, -2.f + 1.4f * static_cast<float>(i)}, {0, 0, 90})
                                        ->gameObject()
                                        ->transform());
    std::vector<ConveyorStage*> stages;
    std::vector<engine::Ref<engine::Animator>> pressAnimators;
    for (int i = 0; i < kStages; ++i) {
      const std::string n = std::to_string(i);
      engine::GameObject* go = Make(e, "PressStage" + n, &line->transform(), site + Vector3{0, 0, firstZ + step * static_cast<float>(i)});
      for (float x : {-1.05f, 1.05f}) looks::AddBox(e, &go->transform(), "Pillar", {0.3f, 3.f, 0.5f}, palette::kPress, {x, 1.5f, 0});
      looks::AddBox(e, &go->transform(), "Beam", {2.4f, 0.4f, 0.7f}, palette::kPress, {0, 3.1f, 0});
      engine::GameObject* head = Make(e, "Head", &go->transform());
      head->transform().SetLocalPosition({0, 2.5f, 0});
      looks::AddBox(e, &head->transform(), "Plate", {1.7f, 0.35f, 1.5f}, palette::kPressDark, {0, 0, 0});
      looks::AddBox(e, &head->transform(), "Stripe", {1.72f, 0.1f, 1.52f}, palette::kZone, {0, -0.1f, 0});
      auto* anim = go->AddComponent<engine::Animator>();
      pressAnimators.push_back(anim);
      auto* stroke = go->AddComponent<looks::PressStrokeClip>();
      stroke->_animator = anim;
      stroke->_head = &head->transform();
      stroke->_upY = 2.5f;
      stroke->_downY = 1.05f;
      auto* stage = go->AddComponent<ConveyorStage>();
      stage->_inCollection = MakeSpot(e, "Slot" + n, &go->transform(), {0, 0.36f, 0}, 0.4f);
      stage->_outCollection = MakeSpot(e, "Out" + n, &go->transform(), {0, 0.36f, 1.5f}, 0.4f);
      stage->_itemFilter = scrapCars;
      stage->_workTime = s.workTimeBySpeed.front();
      auto* animView = go->AddComponent<StageWorkingAimatorViewer>();
      animView->_stage = stage;
      animView->_animator = anim;
      auto* sparks = Make(e, "Sparks", &go->transform(), go->transform().position() + Vector3{0, 1.1f, 0})
                         ->AddComponent<engine::ParticleSystem>();
      sparks->playOnEnable = false;
      sparks->rateOverTime = 30;
      sparks->startSpeed = {2.f, 4.f};
      sparks->startLifetime = {0.2f, 0.45f};
      sparks->startSize = {0.08f, 0.15f};
      sparks->startColor = {1.f, 0.8f, 0.3f, 1};
      sparks->coneAngle = 80;
      sparks->gravityModifier = 1.f;
      sparks->additive = true;
      auto* fxView = go->AddComponent<StageWorkingFxViewer>();
      fxView->_stage = stage;
      fxView->_fxSet.push_back(sparks);
      stages.push_back(stage);
    }
    // Cars come off the pile around the first press: across at their height to in front of the belt,
    // down onto it, then along it into the slot, so they never pass through its pillars.
    engine::GameObject* entry = Make(e, "PressEntry", &line->transform(), site + Vector3{0, 0.36f, firstZ - 2.4f});
    auto* intoFirst = stages.front()->_inCollection->gameObject()->GetComponent<DirectionLerpItemMover>();
    intoFirst->_entry = &entry->transform();
    intoFirst->_moveDuration = 0.7f;  // the longer way in
    ItemsCollection* last = stages.back()->_outCollection.get();
    auto* destroyer = last->gameObject()->AddComponent<ItemsDestroyer>();
    destroyer->_itemsCollection = last;
    AddObstacle(line, {2.6f, 3.f, 9.6f}, {0, 1.5f, firstZ + step - 0.3f});
    SolidBody(parts, line, {2.6f, 3.f, 9.6f}, {0, 1.5f, firstZ + step - 0.3f});

    auto* conveyor = line->AddComponent<CarPressConveyor>();
    conveyor->_inputCollection = input;
    for (ConveyorStage* st : stages) conveyor->_stages.push_back(st);
    auto* beltView = line->AddComponent<ConveyorViewer>();
    for (ConveyorStage* st : stages) beltView->_stages.push_back(st);
    beltView->_animation = beltAnim;
    auto* statsChanger = line->AddComponent<CarPressStatsChanger>();
    statsChanger->_itemsCollection = input;
    for (ConveyorStage* st : stages) statsChanger->_stages.push_back(st);
    statsChanger->_animators = pressAnimators;
    statsChanger->_powerSaveableVariable = power;
    statsChanger->_speedSaveableVariable = speed;
    statsChanger->_powerByLevelValues = s.inputCapacityByPower;
    statsChanger->_speedByLevelValues = s.workTimeBySpeed;

    // Pay-out: money bundles fly onto stacks by the exit; a part is sometimes thrown out too.
    auto* payFx = Make(e, "PayFx", &line->transform(), site + Vector3{0, 1.5f, 7.5f})->AddComponent<engine::ParticleSystem>();
    payFx->loop = false;
    payFx->playOnEnable = false;
    payFx->rateOverTime = 0;
    payFx->bursts = {{0.f, 10}};
    payFx->duration = 0.4f;
    payFx->startColor = palette::kMoney;
    payFx->sprite = engine::Sprites::Coin;
    payFx->startSize = {0.3f, 0.45f};
    payFx->gravityModifier = 0.5f;
    auto* loot = line->AddComponent<PressLootSpawner>();
    loot->_itemsDestroyer = destroyer;
    loot->_costPerItem = s.moneyPerCarByPower.front();
    auto* pay = line->AddComponent<PayByLevel>();
    pay->_variable = power;
    pay->_loot = loot;
    pay->_costByLevel = s.moneyPerCarByPower;
    loot->_detailChanse = s.partChance;
    loot->_lootGlowFxTemplate = looks::kGlowFx;
    loot->_fx = payFx;
    loot->_enableMoneyLoot = true;
    loot->_enableMoneyStacks = true;
    loot->_enableDetailLoot = true;
    loot->_maxLooseParts = YardLoot().maxLooseParts;
    loot->_enableMoneyFx = true;
    engine::GameObject* drop = Make(e, "PartDrop", &line->transform(), site + Vector3{-4.5f, 0, 9.5f});
    loot->_lootDropTarget = &drop->transform();
    for (int i = 0; i < s.moneyStacks; ++i) {
      engine::GameObject* stackGo =
          Make(e, "MoneyStack" + std::to_string(i), &line->transform(), site + Vector3{-2.6f - 1.3f * static_cast<float>(i), 0, 8.2f});
      stackGo->SetLayer(Layer("ItemGiver"));
      looks::AddMesh(e, &stackGo->transform(), "Pallet", engine::MeshBuilder::Box({1.1f, 0.12f, 0.9f}), looks::Lit({0.55f, 0.4f, 0.25f, 1}),
                     {0, 0.06f, 0});
      ItemsCollection* c = MakeStack(e, stackGo, s.moneyStackSize, s.moneyStackSize, 0.5f, true);
      for (engine::Transform* slot : stackGo->transform().children())
        if (slot->gameObject()->GetComponent<ItemSlot>()) slot->SetLocalPosition({0, 0.12f, 0});
      auto* g = stackGo->AddComponent<ItemGiver>();
      g->_itemsCollection = c;
      g->_takeCoolDownCoeff = 0.35f;
      g->_isBackEnumerating = true;
      auto* r = stackGo->AddComponent<engine::SphereCollider>();
      r->SetTrigger(true);
      r->SetRadius(1.f);
      loot->_moneyStacks.push_back(c);
      moneyStacks.push_back(c);
    }
    auto* upgradeFx = Make(e, "UpgradeFx", &line->transform(), site + Vector3{0, 3.5f, 1})->AddComponent<engine::ParticleSystem>();
    upgradeFx->loop = false;
    upgradeFx->playOnEnable = false;
    upgradeFx->rateOverTime = 0;
    upgradeFx->bursts = {{0.f, 30}};
    upgradeFx->startSpeed = {3.f, 6.f};
    upgradeFx->sprite = engine::Sprites::Star;
    upgradeFx->startColor = palette::kUpgradeZone;
    upgradeFx->coneAngle = 60;
    auto* fxStarter = line->AddComponent<UpgradeFxStarter>();
    fxStarter->_variables = {power, speed};
    fxStarter->_fx = upgradeFx;
    AddLabel(Make(e, "PressSign", &line->transform(), site + Vector3{0, 0, 8.3f}), "CAR PRESS", 0.7f, palette::kPress, 4.2f);

    // The upgrade zone beside the line's start, with its popup.
    PopupParts popup = MakePopup(e, ui, "PressUpgradePopup", "CAR PRESS", 500, palette::kPress);
    MakeUpgradeRow(e, popup.panel, "Capacity", names::kUpgradePowerButton, -170, power, s.powerCosts,
                   Figures(s.inputCapacityByPower));
    MakeUpgradeRow(e, popup.panel, "Cycle", names::kUpgradeSpeedButton, -330, speed, s.speedCosts,
                   Seconds(s.workTimeBySpeed));
    const Vector3 upgradeAt = site + Vector3{3.6f, 0, -4.2f};
    engine::GameObject* zone = Make(e, names::kPressUpgradeZone, body, upgradeAt);
    auto* zoneBox = AddTrigger<engine::BoxCollider>(zone, "Zone");
    zoneBox->SetSize({2.6f, 2, 2.6f});
    zoneBox->SetCenter({0, 1, 0});
    AddPad(e, &zone->transform(), 2.6f, palette::kUpgradeZone);
    auto* ring = AddZoneRing(e, &zone->transform(), 1.2f);
    auto* activatable = zone->AddComponent<ActivatableZone>();
    activatable->_zoneFx = ring;
    activatable->_defaultColor = palette::kUpgradeZone;
    activatable->_activeColor = palette::kZoneActive;
    auto* opener = zone->AddComponent<OpenPopupZone>();
    opener->_popup = popup.popup;
    opener->_openPopupDelay = 0.6f;
    opener->_zone = activatable;
    AddLabel(zone, "UPGRADE", 0.5f, palette::kUpgradeZone, 1.4f);
    // A star over the zone while the press can still be upgraded.
    engine::GameObject* hint = Make(e, "PressUpgradeHint", &zone->transform(), upgradeAt + Vector3{0, 2.4f, 0});
    looks::AddMesh(e, &hint->transform(), "Gem", engine::MeshBuilder::Icosphere(0.3f, 0), looks::Unlit(palette::kUpgradeZone));
    hint->SetActive(false);
    auto* status = zone->AddComponent<ByMachineStatusActivator>();
    status->_machine = press;
    status->_activatedObject = hint;
    status->_saveableVariables = {power, speed};
  }

  void ScrapLot(const YardChainEntry& m, MachineParts& parts) {
    engine::GameObject* lot = Make(e, "Lot", parts.created, m.site);
    for (size_t i = 0; i < m.spots.size(); ++i) ScrapSpot(&lot->transform(), "LootSpot" + std::to_string(i), m.spots[i]);
    AddLabel(lot, "SCRAP LOT", 0.6f, palette::kRust, 2.5f);
  }

  void PlayerBoard(const YardChainEntry& m, MachineParts& parts) {
    const YardPlayerSettings& s = YardPlayer();
    engine::GameObject* board = Make(e, "Board", parts.created, m.site);
    for (float x : {-1.2f, 1.2f}) looks::AddBox(e, &board->transform(), "Leg", {0.2f, 2.2f, 0.2f}, palette::kPost, {x, 1.1f, 0});
    looks::AddBox(e, &board->transform(), "Sign", {3.f, 1.6f, 0.2f}, palette::kPlayerBoard, {0, 2.6f, 0});
    AddLabel(board, "WORKER", 0.55f, {1, 1, 1, 1}, 2.6f);
    AddObstacle(board, {3.f, 3.f, 0.6f}, {0, 1.5f, 0});
    SolidBody(parts, board, {3.f, 3.f, 0.6f}, {0, 1.5f, 0});

    PopupParts popup = MakePopup(e, ui, "PlayerUpgradePopup", "WORKER", 520, palette::kPlayerBoard);
    engine::GameObject* rowGo = UiObject(e, "PlayerLevelRow", popup.panel, engine::Anchors::TopCenter, {880, 150}, {0, -150});
    auto* rowBg = rowGo->AddComponent<engine::Image>();
    rowBg->sprite = engine::Sprites::Rounded;
    auto* rowButton = rowGo->AddComponent<engine::Button>();
    engine::Text* comment = UiText(e, "PlayerLevelComment", &rowGo->transform(), engine::Anchors::Center, {840, 130}, {0, 0}, "", 46,
                                   {0.1f, 0.1f, 0.1f, 1});
    SaveableVariable* level = playerObject->transform().Find("PlayerLevel")->gameObject()->GetComponent<SaveableVariable>();
    auto* row = rowGo->AddComponent<PlayerStatUiControl>();
    row->_variable = level;
    row->_costValues = s.upgradeCosts;
    row->_commentByVariableLevel = s.commentByLevel;
    row->_button = rowButton;
    row->_commentTextField = comment;
    row->_bgImage = rowBg;
    row->_spriteSelect = engine::Sprites::Rounded;
    row->_spriteUnselect = engine::Sprites::Plain;
    UiButton buy = MakeButton(e, names::kBuyPlayerUpgradeButton, popup.panel, engine::Anchors::BottomLeft, {400, 140}, {70, 50},
                              {0.2f, 0.7f, 0.3f, 1}, "");
    buy.button->disabledColor = {0.45f, 0.45f, 0.45f, 0.7f};
    buy.label->gameObject()->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleRight, {260, 140}, {-30, 0});
    buy.label->alignment = engine::TextAnchor::MiddleRight;
    auto* buyCoin = UiObject(e, "BuyPlayerUpgradeCoin", &buy.button->transform(), engine::Anchors::MiddleLeft, {72, 72}, {30, 0})
                        ->AddComponent<engine::Image>();
    buyCoin->sprite = engine::Sprites::Coin;
    buyCoin->preserveAspect = true;
    buyCoin->raycastTarget = false;
    UiButton ads = MakeButton(e, names::kPlayerUpgradeAdsButton, popup.panel, engine::Anchors::BottomRight, {400, 140}, {-70, 50},
                              {0.95f, 0.6f, 0.1f, 1}, "+2000 AD");
    auto* panel = popup.body->AddComponent<PlayerUpgradePanel>();
    panel->_popup = popup.popup;
    panel->_uiControls.push_back(row);
    panel->_moneyOpenButton = buy.button;
    panel->_costTextField = buy.label;
    panel->_moneyForAdsButton = ads.button;

    const Vector3 zoneAt = m.site + Vector3{0, 0, -2.2f};
    engine::GameObject* zone = Make(e, names::kPlayerUpgradeZone, parts.created, zoneAt);
    auto* box = AddTrigger<engine::BoxCollider>(zone, "Zone");
    box->SetSize({2.6f, 2, 2.4f});
    box->SetCenter({0, 1, 0});
    AddPad(e, &zone->transform(), 2.4f, palette::kPlayerBoard);
    auto* ring = AddZoneRing(e, &zone->transform(), 1.1f);
    auto* activatable = zone->AddComponent<ActivatableZone>();
    activatable->_zoneFx = ring;
    activatable->_defaultColor = palette::kPlayerBoard;
    activatable->_activeColor = palette::kZoneActive;
    auto* opener = zone->AddComponent<OpenPopupZone>();
    opener->_popup = popup.popup;
    opener->_openPopupDelay = 0.6f;
    opener->_zone = activatable;

    engine::GameObject* view = Make(e, "PlayerBoardView", parts.created, m.site + Vector3{0, 5, -7});
    view->transform().LookAt(m.site + Vector3{0, 2, 0});
    view->SetActive(false);
    auto* tabel = board->AddComponent<PlayerTabel>();
    tabel->_machine = parts.machine;
    tabel->_cameraObject = view;
    tabel->_initViewDuration = 2.f;
  }

  void PartsYard(const YardChainEntry& m, MachineParts& parts) {
    const YardLootSettings& s = YardLoot();
    engine::GameObject* root = Make(e, "Parts", parts.created, m.site);
    for (size_t i = 0; i < m.spots.size(); ++i) {
      engine::GameObject* go = Make(e, "PartsPile" + std::to_string(i), &root->transform(), m.spots[i]);
      go->SetLayer(Layer("ItemGiver"));
      looks::AddMesh(e, &go->transform(), "Pallet", engine::MeshBuilder::Box({1.3f, 0.15f, 1.3f}), looks::Lit(palette::kPartsYard),
                     {0, 0.075f, 0});
      engine::GameObject* stackGo = Make(e, "Stack", &go->transform(), m.spots[i] + Vector3{0, 0.15f, 0});
      auto* c = stackGo->AddComponent<ItemsCollection>();
      c->_size = s.pileSize;
      auto* mover = stackGo->AddComponent<ItemMover>();
      mover->_itemsCollection = c;
      auto* viewer = stackGo->AddComponent<StackItemCollectionViewer>();
      viewer->_itemsCollection = c;
      viewer->_itemMover = mover;
      viewer->_refreshPositionsDuration = 0.1f;
      for (int k = 0; k < s.pileSize; ++k)
        viewer->_slots.push_back(e.CreateGameObject("Slot" + std::to_string(k), &stackGo->transform())->AddComponent<ItemSlot>());
      auto* giver = go->AddComponent<ItemGiver>();
      giver->_itemsCollection = c;
      auto* creator = go->AddComponent<ResourceCreator>();
      creator->_itemsCollection = c;
      creator->_createCoolDown = s.pileRefill;
      auto* r = go->AddComponent<engine::SphereCollider>();
      r->SetTrigger(true);
      r->SetRadius(1.1f);
    }
    AddLabel(root, "PARTS", 0.6f, palette::kPartsYard, 2.5f);
  }

  void TapBoard(const YardChainEntry& m, MachineParts& parts) {
    engine::GameObject* root = Make(e, "TapBoardSite", parts.created, m.site);
    auto* level = Make(e, "LotLevel", &root->transform(), m.site)->AddComponent<SaveableVariable>();
    level->_valueName = "LotLevel";
    level->_maxValue = static_cast<int>(m.spots.size());
    auto* opener = root->AddComponent<LevelActivator>();
    opener->_variable = level;
    for (size_t i = 0; i < m.spots.size(); ++i)
      opener->_objects.push_back(ScrapSpot(&root->transform(), "TapLootSpot" + std::to_string(i), m.spots[i])->gameObject());

    // The board: tapped on screen, so it stands tall with a solid collider the pointer's ray meets.
    engine::GameObject* board = Make(e, "ScrapLotBoard_Board", &root->transform(), m.site);
    auto* hit = board->AddComponent<engine::BoxCollider>();
    hit->SetSize({2.6f, 2.4f, 0.6f});
    hit->SetCenter({0, 2.2f, 0});
    engine::GameObject* boardBody = Make(e, "BoardBody", &board->transform(), m.site);
    for (float x : {-1.1f, 1.1f}) looks::AddBox(e, &boardBody->transform(), "Leg", {0.2f, 2.f, 0.2f}, palette::kPost, {x, 1.f, 0});
    looks::AddBox(e, &boardBody->transform(), "Sign", {2.6f, 1.8f, 0.25f}, palette::kTapBoard, {0, 2.4f, 0});
    engine::GameObject* affordable = Make(e, "Affordable", &boardBody->transform(), m.site);
    looks::AddMesh(e, &affordable->transform(), "Lamp", engine::MeshBuilder::Icosphere(0.22f, 1), looks::Unlit(palette::kZoneActive),
                   {0, 3.55f, 0});
    engine::GameObject* tooDear = Make(e, "TooDear", &boardBody->transform(), m.site);
    looks::AddMesh(e, &tooDear->transform(), "Lamp", engine::MeshBuilder::Icosphere(0.22f, 1), looks::Unlit({0.9f, 0.2f, 0.2f, 1}),
                   {0, 3.55f, 0});
    engine::Text* cost = AddMirroredLabel(e, &boardBody->transform(), "BoardCost", m.site + Vector3{0, 2.3f, -0.3f}, 0.6f,
                                          {1, 1, 1, 1}, "TAP $");
    AddLabel(Make(e, "BoardCaption", &boardBody->transform(), m.site + Vector3{0, 2.9f, -0.3f}), "MORE SCRAP", 0.4f, {1, 1, 1, 1}, 0);
    auto* upgreadable = board->AddComponent<SaveableVariableUpgreadable>();
    upgreadable->_variable = level;
    auto* upgrader = board->AddComponent<MachineUpgrader>();
    upgrader->_previousMachine = parts.machine;
    upgrader->_cost = m.levelCosts;
    upgrader->_body = boardBody;
    upgrader->_costTextField = cost;
    upgrader->_activeState = affordable;
    upgrader->_deactiveState = tooDear;
    upgrader->_upgreadableObject = upgreadable;
    AddObstacle(board, {2.6f, 3.f, 0.6f}, {0, 1.5f, 0});
  }

  // The parking lot's own loot spots give whole cars only; the lot itself is built by the parking content.
  void ParkingLot(const YardChainEntry& m, MachineParts& parts) {
    engine::GameObject* root = Make(e, "ParkingLot", parts.created, m.site);
    for (size_t i = 0; i < m.spots.size(); ++i) ScrapSpot(&root->transform(), "CarLootSpot" + std::to_string(i), m.spots[i])->_onlyCars = true;
    BuildParkingLot(e, &root->transform(), m.site);
  }

  // Fenced, with a gate that opens for whoever walks up; empty until the parking lot and the garage
  // are built here.
  void ReservedLot() {
    engine::GameObject* root = Make(e, names::kReservedLot, nullptr, {(kReservedMinX + kMaxX) * 0.5f, 0, (kReservedMinZ + kMaxZ) * 0.5f});
    FenceLine(root, {kReservedMinX, 0, kReservedMinZ}, {kReservedMinX, 0, kMaxZ}, true);
    FenceLine(root, {kReservedMinX, 0, kReservedMinZ}, {kGateMinX, 0, kReservedMinZ}, true);
    FenceLine(root, {kGateMaxX, 0, kReservedMinZ}, {kMaxX, 0, kReservedMinZ}, true);
    looks::AddMesh(e, &root->transform(), "Asphalt", engine::MeshBuilder::Plane(kMaxX - kReservedMinX, kMaxZ - kReservedMinZ, 1, 1),
                   looks::Lit({0.3f, 0.31f, 0.33f, 1}), {0, 0.01f, 0})
        ->castShadow = false;
    AddLabel(root, "GARAGE - SOON", 0.6f, {1, 1, 1, 1}, 1.5f);

    const Vector3 gateAt{(kGateMinX + kGateMaxX) * 0.5f, 0, kReservedMinZ};
    engine::GameObject* gate = Make(e, "ParkingGate", &root->transform(), gateAt);
    auto* anim = gate->AddComponent<engine::Animator>();
    auto* door = gate->AddComponent<Door>();
    door->_animator = anim;
    engine::GameObject* leaf = Make(e, "Leaf", &gate->transform(), gateAt);
    looks::AddMesh(e, &leaf->transform(), "Bars", engine::MeshBuilder::Box({kGateMaxX - kGateMinX, kFenceHeight, 0.1f}),
                   looks::Lit(palette::kZone, engine::Sprites::Stripes), {0, kFenceHeight * 0.5f, 0});
    auto* slide = gate->AddComponent<looks::SlideClip>();
    slide->_animator = anim;
    slide->_part = &leaf->transform();
    slide->_closed = {0, 0, 0};
    slide->_open = {kGateMaxX - kGateMinX, 0, 0.25f};
    engine::GameObject* opener = Make(e, "ParkingGateOpener", &gate->transform(), gateAt);
    auto* box = AddTrigger<engine::BoxCollider>(opener, "Zone");
    box->SetSize({kGateMaxX - kGateMinX + 1.f, 2, 5.f});
    box->SetCenter({0, 1, 0});
    opener->AddComponent<DoorOpener>()->_door = door;
  }

  void Chain() {
    const YardChainSettings& chain = YardChain();
    std::vector<Machine*> machines;
    for (const YardChainEntry& m : chain.machines) {
      Vector4 color = palette::kPress;
      const char* caption = "";
      switch (m.kind) {
        case YardMachineKind::kPress: color = palette::kPress, caption = "CAR PRESS"; break;
        case YardMachineKind::kScrapLot: color = palette::kRust, caption = "SCRAP LOT"; break;
        case YardMachineKind::kPlayerBoard: color = palette::kPlayerBoard, caption = "WORKER"; break;
        case YardMachineKind::kPartsYard: color = palette::kPartsYard, caption = "PARTS"; break;
        case YardMachineKind::kTapBoard: color = palette::kTapBoard, caption = "MORE SCRAP"; break;
        case YardMachineKind::kParking: color = looks::palette::kParking, caption = "PARKING"; break;
      }
      MachineParts parts = MakeMachine(m, color, caption);
      switch (m.kind) {
        case YardMachineKind::kPress: Press(m, parts); break;
        case YardMachineKind::kScrapLot: ScrapLot(m, parts); break;
        case YardMachineKind::kPlayerBoard: PlayerBoard(m, parts); break;
        case YardMachineKind::kPartsYard: PartsYard(m, parts); break;
        case YardMachineKind::kTapBoard: TapBoard(m, parts); break;
        case YardMachineKind::kParking: ParkingLot(m, parts); break;
      }
      machines.push_back(parts.machine);
    }
    engine::GameObject* links = Make(e, "ChainLinks");
    for (size_t i = 1; i < machines.size(); ++i) {
      auto* link = Make(e, "Link_" + machines[i]->gameObject()->name(), &links->transform())->AddComponent<ByPreviousMachineActivator>();
      link->_previousMachine = machines[i - 1];
      link->_triggerAction = MachineActionType::CREATE;
      link->_activatedMachine = machines[i];
      link->_resultAction = MachineActionType::OPEN;
    }
    ItemsCollection* startMoney = StartMoneyPile(machines.front());
    engine::Text* hintText = UiText(e, "MoveHint", ui, engine::Anchors::BottomCenter, {900, 120}, {0, 420}, "Drag to move", 64,
                                    {1, 1, 1, 0.95f});
    hintText->raycastTarget = false;  // the drag it asks for starts right there
    hintText->gameObject()->SetActive(false);
    auto* hint = Make(e, "MoveHintWatch")->AddComponent<MoveHint>();
    hint->_hint = hintText->gameObject();
    hint->_player = &playerObject->transform();
    hint->_firstMachine = machines.front();
    auto* arrow = Make(e, "NextZoneArrow")->AddComponent<NextZoneArrow>();
    arrow->_startMoney = startMoney;
    arrow->_playerStack = playerStack;
    arrow->_pressInput = pressInput;
    for (ItemsCollection* c : moneyStacks) arrow->_moneyStacks.push_back(c);
    for (Machine* m : machines) arrow->_zones.push_back(m->GetComponentInChildren<SpendMoneyArea>(true));
  }

  void Build() {
    engine::Canvas* canvas = engine::CreateCanvas(e, "YardUi", 100);
    ui = &canvas->gameObject()->transform();
    Ground();
    Decoration();
    Filters();
    MakePlayer();
    Camera();
    engine::GameObject* loot = Make(e, "FreeLot");
    const YardLootSettings& s = YardLoot();
    for (size_t i = 0; i < s.freeSpots.size(); ++i) ScrapSpot(&loot->transform(), "LootSpot" + std::to_string(i), s.freeSpots[i]);
    Chain();
    ReservedLot();
    Make(e, "NavMeshKeeper")->AddComponent<NavMeshKeeper>()->_settings = YardNavSettings();
    e.CreateGameObject("DebugTools")->AddComponent<Internal::Utils::DebugTools>();
  }
};

}  // namespace

engine::NavBuildSettings YardNavSettings() {
  engine::NavBuildSettings s;
  s.agentRadius = 0.45f;
  s.cellSize = 0.15f;
  s.cellHeight = 0.05f;
  return s;
}

void BuildYardScene(engine::Engine& e) {
  Yard yard(e);
  yard.Build();
  // No bake here: the machines show their stored forms in Start, so the mesh is baked once, by the
  // keeper at the end of the first frame.
  AddYardAdHooks(e);
  AddYardFeedback(e);
  AddYardCamera(e);
  AddYardTutor(e);
}

}  // namespace content
