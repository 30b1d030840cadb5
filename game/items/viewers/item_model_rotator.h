#pragma once
// Gives an item model a random turn about its own up axis each time it is enabled, so a pile of the
// same model does not look stamped.
#include "engine/core/object.h"

namespace Core::CollectableItems::Items::Viewers {

class ItemModelRotator : public engine::Component {
 public:
  void OnEnable() override;
};

}  // namespace Core::CollectableItems::Items::Viewers
