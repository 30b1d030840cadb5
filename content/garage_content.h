#pragma once
// The garage: the detail templates and their catalogue loader, the showroom car, the workshop room
// with its turntable, stages, canvases and cameras.
#include "engine/core/engine.h"

namespace content {

// The loader of the catalogue's DetailData; it refuses a template that is not a detail prefab.
void RegisterGarageDataLoaders();
// Loads every shipped catalogue file once, so a bad one stops start-up.
void RequireGarageData();
// The detail templates, the car model and the garage, by resource path.
void RegisterGaragePrefabs(engine::Engine& e);

}  // namespace content
