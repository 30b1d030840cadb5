#pragma once
// Sounds, haptics and effects of the yard, added over the built scene by finding its objects by
// component. Called once at the end of the yard's build.
#include <initializer_list>

#include "engine/core/engine.h"

namespace content {

void AddYardFeedback(engine::Engine& engine);
// The yard's button click for every button under the given objects (parts of the HUD, made after the
// yard), kept by owner; nothing when the scene has no yard.
void AddButtonClicks(engine::Engine& engine, engine::GameObject* owner, std::initializer_list<engine::GameObject*> roots);

}  // namespace content
