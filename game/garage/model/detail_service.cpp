/*
 * Loads the four catalogues once, at construction, as lists of pointers to read-only data in the
 * provider's order, and builds models from a template path through the same provider.
 */
#include "game/garage/model/detail_service.h"

namespace Assets::Core::Cars {

DetailService::DetailService(Infrastructure::Factory::GameFactory* gameFactory,
                             AssetManagament::IAssetProvider* assetProvider)
    : _gameFactory(gameFactory), _assetProvider(assetProvider) {
  Load(spoilers, SpoilersPath);
  Load(wheels, WheelsPath);
  Load(doors, DoorsPath);
  Load(hoods, HoodsPath);
}

// Entries are appended, so loading a path twice into one list would repeat its details.
void DetailService::Load(std::vector<const DetailData*>& list, const char* path) {
  for (const DetailData* data : _assetProvider->GetDataAssets<DetailData>(path)) list.push_back(data);
}

engine::GameObject* DetailService::CreateDetail(std::string_view templatePath) {
  return _assetProvider->Instantiate(templatePath);
}

}  // namespace Assets::Core::Cars
