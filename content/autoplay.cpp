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

namespace content {

namespace {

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

float FlatDistance(const engine::Vector3& a, const engine::Vector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool InHierarchyOf(const engine::Transform& t, const engine::Transform& root) {
  return &t == &root || t.IsChildOf(&root);
}

std::string Clock(double seconds) {
  const int s = static_cast<int>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d:%02d", s / 60, s % 60);
  return buf;
}

enum class Kind { kMoney, kScrapCar, kPart, kCar, kOther };

Kind KindOf(const Item& item) {
  if (item.HasProperty<MoneyProperty>()) return Kind::kMoney;
  if (item.HasProperty<Assets::Core::Cars::CarProperty>()) return Kind::kCar;
  if (item.HasProperty<ScrapCarProperty>()) return Kind::kScrapCar;
  if (item.HasProperty<DetailTypeProperty>()) return Kind::kPart;
  return Kind::kOther;
}

// What the bot is walking to and why. Re-chosen at every decision; `key` tells the same target apart
// from a new one, for stickiness and for giving up on one.
enum class Task { kNone, kStartMoney, kBuy, kUpgrade, kPickup, kFeed, kWait };

const char* TaskName(Task t) {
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

uint64_t KeyOf(const engine::Object* o) {
  if (!o) return 0;
  const engine::Handle h = o->handle();
  return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

}  // namespace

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

// The stick moves along the camera's right and up, flattened: solve a * right + b * up = dir in xz.
engine::Vector2 JoystickFor(const engine::Vector3& dir, const engine::Quaternion& cameraRotation) {
  engine::Vector3 r = cameraRotation * engine::Vector3(1, 0, 0);
  engine::Vector3 u = cameraRotation * engine::Vector3(0, 1, 0);
  float a = dir.x, b = dir.z;
  const float det = r.x * u.z - r.z * u.x;
  if (std::fabs(det) > 1e-5f) {
    a = (dir.x * u.z - dir.z * u.x) / det;
    b = (r.x * dir.z - r.z * dir.x) / det;
  }
  const float len = std::sqrt(a * a + b * b);
  if (len < 1e-6f) return {0, 0};
  return {a / len, b / len};
}

Autoplay::Autoplay(GameHost& host) : host_(host), s_(std::make_unique<State>()) {}

Autoplay::~Autoplay() = default;

const AutoplayStats& Autoplay::stats() const {
  // The clock of the game, which has gone on by the frame that followed the last feed.
  if (host_.running()) s_->stats.gameSeconds = host_.engine().time().unscaledTime;
  // A minute in which nothing came in is a minute of income too: it reads 0, not missing.
  const auto minutes = static_cast<size_t>(std::ceil(s_->stats.gameSeconds / 60.0 - 1e-6));
  if (s_->stats.earnedByMinute.size() < minutes) s_->stats.earnedByMinute.resize(minutes, 0);
  s_->stats.hud = s_->hud.stats();
  return s_->stats;
}

const std::string& Autoplay::activity() const { return s_->activity; }

void Autoplay::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) host_.StepFrame([this] { FeedInput(); });
}

namespace {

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

bool Brain::IsPlayers(const engine::Component* c) const {
  if (!c || !player()) return false;
  const engine::Transform& t = c->gameObject()->transform();
  if (InHierarchyOf(t, player()->transform())) return true;
  if (ItemsCollection* stack = s_.stack.get()) return InHierarchyOf(t, stack->transform());
  return false;
}

void Brain::Rescan() {
  const engine::Scene* scene = e_.activeScene();
  if (scene != s_.scene) {
    // A new scene: nothing read from the old one is kept.
    s_.scene = scene;
    s_.player.Reset();
  }
  s_.now = e_.time().unscaledTime;
  s_.moneyService = AllServices::Instance().Single<MoneyService>();
  if (s_.moneyService && (s_.moneyWatch.IsDisposed() || s_.moneyWatched != s_.moneyService)) {
    s_.moneyWatched = s_.moneyService;
    s_.lastMoney = s_.moneyService->CountMoney.Value();
    // The subscriptions hold the state, which outlives this Brain; they end with the state.
    State* st = &s_;
    s_.moneyWatch = s_.moneyService->CountMoney.Subscribe([st](const int& value) {
      const int delta = value - st->lastMoney;
      if (st->started) {
        if (delta > 0) {
          st->stats.moneyEarned += delta;
          const size_t minute = static_cast<size_t>(std::max(0.0, st->now) / 60.0);
          if (st->stats.earnedByMinute.size() <= minute) st->stats.earnedByMinute.resize(minute + 1, 0);
          st->stats.earnedByMinute[minute] += delta;
        }
        if (delta < 0) st->stats.moneySpent -= delta;
      }
      st->lastMoney = value;
    });
  }

  s_.player = e_.FindObjectOfType<Player>();
  s_.tutor = e_.FindObjectOfType<IdleByTovrin::GameLogic::Tutor::Tutor>();
  Player* p = player();
  if (!p) return;
  ItemsCollection* stack = nullptr;
  if (engine::GameObject* named = e_.Find("PlayerStack")) stack = named->GetComponent<ItemsCollection>();
  s_.playerAreas.clear();
  s_.sinks.clear();
  std::vector<TakeItemArea*> areas;
  e_.FindObjectsOfType(areas);
  for (TakeItemArea* a : areas) {
    if (InHierarchyOf(a->transform(), p->transform())) {
      s_.playerAreas.emplace_back(a);
      if (!stack)
        if (ItemTaker* t = a->_itemTaker.get()) stack = t->_itemCollection.get();
    }
  }
  if (!stack) stack = p->GetComponentInChildren<ItemsCollection>();
  s_.stack = stack;
  for (TakeItemArea* a : areas) {
    if (InHierarchyOf(a->transform(), p->transform())) continue;
    ItemTaker* t = a->_itemTaker.get();
    if (stack && t && t->_itemCollection.get() == stack) {
      s_.playerAreas.emplace_back(a);
      continue;
    }
    s_.sinks.emplace_back(a);
  }
  // Pick-ups are counted where they arrive: every collection a taker of the player fills (the stack,
  // and a pocket that turns money and parts into counters, say).
  std::erase_if(s_.pickupWatches, [](const auto& w) { return !w.first; });
  for (const auto& ref : s_.playerAreas) {
    ItemTaker* t = ref ? ref->_itemTaker.get() : nullptr;
    ItemsCollection* c = t ? t->_itemCollection.get() : nullptr;
    if (!c) continue;
    bool watched = false;
    for (const auto& w : s_.pickupWatches) watched = watched || w.first.get() == c;
    if (watched) continue;
    s_.pickupWatches.emplace_back(c, c->ItemAddedEvent.Connect([st = &s_](Item* item) {
      if (!item || !st->started) return;
      switch (KindOf(*item)) {
        case Kind::kMoney: ++st->stats.moneyPickedUp; break;
        case Kind::kScrapCar: ++st->stats.scrapCarsPickedUp; break;
        case Kind::kPart: ++st->stats.partsPickedUp; break;
        case Kind::kCar: ++st->stats.wholeCarsPickedUp; break;
        case Kind::kOther: break;
      }
    }));
  }

  // Machines and their place in the chain.
  std::vector<Machine*> machines;
  e_.FindObjectsOfType(machines, true);
  std::vector<MachineActivator*> activators;
  e_.FindObjectsOfType(activators, true);
  std::vector<ByPreviousMachineActivator*> links;
  e_.FindObjectsOfType(links, true);
  for (Machine* m : machines) {
    auto it = std::find_if(s_.machines.begin(), s_.machines.end(),
                           [&](const State::MachineInfo& i) { return i.machine.get() == m; });
    if (it != s_.machines.end()) continue;
    // Seen as not created yet: Observe tells a purchase from a stored one being replayed.
    State::MachineInfo info;
    info.machine = m;
    info.name = m->gameObject()->name();
    s_.machines.push_back(std::move(info));
  }
  std::erase_if(s_.machines, [](const State::MachineInfo& i) { return !i.machine; });
  for (auto& info : s_.machines) {
    for (MachineActivator* a : activators)
      if (a->_machine.get() == info.machine.get()) info.activator = a;
    info.depth = 0;
  }
  // Depth along the links; the chain is short, so relaxing it a few times is enough.
  for (int pass = 0; pass < 32; ++pass) {
    bool changed = false;
    for (ByPreviousMachineActivator* l : links) {
      int from = -1;
      for (const auto& info : s_.machines)
        if (info.machine.get() == l->_previousMachine.get()) from = info.depth;
      if (from < 0) continue;
      for (auto& info : s_.machines)
        if (info.machine.get() == l->_activatedMachine.get() && info.depth < from + 1 && from + 1 < 1000) {
          info.depth = from + 1;
          changed = true;
        }
    }
    if (!changed) break;
  }

  std::vector<SpendMoneyArea*> zones;
  e_.FindObjectsOfType(zones, true);
  s_.buyZones.assign(zones.begin(), zones.end());
  s_.startMoney = e_.FindObjectOfType<StartMoney>(true);

  std::vector<OpenPopupZone*> popupZones;
  e_.FindObjectsOfType(popupZones, true);
  s_.popupZones.assign(popupZones.begin(), popupZones.end());
  std::vector<VariableUpgradePanel*> vpanels;
  e_.FindObjectsOfType(vpanels, true);
  s_.variablePanels.assign(vpanels.begin(), vpanels.end());
  std::vector<PlayerUpgradePanel*> ppanels;
  e_.FindObjectsOfType(ppanels, true);
  s_.playerPanels.assign(ppanels.begin(), ppanels.end());
  std::vector<MachineUpgrader*> boards;
  e_.FindObjectsOfType(boards, true);
  s_.boards.assign(boards.begin(), boards.end());

  // Every upgradeable variable, with the price table of whatever sells it.
  std::vector<SaveableVariable*> vars;
  e_.FindObjectsOfType(vars, true);
  std::vector<PlayerStatUiControl*> rows;
  e_.FindObjectsOfType(rows, true);
  std::vector<SaveableVariableUpgreadable*> upgreadables;
  e_.FindObjectsOfType(upgreadables, true);
  for (SaveableVariable* v : vars) {
    auto it = std::find_if(s_.variables.begin(), s_.variables.end(),
                           [&](const State::VariableInfo& i) { return i.variable.get() == v; });
    if (it == s_.variables.end()) {
      State::VariableInfo info;
      info.variable = v;
      info.name = v->_valueName.empty() ? v->gameObject()->name() : v->_valueName;
      if (v->_concatParentObjectNameToSaveKey && v->transform().parent())
        info.name = v->transform().parent()->gameObject()->name() + "." + info.name;
      v->Initialize();
      info.last = v->Value();
      s_.variables.push_back(std::move(info));
      it = s_.variables.end() - 1;
    }
    for (VariableUpgradePanel* panel : vpanels)
      if (panel->_variable.get() == v) it->prices = &panel->_costValues;
    for (PlayerStatUiControl* row : rows)
      if (row->_variable.get() == v) it->prices = &row->_costValues;
    for (SaveableVariableUpgreadable* u : upgreadables)
      if (u->_variable.get() == v)
        for (MachineUpgrader* b : boards)
          if (b->_upgreadableObject.get() == u) it->prices = &b->_cost;
  }
  std::erase_if(s_.variables, [](const State::VariableInfo& i) { return !i.variable; });

  s_.givers.clear();
  std::vector<ItemGiver*> givers;
  e_.FindObjectsOfType(givers);
  for (ItemGiver* g : givers)
    if (!IsPlayers(g) && g->_itemsCollection.get() != stack) s_.givers.emplace_back(g);

  // The press line's ends: every car one of them consumes is a car pressed.
  std::vector<ItemsDestroyer*> ends;
  std::vector<PressLootSpawner*> pressPayers;
  e_.FindObjectsOfType(pressPayers, true);
  for (PressLootSpawner* p2 : pressPayers)
    if (ItemsDestroyer* d = p2->_itemsDestroyer.get()) ends.push_back(d);
  std::vector<ForDestroyMoneyGiver*> payers;
  e_.FindObjectsOfType(payers, true);
  for (ForDestroyMoneyGiver* p2 : payers)
    if (ItemsDestroyer* d = p2->_itemsDestroyer.get()) ends.push_back(d);
  std::erase_if(s_.destroyers, [](const auto& d) { return !d.first; });
  for (ItemsDestroyer* d : ends) {
    bool known = false;
    for (const auto& [ref, c] : s_.destroyers) known = known || ref.get() == d;
    if (known) continue;
    s_.destroyers.emplace_back(d, d->ItemDestroyEvent.Connect([st = &s_] {
      if (st->started) ++st->stats.itemsPressed;
    }));
  }
}

// What changed since the last frame: machines created, variables raised.
void Brain::Observe() {
  const auto* tutor = s_.tutor.get();
  s_.stats.tutorStep = tutor && !tutor->isDestroying() ? tutor->CurrentStepNumber() : -1;
  // Cars parked: every rise of the lot's count (a sale lowers it; that is the garage's business).
  if (const auto* parking = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<Assets::Core::Cars::Parking>()) {
    const int count = parking->CountCars();
    if (s_.parkedSeen >= 0 && count > s_.parkedSeen) s_.stats.carsParked += count - s_.parkedSeen;
    s_.parkedSeen = count;
  }
  s_.stats.paidTowardsUnfinished = 0;
  for (const auto& info : s_.machines)
    if (MachineActivator* a = info.activator.get(); a && !a->IsTargetSumReached())
      s_.stats.paidTowardsUnfinished += a->CurrentSum();
  for (auto& info : s_.machines) {
    Machine* m = info.machine.get();
    if (!m || info.created || !m->IsCreated()) continue;
    info.created = true;
    // A bought machine's price was paid in full; a stored one is replayed without its price (the paid
    // sum is not stored), so it was built in an earlier session.
    MachineActivator* a = info.activator.get();
    if (a && a->IsTargetSumReached())
      s_.stats.purchases.push_back({info.name, s_.now, a->Cost()});
    else
      s_.stats.builtBefore.push_back(info.name);
  }
  for (auto& info : s_.variables) {
    SaveableVariable* v = info.variable.get();
    if (!v || !v->IsInitialized()) continue;
    const int value = v->Value();
    for (int level = info.last; level < value; ++level) {
      int price = 0;
      if (info.prices && level >= 0 && level < static_cast<int>(info.prices->size())) price = (*info.prices)[level];
      s_.stats.upgrades.push_back({info.name, level + 1, s_.now, price});
    }
    info.last = value;
  }
}

bool Brain::PlayerTakes(const Item& item) const {
  for (const auto& ref : s_.playerAreas) {
    TakeItemArea* a = ref.get();
    if (!a || !a->gameObject()->activeInHierarchy()) continue;
    ItemTaker* t = a->_itemTaker.get();
    // The area checks the filter before the taker's room: a pocket with room takes no car.
    if (t && (!t->Filter() || t->Filter()->IsPass(item)) && t->CanTakeItem(&item)) return true;
  }
  return false;
}

bool Brain::StackHasRoomFor(const Item& item) const { return PlayerTakes(item); }

bool Brain::Collected(const Item& item) const {
  for (const auto& ref : s_.playerAreas) {
    TakeItemArea* a = ref.get();
    ItemTaker* t = a ? a->_itemTaker.get() : nullptr;
    ItemsCollection* c = t ? t->_itemCollection.get() : nullptr;
    if (!c || !t->CanTakeItem(&item)) continue;
    if (ResourcesCollector* r = c->GetComponent<ResourcesCollector>(); r && r->_itemsCollection.get() == c) return true;
  }
  return false;
}

bool Brain::SinkTakes(const Item& item) const {
  for (const auto& ref : s_.sinks) {
    TakeItemArea* a = ref.get();
    if (!a || !a->gameObject()->activeInHierarchy()) continue;
    ItemTaker* t = a->_itemTaker.get();
    if (t && (!t->Filter() || t->Filter()->IsPass(item))) return true;
  }
  return false;
}

int Brain::StackCount(bool (*pred)(const Item&)) const {
  ItemsCollection* stack = s_.stack.get();
  if (!stack) return 0;
  int n = 0;
  for (Item* item : stack->GetEnumerator(false))
    if (item && pred(*item)) ++n;
  return n;
}

bool Brain::ChooseStartMoney(Goal& g) {
  StartMoney* sm = s_.startMoney.get();
  if (!sm || !sm->gameObject()->activeInHierarchy()) return false;
  const engine::Vector3 from = PlayerPos();
  float best = std::numeric_limits<float>::max();
  for (const auto& ref : sm->_moneyItems) {
    Item* item = ref.get();
    if (!item || item->gameObject()->isDestroying()) continue;
    ItemsCollection* c = sm->_moneyCollection.get();
    if (c && !c->Contains(item)) continue;
    const float d = FlatDistance(from, item->transform().position());
    if (d < best) {
      best = d;
      g = {Task::kStartMoney, KeyOf(sm), item->transform().position(), 0.5f, "the start money"};
    }
  }
  return best < std::numeric_limits<float>::max();
}

// The active purchase zone earliest in the chain; chosen when the money covers what is missing (or it
// is being paid and money is left). nextMissing: what the first of them still needs, for the upgrade
// rule.
bool Brain::ChooseBuy(Goal& g, int& nextMissing) {
  nextMissing = -1;
  SpendMoneyArea* best = nullptr;
  int bestDepth = 0, bestMissing = 0;
  for (const auto& ref : s_.buyZones) {
    SpendMoneyArea* z = ref.get();
    if (!z || !z->gameObject()->activeInHierarchy()) continue;
    MachineActivator* a = z->_machineActivator.get();
    if (!a || a->IsTargetSumReached()) continue;
    int depth = 0;
    for (const auto& info : s_.machines)
      if (info.machine.get() == a->_machine.get()) depth = info.depth;
    const int missing = a->MissingSum();
    if (!best || depth < bestDepth || (depth == bestDepth && missing < bestMissing)) {
      best = z;
      bestDepth = depth;
      bestMissing = missing;
    }
  }
  if (!best) return false;
  nextMissing = bestMissing;
  const int money = Money();
  const bool paying = best->HasPlayer() && money > 0;
  if (money < bestMissing && !paying) return false;
  if (s_.GivenUp(KeyOf(best))) return false;
  MachineActivator* a = best->_machineActivator.get();
  g = {Task::kBuy, KeyOf(best), best->transform().position(), 0.35f,
       a && a->_machine ? a->_machine->gameObject()->name() : best->gameObject()->name()};
  return true;
}

int Brain::CostOf(const VariableUpgradePanel& panel) const {
  SaveableVariable* v = panel._variable.get();
  if (!v) return -1;
  const int level = v->Value();
  if (level >= v->MaxValue() || level < 0 || level >= static_cast<int>(panel._costValues.size())) return -1;
  return panel._costValues[level];
}

// An upgrade the money covers, when it leaves the next machine no later than half its price again would.
bool Brain::ChooseUpgrade(Goal& g, int nextMissing) {
  const int money = Money();
  auto worthIt = [&](int cost) { return cost >= 0 && cost <= money && (nextMissing < 0 || cost * 2 <= nextMissing); };
  const engine::Vector3 from = PlayerPos();
  float best = std::numeric_limits<float>::max();
  auto consider = [&](const engine::Component* seller, const engine::Vector3& at, float arrive, const std::string& what) {
    if (s_.GivenUp(KeyOf(seller))) return;
    const float d = FlatDistance(from, at);
    if (d < best) {
      best = d;
      g = {Task::kUpgrade, KeyOf(seller), at, arrive, what};
    }
  };
  // A panel sells through the zone whose popup holds it.
  auto zoneOf = [&](const engine::Component* panel) -> OpenPopupZone* {
    for (const auto& ref : s_.popupZones) {
      OpenPopupZone* z = ref.get();
      if (!z || !z->gameObject()->activeInHierarchy()) continue;
      Popup* p = z->_popup.get();
      if (p && InHierarchyOf(panel->transform(), p->transform())) return z;
    }
    return nullptr;
  };
  for (const auto& ref : s_.variablePanels) {
    VariableUpgradePanel* panel = ref.get();
    if (!panel || !worthIt(CostOf(*panel))) continue;
    if (OpenPopupZone* z = zoneOf(panel)) consider(z, z->transform().position(), 0.35f, z->gameObject()->name());
  }
  for (const auto& ref : s_.playerPanels) {
    PlayerUpgradePanel* panel = ref.get();
    if (!panel) continue;
    bool any = false;
    for (const auto& row : panel->_uiControls)
      if (PlayerStatUiControl* c = row.get(); c && c->HasCost() && worthIt(c->Cost())) any = true;
    if (!any) continue;
    if (OpenPopupZone* z = zoneOf(panel)) consider(z, z->transform().position(), 0.35f, z->gameObject()->name());
  }
  for (const auto& ref : s_.boards) {
    MachineUpgrader* b = ref.get();
    if (!b || !b->gameObject()->activeInHierarchy() || !b->IsOn() || !b->IsAffordable()) continue;
    auto* u = engine::TypeCast<IdleByTovrin::GameLogic::IUpgreadable>(b->_upgreadableObject.get());
    if (!u || u->Level() < 0 || u->Level() >= static_cast<int>(b->_cost.size())) continue;
    if (!worthIt(b->_cost[u->Level()])) continue;
    // Close enough that the board is well on screen.
    consider(b, b->transform().position(), 3.f, b->gameObject()->name());
  }
  return best < std::numeric_limits<float>::max();
}

bool Brain::ChoosePickup(Goal& g, Kind kind) {
  const engine::Vector3 from = PlayerPos();
  float best = std::numeric_limits<float>::max();
  auto consider = [&](const engine::Object* key, const Item& item, const engine::Vector3& at, const char* what) {
    if (s_.GivenUp(KeyOf(key)) || !StackHasRoomFor(item)) return;
    // A part is only worth carrying when something takes it off the player again, or when it turns
    // into a counter as it arrives; otherwise it would only fill the stack for good.
    if (kind == Kind::kPart && !SinkTakes(item) && !Collected(item)) return;
    // A whole car only once the parking lot stands to take it, and only a few: until the garage pays
    // for them, cars waiting in the lot earn nothing, and the press does.
    if (kind == Kind::kCar && (!SinkTakes(item) || s_.parkedSeen >= kEnoughParked)) return;
    const float d = FlatDistance(from, at);
    if (d < best) {
      best = d;
      g = {Task::kPickup, KeyOf(key), at, 0.6f, what};
    }
  };
  const char* what = kind == Kind::kMoney      ? "money"
                     : kind == Kind::kScrapCar ? "a scrap car"
                     : kind == Kind::kCar      ? "a whole car"
                                               : "a part";
  if (s_.now >= s_.nextLootScan) {
    s_.lootScratch.clear();
    e_.FindObjectsOfType(s_.lootScratch);
    s_.loot.assign(s_.lootScratch.begin(), s_.lootScratch.end());
    s_.nextLootScan = s_.now + kLootScanSeconds;
  }
  for (const auto& ref : s_.loot) {
    LootItem* l = ref.get();
    Item* item = l ? l->ItemOf() : nullptr;
    if (!item || l->IsCollected() || !l->gameObject()->activeInHierarchy() || KindOf(*item) != kind) continue;
    consider(l, *item, item->transform().position(), what);
  }
  for (const auto& ref : s_.givers) {
    ItemGiver* giver = ref.get();
    ItemsCollection* c = giver ? giver->_itemsCollection.get() : nullptr;
    if (!c || !giver->gameObject()->activeInHierarchy()) continue;
    Item* item = c->GetItem(false);
    if (!item || KindOf(*item) != kind) continue;
    consider(giver, *item, giver->transform().position(), what);
  }
  return best < std::numeric_limits<float>::max();
}

bool Brain::ChooseFeed(Goal& g, bool force, bool (*carried)(const Item&)) {
  ItemsCollection* stack = s_.stack.get();
  if (!stack || StackCount(carried) == 0) return false;
  const bool full = stack->IsFool() || stack->Count() >= stack->Size();
  const bool feeding = s_.goal.task == Task::kFeed;
  if (!full && !force && !feeding) return false;
  const engine::Vector3 from = PlayerPos();
  float best = std::numeric_limits<float>::max();
  for (const auto& ref : s_.sinks) {
    TakeItemArea* a = ref.get();
    if (!a || !a->gameObject()->activeInHierarchy() || s_.GivenUp(KeyOf(a))) continue;
    ItemTaker* t = a->_itemTaker.get();
    if (!t || t->IsFool()) continue;
    bool takesOne = false;
    for (Item* item : stack->GetEnumerator(false))
      if (item && carried(*item) && (!t->Filter() || t->Filter()->IsPass(*item))) takesOne = true;
    if (!takesOne) continue;
    const float d = FlatDistance(from, a->transform().position());
    if (d < best) {
      best = d;
      g = {Task::kFeed, KeyOf(a), a->transform().position(), 0.35f, a->gameObject()->name()};
    }
  }
  return best < std::numeric_limits<float>::max();
}

void Brain::Tap(const engine::Vector2& at) {
  s_.pointer.push_back({true, at});
  s_.pointer.push_back({false, at});
  s_.nextTap = s_.now + kTapGap;
  ++s_.stats.taps;
}

// Taps the button if it is on screen, interactable and the topmost thing under its centre.
bool Brain::TapButton(engine::Button* button) {
  if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable()) return false;
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return false;
  std::optional<engine::Vector2> centre = engine::EventSystem::ScreenCenterOf(button->gameObject());
  if (!centre) return false;
  engine::GameObject* hit = events->Raycast(*centre);
  if (!hit || !InHierarchyOf(hit->transform(), button->transform())) return false;
  Tap(*centre);
  return true;
}

// At an upgrade zone with its popup open, or in sight of a board: one tap on what the money covers.
void Brain::ActAtUpgrade() {
  if (s_.now < s_.nextTap || !s_.pointer.empty()) return;
  const int money = Money();
  for (const auto& ref : s_.boards) {
    MachineUpgrader* b = ref.get();
    if (!b || KeyOf(b) != s_.goal.key) continue;
    engine::Camera* cam = engine::Camera::main();
    engine::Collider* col = b->GetComponentInChildren<engine::Collider>();
    if (!cam || !col) return;
    const engine::Vector3 s = cam->WorldToScreenPoint(col->worldShape().center);
    if (!(s.z > 0)) return;
    // The ray from the camera through that point must meet the board first, as the board checks.
    engine::Vector3 origin, direction;
    cam->ScreenPointToRay({s.x, s.y}, origin, direction);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, direction, engine::Physics::kInfinity, engine::Physics::kAllLayers, hit, true) &&
        hit.collider && InHierarchyOf(hit.collider->transform(), b->transform()))
      Tap({s.x, s.y});
    return;
  }
  for (const auto& zref : s_.popupZones) {
    OpenPopupZone* z = zref.get();
    if (!z || KeyOf(z) != s_.goal.key) continue;
    Popup* popup = z->_popup.get();
    if (!popup || !z->IsPopupOpen()) return;
    for (const auto& ref : s_.variablePanels) {
      VariableUpgradePanel* panel = ref.get();
      if (!panel || !InHierarchyOf(panel->transform(), popup->transform())) continue;
      const int cost = CostOf(*panel);
      if (cost >= 0 && cost <= money && TapButton(panel->_upgreadButton.get())) return;
    }
    for (const auto& ref : s_.playerPanels) {
      PlayerUpgradePanel* panel = ref.get();
      if (!panel || !InHierarchyOf(panel->transform(), popup->transform())) continue;
      // The cheapest row the money covers: select it, then buy it.
      PlayerStatUiControl* pick = nullptr;
      for (const auto& row : panel->_uiControls)
        if (PlayerStatUiControl* c = row.get(); c && c->HasCost() && c->Cost() <= money && (!pick || c->Cost() < pick->Cost()))
          pick = c;
      if (!pick) continue;
      if (panel->SelectedControl() != pick) {
        if (TapButton(pick->_button.get())) return;
      } else if (TapButton(panel->_moneyOpenButton.get())) {
        return;
      }
    }
    return;
  }
}

