/*
 * Keeps the resource counters and moves them between memory and the preference store. Load fills
 * them and hooks the store's flush, after which WriteCounters refreshes the stored values at each
 * flush; Save writes them on request. Money paid into an unfinished purchase sits in _heldMoney,
 * outside CountMoney, and both writers store the sum of the two.
 */
#include "game/persistence/money_service.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace Assets::Core::Infrastructure::Services {

MoneyService::MoneyService(SaveLoadService* saveLoadService) { saveLoadService->Register(this); }

MoneyService::~MoneyService() {
  // The hook's lambda captures this, so it must not outlive the service; without a Load there is
  // no hook to remove.
  if (_hookedStore) _hookedStore->RemoveFlushHook(_flushHook);
}

engine::ReactiveProperty<int>& MoneyService::Counter(ResType type) {
  switch (type) {
    case ResType::DETAIL: return CountDetails;
    case ResType::WHEEL: return CountWheels;
    case ResType::SPOILER: return CountSpoilers;
    case ResType::MONEY: break;
  }
  return CountMoney;
}

// Takes 64 bits so that callers can add two ints without overflow: 2147483600 + 100 gives
// 2147483700, which is cut to 2147483647.
int MoneyService::Saturated(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int>::max()));
}

void MoneyService::Add(engine::ReactiveProperty<int>& counter, int amount) {
  counter.SetValue(Saturated(static_cast<int64_t>(counter.Value()) + amount));
}

int MoneyService::StoredMoney() const { return Saturated(static_cast<int64_t>(CountMoney.Value()) + _heldMoney); }

// Leaves CountMoney alone: the caller has to take the amount from it, or StoredMoney would count
// it twice. With 100 in the counter and 30 paid in, 70 + 30 still stores 100.
void MoneyService::HoldPaidIn(int amount) {
  _heldMoney = Saturated(static_cast<int64_t>(_heldMoney) + amount);
}

void MoneyService::ReleasePaidIn(int amount) {
  _heldMoney = Saturated(static_cast<int64_t>(_heldMoney) - amount);
}

void MoneyService::RefundPaidIn(int amount) {
  // Caps the refund at what is held: 50 asked with 30 held returns 30.
  amount = std::clamp(amount, 0, _heldMoney);
  _heldMoney -= amount;
  Add(CountMoney, amount);
}

bool MoneyService::TryPop(engine::ReactiveProperty<int>& counter, int amount) {
  if (counter.Value() < amount) return false;
  counter.SetValue(counter.Value() - amount);
  return true;
}

void MoneyService::Save() {
  engine::Log("Resources save");
  auto* store = engine::PreferenceStore::Current();
  store->SetInt(CountMoneySaveKey, StoredMoney());
  store->SetInt(CountDetailsSaveKey, CountDetails.Value());
  store->SetInt(CountWheelsSaveKey, CountWheels.Value());
  store->SetInt(CountSpoilersSaveKey, CountSpoilers.Value());
}

void MoneyService::Load() {
  engine::Log("Resources load");
  auto* store = engine::PreferenceStore::Current();
  // A counter is never negative; a stored one that is (an edited or foreign file) reads as 0.
  auto read = [store](const char* key, int def) {
    const int v = store->HasKey(key) ? store->GetInt(key, def) : def;
    if (v < 0) engine::Log(std::string("Resources load: ") + key + " was " + std::to_string(v) + ", read as 0");
    return std::max(v, 0);
  };
  CountMoney.SetValue(read(CountMoneySaveKey, 0));
  // With no key stored yet, the player begins with 3 details.
  CountDetails.SetValue(read(CountDetailsSaveKey, 3));
  CountWheels.SetValue(read(CountWheelsSaveKey, 0));
  CountSpoilers.SetValue(read(CountSpoilersSaveKey, 0));
  // Only after a load: counters written before it would overwrite stored values they have not read.
  if (!_hookedStore) {
    _hookedStore = store;
    _flushHook = store->AddFlushHook([this] { WriteCounters(); });
  }
}

void MoneyService::WriteCounters() {
  auto* store = engine::PreferenceStore::Current();
  auto write = [store](const char* key, int value) {
    // The type is checked before the value, so a key stored under another type is rewritten as an
    // int.
    if (!store->HasKey(key) || store->TypeOf(key) != engine::PrefType::Int || store->GetInt(key) != value)
      store->SetInt(key, value);
  };
  write(CountMoneySaveKey, StoredMoney());
  write(CountDetailsSaveKey, CountDetails.Value());
  write(CountWheelsSaveKey, CountWheels.Value());
  write(CountSpoilersSaveKey, CountSpoilers.Value());
}

}  // namespace Assets::Core::Infrastructure::Services
