#pragma once
// The canvas object that holds every border arrow; it survives scene loads, as the factory keeps it.
#include "engine/core/object.h"

namespace BorderArrows {

class ArrowsContainer : public engine::Component {
 public:
  void Awake() override;
};

}  // namespace BorderArrows
