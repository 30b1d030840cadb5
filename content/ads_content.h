#pragma once
// Where the game asks the publisher SDK for adverts and reports its analytics in the yard: the sold-car
// analytics, the interstitial starters and the automatic-ad countdown (on the yard's canvas, under the
// HUD's counters). The privacy button is in the HUD's settings window.
#include "engine/core/engine.h"

namespace content {

namespace ads_names {
inline constexpr const char* kAnalytics = "Analytics";
inline constexpr const char* kAutoAd = "AutoAdNotification";
inline constexpr const char* kAdTimerText = "AdTimerText";
}  // namespace ads_names

// Call once the yard is built.
void AddYardAdHooks(engine::Engine& e);

}  // namespace content
