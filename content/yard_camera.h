#pragma once
// The yard's view: the camera rig follows the player as a virtual camera, backs away as the stack on
// the player's back grows, and shakes when something is bought. Tuning in assets/Yard/Camera.json; its
// ranges and units are in the field table of yard_camera.cpp.
#include "engine/core/engine.h"

namespace content {

struct YardCameraSettings {
  static constexpr const char* Path = "Yard/Camera";
  int priority{};           // zoom views of machines sit above it
  int previewPriority{};    // the look at a newly bought machine or the worker's board, above every other view
  // That look is taken from this high above and this far behind the point between the machine and its
  // purchase zone: far enough back that both, and the worker on the zone, are in the frame.
  float previewHeight{};
  float previewBack{};
  float followDamping{};    // the rig trails a walking player slightly
  float blendTime{};        // between two views (the zoom of an upgrade popup and back)
  float baseDistance{};     // the eye's depth behind the player with nothing carried
  float pitch{};            // the rig looks down; steeper keeps the worker clear of a tall stack
  float fieldOfView{};      // vertical; a portrait screen needs it wide to see a machine beside the worker
  float distanceStep{};     // further back per carried item
  float changeTime{};       // an ease to a new distance
  // Fraction of the remaining gap closed per frame, from the start to the end of an ease.
  float changeFractionStart{};
  float changeFractionEnd{};
  float shakeAmplitude{};
  float shakeFrequency{};
  float shakeDuration{};
  // Saved machines and levels replay their state at start; nothing bought shakes before this.
  float shakeArmDelay{};
};

// Registered by the start-up asset check; YardCamera() also registers it when it was not.
void RegisterYardCameraLoader();
const YardCameraSettings& YardCamera();

// Turns the yard's "CameraRig" (child "Main Camera") into a virtual-camera follow of "Player" with a
// distance that follows "PlayerStack", and a shake on every purchase. Call once the yard's player, rig
// and machines are built.
void AddYardCamera(engine::Engine& engine);

}  // namespace content
