/*
 * Keeps labels, hints, payouts, the navigation mesh and the guide arrow in step with the state of
 * the game. Components tied to a saved variable initialize it, listen for changes and then apply
 * the present value themselves; the others look at the state in LateUpdate. What they point at may
 * be gone, so references are fetched and tested at each use. Work that serves only the eye, such
 * as projecting a point or measuring the carried stack, is left out on frames that are not drawn.
 */
#include "content/yard_parts.h"

#include <algorithm>

#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/render/render_scene.h"
#include "game/characters/player.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/loot_item.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/machines/machine.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/persistence/money_service.h"
#include "game/machines/machine_activator.h"
#include "game/machines/spend_money_area.h"
#include "game/persistence/saveable_variable.h"
#include "game/tutorial/border_arrow.h"
#include "game/tutorial/i_border_arrow_factory.h"

namespace content {

void LabelFromText::LateUpdate() {
  const engine::Text* source = _source.get();
  engine::WorldLabel* label = _label.get();
  if (!source || !label) return;
  // Compared in place, so an unchanged label costs no allocation.
  const std::string& text = source->text;
  // The length test comes first for a reason beyond speed: it proves the label is at least as long
  // as the prefix, without which the compare starting after the prefix could throw. With prefix
  // "$" and text "25", only "$25" passes.
  if (label->text.size() == _prefix.size() + text.size() && label->text.compare(0, _prefix.size(), _prefix) == 0 &&
      label->text.compare(_prefix.size(), std::string::npos, text) == 0)
    return;
  label->text = _prefix + text;
}

// Collects the obstacles once, so one created later is not watched. Reserving leaves _active
// empty: when obstacles were found the sizes differ, and the first look reports a change.
void NavMeshKeeper::Start() {
  std::vector<engine::NavObstacle*> found;
  engine::Engine* e = gameObject()->engine();
  e->FindObjectsOfType(found, true);
  for (engine::NavObstacle* o : found) _obstacles.emplace_back(o);
  _active.reserve(_obstacles.size());
}

bool NavMeshKeeper::Changed() {
  // No component anywhere was switched since the last look: no obstacle came or went either.
  const uint64_t switches = gameObject()->engine()->switches();
  if (_active.size() == _obstacles.size() && switches == _switches) return false;
  _switches = switches;
  // Taken before the resize, which would make the sizes equal and hide the first look.
  bool changed = _active.size() != _obstacles.size();
  _active.resize(_obstacles.size(), false);
  for (size_t i = 0; i < _obstacles.size(); ++i) {
    const engine::NavObstacle* o = _obstacles[i].get();
    const bool on = o && o->isActiveAndEnabled();
    // No early exit on a difference: the loop must record the state of each obstacle, or the next
    // look would compare with stale entries. A destroyed obstacle counts as switched off.
    if (on != _active[i]) changed = true;
    _active[i] = on;
  }
  return changed;
}

void NavMeshKeeper::LateUpdate() {
  if (!Changed()) return;
  // The first time a whole bake; after that only the tiles under what changed.
  const engine::NavBuildReport report = engine::Navigation::Rebake(*gameObject()->engine(), _settings);
  // Counts failed bakes as well. Changed() has already stored the new state, so a failed bake is
  // not repeated until something changes again.
  ++_builds;
  if (!report.ok) engine::Log("Yard navigation mesh: " + report.error);
}

// The value is read only after Initialize, and applied once by hand so the objects are right
// before any change arrives. The handler captures this, so the connection in _changed must not
// outlive the component.
void LevelActivator::Start() {
  IdleByTovrin::GameLogic::SaveableVariable* v = _variable.get();
  if (!v) return;
  v->Initialize();
  _changed = v->ValueChangedEvent.Connect([this](int level) { Apply(level); });
  Apply(v->Value());
}

void LevelActivator::Apply(int level) {
  // Switches on the first `level` objects and the rest off: level 2 of 4 leaves 0 and 1 on. The
  // index is compared as an int so that a negative level switches all off; as an unsigned number
  // it would switch all on.
  for (size_t i = 0; i < _objects.size(); ++i)
    if (engine::GameObject* go = _objects[i].get()) go->SetActive(static_cast<int>(i) < level);
}

void ScreenFollower::LateUpdate() {
  // What follows is only looked at (a progress ring passes the pointer through), so an unseen frame
  // skips the projection and the layout.
  if (!engine::RenderScene::Drawing(*gameObject()->engine())) return;
  engine::RectTransform* rect = _rect.get();
  const engine::Transform* target = _target.get();
  const engine::Camera* cam = engine::Camera::main();
  if (!rect || !target || !cam) return;
  const engine::Vector3 sp = cam->WorldToScreenPoint(target->position() + _offset);
  const engine::RectTransform* parent =
      rect->transform().parent() ? rect->transform().parent()->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  // The projected point is in pixels and the anchor in the parent's units: at 2 pixels per unit,
  // pixel 960 becomes 480. Without a parent rect the two are taken as equal.
  const engine::Vector2 scale = parent ? parent->pixelsPerUnit() : engine::Vector2(1, 1);
  // Behind the camera: far out of view rather than mirrored onto the screen.
  rect->anchoredPosition = sp.z > 0 ? engine::Vector2(sp.x / scale.x, sp.y / scale.y) : engine::Vector2(-1e4f, -1e4f);
}

void MoveHint::Start() {
  const engine::Transform* player = _player.get();
  const IdleByTovrin::GameLogic::Machine* first = _firstMachine.get();
  // A game already under way, with its first machine open, needs no hint. A missing machine counts
  // as not open, so the hint still shows.
  if (!player || (first && first->IsOpen())) {
    Hide();
    return;
  }
  _start = player->position();
  _watching = true;
  if (engine::GameObject* hint = _hint.get()) hint->SetActive(true);
}

void MoveHint::LateUpdate() {
  if (!_watching) return;
  const engine::Transform* player = _player.get();
  if (!player) return;
  engine::Vector3 d = player->position() - _start;
  // Height is left out, and the distance is measured straight from the start, so pacing back and
  // forth near it does not hide the hint.
  d.y = 0;
  if (glm::length(d) >= _moveDistance) Hide();
}

void MoveHint::Hide() {
  _watching = false;
  if (engine::GameObject* hint = _hint.get()) hint->SetActive(false);
  SetEnabled(false);  // for good: nothing more to watch, so the frame walks past it
}

void StackTopLabel::LateUpdate() {
  engine::WorldLabel* label = _label.get();
  const Core::CollectableItems::ItemsCollection* stack = _stack.get();
  // Only the label renderer reads the lift, so an unseen frame skips the walk up the stack.
  if (!label || !stack || !engine::RenderScene::Drawing(*gameObject()->engine())) return;
  float height = 0.f;
  for (const Core::CollectableItems::Items::Item* item : stack->GetEnumerator(false)) height += item->Size();
  const float top = stack->transform().position().y + height + _clearance;
  // The offset counts from the label's own height and never goes below zero. A stack at 1.0 with
  // three items of 0.3 and a clearance of 0.4 tops out at 2.3, lifting a label at 2.0 by 0.3; a
  // shorter stack leaves it in place.
  label->offset.y = std::max(0.f, top - label->transform().position().y);
}

void StackKeepOut::LateUpdate() {
  engine::LabelKeepOut* keepOut = _keepOut.get();
  const Core::CollectableItems::ItemsCollection* stack = _stack.get();
  // Read by the label renderer alone, like the lift above.
  if (!keepOut || !stack || !engine::RenderScene::Drawing(*gameObject()->engine())) return;
  // Starts inside out, so the first item replaces both corners whatever its position.
  engine::Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  bool any = false;
  for (const Core::CollectableItems::Items::Item* item : stack->GetEnumerator(false)) {
    const engine::Vector3 p = item->transform().position();
    lo = glm::min(lo, p - engine::Vector3{_halfWidth, 0, _halfWidth});
    // An item's position is taken as its underside, so its size is added upwards only. Items of
    // 0.4 at heights 1.0 and 1.4 give a box from 1.0 to 1.8.
    hi = glm::max(hi, p + engine::Vector3{_halfWidth, item->Size(), _halfWidth});
    any = true;
  }
  keepOut->centre = any ? (lo + hi) * 0.5f : engine::Vector3{0, 0, 0};
  // An empty stack must give a zero box here, as the untouched corners would yield a huge negative
  // size.
  keepOut->size = any ? hi - lo : engine::Vector3{0, 0, 0};
}

void PayByLevel::Start() {
  IdleByTovrin::GameLogic::SaveableVariable* v = _variable.get();
  if (!v) return;
  v->Initialize();
  _changed = v->ValueChangedEvent.Connect([this](int level) { Apply(level); });
  Apply(v->Value());
}

// Levels outside the list take its nearest end: with costs 5, 8 and 12, level 1 pays 8 and level 7
// pays 12. An empty list leaves the spawner's own price alone, and must return early because clamp
// needs an upper bound not below the lower.
void PayByLevel::Apply(int level) {
  IdleByTovrin::GameLogic::PressLootSpawner* loot = _loot.get();
  if (!loot || _costByLevel.empty()) return;
  loot->_costPerItem = _costByLevel[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(_costByLevel.size()) - 1))];
}

