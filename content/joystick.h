#pragma once
// The HUD's floating joystick, the one steering control of the game.
#include "engine/core/engine.h"

namespace engine {
class FloatingJoystick;
}

namespace content {

// Adds the joystick under canvas (a root Canvas object), behind the canvas's other elements, and
// returns it.
engine::FloatingJoystick* AddFloatingJoystick(engine::Engine& engine, engine::GameObject* canvas);

}  // namespace content
