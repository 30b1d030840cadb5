#pragma once
// The four resource counters the whole game earns and spends. Parts that earn add through Add, which
// stops at the largest int instead of wrapping; purchases go through the try-pop operations, which
// never let a counter go below zero.
//
// After the first Load the counters are written into the preference store just before each of its
// flushes, so whatever flush comes next (a purchase's, the periodic one) carries the counters as they
// are at that moment: a purchase and the money it took reach the disk together.
#include <cstdint>

#include "engine/prefs/preference_store.h"
#include "engine/reactive/reactive.h"
#include "game/persistence/save_load_service.h"

namespace Assets::Core::Infrastructure::Services {

enum class ResType : int32_t { MONEY = 0, DETAIL = 1, WHEEL = 2, SPOILER = 3 };

class MoneyService final : public IService, public ISaveLoad {
 public:
  static constexpr const char* CountMoneySaveKey = "CountMoney";
  static constexpr const char* CountDetailsSaveKey = "CountDetails";
  static constexpr const char* CountWheelsSaveKey = "CountWheels";
  static constexpr const char* CountSpoilersSaveKey = "CountSpoilers";

  explicit MoneyService(SaveLoadService* saveLoadService);
  ~MoneyService() override;

  engine::ReactiveProperty<int> CountMoney{0};
  engine::ReactiveProperty<int> CountDetails{0};
  engine::ReactiveProperty<int> CountWheels{0};
  engine::ReactiveProperty<int> CountSpoilers{0};

  // The counter a resource type selects.
  engine::ReactiveProperty<int>& Counter(ResType type);

  // counter + amount, kept within 0 .. the largest int.
  static int Saturated(int64_t value);
  static void Add(engine::ReactiveProperty<int>& counter, int amount);

  bool TryPopMoney(int price) { return TryPop(CountMoney, price); }
  bool TryPopDetails(int count) { return TryPop(CountDetails, count); }
  bool TryPopWheels(int count) { return TryPop(CountWheels, count); }
  bool TryPopSpoilers(int count) { return TryPop(CountSpoilers, count); }

  void Save() override;
  void Load() override;

  // Money a purchase zone has taken for a purchase not finished yet. It is still the player's: it is
  // stored as part of "CountMoney", so a restart (which starts the purchase again from 0) gives it back.
  void HoldPaidIn(int amount);
  // The purchase is done: the held money is spent.
  void ReleasePaidIn(int amount);
  // The zone is gone with its purchase unfinished: the held money goes back to the counter.
  void RefundPaidIn(int amount);
  int HeldMoney() const { return _heldMoney; }
  // What "CountMoney" holds in the store: the counter plus the held money.
  int StoredMoney() const;

 private:
  static bool TryPop(engine::ReactiveProperty<int>& counter, int amount);
  // Writes the counters that differ from what the store holds.
  void WriteCounters();

  int _heldMoney = 0;
  engine::PreferenceStore* _hookedStore = nullptr;  // the store whose flushes carry the counters
  uint64_t _flushHook = 0;
};

}  // namespace Assets::Core::Infrastructure::Services
