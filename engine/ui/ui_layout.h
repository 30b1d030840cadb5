#pragma once
// Layout arithmetic and the hierarchy walk shared by the UI components and the event system.
// Internal to engine/ui.
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui_detail {

// Maps one element's local units to the screen.
struct Frame {
  Vector2 origin{0, 0};  // screen position of the pivot, pixels
  Vector2 scale{1, 1};   // pixels per local unit
  Rect local;            // own rectangle relative to the pivot, local units

  Rect screen() const {
    Vector2 a = origin + scale * local.min();
    Vector2 b = origin + scale * local.max();
    // A negative scale mirrors the rectangle; it still covers the same pixels.
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
  }
};

Frame ScreenFrame();
Frame CanvasFrame(const Canvas& canvas);
Frame ChildFrame(const Frame& parent, const RectTransform& rt);
// Walks up to the root canvas; an object without a RectTransform passes its parent's frame on.
Frame FrameOf(const GameObject* go);
// The topmost Canvas on the way up from go (go included).
Canvas* RootCanvasOf(const GameObject* go);

struct WalkState {
  Frame frame;
  float alpha = 1;  // product of the groups down to here
  bool blocksRaycasts = true;
  bool interactable = true;
};

inline void ApplyGroup(const CanvasGroup& g, WalkState& s) {
  if (!g.isActiveAndEnabled()) return;
  s.alpha *= Clamp01(g.alpha);
  s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
  s.interactable = s.interactable && g.interactable;
}

inline void ApplyGroups(const GameObject* go, WalkState& s) {
  for (const auto& c : go->components())
    if (auto* g = TypeCast<const CanvasGroup>(c.get())) ApplyGroup(*g, s);
}

// Pre-order over the active subtree (parent before children, siblings in order: back to front).
// visit(GameObject*, const WalkState&) returns whether to go into the object's children. The visitor
// must not change the hierarchy.
template <class Visit>
void WalkChildren(GameObject* go, const WalkState& state, Visit& visit) {
  const Transform& t = go->transform();
  for (size_t i = 0; i < t.childCount(); ++i) {
    GameObject* child = t.GetChild(i)->gameObject();
    if (!child->activeInHierarchy() || child->isDestroying()) continue;
    WalkState s = state;
    if (const RectTransform* rt = child->GetComponent<RectTransform>()) s.frame = ChildFrame(state.frame, *rt);
    ApplyGroups(child, s);
    if (visit(child, s)) WalkChildren(child, s, visit);
  }
}

template <class Visit>
void WalkCanvas(const Canvas& canvas, Visit& visit) {
  GameObject* root = canvas.gameObject();
  if (!root->activeInHierarchy() || root->isDestroying()) return;
  WalkState s;
  s.frame = CanvasFrame(canvas);
  // Groups above the canvas count too, as they do for CanvasGroup::EffectiveAlpha.
  for (const Transform* t = &root->transform(); t; t = t->parent()) ApplyGroups(t->gameObject(), s);
  if (visit(root, s)) WalkChildren(root, s, visit);
}

}  // namespace engine::ui_detail
