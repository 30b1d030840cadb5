/*
 * Reads steering and fire from the engine's virtual controls. Both Axis variants test the shared
 * off flag first and report zero while it is set; the fire button does not consult it.
 */
#include "game/infrastructure/input/input_service.h"

#include "engine/input/input.h"

namespace Internal::Infrastructure::Services::Input {

bool InputService::IsAttackButtonUp() const { return engine::Input::Instance().GetVirtualButtonUp(FireButton); }

engine::Vector2 InputService::SimpleInputAxis() {
  const auto& in = engine::Input::Instance();
  return {in.GetVirtualAxis(Horizontal), in.GetVirtualAxis(Vertical)};
}

engine::Vector2 MobileInputService::Axis() const {
  if (isInputOff) return {0, 0};
  return SimpleInputAxis();
}

engine::Vector2 StandaloneInputService::Axis() const {
  if (isInputOff) return {0, 0};
  engine::Vector2 axis = SimpleInputAxis();
  // A stick deflected to (0.5, 0) wins outright; the two sources are never added together.
  if (engine::Approximately(axis, engine::Vector2(0, 0))) {
    const auto& in = engine::Input::Instance();
    axis = {in.GetAxisRaw(Horizontal), in.GetAxisRaw(Vertical)};
  }
  return axis;
}

}  // namespace Internal::Infrastructure::Services::Input
