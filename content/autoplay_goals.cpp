// The bot's choice of what to do next, first that applies.
#include "content/autoplay_bot.h"

namespace content::autoplay_bot {

// Picks the nearest piece of start money by walking distance. It does not consult GivenUp, which
// the other choosers here do before setting a goal.
bool Brain::ChooseStartMoney(Goal& g) {
  StartMoney* sm = s_.startMoney.get();
  if (!sm || !sm->gameObject()->activeInHierarchy()) return false;
  const engine::Vector3 from = PlayerPos();
  float best = std::numeric_limits<float>::max();
  for (const auto& ref : sm->_moneyItems) {
    Item* item = ref.get();
    if (!item || item->gameObject()->isDestroying()) continue;
    // An item the collection no longer contains counts as taken and is passed over. With no
    // collection set, every item that still exists is a candidate.
    ItemsCollection* c = sm->_moneyCollection.get();
    if (c && !c->Contains(item)) continue;
    const float d = FlatDistance(from, item->transform().position());
    if (d < best) {
      best = d;
      // The key is the StartMoney object, not the single item, so going from one bundle to the
      // next leaves key and task unchanged and Think keeps its timers.
      g = {Task::kStartMoney, KeyOf(sm), item->transform().position(), 0.5f, "the start money"};
    }
  }
  // best drops below the maximum only when a candidate was accepted, so it doubles as the found
  // flag. The other choosers that go by distance end the same way.
  return best < std::numeric_limits<float>::max();
}

// The active purchase zone earliest in the chain; chosen when the money covers what is missing (or it
// is being paid and money is left). nextMissing: what the first of them still needs, for the upgrade
// rule.
bool Brain::ChooseBuy(Goal& g, int& nextMissing) {
  // Stays at -1 when no unpaid zone is active; ChooseUpgrade reads a negative value as no machine
  // to save for.
  nextMissing = -1;
  SpendMoneyArea* best = nullptr;
  int bestDepth = 0, bestMissing = 0;
  for (const auto& ref : s_.buyZones) {
    SpendMoneyArea* z = ref.get();
    if (!z || !z->gameObject()->activeInHierarchy()) continue;
    MachineActivator* a = z->_machineActivator.get();
    if (!a || a->IsTargetSumReached()) continue;
    int depth = 0;
    // A machine that is not in s_.machines leaves depth at 0 and so ranks with the start of the
    // chain.
    for (const auto& info : s_.machines)
      if (info.machine.get() == a->_machine.get()) depth = info.depth;
    const int missing = a->MissingSum();
    // Depth decides first and the missing sum only breaks ties: depth 1 with 500 missing beats
    // depth 2 with 50 missing. On a full tie the zone seen first stays.
    if (!best || depth < bestDepth || (depth == bestDepth && missing < bestMissing)) {
      best = z;
      bestDepth = depth;
      bestMissing = missing;
    }
  }
  if (!best) return false;
  // Written before the money tests, so that a false return still tells the following ChooseUpgrade
  // how much the next machine needs.
  nextMissing = bestMissing;
  const int money = Money();
  // Paying may begin only with the whole sum at hand but may go on with less: with 200 missing and
  // 30 money the goal holds while the player is in the zone, and drops at 0 money.
  const bool paying = best->HasPlayer() && money > 0;
  if (money < bestMissing && !paying) return false;
  if (s_.GivenUp(KeyOf(best))) return false;
  MachineActivator* a = best->_machineActivator.get();
  g = {Task::kBuy, KeyOf(best), best->transform().position(), 0.35f,
       a && a->_machine ? a->_machine->gameObject()->name() : best->gameObject()->name()};
  return true;
}

// Looks up the price of the next level, using the current level as the index: with three prices,
// level 2 reads the third and level 3 has none. Returns -1 when nothing can be bought, which
// worthIt rejects.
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
  // With 1000 missing for the next machine, an upgrade may cost up to 500. With a negative
  // nextMissing only the money at hand limits it.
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
    // A panel without an active zone yields nullptr and is left out, since there would be no place
    // to walk to.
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
    // One row worth buying is enough, because the goal names only the zone and not the row.
    for (const auto& row : panel->_uiControls)
      if (PlayerStatUiControl* c = row.get(); c && c->HasCost() && worthIt(c->Cost())) any = true;
    if (!any) continue;
    if (OpenPopupZone* z = zoneOf(panel)) consider(z, z->transform().position(), 0.35f, z->gameObject()->name());
  }
  for (const auto& ref : s_.boards) {
    MachineUpgrader* b = ref.get();
    if (!b || !b->gameObject()->activeInHierarchy() || !b->IsOn() || !b->IsAffordable()) continue;
    auto* u = engine::TypeCast<IdleByTovrin::GameLogic::IUpgreadable>(b->_upgreadableObject.get());
    // The level indexes _cost below, so a level outside the table has to be dropped first.
    if (!u || u->Level() < 0 || u->Level() >= static_cast<int>(b->_cost.size())) continue;
    if (!worthIt(b->_cost[u->Level()])) continue;
    // Close enough that the board is well on screen.
    consider(b, b->transform().position(), 3.f, b->gameObject()->name());
  }
  return best < std::numeric_limits<float>::max();
}

