/*
 * Asks the publisher SDK for an internet check when the component starts.
 */
#include "game/infrastructure/hud.h"

#include "engine/platform/publisher_sdk.h"

namespace Assets::Core::Infrastructure {

void HUD::Start() { engine::IPublisherSdk::Instance().CheckInternetConnection(); }

}  // namespace Assets::Core::Infrastructure