// The tutorial's upgrade step shows its hint: the bot does what it says before anything else.
bool Brain::TutorAsksForUpgrade() const {
  const auto* tutor = s_.tutor.get();
  const auto* step = tutor ? engine::TypeCast<const IdleByTovrin::GameLogic::Tutor::UpgradeVariableTutorStep>(tutor->CurrentStep())
                           : nullptr;
  return step && step->HintsWanted();
}

// An interstitial on screen is closed as soon as the bot may tap.
void Brain::CloseInterstitial() {
  if (s_.now < s_.nextTap || !s_.pointer.empty()) return;
  // The local SDK says whether an ad is up; only then is there a close button to look for.
  if (const auto* local = engine::TypeCast<const engine::LocalPublisherSdk>(&engine::IPublisherSdk::Instance());
      local && !local->IsAdShowing())
    return;
  engine::EventSystem* events = engine::EventSystem::current();
  engine::GameObject* close = events ? events->FindActiveByName(engine::LocalPublisherSdk::kInterstitialCloseButtonName) : nullptr;
  if (close && TapButton(close->GetComponent<engine::Button>())) ++s_.stats.interstitialsClosed;
}

void Brain::Think() {
  Goal g;
  int nextMissing = -1;
  const bool found = (TutorAsksForUpgrade() && ChooseUpgrade(g, -1)) || ChooseStartMoney(g) || ChooseBuy(g, nextMissing) ||
                     ChooseUpgrade(g, nextMissing) || ChoosePickup(g, Kind::kMoney) || ChooseFeed(g, false) ||
                     ChooseFeed(g, false, &Brain::Parkable) || ChoosePickup(g, Kind::kCar) || ChoosePickup(g, Kind::kScrapCar) ||
                     ChooseFeed(g, true) || ChooseFeed(g, true, &Brain::Parkable) || ChoosePickup(g, Kind::kPart);
  if (!found) g = {Task::kWait, 0, PlayerPos(), 1e9f, ""};
  if (g.key != s_.goal.key || g.task != s_.goal.task) {
    s_.arrivedAt = -1;
    s_.pathTime = -1;
  }
  s_.goal = g;
  s_.activity = std::string(TaskName(g.task)) + (g.what.empty() ? "" : " " + g.what);
}

