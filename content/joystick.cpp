#include "content/joystick.h"

#include "engine/ui/floating_joystick.h"

namespace content {

namespace {
// Canvas units of the 1080 x 1920 reference: a thumb-sized ring, the knob a little under half of it.
constexpr float kBaseSize = 280;
constexpr float kKnobSize = 120;
constexpr float kRadius = 110;     // full deflection just past the ring's inner edge
constexpr float kDeadZone = 0.1f;  // a resting thumb never creeps
}  // namespace

engine::FloatingJoystick* AddFloatingJoystick(engine::Engine& engine, engine::GameObject* canvas) {
  engine::FloatingJoystick* stick = engine::FloatingJoystick::Create(engine, &canvas->transform(), kBaseSize, kKnobSize);
  stick->radius = kRadius;
  stick->deadZone = kDeadZone;
  // Drawn first, so the HUD's counters and buttons stay on top of it.
  stick->transform().SetAsFirstSibling();
  return stick;
}

}  // namespace content
