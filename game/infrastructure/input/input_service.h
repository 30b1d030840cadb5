#pragma once
// The steering value from the on-screen joystick; the garage switches steering off while it is open.
#include "engine/core/math.h"
#include "game/infrastructure/services/all_services.h"

namespace Internal::Infrastructure::Services::Input {

class IInputService : public Assets::Core::Infrastructure::Services::IService {
 public:
  virtual engine::Vector2 Axis() const = 0;
  virtual bool IsInputOff() const = 0;
  virtual void SetIsInputOff(bool off) = 0;
  virtual bool IsAttackButtonUp() const = 0;
};

class InputService : public IInputService {
 public:
  static constexpr const char* Horizontal = "Horizontal";
  static constexpr const char* Vertical = "Vertical";
  static constexpr const char* FireButton = "Fire";

  bool IsInputOff() const override { return isInputOff; }
  void SetIsInputOff(bool off) override { isInputOff = off; }
  bool IsAttackButtonUp() const override;

 protected:
  // Read afresh on every call; nothing is smoothed or stored.
  static engine::Vector2 SimpleInputAxis();
  bool isInputOff = false;
};

class MobileInputService final : public InputService {
 public:
  engine::Vector2 Axis() const override;
};

// Falls back to the keyboard's own axes while the joystick is at rest.
class StandaloneInputService final : public InputService {
 public:
  engine::Vector2 Axis() const override;
};

}  // namespace Internal::Infrastructure::Services::Input
