#pragma once
// What the autoplay bot's files share: its memory between frames (Autoplay::State), the Brain that reads
// the scene and decides, and the small helpers and timings they use. Only content/autoplay*.cpp include it.
#include "content/autoplay.h"
#include "content/autoplay_garage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/reactive/disposable.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "game/cars/car_properties.h"
#include "game/characters/player.h"
#include "game/infrastructure/input/input_service.h"
#include "game/infrastructure/services/all_services.h"
#include "game/parking/parking.h"
#include "game/items/create/loot_item.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/items/sinks/resources_collector.h"
#include "game/items/transfer/item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/machines/by_previous_machine_activator.h"
#include "game/machines/machine.h"
#include "game/machines/machine_activator.h"
#include "game/machines/machine_upgrader.h"
#include "game/machines/open_popup_zone.h"
#include "game/machines/player_stat_ui_control.h"
#include "game/machines/player_upgrade_panel.h"
#include "game/machines/press/conveyor_stage.h"
#include "game/machines/press/for_destroy_money_giver.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/machines/saveable_variable_upgreadable.h"
#include "game/machines/spend_money_area.h"
#include "game/machines/start_money.h"
#include "game/machines/variable_upgrade_panel.h"
#include "game/persistence/money_service.h"
#include "game/persistence/saveable_variable.h"
#include "game/tutorial/tutor.h"
#include "game/tutorial/tutor_step.h"
#include "game/ui/popup.h"

