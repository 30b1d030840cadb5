/*
 * Keeps its own object, and the arrows under it, across scene loads.
 */
#include "game/tutorial/arrows_container.h"

#include "engine/core/engine.h"

namespace BorderArrows {

void ArrowsContainer::Awake() { gameObject()->engine()->DontDestroyOnLoad(gameObject()); }

}  // namespace BorderArrows
