#pragma once
// The whole cars of the yard: three low-poly models whose wheels, doors, hood, paint, glass and spoiler
// are separate parts driven by the car item viewers, and the wheel-disk and spoiler models the option
// catalogues name.
#include <string>

#include "engine/core/engine.h"

namespace content {

// The car templates, in the order of their ids in the spawn settings.
inline constexpr const char* kCarTemplates[] = {"Items/Cars/Car", "Items/Cars/Sedan", "Items/Cars/Pickup"};
bool IsCarTemplate(const std::string& path);

// The car templates and the wheel-disk and spoiler models.
void RegisterCarPrefabs(engine::Engine& e);

}  // namespace content
