#pragma once
// The parking lot of the yard: the drop-off zone where the worker leaves whole cars, the lot they drive
// into under a crane, and the hand-over to the parking service.
#include "engine/core/engine.h"

namespace content {

namespace parking_names {
inline constexpr const char* kDropOff = "ParkingDropOff";     // the take zone on the ground
inline constexpr const char* kDropOffPile = "ParkingDropOffPile";
inline constexpr const char* kLot = "ParkingLotSpace";        // where a car drives before it is parked
}  // namespace parking_names

// The HUD's garage button: the number of parked cars and the price of the one the garage would show.
// Interactable only with a car parked; it opens the garage once there is one to open.
inline constexpr const char* kGarageButton = "GarageButton";
inline constexpr const char* kGarageCarsCount = "GarageCarsCount";
inline constexpr const char* kGarageCarPrice = "GarageCarPrice";
void AddGarageButton(engine::Engine& e, engine::Transform* hud);

// Under root (the bought machine's body), the drop-off centred on site and the lot beyond it (+z).
void BuildParkingLot(engine::Engine& e, engine::Transform* root, const engine::Vector3& site);

}  // namespace content
