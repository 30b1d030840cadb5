/*
 * Instantiates the money template at the given place and then writes the amount into the new
 * item's MoneyProperty.
 */
#include "game/items/create/money_factory.h"

#include <string>

#include "engine/core/log.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/items/item.h"
#include "game/items/item_property.h"

namespace Core::CollectableItems::Items::Factorys {

Item* MoneyFactory::CreateMoneyItem(const engine::Vector3& at, int cost) {
  constexpr const char* path = Assets::Core::AssetManagament::AssetPath::MoneyItemPath;
  Item* item = _assetProvider->Instantiate<Item>(path, at);
  if (!item) return nullptr;
  // A template without the property still yields an item; the amount is then only missing from it
  // and logged.
  if (auto* money = item->GetProperty<Properties::MoneyProperty>())
    money->Cost = cost;
  else
    engine::Log(std::string("MoneyFactory: the template at ") + path + " has no MoneyProperty");
  return item;
}

}  // namespace Core::CollectableItems::Items::Factorys
