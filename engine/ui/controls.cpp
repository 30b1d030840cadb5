/*
 * Turns pointer events into button tints and clicks, slider values and scrolled content. Buttons
 * and sliders act only while their own flag, their active state and all enabled groups above them
 * allow it. Slider input funnels through Set, which constrains, stores, redraws and then notifies.
 * Scrolling converts screen pixels into the content's position units, moves it, then pulls it back
 * to the view's edges.
 */
#include "engine/ui/controls.h"

#include <cmath>

#include "engine/render/render_scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"

namespace engine {

// --- Button --------------------------------------------------------------------------------------------

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject());
}

void Button::Awake() {
  // A graphic assigned beforehand wins over the one on the same object.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  ApplyTint();
}

void Button::OnDisable() {
  // A press that was under way when the button went away must not resume when it comes back.
  pressed_ = hovered_ = false;
  ApplyTint();
}

void Button::LateUpdate() {
  // Interactability can change with no pointer event, for instance through a group higher up, so
  // the tint is worked out again here.
  if (RenderScene::Drawing(*gameObject()->engine())) ApplyTint();
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  // disabledColor is for a button that is active but blocked. One that is itself inactive or
  // disabled takes the other branch.
  if (!IsInteractable() && isActiveAndEnabled())
    g->tint = disabledColor;
  else
    g->tint = isPressed() ? pressedColor : normalColor;
}

void Button::OnPointerEnter(const PointerEventData&) {
  hovered_ = true;
  ApplyTint();
}

void Button::OnPointerExit(const PointerEventData&) {
  hovered_ = false;
  ApplyTint();
}

void Button::OnPointerDown(const PointerEventData&) {
  pressed_ = true;
  ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
  // Checked at the click, so a button blocked between press and release raises nothing.
  if (IsInteractable()) onClick.Raise();
}

// --- Slider --------------------------------------------------------------------------------------------

bool Slider::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::IsInteractable(gameObject());
}

float Slider::Constrain(float v) const {
  // The bounds may be given in either order.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // clamp would let NaN through, as its comparisons are all false.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  // Rounding can leave the range, so it is clamped again to the whole numbers inside: in 0.5..3.5,
  // 3.5 rounds to 4 and comes back to 3.
  if (wholeNumbers) v = std::clamp(std::round(v), std::ceil(lo), std::floor(hi));
  return v;
}

bool Slider::Set(float v, bool notify) {
  v = Constrain(v);
  const bool changed = v != value_;
  value_ = v;
  // Visuals refresh even for an unchanged value, and before listeners run, so they see the slider
  // already up to date.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Raise(value_);
  return changed;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0;
  // Works for a reversed range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Clamp01(t)); }

void Slider::UpdateVisuals() {
  if (RectTransform* fill = fillRect.get()) fill->anchorMax.x = normalizedValue();
}

void Slider::SetFromPointer(Vector2 p) {
  // The fill's anchor is a fraction of its parent, so the parent's frame is measured when it has a
  // RectTransform; the slider's own frame is the fallback.
  Rect area = ui_detail::FrameOf(gameObject()).screen();
  if (RectTransform* fill = fillRect.get())
    if (Transform* parent = fill->transform().parent(); parent && parent->gameObject()->GetComponent<RectTransform>())
      area = ui_detail::FrameOf(parent->gameObject()).screen();
  if (area.width <= 0) return;
  // With the area at x 100 and 200 wide, a pointer at 150 gives 0.25. Pointers beyond either end
  // clamp to 0 or 1.
  SetNormalizedValue((p.x - area.x) / area.width);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

// --- ScrollRect ----------------------------------------------------------------------------------------

namespace {
// Screen pixels per unit of anchoredPosition: the scale of the content's parent.
Vector2 PositionScale(const RectTransform& content) {
  const Transform* parent = content.transform().parent();
  Vector2 s = parent ? ui_detail::FrameOf(parent->gameObject()).scale : Vector2(1, 1);
  // Callers divide by this, so a zero scale becomes 1.
  if (s.x == 0) s.x = 1;
  if (s.y == 0) s.y = 1;
  return s;
}
}  // namespace

void ScrollRect::ClampContent() {
  RectTransform* c = content.get();
  if (!c) return;
  const Rect view = ui_detail::FrameOf(gameObject()).screen();
  const Rect r = c->screenRect();
  Vector2 shift{0, 0};
  // Content that fits sticks to the xMin edge; wider content may not leave a gap at either side. A
  // view of 0..100 with content at -250..50 shifts by +50.
  if (horizontal) {
    if (r.width <= view.width || r.xMin() > view.xMin())
      shift.x = view.xMin() - r.xMin();
    else if (r.xMax() < view.xMax())
      shift.x = view.xMax() - r.xMax();
  }
  // Vertically the resting edge is yMax: content at 40..80 in a view of 0..100 moves by +20.
  if (vertical) {
    if (r.height <= view.height || r.yMax() < view.yMax())
      shift.y = view.yMax() - r.yMax();
    else if (r.yMin() > view.yMin())
      shift.y = view.yMin() - r.yMin();
  }
  c->anchoredPosition += shift / PositionScale(*c);
}

void ScrollRect::OnBeginDrag(const PointerEventData&) { dragging_ = true; }

void ScrollRect::OnDrag(const PointerEventData& e) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 move = e.delta / PositionScale(*c);
  if (!horizontal) move.x = 0;
  if (!vertical) move.y = 0;
  c->anchoredPosition += move;
  // Clamping follows the move because it measures the content's new rectangle.
  ClampContent();
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

}  // namespace engine
