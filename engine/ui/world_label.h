#pragma once
// A text label attached to a world object (a price over a machine, a counter over a pile). The renderer
// projects worldPosition() through the main camera each frame and draws the text facing the screen.
#include <string>
#include <vector>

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

// A label's box on the screen for one frame: centre in pixels (y up), size, and depth from the eye.
struct LabelBox {
  Vector2 centre{0, 0};
  Vector2 size{0, 0};
  float depth = 0;
};

// Lays labels out so none covers another. The boxes come nearest first (the caller sorts; this sorts
// nothing, so it allocates nothing); each keeps its place unless it overlaps one before it, in which
// case it moves straight up just clear of it (with a gap of a tenth of its height), as many times as
// needed. Only the vertical positions change.
void DeclutterLabels(std::vector<LabelBox>& boxes);

}  // namespace engine
