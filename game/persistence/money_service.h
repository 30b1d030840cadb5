#pragma once
// The four resource counters the whole game earns and spends. Parts that earn write a counter directly;
// purchases go through the try-pop operations, which never let a counter go below zero.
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

  engine::ReactiveProperty<int> CountMoney{0};
  engine::ReactiveProperty<int> CountDetails{0};
  engine::ReactiveProperty<int> CountWheels{0};
  engine::ReactiveProperty<int> CountSpoilers{0};

  // The counter a resource type selects.
  engine::ReactiveProperty<int>& Counter(ResType type);

  bool TryPopMoney(int price) { return TryPop(CountMoney, price); }
  bool TryPopDetails(int count) { return TryPop(CountDetails, count); }
  bool TryPopWheels(int count) { return TryPop(CountWheels, count); }
  bool TryPopSpoilers(int count) { return TryPop(CountSpoilers, count); }

  void Save() override;
  void Load() override;

 private:
  static bool TryPop(engine::ReactiveProperty<int>& counter, int amount);
};

}  // namespace Assets::Core::Infrastructure::Services
