#pragma once
// Things a canvas draws: images and text labels. The renderer reads them through
// Canvas::CollectDrawList; the event system hit-tests the ones marked raycastTarget.
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Graphic : public Component {
 public:
  Vector4 color{1, 1, 1, 1};  // RGBA 0..1
  bool raycastTarget = true;  // hit-tested; a transparent image with this on still catches taps
  // Multiplied into color; written by a Button that drives this graphic, left alone by game code.
  Vector4 tint{1, 1, 1, 1};

  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  Rect screenRect() const;
  // color * tint, alpha times the groups' effective alpha: what the renderer puts on screen.
  Vector4 EffectiveColor() const;

  // A graphic without a RectTransform gets one, so it never silently takes its parent's rectangle.
  void Awake() override;

 protected:
  Graphic() = default;
  explicit Graphic(bool raycast) : raycastTarget(raycast) {}
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;  // sprite resource name; empty draws a plain colour rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
  // Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;  // Radial360 only
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

  // The part of r that a Horizontal or Vertical fill covers; r itself when not filled or radial.
  Rect FilledPart(const Rect& r) const;
  // The largest rectangle of aspect width/height centred in r: what preserveAspect draws.
  static Rect FitAspect(const Rect& r, float aspect);

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
// The point of the text box the text lines up on, as a fraction (x from the left, y from the bottom).
Vector2 AlignmentPoint(TextAnchor a);

class Text : public Graphic {
 public:
  // Labels sit on top of buttons; they must not swallow the taps meant for them.
  Text() : Graphic(false) { color = {0.196f, 0.196f, 0.196f, 1}; }

  std::string text;
  float fontSize = 36;  // canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
};

}  // namespace engine
