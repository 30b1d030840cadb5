#pragma once
// The HUD's own windows, each with the button that opens it; built into the HUD resource.
#include "engine/core/engine.h"

namespace content {

namespace hud_names {
inline constexpr const char* kSettingsButton = "SettingsButton";
inline constexpr const char* kSettingsPopup = "SettingsPopup";
inline constexpr const char* kSoundButton = "SoundButton";
inline constexpr const char* kVibrationButton = "VibrationButton";
inline constexpr const char* kVersionLabel = "VersionLabel";
inline constexpr const char* kCloseSettingsButton = "CloseSettingsButton";
// Where the switches are kept (1 on, 0 off).
inline constexpr const char* kSoundSaveKey = "SoundEnabled";
inline constexpr const char* kVibrationSaveKey = "VibrationEnabled";
}  // namespace hud_names

// The settings button under the counters at the top right, and its window: sound, vibration, version.
void AddSettingsPanel(engine::Engine& e, engine::GameObject* hud);

}  // namespace content
