#include "game/machines/press/car_press_stats_changer.h"

#include <algorithm>

#include "game/items/items_collection.h"
#include "game/machines/press/conveyor_stage.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

namespace {
template <class T>
const T* EntryFor(const std::vector<T>& table, int level) {
  if (table.empty()) return nullptr;
  return &table[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(table.size()) - 1))];
}
}  // namespace

void CarPressStatsChanger::Start() {
  SaveableVariable* power = _powerSaveableVariable.get();
  SaveableVariable* speed = _speedSaveableVariable.get();
  // The variables' own Start may come after this one; their values must be loaded before we read them.
  if (power) {
    power->Initialize();
    _powerChanged = power->ValueChangedEvent.Connect([this](int level) { ApplyPower(level); });
  }
  if (speed) {
    speed->Initialize();
    _speedChanged = speed->ValueChangedEvent.Connect([this](int level) { ApplySpeed(level); });
  }
  if (power) ApplyPower(power->Value());
  if (speed) ApplySpeed(speed->Value());
}

void CarPressStatsChanger::OnDestroy() {
  _powerChanged.Reset();
  _speedChanged.Reset();
}

void CarPressStatsChanger::ApplyPower(int level) {
  const int* capacity = EntryFor(_powerByLevelValues, level);
  if (!capacity) return;
  if (Core::CollectableItems::ItemsCollection* collection = _itemsCollection.get()) collection->SetSize(*capacity);
}

void CarPressStatsChanger::ApplySpeed(int level) {
  const float* workTime = EntryFor(_speedByLevelValues, level);
  if (!workTime) return;
  for (const engine::Ref<ConveyorStage>& ref : _stages)
    if (ConveyorStage* stage = ref.get()) stage->SetWorkTime(*workTime);
  // A work time of zero has no pace to show; the animations keep the one they had.
  if (*workTime <= 0.f) return;
  for (const engine::Ref<engine::Animator>& ref : _animators)
    if (engine::Animator* animator = ref.get()) animator->SetFloat(WorkTimeAnimatorKey, 1.f / *workTime);
}

}  // namespace IdleByTovrin::GameLogic
