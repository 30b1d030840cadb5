#pragma once
// The engine's rendering model: meshes, materials, renderers, particles, outlines, the light.
#include "engine/render/frustum.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"
#include "engine/render/sprites.h"
