#pragma once
// The garage's work stages (tyres, body, options, paint): their canvases, cameras, card prefabs, the
// pump and their tuning (assets/Garage/GarageStages.json), built into the workshop between the
// selection and the sale.
#include <array>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "game/garage/tuning_state_base.h"

namespace content {

struct GarageStageSettings {
  static constexpr const char* Path = "Garage/GarageStages";
  float cardStep = 212;          // row spacing of the option cards
  float brushRadius = 0.35f;     // metres
  float paintSoundDuration = 1.5f;
  engine::Vector3 hoodCameraOffset{0.f, 2.2f, 3.4f};  // from the hood, which it follows
  float doorCameraDistance = 4.2f;                    // the door camera orbits the door this far out
  float doorCameraPitch = 18;
  float hoodPauseDelay = 1.5f;
  engine::Vector3 collapseCameraOffset{0.f, 1.2f, 5.2f};
  engine::Vector3 diskCameraOffset{2.8f, 1.4f, 3.6f};
  engine::Vector3 spoilerCameraOffset{-2.6f, 2.4f, -4.6f};
  engine::Vector3 glassCameraOffset{3.2f, 2.2f, 1.6f};
  engine::Vector3 paintCameraOffset{4.4f, 2.8f, 3.4f};
  // Tyre pumping.
  float strokeSeconds = 2;      // one stroke of the pump
  float strokePressure = 0.1f;  // what a stroke adds (1 is a full tyre)
  float squeezeWeight = 100;    // the pump's blend weight at the bottom of a stroke
  float gaugeGoodFrom = 0.92f;  // the good band, exclusive at both ends
  float gaugeWorstFrom = 1.3f;
  float gaugeOverDegrees = -7;  // the needle's extra turn per stroke past full
  float needleSeconds = 0.25f;
  float popupPhaseSeconds = 0.3f;  // fade in, hold, fade out each
  std::array<engine::Vector3, 3> popupColors{{{1, 0.8f, 0.2f}, {0.35f, 1, 0.4f}, {1, 0.3f, 0.25f}}};  // not enough, good, too much
  float pumpBack = 0.6f;  // from the wheel, along its forward
  float pumpOut = 0.3f;   // from the wheel, away from the car
  float pumpCameraDistance = 3.8f;
  float pumpCameraPitch = 20;
  float pumpCameraHeading = 90;  // orbit heading that shows the car's left side
};
const GarageStageSettings& GarageStageTuning();

// Names the driver and the bot tap; the cards are these followed by their place in the row.
namespace garage_stage_names {
inline constexpr const char* kPaintCard = "PaintCard";
inline constexpr const char* kGlassCard = "GlassCard";
inline constexpr const char* kSpoilerCard = "SpoilerCard";
inline constexpr const char* kWheelCard = "WheelCard";
inline constexpr const char* kPaintPercent = "PaintPercent";
inline constexpr const char* kFixHood = "FixHoodButton";
inline constexpr const char* kFixDoor = "FixDoorButton";
inline constexpr const char* kCollapseSlider = "CollapseSlider";
// The spot the player holds to pump (anywhere on screen works; this is where the hint points).
inline constexpr const char* kPumpButton = "PumpButton";
inline constexpr const char* kPumpGauge = "PumpGauge";
inline constexpr const char* kPumpPopup = "PumpPopup";
// The gauge's bands; each has a rim, the band's name followed by "Lit", shown while the gauge reads it.
inline constexpr const char* kGaugeBad = "GaugeBad";
inline constexpr const char* kGaugeGood = "GaugeGood";
inline constexpr const char* kGaugeWorst = "GaugeWorst";
}  // namespace garage_stage_names

struct GarageStageParts {
  engine::Transform* root;       // the workshop
  engine::Transform* ui;         // the garage canvas
  engine::Transform* stages;     // where the stage objects go
  engine::Transform* lookPoint;  // above the car point
  engine::Transform* carPoint;
  int cameraPriority;
};
// The stages in the order they run: tyres, hood, doors, camber, wheel disks, spoiler, glass, paint.
std::vector<Assets::Core::TuningState::TuningStateBase*> BuildOptionStages(engine::Engine& e, const GarageStageParts& parts);
void RegisterGarageStagePrefabs(engine::Engine& e);

}  // namespace content
