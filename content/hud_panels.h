#pragma once
// The HUD's own windows, each with the button that opens it; built into the HUD resource. Each builder
// returns the window's root.
#include "engine/core/engine.h"

namespace content {

namespace hud_names {
inline constexpr const char* kSettingsButton = "SettingsButton";
inline constexpr const char* kSettingsPopup = "SettingsPopup";
inline constexpr const char* kSoundButton = "SoundButton";
inline constexpr const char* kVibrationButton = "VibrationButton";
inline constexpr const char* kPrivacyButton = "PrivacyButton";  // opens the consent dialog
inline constexpr const char* kVersionLabel = "VersionLabel";
inline constexpr const char* kCloseSettingsButton = "CloseSettingsButton";
// Where the switches are kept (1 on, 0 off).
inline constexpr const char* kSoundSaveKey = "SoundEnabled";
inline constexpr const char* kVibrationSaveKey = "VibrationEnabled";
inline constexpr const char* kSkinShopButton = "SkinShopButton";
inline constexpr const char* kSkinShopPopup = "SkinShopPopup";
inline constexpr const char* kCloseSkinShopButton = "CloseSkinShopButton";
inline constexpr const char* kSkinCardPrefix = "SkinCard";  // + the card's index
inline constexpr const char* kSaveSkinButton = "SaveSkinButton";
inline constexpr const char* kBuySkinButton = "BuySkinButton";
inline constexpr const char* kUnlockSkinAdsButton = "UnlockSkinAdsButton";
inline constexpr const char* kSkinMoneyForAdsButton = "SkinMoneyForAdsButton";
}  // namespace hud_names

// The settings button under the counters at the top left, and its window: sound, vibration, privacy,
// version.
engine::GameObject* AddSettingsPanel(engine::Engine& e, engine::GameObject* hud);
// The skins button under the settings button and the skin shop's window, one card per skin of the
// player skin catalogue; it dresses the yard's worker when there is one.
engine::GameObject* AddSkinShop(engine::Engine& e, engine::GameObject* hud);

}  // namespace content
