#pragma once
// Rectangles of the UI. A UI object carries a RectTransform next to its Transform; the rectangle is laid
// out inside the parent's rectangle by anchors, pivot, anchored position and size delta, all in canvas
// units (the reference resolution of the root Canvas). Screen rectangles are pixels, origin bottom-left.
//
// The Transform's local scale (x, y) scales an element and its children around its pivot, so a popup
// can grow from its centre; local position and rotation are not used by UI layout.
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open, so two touching rectangles never both contain their shared edge.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

// Anchor points by name; (0, 0) is the parent's bottom-left corner.
namespace Anchors {
inline constexpr Vector2 BottomLeft{0, 0};
inline constexpr Vector2 BottomCenter{0.5f, 0};
inline constexpr Vector2 BottomRight{1, 0};
inline constexpr Vector2 MiddleLeft{0, 0.5f};
inline constexpr Vector2 Center{0.5f, 0.5f};
inline constexpr Vector2 MiddleRight{1, 0.5f};
inline constexpr Vector2 TopLeft{0, 1};
inline constexpr Vector2 TopCenter{0.5f, 1};
inline constexpr Vector2 TopRight{1, 1};
}  // namespace Anchors

class RectTransform : public Component {
 public:
  // Fractions of the parent's rectangle; equal min and max anchor a fixed-size element to one point.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};            // fraction of the own rectangle that sits on the anchor point
  Vector2 anchoredPosition{0, 0};       // pivot's offset from the anchors' reference point, canvas units
  Vector2 sizeDelta{100, 100};          // size minus the anchors' span; the size itself when anchors meet

  // Own rectangle relative to the pivot, in own units (before any scale); negative sizes read as 0.
  Rect localRect() const;
  Vector2 size() const { return localRect().size(); }
  // On the root canvas, origin at its bottom-left corner, in canvas units, scales applied.
  Rect rect() const;
  // In screen pixels, origin bottom-left.
  Rect screenRect() const;
  bool Contains(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }
  // Screen pixels per own unit: the canvas scale factor times every scale on the way down.
  Vector2 pixelsPerUnit() const;

  // Canvas space: canvas units from the root canvas's centre (screen pixels from the screen's centre
  // without a canvas). Every element of a canvas shares it whatever its parents, so it is how one
  // element is put where another one, or a point of the 3D view, shows.
  Vector2 canvasPosition() const;  // where the pivot is
  // Moves the element (its anchoredPosition) so that its pivot lands on p; an element scaled to
  // nothing on the way down cannot be moved and stays put.
  void SetCanvasPosition(Vector2 p);
  // A screen point (pixels, origin bottom-left) in this element's canvas space.
  Vector2 ScreenToCanvas(Vector2 screenPoint) const;

  // The root Canvas above (or on) this object; nullptr when there is none, and then the screen itself
  // is the parent rectangle at one unit per pixel.
  Canvas* canvas() const;

  // Fill the parent, each edge pulled in by inset canvas units.
  void StretchToParent(float inset = 0);
  // Fixed size at one anchor point; the pivot sits on the anchor, so PlaceAt(TopRight, s, {-20, -20})
  // keeps the element 20 units inside the top-right corner.
  void PlaceAt(Vector2 anchor, Vector2 size, Vector2 position = {0, 0});
};

// A new object with a RectTransform (centred, 100 x 100), under parent when given.
GameObject* CreateUIObject(Engine& engine, std::string name, Transform* parent = nullptr);

}  // namespace engine
