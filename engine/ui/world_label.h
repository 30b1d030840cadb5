#pragma once
// A text label attached to a world object (a price over a machine, a counter over a pile). The renderer
// projects worldPosition() through the main camera each frame and draws the text facing the screen.
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class WorldLabel : public Component {
 public:
  std::string text;
  Vector4 color{1, 1, 1, 1};
  float size = 0.5f;          // height of a line of text in world units
  Vector3 offset{0, 0, 0};    // from the object's position, in world axes (not rotated with it)
  bool bold = false;

  Vector3 worldPosition() const { return transform().position() + offset; }
};

}  // namespace engine
