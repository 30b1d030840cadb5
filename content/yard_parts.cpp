#include "content/yard_parts.h"

#include "engine/core/log.h"
#include "game/characters/player.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/items_collection.h"
#include "game/machines/machine_activator.h"
#include "game/machines/saveable_variable.h"
#include "game/machines/spend_money_area.h"
#include "game/tutorial/border_arrow.h"
#include "game/tutorial/i_border_arrow_factory.h"

namespace content {

void LabelFromText::LateUpdate() {
  const engine::Text* source = _source.get();
  engine::WorldLabel* label = _label.get();
  if (!source || !label) return;
  // Compared in place, so an unchanged label costs no allocation.
  const std::string& text = source->text;
  if (label->text.size() == _prefix.size() + text.size() && label->text.compare(0, _prefix.size(), _prefix) == 0 &&
      label->text.compare(_prefix.size(), std::string::npos, text) == 0)
    return;
  label->text = _prefix + text;
}

void NavMeshKeeper::Start() {
  std::vector<engine::NavObstacle*> found;
  engine::Engine* e = gameObject()->engine();
  e->FindObjectsOfType(found, true);
  for (engine::NavObstacle* o : found) _obstacles.emplace_back(o);
  _active.reserve(_obstacles.size());
}

bool NavMeshKeeper::Changed() {
  bool changed = _active.size() != _obstacles.size();
  _active.resize(_obstacles.size(), false);
  for (size_t i = 0; i < _obstacles.size(); ++i) {
    const engine::NavObstacle* o = _obstacles[i].get();
    const bool on = o && o->isActiveAndEnabled();
    if (on != _active[i]) changed = true;
    _active[i] = on;
  }
  return changed;
}

void NavMeshKeeper::LateUpdate() {
  if (!Changed()) return;
  const engine::NavBuildReport report = engine::Navigation::Build(*gameObject()->engine(), _settings);
  ++_builds;
  if (!report.ok) engine::Log("Yard navigation mesh: " + report.error);
}

void LevelActivator::Start() {
  IdleByTovrin::GameLogic::SaveableVariable* v = _variable.get();
  if (!v) return;
  v->Initialize();
  _changed = v->ValueChangedEvent.Connect([this](int level) { Apply(level); });
  Apply(v->Value());
}

void LevelActivator::Apply(int level) {
  for (size_t i = 0; i < _objects.size(); ++i)
    if (engine::GameObject* go = _objects[i].get()) go->SetActive(static_cast<int>(i) < level);
}

void NextZoneArrow::Start() {
  auto* factory = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<BorderArrows::IBorderArrowFactory>();
  if (!factory) return;
  BorderArrows::BorderArrow* arrow = factory->CreateArrow();
  if (!arrow) return;
  _arrow = arrow;
  // Hidden until it has a target: an arrow must know its place before its first frame.
  arrow->gameObject()->SetActive(false);
  LateUpdate();
}

BorderArrows::BorderArrow* NextZoneArrow::Arrow() const { return _arrow.get(); }

engine::Transform* NextZoneArrow::Target() const {
  if (const auto* money = _startMoney.get(); money && money->isActiveAndEnabled() && !money->IsEmpty())
    return &money->transform();
  for (const auto& zone : _zones) {
    const IdleByTovrin::GameLogic::SpendMoneyArea* z = zone.get();
    if (!z || !z->gameObject()->activeInHierarchy()) continue;
    const IdleByTovrin::GameLogic::MachineActivator* price = z->_machineActivator.get();
    if (price && price->IsTargetSumReached()) continue;
    return &z->transform();
  }
  return nullptr;
}

void NextZoneArrow::LateUpdate() {
  BorderArrows::BorderArrow* arrow = _arrow.get();
  if (!arrow) return;
  engine::Transform* target = Target();
  if (target != arrow->Target()) arrow->SetTarget(target);
  if (arrow->gameObject()->activeSelf() != (target != nullptr)) arrow->gameObject()->SetActive(target != nullptr);
}

void NextZoneArrow::OnDestroy() {
  if (BorderArrows::BorderArrow* arrow = _arrow.get()) gameObject()->engine()->Destroy(arrow->gameObject());
}

}  // namespace content
