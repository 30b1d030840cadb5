#pragma once
// The screen-border arrow and the canvas that holds the arrows, by resource path.
#include "engine/core/engine.h"

namespace content {

void RegisterArrowPrefabs(engine::Engine& engine);

}  // namespace content
