#pragma once
// Points around a storage where a helper could stand; one is picked at random on each read.
#include <vector>

#include "engine/core/object.h"

namespace IdleByTovrin::GameLogic {

class ResourceStorage : public engine::Component {
 public:
  std::vector<engine::TransformRef> _assistantPoints;

  // nullptr when there are no points.
  engine::Transform* AssistantPoint() const;
};

}  // namespace IdleByTovrin::GameLogic
