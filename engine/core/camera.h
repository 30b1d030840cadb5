#pragma once
// A perspective camera; the renderer in app/ draws through Camera::main(). Screen space is pixels with
// the origin bottom-left; viewport space is 0..1.
#include "engine/core/object.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 50.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 500.f;
  Vector4 backgroundColor{0.53f, 0.75f, 0.92f, 1.f};
  bool isMain = true;  // the first enabled main camera is Camera::main()

  static Camera* main();

  float aspect() const;
  Matrix4 projectionMatrix() const;
  Matrix4 worldToCameraMatrix() const;  // view matrix with the camera looking along its +z
  // The same matrices from a pose and lens given apart (the render scene keeps a frame end's).
  static Matrix4 Projection(float fieldOfView, float aspect, float nearClip, float farClip);
  static Matrix4 View(const Vector3& position, const Quaternion& rotation);
  // z of the result is the distance in front of the camera (negative behind it).
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;  // screen.z = distance from the camera
  // Ray through a screen point: origin on the near plane, normalised direction.
  void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // The matrices as last worked out: screen-space UI asks for them many times a frame while the camera
  // moves once. Kept apart, not multiplied, so every answer is the same float for float as worked out.
  mutable Matrix4 view_{1};
  mutable uint64_t viewVersion_ = UINT64_MAX;
  mutable Matrix4 projection_{1};
  mutable Vector4 projectionKey_{-1, -1, -1, -1};  // field of view, aspect, near, far
};

}  // namespace engine
