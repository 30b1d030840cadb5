#pragma once
// The garage's option and painting stages: their canvases, cameras, card prefabs and tuning
// (assets/Garage/GarageStages.json), built into the workshop between the selection and the sale.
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
}  // namespace garage_stage_names

struct GarageStageParts {
  engine::Transform* root;       // the workshop
  engine::Transform* ui;         // the garage canvas
  engine::Transform* stages;     // where the stage objects go
  engine::Transform* lookPoint;  // above the car point
  engine::Transform* carPoint;
  int cameraPriority;
};
// The stages in the order they run: hood, doors, camber, wheel disks, spoiler, glass, paint.
std::vector<Assets::Core::TuningState::TuningStateBase*> BuildOptionStages(engine::Engine& e, const GarageStageParts& parts);
void RegisterGarageStagePrefabs(engine::Engine& e);

}  // namespace content