void Brain::Steer() {
  s_.axis = {0, 0};
  Player* p = player();
  if (!p || s_.goal.task == Task::kNone || s_.goal.task == Task::kWait) return;
  const engine::Vector3 pos = PlayerPos();
  const Goal& g = s_.goal;

  if (s_.now - s_.pathTime > kRepathSeconds || FlatDistance(s_.pathTarget, g.target) > 0.5f) {
    if (!engine::Navigation::CalculatePath(e_, pos, g.target, s_.path)) s_.path.Clear();
    s_.pathTarget = g.target;
    s_.pathTime = s_.now;
  }
  bool there = FlatDistance(pos, g.target) <= g.arrive;
  // Where the mesh does not reach the target, its closest reachable point is as near as it gets.
  if (!there && s_.path.status == engine::NavPathStatus::kPartial && !s_.path.corners.empty())
    there = FlatDistance(pos, s_.path.corners.back()) <= kCornerReached;
  if (there) {
    if (s_.arrivedAt < 0 || s_.arrivedKey != g.key) {
      s_.arrivedAt = s_.now;
      s_.arrivedKey = g.key;
    }
    s_.stuckSince = s_.now;
    s_.stuckFrom = pos;
    if (g.task == Task::kUpgrade) ActAtUpgrade();
    // A pickup that never comes (something else takes it, or the taker refuses it) is left alone.
    if ((g.task == Task::kPickup || g.task == Task::kStartMoney) && s_.now - s_.arrivedAt > kPickupPatience)
      s_.givenUp.emplace_back(g.key, s_.now + kGiveUpSeconds);
    if (g.task == Task::kUpgrade && s_.now - s_.arrivedAt > 8.0) s_.givenUp.emplace_back(g.key, s_.now + kGiveUpSeconds);
    return;
  }
  s_.arrivedAt = -1;

  engine::Vector3 dir = g.target - pos;
  if (s_.path.status != engine::NavPathStatus::kInvalid && s_.path.corners.size() >= 2) {
    for (size_t i = 1; i < s_.path.corners.size(); ++i) {
      if (FlatDistance(pos, s_.path.corners[i]) > kCornerReached || i + 1 == s_.path.corners.size()) {
        dir = s_.path.corners[i] - pos;
        break;
      }
    }
  }
  dir.y = 0;

  // Unstuck: a walk that covers too little ground for a while steps aside, alternating sides.
  if (s_.now < s_.sidestepUntil) {
    dir = s_.sidestep;
  } else if (s_.now - s_.stuckSince > kStuckWindow) {
    if (FlatDistance(pos, s_.stuckFrom) < kStuckDistance) {
      ++s_.stats.unstuckMoves;
      if (s_.stuckKey != g.key) {
        s_.stuckKey = g.key;
        s_.stuckCount = 0;
      }
      if (++s_.stuckCount >= kStucksBeforeGivingUp) {
        s_.givenUp.emplace_back(g.key, s_.now + kGiveUpSeconds);
        s_.stuckCount = 0;
      }
      const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
      const engine::Vector3 n = len > 1e-5f ? dir / len : engine::Vector3(0, 0, 1);
      s_.sidestepSide = -s_.sidestepSide;
      s_.sidestep = engine::Vector3(-n.z, 0, n.x) * static_cast<float>(s_.sidestepSide) - n * 0.3f;
      s_.sidestepUntil = s_.now + kSidestepSeconds;
      dir = s_.sidestep;
      s_.pathTime = -1;
    }
    s_.stuckSince = s_.now;
    s_.stuckFrom = pos;
  }

  engine::Camera* cam = engine::Camera::main();
  const engine::Quaternion rot = cam ? cam->transform().rotation() : Player::FallbackCameraRotation();
  s_.axis = JoystickFor(dir, rot);
}

}  // namespace

