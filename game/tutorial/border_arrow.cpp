#include "game/tutorial/border_arrow.h"

#include <cmath>
#include <limits>

#include "engine/core/screen.h"
#include "engine/render/render_scene.h"

namespace BorderArrows {

void BorderArrow::Setup() {
  if (engine::Transform* parent = transform().parent())
    _canvasRect = parent->gameObject()->GetComponent<engine::RectTransform>();
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  _screenXh = w * 0.5f - _borderOffset;
  _screenYh = h * 0.5f - _borderOffset;
  _center = engine::Vector2(_borderOffset + _screenXh, _borderOffset + _screenYh);
  _screenTg = _screenYh / _screenXh;
  if (!_canvasCamera) _canvasCamera = engine::Camera::main();
}

engine::Vector2 BorderArrow::CanvasScale() const {
  const engine::RectTransform* rect = _canvasRect.get();
  return rect ? rect->pixelsPerUnit() : engine::Vector2(1.f, 1.f);
}

void BorderArrow::LateUpdate() {
  // Where the arrow stands is only looked at (it never takes a tap), so an unseen frame skips the
  // projection; the next drawn frame places it.
  if (!engine::RenderScene::Drawing(*gameObject()->engine())) return;
  const engine::Transform* target = _target.get();
  // A camera that appears after the arrow (the next scene's) is taken as soon as there is one.
  if (!_canvasCamera) _canvasCamera = engine::Camera::main();
  const engine::Camera* camera = _canvasCamera.get();
  if (!target || !camera) return;
  const engine::Vector2 p = TranslateToVector2(camera->WorldToScreenPoint(target->position()));
  const engine::Vector2 relative = p - _center;
  if (!IsInScreen(relative))
    SetBorderPos(relative);
  else
    SetScreenPos(relative);
}

engine::Vector2 BorderArrow::TranslateToVector2(const engine::Vector3& screenPoint) const {
  engine::Vector2 p(screenPoint.x, screenPoint.y);
  if (screenPoint.z < 0.f) p = -p;
  return p;
}

bool BorderArrow::IsInScreen(const engine::Vector2& r) const {
  return std::fabs(r.x) <= _screenXh && std::fabs(r.y) <= _screenYh;
}

void BorderArrow::SetBorderPos(const engine::Vector2& r) {
  const float a = r.x == 0.f ? std::numeric_limits<float>::max() : std::fabs(r.y) / std::fabs(r.x);
  const float bx = r.x >= 0.f ? 1.f : -1.f;
  const float by = r.y >= 0.f ? 1.f : -1.f;
  float x, y;
  if (a > _screenTg) {
    // Leaves through the top or bottom edge.
    y = by * _screenYh;
    x = bx * _screenYh / a;
  } else {
    // Left or right edge, the exact diagonal included.
    x = bx * _screenXh;
    y = by * a * _screenXh;
  }
  const engine::Vector2 scale = CanvasScale();
  PlacePivot({(x + _center.x) / scale.x, (y + _center.y) / scale.y});
  TurnPivot(r);
}

void BorderArrow::SetScreenPos(const engine::Vector2& r) {
  if (_viewInScreen && r.x * r.x + r.y * r.y >= _screenXh * _screenXh * _centerOffZone) {
    const engine::Vector2 scale = CanvasScale();
    PlacePivot({(r.x + _center.x) / scale.x, (r.y + _center.y) / scale.y});
    TurnPivot(r);
  } else {
    // Far out of view rather than deactivated, so the arrow comes back the frame the place leaves.
    PlacePivot(_center * 10.f);
  }
}

void BorderArrow::PlacePivot(const engine::Vector2& position) {
  engine::Transform* pivot = _arrowPivot.get();
  if (!pivot) return;
  if (auto* rect = pivot->gameObject()->GetComponent<engine::RectTransform>())
    rect->anchoredPosition = position;
  else
    pivot->SetLocalPosition({position.x, position.y, 0.f});
}

void BorderArrow::TurnPivot(const engine::Vector2& r) {
  if (engine::Transform* pivot = _arrowPivot.get())
    pivot->SetRotation(engine::LookRotation({r.x, r.y, 0.f}, {0.f, 0.f, -1.f}));
}

}  // namespace BorderArrows
