#pragma once
// The player character's root component. Zones recognise the character by this component on the
// collider that enters them. Every frame it turns the joystick into a horizontal world direction as
// seen from the camera and hands it to the mover.
#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/characters/agent_mover.h"

namespace Internal::Infrastructure::Services::Input {
class IInputService;
}

namespace IdleByTovrin::GameLogic {

class Player : public engine::Component {
 public:
  // Within 0.1 of the stick's centre counts as no input.
  static constexpr float kDeadZoneSqr = 0.01f;
  static constexpr float kMinHorizontalLength = 0.00001f;

  engine::Ref<AgentMover> _mover;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The world direction the stick asks for under the given camera rotation; zero inside the dead zone.
  // The deflection beyond the dead zone never scales it: the character always walks at full speed.
  static engine::Vector3 DirectionFromAxis(const engine::Vector2& axis, const engine::Quaternion& cameraRotation);
  // The stick is read as if from above, screen-up being world forward, while the scene has no camera.
  static engine::Quaternion FallbackCameraRotation();

 private:
  engine::Quaternion CameraRotation();

  Internal::Infrastructure::Services::Input::IInputService* _inputService = nullptr;
  engine::Ref<engine::Camera> _camera;
};

}  // namespace IdleByTovrin::GameLogic
