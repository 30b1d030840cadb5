#include "game/infrastructure/factory/game_factory.h"

#include "game/infrastructure/asset_management/asset_path.h"

namespace Assets::Core::Infrastructure::Factory {

engine::GameObject* GameFactory::CreateHud() { return Create(AssetPath::HUD); }

}  // namespace Assets::Core::Infrastructure::Factory
