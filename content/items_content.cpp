/*
 * Turns a table of item templates into prefabs and checks the spawn settings against the same
 * table. RegisterItemPrefabs registers the car prefabs, then one builder per table row, and
 * BuildItem assembles the property, collider, Item component and model from that row. The spawn
 * settings loader reads one chance and three template lists, and rejects a path that is neither a
 * car template nor a row of the table. A row in kTemplates therefore serves both registration and
 * validation.
 */
#include "content/items_content.h"

#include <string>

#include "content/cars_content.h"
#include "content/yard_looks.h"

#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"
#include "engine/physics/physics.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/items/create/items_spawn_settings.h"
#include "game/items/item.h"
#include "game/items/item_property.h"

namespace content {

namespace {

using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::ItemSpawnData;
using Core::CollectableItems::Items::Factorys::ItemsSpawnSettings;
using namespace Core::CollectableItems::Items::Properties;

enum class Kind { kCar, kScrapCar, kDetail, kMoney };

// The shape of each template: the height it takes in a stack and the box it lies on the ground with.
// The look goes under its "Model" child.
struct ItemTemplate {
  const char* path;
  const char* name;
  Kind kind;
  float size;
  engine::Vector3 box;
  // Read only when kind is kDetail.
  DetailType detail = DetailType::DETAIL;
  int value = 0;  // rarity of a car, cost of a scrap car
};

// Upper limit for a chance in the spawn lists. Unlike spawnCarChance, these are not held to 0..1.
constexpr float kMaxChance = 1e6f;

// In each row size equals the height of the box, so an item takes the same height in a stack as on
// the ground. Change the two together. The name also goes to BuildItemModel, which builds the look
// from it.
const ItemTemplate kTemplates[] = {
    {"Items/Cars/ScrapCar", "ScrapCar", Kind::kScrapCar, 0.9f, {1.7f, 0.9f, 3.2f}, DetailType::DETAIL, 100},
    {"Items/Details/Detail", "Detail", Kind::kDetail, 0.35f, {0.6f, 0.35f, 0.6f}, DetailType::DETAIL},
    {"Items/Details/Wheel", "Wheel", Kind::kDetail, 0.3f, {0.7f, 0.3f, 0.7f}, DetailType::WHEEL},
    {"Items/Details/Spoiler", "Spoiler", Kind::kDetail, 0.25f, {1.2f, 0.25f, 0.4f}, DetailType::SPOILER},
    {Assets::Core::AssetManagament::AssetPath::MoneyItemPath, "Money", Kind::kMoney, 0.2f, {0.6f, 0.2f, 0.4f}},
};

}  // namespace

// Relies on the scrap car being the first row; a row inserted ahead of it would make this return
// another item's box.
engine::Vector3 ScrapCarBox() { return kTemplates[0].box; }

namespace {

bool IsItemTemplate(const std::string& path) {
  if (IsCarTemplate(path)) return true;
  for (const ItemTemplate& t : kTemplates)
    if (path == t.path) return true;
  return false;
}

// Builds the list shown in the error message: quoted paths separated by commas, with no comma
// before the first, as in "a", "b".
std::string TemplateList() {
  std::string s;
  for (const char* car : kCarTemplates) s += (s.empty() ? "\"" : ", \"") + std::string(car) + "\"";
  for (const ItemTemplate& t : kTemplates) s += (s.empty() ? "\"" : ", \"") + std::string(t.path) + "\"";
  return s;
}

// Keeps the order of the data, and a template listed twice gives two entries.
std::vector<ItemSpawnData> ReadSpawnList(const engine::JsonNode& n, std::string_view field) {
  std::vector<ItemSpawnData> out;
  for (const engine::JsonNode& e : n.Array(field)) {
    ItemSpawnData d;
    d.Template = e.String("template");
    if (!IsItemTemplate(d.Template))
      e.Fail("template", "expected an item template (" + TemplateList() + "), got \"" + d.Template + "\"");
    d.Chance = e.FloatIn("chance", 0.f, kMaxChance);
    out.push_back(std::move(d));
  }
  return out;
}

engine::GameObject* BuildItem(engine::Engine& e, const ItemTemplate& t) {
  engine::GameObject* go = e.CreateGameObject(t.name);
  switch (t.kind) {
    case Kind::kCar:
      go->AddComponent<RarityProperty>()->_rarity = t.value;
      break;
    case Kind::kScrapCar:
      go->AddComponent<ScrapCarProperty>()->Cost = t.value;
      break;
    case Kind::kDetail:
      go->AddComponent<DetailTypeProperty>()->_type = t.detail;
      break;
    case Kind::kMoney:
      go->AddComponent<MoneyProperty>();  // the money factory sets its value
      break;
  }
  // Solid, so loot dropped from a height comes to rest on the ground; the loot adds the body itself.
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize(t.box);
  // A scrap car 0.9 high gets its centre at 0.45, so its box spans 0 to 0.9 above the pivot.
  box->SetCenter({0.f, t.box.y * 0.5f, 0.f});  // the pivot is the bottom, where a stack puts it
  go->AddComponent<Item>()->_size = t.size;
  looks::BuildItemModel(e, e.CreateGameObject("Model", &go->transform()), t.name);
  return go;
}

constexpr engine::DataField<ItemsSpawnSettings> kSpawnFields[] = {
    {"spawnCarChance", &ItemsSpawnSettings::_spawnCarChance, 0.f, 1.f, "0..1"},
};

}  // namespace

void RegisterItemDataLoaders() {
  engine::DataAssets::RegisterLoader<ItemsSpawnSettings>([](const engine::JsonNode& n) {
    ItemsSpawnSettings s;
    engine::ReadFields(n, s, kSpawnFields);
    s._carsSpawnData = ReadSpawnList(n, "carsSpawnData");
    s._scrapCarsSpawnData = ReadSpawnList(n, "scrapCarsSpawnData");
    s._detailsSpawnData = ReadSpawnList(n, "detailsSpawnData");
    return s;
  });
}

void RegisterItemPrefabs(engine::Engine& e) {
  RegisterCarPrefabs(e);
  // The builder keeps a reference to the row and may run long after this loop. That works because
  // kTemplates has static storage; a row copied into a local would be gone by then.
  for (const ItemTemplate& t : kTemplates) e.RegisterPrefab(t.path, [&t](engine::Engine& en) { return BuildItem(en, t); });
}

}  // namespace content
