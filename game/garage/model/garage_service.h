#pragma once
// The garage's place in the save registry. It keeps no state of its own; each save and load of the
// registry leaves a line in the log.
#include "game/infrastructure/factory/game_factory.h"
#include "game/persistence/save_load_service.h"

namespace Assets::Core::Cars {

class Parking;

class GarageService final : public Infrastructure::Services::IService, public Infrastructure::Services::ISaveLoad {
 public:
  GarageService(Parking* parking, Infrastructure::Factory::GameFactory* gameFactory,
                Infrastructure::Services::SaveLoadService* saveLoadService);

  void Save() override;
  void Load() override;
  void CreateGarage() {}  // the garage is part of the game scene

 private:
  [[maybe_unused]] Parking* _parking;
  [[maybe_unused]] Infrastructure::Factory::GameFactory* _gameFactory;
};

}  // namespace Assets::Core::Cars
