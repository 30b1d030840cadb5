// The bot's reading of the world: the scene's fixed parts at each rescan, what changed every frame,
// and what the player's stack and the sinks would take.
#include "content/autoplay_bot.h"

namespace content::autoplay_bot {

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
    if (info.created) continue;  // most of them, most frames: no handle to resolve
    Machine* m = info.machine.get();
    if (!m || !m->IsCreated()) continue;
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

}  // namespace content::autoplay_bot
