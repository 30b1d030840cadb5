/*
 * Once a frame the stick is read, rotated by the camera, flattened to the ground and passed to the
 * mover as a unit or zero vector. The input service and the camera are looked up early and again
 * while missing, so neither has to exist when the character is created.
 */
#include "game/characters/player.h"

#include "engine/core/camera.h"
#include "game/characters/agent_mover.h"
#include "game/infrastructure/input/input_service.h"
#include "game/infrastructure/services/all_services.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::Input::IInputService;

void Player::Awake() { _inputService = AllServices::Instance().Single<IInputService>(); }

void Player::Start() { _camera = engine::Camera::main(); }

engine::Quaternion Player::FallbackCameraRotation() { return engine::Euler(90.f, 0.f, 0.f); }

engine::Quaternion Player::CameraRotation() {
  // A camera made after the character started (or a replaced one) is picked up on the next frame.
  if (!_camera) _camera = engine::Camera::main();
  if (engine::Camera* camera = _camera.get()) return camera->transform().rotation();
  return FallbackCameraRotation();
}

engine::Vector3 Player::DirectionFromAxis(const engine::Vector2& axis, const engine::Quaternion& cameraRotation) {
  if (axis.x * axis.x + axis.y * axis.y <= kDeadZoneSqr) return engine::Vec3::zero;
  // The stick's y follows the camera's up axis, not its view axis, so it still has a horizontal
  // part under a camera looking straight down.
  engine::Vector3 world = cameraRotation * engine::Vector3(axis.x, axis.y, 0.f);
  world.y = 0.f;
  const float length = engine::Magnitude(world);
  // Under a level camera the up axis is vertical and a stick pushed straight up leaves nothing
  // horizontal; this avoids dividing by that near-zero length.
  if (length <= kMinHorizontalLength) return engine::Vec3::zero;
  // Under the fallback rotation a stick at (0.3, 0.4) gives (0.3, 0, 0.4), length 0.5, and so
  // (0.6, 0, 0.8).
  return world / length;
}

void Player::Update() {
  AgentMover* mover = _mover.get();
  if (!mover) return;
  // A registry filled after the character was built is still found.
  if (!_inputService) _inputService = AllServices::Instance().Single<IInputService>();
  const engine::Vector2 axis = _inputService ? _inputService->Axis() : engine::Vector2(0.f, 0.f);
  // The same test as in DirectionFromAxis, made early to spare the camera lookup. Zero is still
  // sent, so a released stick does not leave the mover with its last direction.
  if (axis.x * axis.x + axis.y * axis.y <= kDeadZoneSqr) {
    mover->Move(engine::Vec3::zero);
    return;
  }
  mover->Move(DirectionFromAxis(axis, CameraRotation()));
}

}  // namespace IdleByTovrin::GameLogic