// The HUD's windows, one tap at a time between the bot's other taps; the character stands meanwhile.
static void ActOnHud(Autoplay::State& s, engine::Engine& e) {
  if (!s.started || !s.pointer.empty() || s.now < s.nextTap) return;
  if (std::optional<engine::Vector2> at = s.hud.Act(e, s.now, s.stats.money)) {
    s.pointer.push_back({true, *at});
    s.pointer.push_back({false, *at});
    s.nextTap = s.now + kTapGap;
    ++s.stats.taps;
  }
  if (s.hud.Busy()) s.axis = {0, 0};
}

void Autoplay::FeedInput() {
  State& s = *s_;
  engine::Engine& e = host_.engine();
  Brain brain(s, e);
  s.now = e.time().unscaledTime;
  if (s.now >= s.nextRescan) {
    brain.Rescan();
    // Until the yard is up, it is looked for a few times a second.
    s.nextRescan = s.now + (s.player ? kRescanSeconds : 0.25);
  }
  ++s.stats.frames;
  if (s.player && !s.started) s.started = true;
  if (s.started) {
    s.stats.money = s.moneyService ? s.moneyService->CountMoney.Value() : 0;
    if (StartMoney* sm = s.startMoney.get(); !s.stats.startMoneyTaken && sm)
      if (ItemsCollection* c = sm->_moneyCollection.get(); c && c->Count() < static_cast<int>(sm->_moneyItems.size()))
        s.stats.startMoneyTaken = true;
    brain.Observe();
  }
  std::erase_if(s.givenUp, [&](const auto& g) { return g.second <= s.now; });
  engine::Input& in = engine::Input::Instance();
  if (s.player && s.garage.FeedInput(e, s.now)) {
    s.stats.garageVisits = s.garage.stats().visits;
    s.stats.carsSold = s.garage.stats().carsSold;
    s.stats.moneyFromSales = s.garage.stats().moneyFromSales;
    s.stats.optionsUnlocked = s.garage.stats().optionsUnlocked;
    s.stats.moneyOnOptions = s.garage.stats().moneyOnOptions;
    // Copied only on a change: a frame at the garage takes no heap memory for it.
    if (s.stats.addedByStage != s.garage.stats().addedByStage) s.stats.addedByStage = s.garage.stats().addedByStage;
    if (!s.garage.activity().empty()) s.activity = s.garage.activity();
    in.SetVirtualAxis(InputService::Horizontal, 0);
    in.SetVirtualAxis(InputService::Vertical, 0);
    return;
  }
  s.stats.carsSold = s.garage.stats().carsSold;
  s.stats.moneyFromSales = s.garage.stats().moneyFromSales;
  s.stats.optionsUnlocked = s.garage.stats().optionsUnlocked;
  s.stats.moneyOnOptions = s.garage.stats().moneyOnOptions;
  if (s.player && s.now >= s.nextThink) {
    brain.Think();
    s.nextThink = s.now + kThinkSeconds;
  }
  if (s.player) brain.Steer();
  if (s.started) brain.CloseInterstitial();
  ActOnHud(s, e);

  // While a tap is on its way the character stands, so the tap is the only thing the pointer does.
  if (!s.pointer.empty()) {
    in.SetPointer(s.pointer.front().down, s.pointer.front().position);
    s.pointer.pop_front();
    s.axis = {0, 0};
  }
  in.SetVirtualAxis(InputService::Horizontal, s.axis.x);
  in.SetVirtualAxis(InputService::Vertical, s.axis.y);
}

