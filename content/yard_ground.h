#pragma once
// The yard's floor broken into areas: an asphalt bay with painted edges under the press line, dashed
// walkway lines up the middle, and props (tyre stacks, oil drums) along the long fences, kept clear
// of every zone, site and loot spot. Built after the machines, so it sees their zones.
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace content {

void AddYardGround(engine::Engine& e);
// Where the props stand: candidates along the fences at least `clearance` metres from every point in
// `keepClear` (flat distance).
std::vector<engine::Vector3> PropPlaces(const std::vector<engine::Vector3>& keepClear, float clearance);

}  // namespace content
