#pragma once
// What the yard's builders share: the helpers that make bodies, triggers, pads, stacks, spots and the
// popups' parts, and the Yard that one file per kind of machine fills in. Only content/yard*.cpp
// include it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/ads_content.h"
#include "content/items_content.h"
#include "content/parking_content.h"
#include "content/press_crush.h"
#include "content/worker_model.h"
#include "content/yard.h"
#include "content/yard_camera.h"
#include "content/yard_feedback.h"
#include "content/yard_ground.h"
#include "content/yard_life.h"
#include "content/yard_looks.h"
#include "content/yard_parts.h"
#include "content/yard_settings.h"
#include "content/yard_tutor.h"
#include "engine/core/animator.h"
#include "engine/core/camera.h"
#include "engine/core/curve.h"
#include "engine/core/log.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/bootstrap/debug_tools.h"
#include "game/characters/agent_mover.h"
#include "game/characters/character_stats_changer.h"
#include "game/characters/item_mover_animation_controller.h"
#include "game/characters/model_changer.h"
#include "game/characters/player.h"
#include "game/characters/position_changer.h"
#include "game/infrastructure/asset_management/asset_path.h"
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
#include "game/machines/saveable_variable_upgreadable.h"
#include "game/machines/smooth_create_collider.h"
#include "game/machines/spend_money_area.h"
#include "game/machines/start_money.h"
#include "game/machines/upgrade_fx_starter.h"
#include "game/machines/variable_upgrade_panel.h"
#include "game/persistence/saveable_variable.h"
#include "game/ui/popup.h"
#include "game/util/follower.h"

namespace content::yard_build {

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

int Layer(const char* name);

engine::AnimationCurve Arc();

engine::GameObject* Make(engine::Engine& e, const std::string& name, engine::Transform* parent = nullptr,
                         const Vector3& at = {0, 0, 0});

engine::WorldLabel* AddLabel(engine::GameObject* go, const std::string& text, float size, const Vector4& color,
                             float height);

// A Text that game code writes, drawn as a world label over the object.
// The labels behind the stack's items move clear of them (a keep-out kept around the items).
void AddLabelKeepOut(engine::GameObject* go, ItemsCollection* stack);
engine::Text* AddMirroredLabel(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               const Vector3& at, float size, const Vector4& color, const std::string& prefix = {});

engine::NavObstacle* AddObstacle(engine::GameObject* go, const Vector3& size, const Vector3& center = {0, 0, 0});

// A trigger on the zone layer.
template <class C>
C* AddTrigger(engine::GameObject* go, const std::string& layer) {
  go->SetLayer(Layer(layer.c_str()));
  auto* c = go->AddComponent<C>();
  c->SetTrigger(true);
  return c;
}

engine::ParticleSystem* AddZoneRing(engine::Engine& e, engine::Transform* parent, float radius);

// The pad a zone is drawn as: a flat tile with a border.
void AddPad(engine::Engine& e, engine::Transform* parent, float size, const Vector4& color);

ItemsCollection* MakeStack(engine::Engine& e, engine::GameObject* go, int size, int slots, float flight,
                           bool arc);

// A single spot items glide into: a stage's slot or output.
ItemsCollection* MakeSpot(engine::Engine& e, const std::string& name, engine::Transform* parent, const Vector3& local,
                          float travel);

// --- UI --------------------------------------------------------------------------------------------
engine::GameObject* UiObject(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                             engine::Vector2 size, engine::Vector2 pos);

engine::Text* UiText(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                     engine::Vector2 size, engine::Vector2 pos, const std::string& text, float fontSize,
                     const Vector4& color = {1, 1, 1, 1});

struct UiButton {
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;
  engine::Image* image = nullptr;
};

UiButton MakeButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                    engine::Vector2 size, engine::Vector2 pos, const Vector4& color, const std::string& text);

// A popup: its body is a panel across the lower part of the screen, so the top half keeps showing
// the character, and the area around the panel still takes the joystick to walk away.
struct PopupParts {
  Popup* popup = nullptr;
  engine::GameObject* body = nullptr;
  engine::Transform* panel = nullptr;
};

PopupParts MakePopup(engine::Engine& e, engine::Transform* canvas, const std::string& name, const std::string& title,
                     float height, const Vector4& color);

// One row of a machine's upgrade popup: the level, what it gives now and next ("Capacity 5 → 7"), and
// the price button with a coin; at the top level the button goes grey and reads "max".
void MakeUpgradeRow(engine::Engine& e, engine::Transform* panel, const std::string& caption, const std::string& buttonName,
                    float y, SaveableVariable* variable, const std::vector<int>& costs,
                    const std::vector<std::string>& valueByLevel);

std::vector<std::string> Figures(const std::vector<int>& values);

std::vector<std::string> Seconds(const std::vector<float>& values);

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
  void ProgressRing(const std::string& name, TakeItemArea* area, engine::Transform* over, const Vector3& offset);
  void Ground();
  // A straight fence from a to b (axis-aligned); solid ones also block the navigation mesh.
  void FenceLine(engine::GameObject* parent, const Vector3& a, const Vector3& b, bool solid);
  void Decoration();
  void Camera();
  void MakePlayer();
  // Templates of the item properties the filters name, and the filters.
  void Filters();
  ItemsCollection* StartMoneyPile(Machine* first);
  LootSpawner* ScrapSpot(engine::Transform* parent, const std::string& name, const Vector3& at);

  // --- machines ---

  struct MachineParts {
    Machine* machine = nullptr;
    engine::Transform* open = nullptr;     // the purchase zone's body
    engine::Transform* created = nullptr;  // the built machine's body
  };

  MachineParts MakeMachine(const YardChainEntry& m, const Vector4& color, const char* caption);
  // The physics body of a bought machine, so thrown loot bounces off it; it grows in when the machine
  // is bought, pushing aside what stands there instead of trapping it.
  void SolidBody(MachineParts& parts, engine::GameObject* at, const Vector3& size, const Vector3& center);
  void Press(const YardChainEntry& m, MachineParts& parts);
  void ScrapLot(const YardChainEntry& m, MachineParts& parts);
  void PlayerBoard(const YardChainEntry& m, MachineParts& parts);
  void PartsYard(const YardChainEntry& m, MachineParts& parts);
  void TapBoard(const YardChainEntry& m, MachineParts& parts);
  // The parking lot's own loot spots give whole cars only; the lot itself is built by the parking content.
  void ParkingLot(const YardChainEntry& m, MachineParts& parts);
  // Fenced, with a gate that opens for whoever walks up; empty until the parking lot and the garage
  // are built here.
  void ReservedLot();
  void Chain();
  void Build();
};

}  // namespace content::yard_build
