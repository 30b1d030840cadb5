#pragma once
// Where the game asks the publisher SDK for adverts and reports its analytics: the sold-car analytics,
// the interstitial starters, the automatic-ad countdown and the privacy button, all in the yard (the
// two labels on its canvas, under the HUD's counters).
#include "engine/core/engine.h"

namespace content {

namespace ads_names {
inline constexpr const char* kAnalytics = "Analytics";
inline constexpr const char* kAutoAd = "AutoAdNotification";
inline constexpr const char* kAdTimerText = "AdTimerText";
inline constexpr const char* kPrivacyButton = "PrivacyButton";
}  // namespace ads_names

// Call once the yard is built, before its feedback is added (so the privacy button clicks too).
void AddYardAdHooks(engine::Engine& e);

}  // namespace content
