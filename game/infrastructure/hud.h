#pragma once
// The root component of the HUD resource.
#include "engine/core/object.h"

namespace engine {
class Button;
}

namespace Assets::Core::Infrastructure {

class HUD final : public engine::Component {
 public:
  engine::Ref<engine::Button> _startButton;  // set in the resource; nothing wires it
  bool _enableCheckInternet = false;        // set in the resource; the check runs regardless

  void Construct() {}
  void Start() override;
};

}  // namespace Assets::Core::Infrastructure