// Finds the nearest item of one kind, both among loose loot and at the givers; consider applies
// the same tests to both. Think may call this for several kinds in one pass, so the scan and the
// kinds found are kept in s_.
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
  // Searching the scene is limited to once per kLootScanSeconds. The kinds match the loot by
  // index, so a new list makes the old ones void and lootKindsAt is reset.
  if (s_.now >= s_.nextLootScan) {
    s_.lootScratch.clear();
    e_.FindObjectsOfType(s_.lootScratch);
    s_.loot.assign(s_.lootScratch.begin(), s_.lootScratch.end());
    s_.nextLootScan = s_.now + kLootScanSeconds;
    s_.lootKindsAt = -1;
  }
  constexpr uint8_t kNotYet = 0xFF;
  // Kinds hold for one value of now and are worked out on first use, so later calls for other
  // kinds at the same moment reuse them. 0xFF marks an entry not looked at yet, so no Kind may
  // have that value.
  if (s_.lootKindsAt != s_.now) {
    s_.lootKinds.assign(s_.loot.size(), kNotYet);
    s_.lootKindsAt = s_.now;
  }
  for (size_t i = 0; i < s_.loot.size(); ++i) {
    LootItem* l = s_.loot[i].get();
    Item* item = l ? l->ItemOf() : nullptr;
    // The list can be older than this moment, so an entry may have been collected or switched off
    // since the scan.
    if (!item || l->IsCollected() || !l->gameObject()->activeInHierarchy()) continue;
    uint8_t& known = s_.lootKinds[i];
    if (known == kNotYet) known = static_cast<uint8_t>(KindOf(*item));
    if (static_cast<Kind>(known) != kind) continue;
    consider(l, *item, item->transform().position(), what);
  }
  for (const auto& ref : s_.givers) {
    ItemGiver* giver = ref.get();
    ItemsCollection* c = giver ? giver->_itemsCollection.get() : nullptr;
    if (!c || !giver->gameObject()->activeInHierarchy()) continue;
    // Only the one item the collection returns is judged; if it is of another kind, the giver is
    // passed over in this call.
    Item* item = c->GetItem(false);
    if (!item || KindOf(*item) != kind) continue;
    consider(giver, *item, giver->transform().position(), what);
  }
  return best < std::numeric_limits<float>::max();
}

// Chooses the nearest sink that takes something the stack holds; carried tells which items count.
// Without force a trip begins only with a full stack, but a feed already under way goes on: with
// room for 10 it starts at 10 and is not broken off at 9.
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
    // The same item must pass both carried and the filter, so a sink that would take only other
    // items on the stack is not chosen. A taker without a filter accepts whatever carried accepts.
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

// The tutorial's upgrade step shows its hint: the bot does what it says before anything else.
bool Brain::TutorAsksForUpgrade() const {
  // False without a tutor, when the current step is of another type, or when the step wants no
  // hints.
  const auto* tutor = s_.tutor.get();
  const auto* step = tutor ? engine::TypeCast<const IdleByTovrin::GameLogic::Tutor::UpgradeVariableTutorStep>(tutor->CurrentStep())
                           : nullptr;
  return step && step->HintsWanted();
}

void Brain::Think() {
  Goal g;
  int nextMissing = -1;
  // The order is the priority, and it stops at the first success. ChooseBuy must run before the
  // second ChooseUpgrade, which needs its nextMissing; the tutorial's call passes -1 to lift the
  // half price rule. Unforced feeds empty a full stack before more is picked up. Forced ones carry
  // off a partial load once there is no car or scrap car to fetch, but still before parts.
  const bool found = (TutorAsksForUpgrade() && ChooseUpgrade(g, -1)) || ChooseStartMoney(g) || ChooseBuy(g, nextMissing) ||
                     ChooseUpgrade(g, nextMissing) || ChoosePickup(g, Kind::kMoney) || ChooseFeed(g, false) ||
                     ChooseFeed(g, false, &Brain::Parkable) || ChoosePickup(g, Kind::kCar) || ChoosePickup(g, Kind::kScrapCar) ||
                     ChooseFeed(g, true) || ChooseFeed(g, true, &Brain::Parkable) || ChoosePickup(g, Kind::kPart);
  // Waiting aims at the player's own position with a huge arrive distance, so it asks for no
  // walking.
  if (!found) g = {Task::kWait, 0, PlayerPos(), 1e9f, ""};
  // Position is not compared, so a target that moves under the same key keeps its timers.
  if (g.key != s_.goal.key || g.task != s_.goal.task) {
    s_.arrivedAt = -1;
    s_.pathTime = -1;
  }
  s_.goal = g;
  s_.activity = std::string(TaskName(g.task)) + (g.what.empty() ? "" : " " + g.what);
}

}  // namespace content::autoplay_bot