// With name "Pay" and values "5" and "8", level 0 shows 5, an arrow and 8, while level 1 and
// anything above shows 8 with the max mark. Without values the name stands alone.
std::string UpgradeCaption::Describe(const std::string& name, const std::vector<std::string>& values, int level) {
  if (values.empty()) return name;
  const size_t i = static_cast<size_t>(std::clamp(level, 0, static_cast<int>(values.size()) - 1));
  if (i + 1 >= values.size()) return name + " " + values[i] + " \u2022 max";
  return name + " " + values[i] + " \u2192 " + values[i + 1];
}

void UpgradeCaption::Start() {
  IdleByTovrin::GameLogic::SaveableVariable* v = _variable.get();
  if (!v) return;
  v->Initialize();
  _changed = v->ValueChangedEvent.Connect([this](int level) { Show(level); });
  Show(v->Value());
}

void UpgradeCaption::Show(int level) {
  if (engine::Text* t = _caption.get()) t->text = Describe(_name, _valueByLevel, level);
  // Levels count from zero but are shown from one, and unlike the caption's values this number is
  // not clamped.
  if (engine::Text* t = _level.get()) t->text = "Lv " + std::to_string(level + 1);
}

void NextZoneArrow::Start() {
  auto* factory = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<BorderArrows::IBorderArrowFactory>();
  if (!factory) return;
  BorderArrows::BorderArrow* arrow = factory->CreateArrow();
  if (!arrow) return;
  _arrow = arrow;
  std::vector<Core::CollectableItems::Create::LootSpawner*> spots;
  gameObject()->engine()->FindObjectsOfType(spots, true);
  for (auto* spot : spots) _loot.emplace_back(spot);
  // Hidden until it has a target: an arrow must know its place before its first frame.
  arrow->gameObject()->SetActive(false);
  LateUpdate();
}

