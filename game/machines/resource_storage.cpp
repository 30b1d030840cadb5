/*
 * Picks a random entry from a list of points; the empty check comes first because there would be
 * no index to draw.
 */
#include "game/machines/resource_storage.h"

#include "engine/core/random.h"

namespace IdleByTovrin::GameLogic {

engine::Transform* ResourceStorage::AssistantPoint() const {
  if (_assistantPoints.empty()) return nullptr;
  return _assistantPoints[engine::Random::Range(0, static_cast<int>(_assistantPoints.size()))].get();
}

}  // namespace IdleByTovrin::GameLogic
