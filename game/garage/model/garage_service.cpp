/*
 * Enters the garage in the save registry on construction, after which saving and loading each
 * write a log line.
 */
#include "game/garage/model/garage_service.h"

#include "engine/core/log.h"

namespace Assets::Core::Cars {

GarageService::GarageService(Parking* parking, Infrastructure::Factory::GameFactory* gameFactory,
                             Infrastructure::Services::SaveLoadService* saveLoadService)
    : _parking(parking), _gameFactory(gameFactory) {
  // Used without a null check, so the registry must exist first.
  saveLoadService->Register(this);
}

void GarageService::Save() { engine::Log("Save garage service"); }
void GarageService::Load() { engine::Log("Load garage service"); }

}  // namespace Assets::Core::Cars
