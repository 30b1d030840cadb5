#pragma once
// Navigation of the engine: a Recast mesh baked from the scene's walkable ground and obstacles, queries
// on it, and Detour-driven agents (see NavigationSystem for when things happen).
#include "engine/navigation/nav_build.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_sources.h"
#include "engine/navigation/navigation_system.h"
