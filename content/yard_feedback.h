#pragma once
// Sounds, haptics and effects of the yard, added over the built scene by finding its objects by
// component. Called once at the end of the yard's build.
#include "engine/core/engine.h"

namespace content {

void AddYardFeedback(engine::Engine& engine);

}  // namespace content
