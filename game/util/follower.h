#pragma once
// Chasing another object's pose, and facing the camera. Placed on objects in scenes; no code calls them.
#include "engine/core/camera.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

namespace Internal::Utils {

enum class UpdateMode : int32_t { FIXEDUPDATE = 0, UPDATE = 1, LATEUPDATE = 2 };
enum class FollowMode : int32_t { LERP = 0, SLERP = 1, SLERPUNCLAMPED = 2, MOVETOWARDS = 3 };

class Follower : public engine::Component {
 public:
  engine::TransformRef _followTarget;
  UpdateMode _updateMode = UpdateMode::UPDATE;
  FollowMode _followMode = FollowMode::LERP;
  bool _isMove = true;
  bool _isRotate = false;
  float _speed = 1.f;
  float _maxDeltaPos = 0.f;
  float _maxDeltaRot = 0.f;

  void Awake() override { _transform = &transform(); }
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;

  // One chase step over dt seconds.
  void Step(float dt);

 private:
  engine::Transform* _transform = nullptr;
};

class ToCameraRotator : public engine::Component {
 public:
  bool _updateRotation = false;

  void Start() override;
  void LateUpdate() override;
  void RefreshRotation();

 private:
  engine::Ref<engine::Camera> _camera;
  engine::Transform* _transform = nullptr;
};

}  // namespace Internal::Utils
