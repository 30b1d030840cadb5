#include "content/arrows_content.h"

#include "engine/render/sprites.h"
#include "engine/ui/ui.h"
#include "game/tutorial/arrows_container.h"
#include "game/tutorial/border_arrow.h"
#include "game/tutorial/border_arrow_factory.h"

namespace content {

namespace {

using BorderArrows::ArrowsContainer;
using BorderArrows::BorderArrow;
using BorderArrows::BorderArrowFactory;

// The look of a tutorial arrow: a margin of about an arrow's width from the screen edge; it hides while
// its place is on screen.
constexpr float kBorderOffset = 70.f;    // screen pixels
constexpr float kCenterOffZone = 0.25f;  // of half the inset width, squared; used only with kViewInScreen
constexpr bool kViewInScreen = false;
constexpr float kArrowSize = 96.f;       // canvas units
constexpr int kSortOrder = 500;          // over the HUD, under the loading curtain

engine::GameObject* BuildContainer(engine::Engine& e) {
  engine::Canvas* canvas = engine::CreateCanvas(e, "ArrowsContainer", kSortOrder);
  engine::GameObject* go = canvas->gameObject();
  go->AddComponent<ArrowsContainer>();
  return go;
}

engine::GameObject* BuildArrow(engine::Engine& e) {
  engine::GameObject* root = engine::CreateUIObject(e, "BorderArrow");
  // Spans the container, so the pivot's position from the bottom-left corner is the screen's.
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  engine::GameObject* pivot = engine::CreateUIObject(e, "Pivot", &root->transform());
  auto* rect = pivot->GetComponent<engine::RectTransform>();
  rect->anchorMin = rect->anchorMax = engine::Anchors::BottomLeft;
  rect->pivot = engine::Anchors::Center;
  rect->sizeDelta = {kArrowSize, kArrowSize};
  auto* image = pivot->AddComponent<engine::Image>();
  image->sprite = engine::Sprites::Arrow;
  image->color = {1.f, 0.82f, 0.18f, 1.f};
  image->preserveAspect = true;
  image->raycastTarget = false;  // a hint, never in the way of a tap
  auto* arrow = root->AddComponent<BorderArrow>();
  arrow->_arrowPivot = &pivot->transform();
  arrow->_borderOffset = kBorderOffset;
  arrow->_centerOffZone = kCenterOffZone;
  arrow->_viewInScreen = kViewInScreen;
  return root;
}

}  // namespace

void RegisterArrowPrefabs(engine::Engine& e) {
  e.RegisterPrefab(BorderArrowFactory::ArrowsContainerPath, BuildContainer);
  e.RegisterPrefab(BorderArrowFactory::BorderArrowPath, BuildArrow);
}

}  // namespace content
