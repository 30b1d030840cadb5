#pragma once
// The garage: the detail templates and their catalogue loader, the showroom car, the workshop room
// with its turntable, stages, canvases and cameras.
#include "engine/core/engine.h"

namespace content {

// The loader of the catalogue's DetailData; it refuses a template that is not a detail prefab.
void RegisterGarageDataLoaders();
// Loads every shipped catalogue file once, so a bad one stops start-up.
void RequireGarageData();
// The detail templates, the car model and the garage, by resource path.
void RegisterGaragePrefabs(engine::Engine& e);

}  // namespace content

namespace content {

// The garage's tuning, assets/Garage/Garage.json.
struct GarageSettings {
  static constexpr const char* Path = "Garage/Garage";
  engine::Vector3 position{};  // the workshop stands here, away from the yard
  float turntableSpeed{};
  float degreesPerViewport{};
  float changeCarDuration{};
  float sellDuration{};
  float sellWaitTime{};
  float moneyBonusCoefficient{};
  float popupDuration{};
  int cameraPriority{};  // above the yard's view
  engine::Vector3 selectCameraOffset{};
  engine::Vector3 sellCameraOffset{};
};
const GarageSettings& GarageTuning();

// Puts the workshop into the loaded game scene and ties it to the HUD once the HUD exists: the HUD's
// "GarageButton" opens it, and the HUD hides while it is open.
void AddGarage(engine::Engine& e);

// Names the driver and the bot tap.
namespace garage_names {
inline constexpr const char* kExit = "ExitGarageButton";
inline constexpr const char* kNextState = "NextStateButton";
inline constexpr const char* kNextCar = "NextCarButton";
inline constexpr const char* kPrevCar = "PrevCarButton";
inline constexpr const char* kSell = "SellButton";
inline constexpr const char* kEnter = "GarageButton";  // on the HUD
inline constexpr const char* kCarPoint = "CarPoint";
}  // namespace garage_names

}  // namespace content
