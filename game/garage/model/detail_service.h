#pragma once
// The detail catalogue: every DetailData of the four folders, loaded once at start-up; each lookup
// builds a fresh detail object that the caller owns.
#include <string_view>
#include <vector>

#include "game/garage/model/details.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/factory/game_factory.h"

namespace Assets::Core::Cars {

class DetailService final : public Infrastructure::Services::IService {
 public:
  static constexpr const char* SpoilersPath = "Data/Details/Spoilers";
  static constexpr const char* WheelsPath = "Data/Details/Wheels";
  static constexpr const char* DoorsPath = "Data/Details/Doors";
  static constexpr const char* HoodsPath = "Data/Details/Hoods";

  DetailService(Infrastructure::Factory::GameFactory* gameFactory, AssetManagament::IAssetProvider* assetProvider);

  // nullptr when no entry of the kind has the id. The folder decides the kind, not the entry's type.
  Spoiler* GetSpoiler(int id) { return Get<Spoiler>(spoilers, id); }
  Wheel* GetWheel(int id) { return Get<Wheel>(wheels, id); }
  Door* GetDoor(int id) { return Get<Door>(doors, id); }
  Hood* GetHood(int id) { return Get<Hood>(hoods, id); }
  // A new copy of the template, without a parent.
  engine::GameObject* CreateDetail(std::string_view templatePath);

  const std::vector<const DetailData*>& Spoilers() const { return spoilers; }
  const std::vector<const DetailData*>& Wheels() const { return wheels; }
  const std::vector<const DetailData*>& Doors() const { return doors; }
  const std::vector<const DetailData*>& Hoods() const { return hoods; }

 private:
  template <class T>
  T* Get(const std::vector<const DetailData*>& list, int id);
  void Load(std::vector<const DetailData*>& list, const char* path);

  [[maybe_unused]] Infrastructure::Factory::GameFactory* _gameFactory;
  AssetManagament::IAssetProvider* _assetProvider;
  std::vector<const DetailData*> spoilers;
  std::vector<const DetailData*> wheels;
  std::vector<const DetailData*> doors;
  std::vector<const DetailData*> hoods;
};

template <class T>
T* DetailService::Get(const std::vector<const DetailData*>& list, int id) {
  for (const DetailData* data : list) {
    if (data->ID() != id) continue;
    engine::GameObject* copy = CreateDetail(data->Template());
    if (!copy) return nullptr;
    T* detail = copy->GetComponent<T>();
    // A template without the detail of its folder's kind gives nothing rather than a stray object.
    if (!detail) copy->engine()->Destroy(copy);
    return detail;
  }
  return nullptr;
}

}  // namespace Assets::Core::Cars
