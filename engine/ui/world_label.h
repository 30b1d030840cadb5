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

// A box in the world, axis-aligned, that labels behind it do not draw over: what it holds (a stack of
// carried cars, a pile) is shown, and a label farther from the eye moves up on the screen clear of it.
// Its owner keeps centre and size up to date; a zero size keeps nothing out.
class LabelKeepOut : public Component {
 public:
  Vector3 centre{0, 0, 0};
  Vector3 size{0, 0, 0};
};

// On a UI element (a banner over the world): world labels are not drawn under it; one whose place is
// there moves up on the screen clear of it, as behind a keep-out.
class LabelScreenKeepOut : public Component {};

// A label's box on the screen for one frame: centre in pixels (y up), size, and depth from the eye.
// A fixed box (a keep-out's outline on the screen) never moves; labels behind it move clear of it.
struct LabelBox {
  Vector2 centre{0, 0};
  Vector2 size{0, 0};
  float depth = 0;
  bool fixed = false;
};

// Lays labels out so none covers another. The boxes come nearest first (the caller sorts; this sorts
// nothing, so it allocates nothing); each keeps its place unless it overlaps one before it, in which
// case it moves straight up just clear of it (with a gap of a tenth of its height), as many times as
// needed. Only the vertical positions change, and only of boxes that are not fixed.
void DeclutterLabels(std::vector<LabelBox>& boxes);
// The screen box of a keep-out seen through a camera's view-projection onto a screen of width x
// height pixels (y up): false when any corner is behind the eye or the box is empty.
bool KeepOutOnScreen(const LabelKeepOut& keepOut, const Matrix4& viewProjection, float width, float height, LabelBox& out);

}  // namespace engine
