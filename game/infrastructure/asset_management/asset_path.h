#pragma once
// Resource paths loaded by code. Two classes of the same name live in two namespaces, as the content
// expects.
namespace Assets::Core::Infrastructure {
struct AssetPath {
  static constexpr const char* HUD = "Prefabs/UI/Hud";
  static constexpr const char* GARAGE = "Prefabs/Garage";
  static constexpr const char* GRANTA = "Prefabs/Cars/Granta";
  static constexpr const char* PUMP = "Prefabs/Enviroment/Pump";
  static constexpr const char* SPOILER = "Prefabs/Details/Spoilers/SpoilerSimple";
};
}  // namespace Assets::Core::Infrastructure

namespace Assets::Core::AssetManagament {
struct AssetPath {
  static constexpr const char* PLAYER_PATH = "Prefabs/Player";
  static constexpr const char* HUD_PATH = "Prefabs/Hud";
  static constexpr const char* MoneyItemPath = "Items/Res/Money";
  static constexpr const char* ItemSpawnSettings = "Items/ItemsSpawnSettings";
};
}  // namespace Assets::Core::AssetManagament
