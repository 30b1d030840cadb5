#pragma once
// Sold-car analytics: every car that leaves the parking lot closes one analytics level and opens the
// next; the lifetime count of sold cars is kept under "TotalSoldCarsCount".
#include <functional>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}

namespace Core::AnaliticEvents {

class GA : public engine::Component {
 public:
  static constexpr const char* TotalSoldCarsCountSaveKey = "TotalSoldCarsCount";

  void Awake() override;
  void Start() override;
  void OnDestroy() override { _carCountChanged.Reset(); }

  // The parking lot: its car count now and the event it raises with the new count after each car
  // is added or removed. Unbound at Start, the registry's parking service is taken; without one the
  // count is 0 and nothing is sold.
  void BindParking(engine::Event<int>& carCountChangedEvent, std::function<int()> carCount);

  int TotalSoldCarsCount() const { return _totalSoldCarsCount; }
  // Stored at once when it changes.
  void SetTotalSoldCarsCount(int value);
  void OnCarCountChanged(int count);

 private:
  int _lastCount = 0;
  engine::Event<int>* _parkingEvent = nullptr;
  std::function<int()> _parkingCount;
  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  int _totalSoldCarsCount = 0;
  engine::ScopedConnection _carCountChanged;
};

}  // namespace Core::AnaliticEvents
