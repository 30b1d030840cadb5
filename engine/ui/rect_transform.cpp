/*
 * Works out where UI elements land on the screen. A query walks from the element up to its root
 * canvas, or to the top of the hierarchy when there is none, and composes the frames on the way
 * back down, each built from its parent's. No frame is cached here, so a changed anchor, scale or
 * parent shows in the next query, and its cost grows with depth.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace ui_detail {

Frame ScreenFrame() {
  const Input& in = Input::Instance();
  Frame f;
  f.local = {0, 0, static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
  return f;
}

Frame CanvasFrame(const Canvas& canvas) {
  // The canvas's own anchors are ignored: it always covers the screen, pivot at the bottom-left.
  Frame f;
  const float s = canvas.scaleFactor();
  f.scale = {s, s};
  f.local = {0, 0, canvas.size().x, canvas.size().y};
  return f;
}

Frame ChildFrame(const Frame& parent, const RectTransform& rt) {
  const Rect& p = parent.local;
  const Vector2 aMin = p.min() + rt.anchorMin * p.size();
  const Vector2 aMax = p.min() + rt.anchorMax * p.size();
  // With a parent 200 wide and anchors 0 to 1, a sizeDelta of -40 gives a width of 160; -250 would
  // give -50 and is held at 0.
  const Vector2 size = glm::max(aMax - aMin + rt.sizeDelta, Vector2(0, 0));
  // The pivot also picks the reference point within the anchors' span: over a span from 0 to 200,
  // pivot 0.5 and anchoredPosition 10 put the pivot at 110.
  const Vector2 pivotInParent = aMin + (aMax - aMin) * rt.pivot + rt.anchoredPosition;
  const Vector3& ls = rt.transform().localScale();
  Frame f;
  f.origin = parent.origin + parent.scale * pivotInParent;
  // The element's own scale enters here but not the origin above, so scaling it leaves its pivot
  // in place while its rectangle and children grow around it.
  f.scale = parent.scale * Vector2(ls.x, ls.y);
  f.local = {-rt.pivot.x * size.x, -rt.pivot.y * size.y, size.x, size.y};
  return f;
}

Canvas* RootCanvasOf(const GameObject* go) {
  Canvas* found = nullptr;
  // The walk doesn't stop at the first canvas it meets: a later find replaces it, so a nested
  // canvas is laid out like an ordinary element.
  for (const Transform* t = &go->transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

namespace {
// Recursion from the leaf; each level checks only whether it is the root canvas itself.
Frame FrameOf(const GameObject* go, const Canvas* root) {
  // Ending at the root canvas keeps whatever lies above it out of the layout.
  if (root && root->gameObject() == go) return CanvasFrame(*root);
  const Transform* parent = go->transform().parent();
  Frame pf = parent ? FrameOf(parent->gameObject(), root) : ScreenFrame();
  const RectTransform* rt = go->GetComponent<RectTransform>();
  return rt ? ChildFrame(pf, *rt) : pf;
}
}  // namespace

Frame FrameOf(const GameObject* go) { return FrameOf(go, RootCanvasOf(go)); }

}  // namespace ui_detail

Rect RectTransform::localRect() const { return ui_detail::FrameOf(gameObject()).local; }

Rect RectTransform::screenRect() const { return ui_detail::FrameOf(gameObject()).screen(); }

Rect RectTransform::rect() const {
  Rect r = screenRect();
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1.f;
  return {r.x / s, r.y / s, r.width / s, r.height / s};
}

Vector2 RectTransform::pixelsPerUnit() const { return ui_detail::FrameOf(gameObject()).scale; }

Canvas* RectTransform::canvas() const { return ui_detail::RootCanvasOf(gameObject()); }

Vector2 RectTransform::ScreenToCanvas(Vector2 screenPoint) const {
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1.f;
  const Vector2 screen = c ? c->screenSize() : ui_detail::ScreenFrame().local.size();
  return (screenPoint - screen * 0.5f) / (s > 0 ? s : 1.f);
}

Vector2 RectTransform::canvasPosition() const { return ScreenToCanvas(ui_detail::FrameOf(gameObject()).origin); }

void RectTransform::SetCanvasPosition(Vector2 p) {
  const Transform* parent = transform().parent();
  const Vector2 parentScale = parent ? ui_detail::FrameOf(parent->gameObject()).scale : Vector2(1, 1);
  const Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1.f;
  if (parentScale.x == 0 || parentScale.y == 0) return;
  // The difference is in canvas units: s turns it into pixels, and the parent's scale turns those
  // into the units of anchoredPosition. With s = 2 under a parent at 4 pixels per unit, a move of
  // 10 adds 20 / 4 = 5.
  anchoredPosition += (p - canvasPosition()) * s / parentScale;
}

void RectTransform::StretchToParent(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {-2 * inset, -2 * inset};
}

void RectTransform::PlaceAt(Vector2 anchor, Vector2 size, Vector2 position) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  anchoredPosition = position;
}

GameObject* CreateUIObject(Engine& engine, std::string name, Transform* parent) {
  GameObject* go = engine.CreateGameObject(std::move(name), parent);
  go->AddComponent<RectTransform>();
  return go;
}

}  // namespace engine
