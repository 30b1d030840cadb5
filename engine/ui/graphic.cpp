/*
 * Works out a graphic's screen rectangle and its colour after tint and group alpha, plus the
 * filled or aspect-fitted part of an image's rectangle.
 */
#include "engine/ui/graphic.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"

namespace engine {

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

Rect Graphic::screenRect() const { return ui_detail::FrameOf(gameObject()).screen(); }

Vector4 Graphic::EffectiveColor() const {
  Vector4 c = color * tint;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

Rect Image::FilledPart(const Rect& r) const {
  // A radial fill keeps the whole rectangle. Horizontally, 0.25 of a 200-wide one with fillOrigin
  // 1 keeps the right 50.
  if (type != ImageType::Filled || fillMethod == FillMethod::Radial360) return r;
  const float f = fillAmount_;
  if (fillMethod == FillMethod::Horizontal) {
    const float w = r.width * f;
    return {fillOrigin == 1 ? r.xMax() - w : r.x, r.y, w, r.height};
  }
  const float h = r.height * f;
  return {r.x, fillOrigin == 1 ? r.yMax() - h : r.y, r.width, h};
}

Rect Image::FitAspect(const Rect& r, float aspect) {
  if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
  // Tries full width first: aspect 2 in 100 by 40 gives height 50, too tall, so it becomes 80 by
  // 40, inset 10 each side.
  float w = r.width, h = r.width / aspect;
  if (h > r.height) {
    h = r.height;
    w = h * aspect;
  }
  return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

Vector2 AlignmentPoint(TextAnchor a) {
  // Relies on row-by-row numbering from 0: 5 gives (1, 0.5).
  const int i = static_cast<int>(a);
  // Rows run upper, middle, lower; columns left, centre, right.
  return {0.5f * static_cast<float>(i % 3), 1.f - 0.5f * static_cast<float>(i / 3)};
}

}  // namespace engine
