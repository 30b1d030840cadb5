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
  float cardStep{};     // row spacing of the option cards
  float brushRadius{};  // metres
  float paintSoundDuration{};
  engine::Vector3 hoodCameraOffset{};  // from the hood, which it follows
  float doorCameraDistance{};          // the door camera orbits the door this far out
  float doorCameraPitch{};
  float hoodPauseDelay{};
  engine::Vector3 collapseCameraOffset{};
  engine::Vector3 diskCameraOffset{};
  engine::Vector3 spoilerCameraOffset{};
  engine::Vector3 glassCameraOffset{};
  engine::Vector3 paintCameraOffset{};
  // Tyre pumping.
  float strokeSeconds{};   // one stroke of the pump
  float strokePressure{};  // what a stroke adds (1 is a full tyre)
  float squeezeWeight{};   // the pump's blend weight at the bottom of a stroke
  float gaugeGoodFrom{};   // the good band, exclusive at both ends
  float gaugeWorstFrom{};
  float gaugeOverDegrees{};  // the needle's extra turn per stroke past full
  float needleSeconds{};
  float popupPhaseSeconds{};                     // fade in, hold, fade out each
  std::array<engine::Vector3, 3> popupColors{};  // not enough, good, too much
  float pumpBack{};                              // from the wheel, along its forward
  float pumpOut{};                               // from the wheel, away from the car
  float pumpCameraDistance{};
  float pumpCameraPitch{};
  float pumpCameraHeading{};  // orbit heading that shows the car's left side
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
