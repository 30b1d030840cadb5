#include "game/persistence/money_service.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace Assets::Core::Infrastructure::Services {

MoneyService::MoneyService(SaveLoadService* saveLoadService) { saveLoadService->Register(this); }

engine::ReactiveProperty<int>& MoneyService::Counter(ResType type) {
  switch (type) {
    case ResType::DETAIL: return CountDetails;
    case ResType::WHEEL: return CountWheels;
    case ResType::SPOILER: return CountSpoilers;
    case ResType::MONEY: break;
  }
  return CountMoney;
}

bool MoneyService::TryPop(engine::ReactiveProperty<int>& counter, int amount) {
  if (counter.Value() < amount) return false;
  counter.SetValue(counter.Value() - amount);
  return true;
}

void MoneyService::Save() {
  engine::Log("Resources save");
  auto* store = engine::PreferenceStore::Current();
  store->SetInt(CountMoneySaveKey, CountMoney.Value());
  store->SetInt(CountDetailsSaveKey, CountDetails.Value());
  store->SetInt(CountWheelsSaveKey, CountWheels.Value());
  store->SetInt(CountSpoilersSaveKey, CountSpoilers.Value());
}

void MoneyService::Load() {
  engine::Log("Resources load");
  auto* store = engine::PreferenceStore::Current();
  auto read = [store](const char* key, int def) { return store->HasKey(key) ? store->GetInt(key, def) : def; };
  CountMoney.SetValue(read(CountMoneySaveKey, 0));
  CountDetails.SetValue(read(CountDetailsSaveKey, 3));
  CountWheels.SetValue(read(CountWheelsSaveKey, 0));
  CountSpoilers.SetValue(read(CountSpoilersSaveKey, 0));
}

}  // namespace Assets::Core::Infrastructure::Services
