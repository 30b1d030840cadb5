/*
 * Counts sold cars by watching the parking count and reports each sale to the publisher SDK as one
 * level finished and the next started. Awake loads the lifetime total, then Start settles the
 * parking source, takes the first count and subscribes.
 */
#include "game/ads/ga.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/publisher_sdk.h"
#include "game/infrastructure/services/all_services.h"
#include "game/parking/parking.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace Core::AnaliticEvents {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void GA::Awake() {
  _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  _totalSoldCarsCount = _saveLoadService ? _saveLoadService->LoadInt(TotalSoldCarsCountSaveKey, 0) : 0;
}

// Takes effect only before Start, which connects once; the event must still exist then, because
// only its address is kept.
void GA::BindParking(engine::Event<int>& carCountChangedEvent, std::function<int()> carCount) {
  _parkingEvent = &carCountChangedEvent;
  _parkingCount = std::move(carCount);
}

void GA::Start() {
  if (!_parkingEvent)
    if (auto* parking = AllServices::Instance().Single<Assets::Core::Cars::Parking>())
      BindParking(parking->CarCountChangedEvent, [parking] { return parking->CountCars(); });
  // Read before connecting, so cars already parked form the baseline.
  _lastCount = _parkingCount ? _parkingCount() : 0;
  engine::IPublisherSdk::Instance().GameStarted(_totalSoldCarsCount);
  engine::Log("Start PUSH EVENTS total sold cars count: " + std::to_string(_totalSoldCarsCount));
  if (_parkingEvent) _carCountChanged = _parkingEvent->Connect([this](int count) { OnCarCountChanged(count); });
}

void GA::SetTotalSoldCarsCount(int value) {
  if (value == _totalSoldCarsCount) return;
  _totalSoldCarsCount = value;
  if (_saveLoadService) _saveLoadService->SaveInt(TotalSoldCarsCountSaveKey, value);
}

void GA::OnCarCountChanged(int count) {
  // The count only falls (or stays) when a car leaves the lot: it was sold.
  if (count <= _lastCount) {
    // Raised before the SDK calls so the new level carries the new total: the sale after 7 opens
    // level 8.
    SetTotalSoldCarsCount(_totalSoldCarsCount + 1);
    engine::Log("PUSH EVENTS total sold cars count: " + std::to_string(_totalSoldCarsCount));
    engine::IPublisherSdk& sdk = engine::IPublisherSdk::Instance();
    sdk.GameFinished(true, 0.f);
    sdk.GameStarted(_totalSoldCarsCount);
  }
  // Rises move the baseline too: with counts 3, 5, 4 the last step is a sale only because 5 was
  // remembered.
  _lastCount = count;
}

}  // namespace Core::AnaliticEvents