std::string Autoplay::Report() const {
  const AutoplayStats& st = stats();
  std::string out;
  char line[256];
  auto add = [&](const char* fmt, auto... args) {
    std::snprintf(line, sizeof line, fmt, args...);
    out += line;
  };
  add("autoplay: %s game time (%.1f s, %lld frames)\n", Clock(st.gameSeconds).c_str(), st.gameSeconds,
      static_cast<long long>(st.frames));
  add("money: earned %lld, spent %lld, now %d%s\n", static_cast<long long>(st.moneyEarned),
      static_cast<long long>(st.moneySpent), st.money, st.startMoneyTaken ? " (start money picked up)" : "");
  add("machines bought: %zu%s\n", st.purchases.size(),
      st.paidTowardsUnfinished ? (" (" + std::to_string(st.paidTowardsUnfinished) + " paid towards the next)").c_str() : "");
  for (const auto& p : st.purchases) add("  %s  %-28s %8d\n", Clock(p.time).c_str(), p.machine.c_str(), p.price);
  if (!st.builtBefore.empty()) {
    out += "  built before this run:";
    for (const auto& name : st.builtBefore) out += " " + name;
    out += "\n";
  }
  add("upgrades bought: %zu\n", st.upgrades.size());
  for (const auto& u : st.upgrades)
    add("  %s  %-22s level %-3d %8d\n", Clock(u.time).c_str(), u.variable.c_str(), u.level, u.price);
  if (!st.earnedByMinute.empty()) {
    out += "income per minute:";
    for (size_t m = 0; m < st.earnedByMinute.size(); ++m) {
      if (m % 10 == 0) out += "\n ";
      add(" %lld", static_cast<long long>(st.earnedByMinute[m]));
    }
    out += "\n";
  }
  add("items: %d scrap cars and %d parts picked up, %d money bundles, %d pressed\n", st.scrapCarsPickedUp,
      st.partsPickedUp, st.moneyPickedUp, st.itemsPressed);
  add("tutorial: %s\n", st.tutorStep < 0 ? "finished" : ("at step " + std::to_string(st.tutorStep)).c_str());
  add("interstitials closed: %d\n", st.interstitialsClosed);
  add("whole cars: %d picked up, %d parked\n", st.wholeCarsPickedUp, st.carsParked);
  add("garage: %d visits, %d cars sold for %lld", st.garageVisits, st.carsSold, static_cast<long long>(st.moneyFromSales));
  if (st.carsSold > 0) add(" (%lld on average)", static_cast<long long>(st.moneyFromSales / st.carsSold));
  out += "\n";
  add("  %d options unlocked for %lld\n", st.optionsUnlocked, static_cast<long long>(st.moneyOnOptions));
  for (const auto& [stage, added] : st.addedByStage)
    add("  %-22s added %lld\n", stage.c_str(), static_cast<long long>(added));
  add("skins bought: %zu (%d money)\n", st.hud.skinsBought.size(), st.hud.moneySpentOnSkins);
  for (const auto& skin : st.hud.skinsBought) add("  %s\n", skin.c_str());
  add("awards-roll prizes taken: %zu (%d videos watched)\n", st.hud.prizesTaken.size(), st.hud.videosWatched);
  for (const auto& prize : st.hud.prizesTaken) add("  %s\n", prize.c_str());
  add("bot: %d taps, %d unstuck moves; last: %s\n", st.taps, st.unstuckMoves, s_->activity.c_str());
  return out;
}

}  // namespace content
