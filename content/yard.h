#pragma once
// The yard, scene build index 1: the player, the start money, loot and part spots, the car press line
// with its upgrades, the chain of purchase zones from assets/Yard/Chain.json, the popups, the camera
// rig, a fenced place kept for the parking lot and the garage, and the navigation mesh over it all.
#include "engine/core/engine.h"
#include "engine/navigation/nav_build.h"

namespace content {

// Names other code finds the yard's objects by.
namespace yard_names {
inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kPlayerStack = "PlayerStack";    // the cars on the back
inline constexpr const char* kPlayerPocket = "PlayerPocket";  // money and parts on their way to the counters
inline constexpr const char* kCameraRig = "CameraRig";
inline constexpr const char* kMainCamera = "Main Camera";
inline constexpr const char* kStartMoney = "StartMoney";
inline constexpr const char* kPressInput = "PressInput";
inline constexpr const char* kPressUpgradeZone = "PressUpgradeZone";
inline constexpr const char* kPlayerUpgradeZone = "PlayerUpgradeZone";
inline constexpr const char* kUpgradePowerButton = "UpgradePowerButton";
inline constexpr const char* kUpgradeSpeedButton = "UpgradeSpeedButton";
inline constexpr const char* kClosePopupButton = "ClosePopupButton";
inline constexpr const char* kBuyPlayerUpgradeButton = "BuyPlayerUpgradeButton";
inline constexpr const char* kPlayerUpgradeAdsButton = "PlayerUpgradeAdsButton";
inline constexpr const char* kBuyZonePrefix = "BuyZone_";  // + the machine's name
inline constexpr const char* kReservedLot = "ReservedLot";  // the fenced place of the parking lot and garage
}  // namespace yard_names

// The navigation mesh settings the yard bakes with (also when a machine appears).
engine::NavBuildSettings YardNavSettings();
void BuildYardScene(engine::Engine& e);

}  // namespace content
