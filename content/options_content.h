#pragma once
// The option catalogues (paints, glass tints, spoilers, wheel disks, player skins) under
// assets/Data/Options: their loaders and the model prefabs the spoiler and wheel options name.
#include <span>
#include <string_view>

#include "game/customization/option_data.h"

namespace content {

// The model prefabs a spoiler or wheel option may name; the car content registers each of them.
inline constexpr const char* kSpoilerModels[] = {"Prefabs/Details/Spoilers/SpoilerSimple", "Prefabs/Details/Spoilers/SpoilerWing",
                                                 "Prefabs/Details/Spoilers/SpoilerDuck", "Prefabs/Details/Spoilers/SpoilerRace"};
inline constexpr const char* kWheelModels[] = {"Prefabs/Details/Wheels/WheelSteel", "Prefabs/Details/Wheels/WheelSport",
                                               "Prefabs/Details/Wheels/WheelChrome", "Prefabs/Details/Wheels/WheelOffroad"};

void RegisterOptionDataLoaders();
// Loads all five catalogues (start-up calls it so a bad file stops the game before it runs).
void RequireOptionData();

const Core::CollectableItems::Items::Factorys::CarMaterialCatalogue& CarMaterials();
const Core::CollectableItems::Items::Factorys::GlassColorCatalogue& GlassColors();
const Core::CollectableItems::Items::Factorys::SpoilerCatalogue& Spoilers();
const Core::CollectableItems::Items::Factorys::WheelCatalogue& Wheels();
const Core::CollectableItems::Items::Factorys::PlayerMaterialCatalogue& PlayerMaterials();

}  // namespace content
