#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {
// In enable order, which breaks sortOrder ties.
std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
}  // namespace

void Canvas::OnEnable() { Enabled().push_back(this); }
void Canvas::OnDisable() { std::erase(Enabled(), this); }

void Canvas::SetScreenSize(int width, int height) {
  overrideSize_ = true;
  overrideW_ = std::max(width, 1);
  overrideH_ = std::max(height, 1);
}

Vector2 Canvas::screenSize() const {
  if (overrideSize_) return {static_cast<float>(overrideW_), static_cast<float>(overrideH_)};
  const Input& in = Input::Instance();
  return {static_cast<float>(std::max(in.screenWidth(), 1)), static_cast<float>(std::max(in.screenHeight(), 1))};
}

float Canvas::scaleFactor() const {
  const Vector2 screen = screenSize();
  const float refW = referenceResolution.x > 0 ? referenceResolution.x : 1.f;
  const float refH = referenceResolution.y > 0 ? referenceResolution.y : 1.f;
  const float logW = std::log2(screen.x / refW);
  const float logH = std::log2(screen.y / refH);
  const float m = Clamp01(matchWidthOrHeight);
  return std::exp2(logW + (logH - logW) * m);
}

Vector2 Canvas::size() const { return screenSize() / scaleFactor(); }

bool Canvas::isRootCanvas() const { return ui_detail::RootCanvasOf(gameObject()) == this; }

void Canvas::CollectDrawList(std::vector<const Graphic*>& out) const {
  out.clear();
  auto visit = [&out](GameObject* go, const ui_detail::WalkState& s) {
    if (s.alpha <= 0) return false;
    for (const auto& c : go->components())
      if (auto* g = TypeCast<const Graphic>(c.get()); g && g->isActiveAndEnabled()) out.push_back(g);
    return true;
  };
  ui_detail::WalkCanvas(*this, visit);
}

void Canvas::CollectActive(std::vector<Canvas*>& out, const Engine* engine) {
  out.clear();
  for (Canvas* c : Enabled()) {
    if (engine && c->gameObject()->engine() != engine) continue;
    if (!c->isActiveAndEnabled() || c->gameObject()->isDestroying() || !c->isRootCanvas()) continue;
    // Insertion keeps equal orders in enable order and does not allocate beyond out's capacity.
    auto at = std::upper_bound(out.begin(), out.end(), c->sortOrder,
                               [](int order, const Canvas* other) { return order < other->sortOrder; });
    out.insert(at, c);
  }
}

// --- CanvasGroup ---------------------------------------------------------------------------------------

namespace {
template <class F>
void ForEachGroupAbove(const GameObject* go, F&& f) {
  // Enabled groups count even on inactive objects, so a hidden panel reports what it will show as.
  for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (auto* g = TypeCast<const CanvasGroup>(c.get()); g && g->enabled()) f(*g);
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
  float a = 1;
  ForEachGroupAbove(go, [&a](const CanvasGroup& g) { a *= Clamp01(g.alpha); });
  return a;
}

bool CanvasGroup::IsInteractable(const GameObject* go) {
  bool on = true;
  ForEachGroupAbove(go, [&on](const CanvasGroup& g) { on = on && g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
  bool on = true;
  ForEachGroupAbove(go, [&on](const CanvasGroup& g) { on = on && g.blocksRaycasts; });
  return on;
}

Canvas* CreateCanvas(Engine& engine, std::string name, int sortOrder) {
  GameObject* go = engine.CreateGameObject(std::move(name));
  go->AddComponent<RectTransform>();
  Canvas* c = go->AddComponent<Canvas>();
  c->sortOrder = sortOrder;
  return c;
}

}  // namespace engine