BorderArrows::BorderArrow* NextZoneArrow::Arrow() const { return _arrow.get(); }

// Stays with the loot chosen last for as long as it is active and still some spot's current loot,
// even when another comes nearer, so the arrow does not flicker between two as the player walks.
// Only then is the nearest searched anew.
engine::Transform* NextZoneArrow::NearestLoot(const engine::Vector3& from) {
  if (engine::Transform* kept = _lootTarget.get(); kept && kept->gameObject()->activeInHierarchy() &&
                                                   !kept->gameObject()->isDestroying())
    for (const auto& ref : _loot)
      if (const auto* spot = ref.get(); spot && spot->CurrentLoot() && &spot->CurrentLoot()->transform() == kept) return kept;
  engine::Transform* best = nullptr;
  float bestDistance = 0.f;
  for (const auto& ref : _loot) {
    const auto* spot = ref.get();
    if (!spot || !spot->gameObject()->activeInHierarchy() || !spot->CurrentLoot()) continue;
    engine::Transform* t = &spot->CurrentLoot()->transform();
    const float d = glm::length(t->position() - from);
    if (!best || d < bestDistance) best = t, bestDistance = d;
  }
  _lootTarget = best;
  return best;
}

// Runs down a list of goals and returns the first that applies: starting money before the first
// machine opens, a zone the wallet can finish, the nearest money stack, the press or loot
// depending on what is carried, and last a zone still too dear. The order of the checks is the
// guide's order, so moving one changes where the player is sent.
engine::Transform* NextZoneArrow::Target() {
  using IdleByTovrin::GameLogic::MachineActivator;
  using IdleByTovrin::GameLogic::SpendMoneyArea;
  const SpendMoneyArea* openZone = nullptr;
  for (const auto& zone : _zones) {
    const SpendMoneyArea* z = zone.get();
    if (!z || !z->gameObject()->activeInHierarchy()) continue;
    const MachineActivator* price = z->_machineActivator.get();
    if (price && price->IsTargetSumReached()) continue;
    // Takes the first unpaid zone in list order, not the nearest, so _zones must be in the order
    // the yard is to be built.
    openZone = z;
    break;
  }
  const IdleByTovrin::GameLogic::Machine* first =
      !_zones.empty() && _zones.front() && _zones.front()->_machineActivator ? _zones.front()->_machineActivator->_machine.get() : nullptr;
  if (const auto* money = _startMoney.get();
      money && money->isActiveAndEnabled() && !money->IsEmpty() && !(first && first->IsOpen()))
    return &money->transform();
  const auto* wallet = Assets::Core::Infrastructure::Services::AllServices::Instance()
                           .Single<Assets::Core::Infrastructure::Services::MoneyService>();
  const int money = wallet ? wallet->CountMoney.Value() : 0;
  if (openZone) {
    const MachineActivator* price = openZone->_machineActivator.get();
    // Compares with what is still owed: at a cost of 100 with 60 paid in, 45 in the wallet is
    // enough. A zone without a price is always a goal.
    if (!price || money >= price->Cost() - price->CurrentSum()) return const_cast<engine::Transform*>(&openZone->transform());
  }
  const engine::GameObject* press = _pressInput.get();
  const bool pressBuilt = press && press->activeInHierarchy();
  const auto* back = _playerStack.get();
  const engine::Vector3 at = back ? back->transform().position() : engine::Vector3{0, 0, 0};
  engine::Transform* stack = nullptr;
  float stackDistance = 0.f;
  for (const auto& ref : _moneyStacks) {
    auto* c = ref.get();
    if (!c || !c->gameObject()->activeInHierarchy() || c->ContainedCount() == 0) continue;
    const float d = glm::length(c->transform().position() - at);
    if (!stack || d < stackDistance) stack = &c->transform(), stackDistance = d;
  }
  if (stack) return stack;
  // A back for which IsFool() holds goes to the press before more loot is sought; a partly loaded
  // one goes there only when no loot is left. pressBuilt also guarantees that _pressInput is not
  // null.
  if (pressBuilt && back && !back->IsEmpty() && back->IsFool()) return &_pressInput->transform();
  if (pressBuilt)
    if (engine::Transform* loot = NearestLoot(at)) return loot;
  if (pressBuilt && back && !back->IsEmpty()) return &_pressInput->transform();
  return openZone ? const_cast<engine::Transform*>(&openZone->transform()) : nullptr;
}

void NextZoneArrow::LateUpdate() {
  BorderArrows::BorderArrow* arrow = _arrow.get();
  if (!arrow) return;
  engine::Transform* target = Target();
  // The target is set before the arrow is switched on, so it never appears at an old place. With
  // no target the arrow is hidden.
  if (target != arrow->Target()) arrow->SetTarget(target);
  if (arrow->gameObject()->activeSelf() != (target != nullptr)) arrow->gameObject()->SetActive(target != nullptr);
}

void NextZoneArrow::OnDestroy() {
  // The arrow is an object of its own made by the factory, so it has to be destroyed here or it
  // would stay behind.
  if (BorderArrows::BorderArrow* arrow = _arrow.get()) gameObject()->engine()->Destroy(arrow->gameObject());
}

}  // namespace content
