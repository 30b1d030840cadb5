#pragma once
// The line on screen that tells the player their progress is not reaching the disk.
#include <string>

#include "engine/core/engine.h"

namespace content {

constexpr const char* kSaveNoticeName = "SaveNotice";

// Shows `text` over everything in the running scene (survives scene loads); an empty text hides it.
void SetSaveNotice(engine::Engine& e, const std::string& text);

}  // namespace content
