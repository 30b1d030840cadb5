/*
 * Keeps a per-Engine list of enabled canvases, works out how screen pixels map to canvas units,
 * and gathers canvases and graphics into draw order. Enabling and disabling a canvas maintains the
 * list. The collectors filter it to roots and, for active canvases, sort by sortOrder at the time
 * of the call. Group queries walk from an object up through its ancestors and combine every
 * enabled group met on the way.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {
// One Engine's enabled canvases, in enable order, which breaks sortOrder ties.
struct EnabledCanvases {
  explicit EnabledCanvases(Engine&) {}
  std::vector<Canvas*> list;
};
}  // namespace

void Canvas::OnEnable() { gameObject()->engine()->Module<EnabledCanvases>().list.push_back(this); }
void Canvas::OnDisable() {
  // FindModule can give null, in which case there is no list to leave.
  if (auto* enabled = gameObject()->engine()->FindModule<EnabledCanvases>()) std::erase(enabled->list, this);
}

void Canvas::SetScreenSize(int width, int height) {
  overrideSize_ = true;
  // At least one pixel each way, so the logarithms in scaleFactor stay finite.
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
  const Vector4 key{screen.x, screen.y, referenceResolution.x, referenceResolution.y};
  // The key starts at -1 and a screen side is at least 1, so the first call always computes. The
  // reference and match fields are public and can change without notice, hence the comparison on
  // each call.
  if (key == scaleKey_ && matchWidthOrHeight == scaleMatch_) return scale_;
  scaleKey_ = key;
  scaleMatch_ = matchWidthOrHeight;
  const float refW = referenceResolution.x > 0 ? referenceResolution.x : 1.f;
  const float refH = referenceResolution.y > 0 ? referenceResolution.y : 1.f;
  const float logW = std::log2(screen.x / refW);
  const float logH = std::log2(screen.y / refH);
  const float m = Clamp01(matchWidthOrHeight);
  // Blends exponents, not factors. With a 1080x1920 reference, a 2160x1920 screen and a match of
  // 0.5, logW is 1 and logH is 0, giving 2^0.5, about 1.41, where a plain average would give 1.5.
  scale_ = std::exp2(logW + (logH - logW) * m);
  return scale_;
}

Vector2 Canvas::size() const { return screenSize() / scaleFactor(); }

bool Canvas::isRootCanvas() const { return ui_detail::RootCanvasOf(gameObject()) == this; }

void Canvas::CollectDrawList(std::vector<const Graphic*>& out) const {
  out.clear();
  auto visit = [&out](GameObject* go, const ui_detail::WalkState& s) {
    // Returning false keeps the walk out of this subtree, whose graphics would be invisible.
    if (s.alpha <= 0) return false;
    for (const auto& c : go->components())
      if (auto* g = TypeCast<const Graphic>(c.get()); g && g->isActiveAndEnabled()) out.push_back(g);
    return true;
  };
  ui_detail::WalkCanvas(*this, visit);
}

namespace {
// Insertion keeps equal orders in enable order and does not allocate beyond out's capacity.
void InsertIfActive(std::vector<Canvas*>& out, Canvas* c) {
  if (!c->isActiveAndEnabled() || c->gameObject()->isDestroying()) return;
  // upper_bound lands after equal orders: adding another 0 to orders 0, 0, 5 puts it third.
  auto at = std::upper_bound(out.begin(), out.end(), c->sortOrder,
                             [](int order, const Canvas* other) { return order < other->sortOrder; });
  out.insert(at, c);
}
}  // namespace

void Canvas::CollectActive(std::vector<Canvas*>& out, const Engine* engine) {
  out.clear();
  if (!engine) engine = Engine::TryCurrent();
  const EnabledCanvases* enabled = engine ? engine->FindModule<EnabledCanvases>() : nullptr;
  if (!enabled) return;
  for (Canvas* c : enabled->list)
    if (c->isRootCanvas()) InsertIfActive(out, c);
}

// Unlike CollectActive, a null engine yields an empty list here, with no fallback to the current
// one.
void Canvas::CollectRoots(std::vector<Canvas*>& out, const Engine* engine) {
  out.clear();
  const EnabledCanvases* enabled = engine ? engine->FindModule<EnabledCanvases>() : nullptr;
  if (!enabled) return;
  for (Canvas* c : enabled->list)
    if (c->isRootCanvas()) out.push_back(c);
}

void Canvas::SortActive(const std::vector<Canvas*>& roots, std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : roots) InsertIfActive(out, c);
}

// --- CanvasGroup ---------------------------------------------------------------------------------------

namespace {
// Starts at go itself. A null go visits no group, so the queries below return their defaults:
// alpha 1 and true.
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
  // Each alpha is clamped before multiplying, so a group set to 3 counts as 1 and cannot brighten
  // a faded parent.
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
  // Setting the order after the canvas was added is fine, since the enabled list is unsorted and
  // sortOrder is read when collecting.
  c->sortOrder = sortOrder;
  return c;
}

}  // namespace engine
