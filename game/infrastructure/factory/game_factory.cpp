/*
 * Instantiates fixed prefabs through the asset provider and hands back the HUD as a whole object,
 * the others as the component callers work with. Nothing is cached, so each call asks for another
 * instance.
 */
#include "game/infrastructure/factory/game_factory.h"

#include "game/garage/garage.h"
#include "game/garage/model/details.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/items/item.h"

namespace Assets::Core::Infrastructure::Factory {

namespace {
// Null in gives null out, so the creators can wrap Create without testing its result.
template <class T>
T* ComponentOf(engine::GameObject* go) {
  return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

engine::GameObject* GameFactory::CreateHud() { return Create(AssetPath::HUD); }

::Core::CollectableItems::Items::Item* GameFactory::CreateCar() {
  return ComponentOf<::Core::CollectableItems::Items::Item>(Create(AssetPath::GRANTA));
}

Garage* GameFactory::CreateGarage() { return ComponentOf<Garage>(Create(AssetPath::GARAGE)); }

Cars::Spoiler* GameFactory::CreateSpoiler() { return ComponentOf<Cars::Spoiler>(Create(AssetPath::SPOILER)); }

}  // namespace Assets::Core::Infrastructure::Factory
