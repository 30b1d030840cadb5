/*
 * Makes border arrows under one shared container, which is instantiated when Parent finds none
 * usable and reused afterwards.
 */
#include "game/tutorial/border_arrow_factory.h"

#include "game/tutorial/border_arrow.h"

namespace BorderArrows {

engine::Transform* BorderArrowFactory::Parent() const {
  engine::Transform* parent = _parent.get();
  // A container queued for destruction would take the new arrow down with it.
  return parent && !parent->gameObject()->isDestroying() ? parent : nullptr;
}

// Gives nullptr without an asset provider, or when either template yields no object or the arrow's
// has no BorderArrow.
BorderArrow* BorderArrowFactory::CreateArrow() {
  if (!_assetProvider) return nullptr;
  engine::Transform* parent = Parent();
  if (!parent) {
    engine::GameObject* container = _assetProvider->Instantiate(ArrowsContainerPath);
    if (!container) return nullptr;
    parent = &container->transform();
    // Remembered before the arrow is made, so the container is reused even if that fails.
    _parent = parent;
  }
  engine::GameObject* arrow = _assetProvider->Instantiate(BorderArrowPath, parent);
  return arrow ? arrow->GetComponentInChildren<BorderArrow>(true) : nullptr;
}

}  // namespace BorderArrows
