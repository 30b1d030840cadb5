#pragma once
#include <cstdint>

namespace IdleByTovrin::GameLogic {

// Which machine state change a listener reacts to, or which one it causes.
enum class MachineActionType : int32_t { NONE = 0, OPEN = 1, CREATE = 2 };

}  // namespace IdleByTovrin::GameLogic
