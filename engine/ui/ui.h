#pragma once
// The engine's UI model: canvases, rectangles, graphics, controls, pointer events, world labels.
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_label.h"
