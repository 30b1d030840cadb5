#pragma once
// An on-screen arrow pointing at a place in the world. While the place is off screen (or behind the
// camera) the arrow sits on the screen border, inset by _borderOffset pixels, on the line from the
// screen centre toward the place, turned along that line. While the place is on screen the arrow hides,
// or, with _viewInScreen, stands over the place once it is outside the central zone.
//
// Placed only in frames that are drawn (headless, the pivot stays where it was). Screen sizes are taken
// once, when the arrow is created. Positions are pixels from the bottom-left
// corner divided by the canvas scale: the pivot's anchored position when it is a UI element (anchored
// at its parent's bottom-left corner), its local position otherwise.
#include "engine/core/camera.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace BorderArrows {

class BorderArrow : public engine::Component {
 public:
  engine::TransformRef _arrowPivot;
  float _borderOffset = 0.f;
  float _centerOffZone = 0.f;  // fraction of _screenXh squared
  bool _viewInScreen = false;
  engine::Ref<engine::Camera> _canvasCamera;  // the main camera when unset
  engine::Ref<engine::RectTransform> _canvasRect;
  float _screenYh = 0.f;
  float _screenXh = 0.f;
  float _screenTg = 0.f;
  engine::Vector2 _center{0.f, 0.f};

  engine::Transform* Target() const { return _target.get(); }
  void SetTarget(engine::Transform* target) { _target = target; }

  void Awake() override { Setup(); }
  void LateUpdate() override;

  void Setup();
  // A projected point (pixels, z the depth) as the 2D point the border logic works on: behind the
  // camera both coordinates are negated.
  engine::Vector2 TranslateToVector2(const engine::Vector3& screenPoint) const;
  bool IsInScreen(const engine::Vector2& relative) const;
  void SetBorderPos(const engine::Vector2& relative);
  void SetScreenPos(const engine::Vector2& relative);

  // Pixels per canvas unit on each axis; 1 without a canvas rectangle.
  engine::Vector2 CanvasScale() const;

 private:
  void PlacePivot(const engine::Vector2& canvasPosition);
  void TurnPivot(const engine::Vector2& relative);

  engine::TransformRef _target;
};

}  // namespace BorderArrows