namespace content::autoplay_bot {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Create::LootItem;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Givers::ItemGiver;
using Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer;
using Core::CollectableItems::Items::ItemsBehaviours::ResourcesCollector;
using Core::CollectableItems::Items::Properties::DetailTypeProperty;
using Core::CollectableItems::Items::Properties::MoneyProperty;
using Core::CollectableItems::Items::Properties::ScrapCarProperty;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using IdleByTovrin::GameLogic::ByPreviousMachineActivator;
using IdleByTovrin::GameLogic::ConveyorStage;
using IdleByTovrin::GameLogic::ForDestroyMoneyGiver;
using IdleByTovrin::GameLogic::Machine;
using IdleByTovrin::GameLogic::MachineActivator;
using IdleByTovrin::GameLogic::MachineUpgrader;
using IdleByTovrin::GameLogic::OpenPopupZone;
using IdleByTovrin::GameLogic::Player;
using IdleByTovrin::GameLogic::PlayerStatUiControl;
using IdleByTovrin::GameLogic::PlayerUpgradePanel;
using IdleByTovrin::GameLogic::PressLootSpawner;
using IdleByTovrin::GameLogic::SaveableVariable;
using IdleByTovrin::GameLogic::SaveableVariableUpgreadable;
using IdleByTovrin::GameLogic::SpendMoneyArea;
using IdleByTovrin::GameLogic::StartMoney;
using IdleByTovrin::GameLogic::VariableUpgradePanel;
using Internal::Infrastructure::Services::Input::InputService;
using Internal::Utils::Popup;

constexpr double kThinkSeconds = 0.1;     // between two decisions
// The yard's machines, zones and boards are built with the scene (hidden until needed), so a full read
// is needed rarely; loose loot comes and goes and is read more often.
constexpr double kRescanSeconds = 5.0;    // between two full reads of the scene's fixed parts
constexpr int kEnoughParked = 3;  // cars waiting in the lot before the bot leaves the rest lying
constexpr double kLootScanSeconds = 0.5;  // between two reads of the loose loot
constexpr double kRepathSeconds = 0.5;    // a path is planned again this often while walking
constexpr double kStuckWindow = 1.5;      // seconds of walking that must cover kStuckDistance
constexpr float kStuckDistance = 0.4f;
constexpr double kSidestepSeconds = 0.7;  // how long an unstuck move lasts
constexpr int kStucksBeforeGivingUp = 4;  // on one target; it is left alone for kGiveUpSeconds
constexpr double kGiveUpSeconds = 20.0;
constexpr double kTapGap = 0.4;           // after a tap, before the next, so the game has answered it
constexpr double kPickupPatience = 6.0;   // standing at a pickup without getting it
constexpr float kCornerReached = 0.3f;

inline float FlatDistance(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

inline bool InHierarchyOf(const engine::Transform& t, const engine::Transform& root) {
  return &t == &root || t.IsChildOf(&root);
}

enum class Kind { kMoney, kScrapCar, kPart, kCar, kOther };

inline Kind KindOf(const Item& item) {
  if (item.HasProperty<MoneyProperty>()) return Kind::kMoney;
  if (item.HasProperty<Assets::Core::Cars::CarProperty>()) return Kind::kCar;
  if (item.HasProperty<ScrapCarProperty>()) return Kind::kScrapCar;
  if (item.HasProperty<DetailTypeProperty>()) return Kind::kPart;
  return Kind::kOther;
}

// What the bot is walking to and why. Re-chosen at every decision; `key` tells the same target apart
// from a new one, for stickiness and for giving up on one.
enum class Task { kNone, kStartMoney, kBuy, kUpgrade, kPickup, kFeed, kWait };

inline const char* TaskName(Task t) {
  switch (t) {
    case Task::kNone: return "waiting for the yard";
    case Task::kStartMoney: return "picking up the start money";
    case Task::kBuy: return "paying for";
    case Task::kUpgrade: return "upgrading at";
    case Task::kPickup: return "picking up";
    case Task::kFeed: return "feeding";
    case Task::kWait: return "waiting (nothing to do yet)";
  }
  return "";
}

struct Goal {
  Task task = Task::kNone;
  uint64_t key = 0;  // the target object's handle bits; 0: none
  engine::Vector3 target{0, 0, 0};
  float arrive = 0.35f;  // flat distance that counts as there
  std::string what;
};

inline uint64_t KeyOf(const engine::Object* o) {
  if (!o) return 0;
  const engine::Handle h = o->handle();
  return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

}  // namespace content::autoplay_bot

namespace content {

// The bot's files share its names (the state below is spelled with them).
using namespace autoplay_bot;

struct Autoplay::State {
  struct MachineInfo {
    engine::Ref<Machine> machine;
    engine::Ref<MachineActivator> activator;
    std::string name;
    bool created = false;
    int depth = 0;  // place in the unlock chain
  };
  struct VariableInfo {
    engine::Ref<SaveableVariable> variable;
    std::string name;
    int last = 0;
    const std::vector<int>* prices = nullptr;  // its seller's table, level -> price of the next
  };
  struct PointerState {
    bool down = false;
    engine::Vector2 position{0, 0};
  };

  AutoplayStats stats;
  GarageBot garage;  // takes the input while the garage is open
  std::string activity = TaskName(Task::kNone);
  bool started = false;  // the books are kept from the first frame with a player
  double now = 0;
  double nextThink = 0;
  double nextRescan = 0;
  const engine::Scene* scene = nullptr;

  // The scene's fixed parts, read at every rescan.
  engine::Ref<Player> player;
  engine::Ref<ItemsCollection> stack;
  std::vector<engine::Ref<TakeItemArea>> playerAreas;
  std::vector<engine::Ref<TakeItemArea>> sinks;  // take areas that take from the player
  std::vector<MachineInfo> machines;
  std::vector<engine::Ref<SpendMoneyArea>> buyZones;
  engine::Ref<StartMoney> startMoney;
  engine::Ref<IdleByTovrin::GameLogic::Tutor::Tutor> tutor;
  std::vector<engine::Ref<OpenPopupZone>> popupZones;
  std::vector<engine::Ref<VariableUpgradePanel>> variablePanels;
  std::vector<engine::Ref<PlayerUpgradePanel>> playerPanels;
  std::vector<engine::Ref<MachineUpgrader>> boards;
  std::vector<VariableInfo> variables;
  std::vector<engine::Ref<ItemGiver>> givers;  // not the player's own
  std::vector<std::pair<engine::Ref<ItemsDestroyer>, engine::ScopedConnection>> destroyers;
  std::vector<std::pair<engine::Ref<ItemsCollection>, engine::ScopedConnection>> pickupWatches;
  engine::Disposable moneyWatch;
  MoneyService* moneyService = nullptr;
  MoneyService* moneyWatched = nullptr;  // the service moneyWatch listens to
  int lastMoney = 0;
  int parkedSeen = -1;  // the lot's count at the last look; -1 before the first

  std::vector<engine::Ref<LootItem>> loot;  // loose loot, as of the last loot scan
  double nextLootScan = 0;
  std::vector<LootItem*> lootScratch;
  // The kind of each loot item's item, worked out once per decision (a decision asks up to four times,
  // once per kind, and nothing changes in between): as of the decision at lootKindsAt.
  std::vector<uint8_t> lootKinds;
  double lootKindsAt = -1;

  // Walking.
  Goal goal;
  engine::NavMeshPath path;
  engine::Vector3 pathTarget{0, 0, 0};
  double pathTime = -1;
  engine::Vector3 stuckFrom{0, 0, 0};
  double stuckSince = 0;
  double sidestepUntil = -1;
  engine::Vector3 sidestep{0, 0, 0};
  int sidestepSide = 1;
  uint64_t stuckKey = 0;
  int stuckCount = 0;
  std::vector<std::pair<uint64_t, double>> givenUp;  // target key, until when
  double arrivedAt = -1;                              // at the goal since then; -1: not there
  uint64_t arrivedKey = 0;
  engine::Vector2 axis{0, 0};

  // Taps.
  std::deque<PointerState> pointer;
  double nextTap = 0;

  AutoplayHud hud;  // the HUD's windows

  bool GivenUp(uint64_t key) const {
    for (const auto& [k, until] : givenUp)
      if (k == key && until > now) return true;
    return false;
  }
};

}  // namespace content

namespace content::autoplay_bot {

// Everything the bot reads from the scene and does, as free functions over the state.
class Brain {
 public:
  Brain(Autoplay::State& s, engine::Engine& e) : s_(s), e_(e) {}

  void Rescan();
  void Observe();
  void Think();
  void Steer();
  void CloseInterstitial();

 private:
  using State = Autoplay::State;

  Player* player() const { return s_.player.get(); }
  int Money() const { return s_.moneyService ? s_.moneyService->CountMoney.Value() : 0; }
  engine::Vector3 PlayerPos() const { return player()->transform().position(); }
  bool IsPlayers(const engine::Component* c) const;
  bool PlayerTakes(const Item& item) const;
  bool StackHasRoomFor(const Item& item) const;
  bool SinkTakes(const Item& item) const;
  // The player's taker of this item hands it to a collector that turns it into a counter at once.
  bool Collected(const Item& item) const;
  int StackCount(bool (*pred)(const Item&)) const;
  static bool Feedable(const Item& item) { return KindOf(item) == Kind::kScrapCar; }
  static bool Parkable(const Item& item) { return KindOf(item) == Kind::kCar; }

  bool ChooseStartMoney(Goal& g);
  bool ChooseBuy(Goal& g, int& nextMissing);
  bool ChooseUpgrade(Goal& g, int nextMissing);
  bool ChoosePickup(Goal& g, Kind kind);
  bool ChooseFeed(Goal& g, bool force, bool (*carried)(const Item&) = &Brain::Feedable);
  bool TutorAsksForUpgrade() const;
  void ActAtUpgrade();
  void Tap(const engine::Vector2& at);
  bool TapButton(engine::Button* button);
  int CostOf(const VariableUpgradePanel& panel) const;

  State& s_;
  engine::Engine& e_;
};

}  // namespace content::autoplay_bot
