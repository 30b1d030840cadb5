#pragma once
// The garage's finger hints (assets/Garage/FingerTutor.json): a pointing finger drawn over a stage's
// panel shows the player what to do the first time the stage runs. Each hint is a tutor of its own with
// its own save key, so each is shown once, and never again after a restart.
#include <array>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "game/garage/tuning_state_base.h"

namespace IdleByTovrin::GameLogic::Tutor {
class Tutor;
}

namespace content {

struct GarageTutorSettings {
  static constexpr const char* Path = "Garage/FingerTutor";
  float moveSpeed{};  // seconds one glide takes
  float holdUpDuration{};
  float pressScale{};
  engine::AnimationCurve oneTapCurve, doubleTapCurve, holdTapCurve;
  engine::Vector2 fingerSize{};
  bool camberBreaksOnTouch{};
  bool paintBreaksOnTouch{};
  // The paint stroke over the car, canvas units from the screen's centre.
  std::array<engine::Vector2, 6> paintStroke{};
  std::string hoodKey, doorKey, camberKey, spoilerKey, paintKey, pumpKey;
};

void RegisterGarageTutorLoader();
const GarageTutorSettings& GarageTutor();

// Names the tests and the driver find the hints by; each is followed by its stage's word.
namespace garage_tutor_names {
inline constexpr const char* kTutorPrefix = "FingerTutor_";  // the tutor, on the stage's panel
inline constexpr const char* kFingerPrefix = "TutorFinger_";  // the finger graphic
inline constexpr const char* kHood = "Hood";
inline constexpr const char* kDoor = "Door";
inline constexpr const char* kCamber = "Camber";
inline constexpr const char* kSpoiler = "Spoiler";
inline constexpr const char* kPaint = "Paint";
inline constexpr const char* kPump = "Pump";
}  // namespace garage_tutor_names

// Puts the hints on the panels of the stages that have one: the hood and door repair buttons, the
// camber slider, the spoiler row and the paint row.
void AddGarageFingerTutors(engine::Engine& e, const std::vector<Assets::Core::TuningState::TuningStateBase*>& stages);

// The tyre pumping hint: a press held on pressSpot (a UI element or a 3D object), on the stage's panel
// stageCanvas. Returns the tutor, or nullptr without a panel.
IdleByTovrin::GameLogic::Tutor::Tutor* AddPumpFingerTutor(engine::Engine& e, engine::Transform* stageCanvas,
                                                          engine::Transform* pressSpot);

}  // namespace content
