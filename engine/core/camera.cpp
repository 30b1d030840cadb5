/*
 * Converts points between world, viewport and screen space, and picks the main camera from a
 * per-Engine list that cameras join on enable and leave on disable. World to screen goes through
 * the view and projection matrices, each worked out again only when its inputs change. The way
 * back uses neither matrix: it builds a ray from the field of view and the object's pose.
 */
#include "engine/core/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/screen.h"

namespace engine {

namespace {
// One Engine's enabled cameras, in enable order.
struct EnabledCameras {
  explicit EnabledCameras(Engine&) {}
  std::vector<Camera*> list;
};
}  // namespace

void Camera::OnEnable() { gameObject()->engine()->Module<EnabledCameras>().list.push_back(this); }
void Camera::OnDisable() {
  if (auto* enabled = gameObject()->engine()->FindModule<EnabledCameras>()) std::erase(enabled->list, this);
}

// Null when there is no current Engine or no enabled camera has isMain set.
Camera* Camera::main() {
  const Engine* engine = Engine::TryCurrent();
  if (const EnabledCameras* enabled = engine ? engine->FindModule<EnabledCameras>() : nullptr)
    for (Camera* c : enabled->list)
      if (c->isMain) return c;
  return nullptr;
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

Matrix4 Camera::Projection(float fov, float aspect, float nearClip, float farClip) {
  // Our view space looks along +z (left-handed); flip z into GL's right-handed clip convention.
  Matrix4 p = glm::perspective(fov * kDeg2Rad, aspect, nearClip, farClip);
  // After the flip clip.w equals the view-space z, so it is positive in front of the camera;
  // WorldToViewportPoint relies on that sign.
  return p * glm::scale(Matrix4(1), Vector3(1, 1, -1));
}

Matrix4 Camera::View(const Vector3& position, const Quaternion& rotation) {
  return glm::inverse(glm::translate(Matrix4(1), position) * glm::mat4_cast(rotation));
}

Matrix4 Camera::projectionMatrix() const {
  const Vector4 key{fieldOfView, aspect(), nearClipPlane, farClipPlane};
  // The lens fields are public and the aspect follows the screen, so a change shows up only by
  // comparing all four values.
  if (key != projectionKey_) {
    projection_ = Projection(fieldOfView, key.y, nearClipPlane, farClipPlane);
    projectionKey_ = key;
  }
  return projection_;
}

Matrix4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  if (t.version() != viewVersion_) {
    view_ = View(t.position(), t.rotation());
    viewVersion_ = t.version();
  }
  return view_;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& w) const {
  Vector4 view = worldToCameraMatrix() * Vector4(w, 1);
  Vector4 clip = projectionMatrix() * view;
  // A point level with the camera has no projection; the centre of the viewport stands in for a
  // division by nearly zero.
  if (std::abs(clip.w) < 1e-8f) return {0.5f, 0.5f, view.z};
  Vector3 ndc = Vector3(clip) / clip.w;
  if (clip.w < 0) ndc = -ndc;  // behind the camera: mirror so border logic sees the right side
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
  Vector3 v = WorldToViewportPoint(w);
  return {v.x * Screen::width(), v.y * Screen::height(), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
  Vector3 o, d;
  ScreenPointToRay({s.x, s.y}, o, d);
  Vector3 camPos = transform().position();
  Vector3 fwd = transform().forward();
  float along = Dot(d, fwd);
  // s.z is depth along the view axis, not length along the ray. For a ray 60 degrees off the axis,
  // along is 0.5, so a depth of 10 needs 20 units of ray.
  return camPos + d * (along > 1e-6f ? s.z / along : s.z);
}

void Camera::ScreenPointToRay(const Vector2& s, Vector3& origin, Vector3& direction) const {
  // Pixels to -1..1: at a width of 800, x = 600 gives 0.5.
  float x = s.x / Screen::width() * 2 - 1;
  float y = s.y / Screen::height() * 2 - 1;
  float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  Vector3 local{x * tanHalf * aspect(), y * tanHalf, 1};
  direction = Normalized(transform().rotation() * local);
  origin = transform().position() + direction * nearClipPlane;
}

}  // namespace engine
