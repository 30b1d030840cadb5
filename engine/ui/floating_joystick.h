#pragma once
// The on-screen floating joystick. It appears where a press goes down outside every UI element, its
// knob follows the drag within a radius, and while held it publishes Input's virtual axes
// "Horizontal" and "Vertical" (-1..1, up is +Vertical) and the button "Fire". On release the axes go
// back to 0, "Fire" is let go and the images hide.
//
// It runs in the Engine's input phase, before any FixedUpdate or Update, so the character steers by
// this frame's pointer. A press is the UI's when the current EventSystem's raycast finds a target
// under it (asked directly, so the order of the input systems does not matter): a tap on a button
// never steers, even for the frame of its release. While idle it writes nothing, so axes set by
// automation are left alone.
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class FloatingJoystick final : public Component, public System {
 public:
  static constexpr const char* kHorizontal = "Horizontal";
  static constexpr const char* kVertical = "Vertical";
  static constexpr const char* kFire = "Fire";

  // How far the knob travels from the centre, in the joystick's own units (canvas units when it
  // fills a canvas); that distance reads as full deflection.
  float radius = 130;
  // Deflections below this fraction of the radius read as 0, so a resting thumb does not creep.
  float deadZone = 0.08f;

  // The base, a child of this object: its centre is put where the press went down. Shown only while
  // held. The knob is a child of the base, offset from its centre by the drag.
  Ref<RectTransform> background;
  Ref<RectTransform> handle;

  bool isHeld() const { return held_; }
  // What is published now; (0, 0) while idle.
  Vector2 value() const { return value_; }

  // A full-screen joystick object under parent (a canvas) with a ring base and a round knob, neither
  // of which catches taps; hidden until pressed.
  static FloatingJoystick* Create(Engine& engine, Transform* parent, float baseSize = 300, float knobSize = 130);

  void OnInput() override;
  void OnEnable() override;
  // Lets go at once: a joystick switched off mid-drag must not leave the character walking.
  void OnDisable() override;

 private:
  void Begin(Vector2 screenPoint);
  void Drag(Vector2 screenPoint);
  void End();
  void Publish(Vector2 v);
  // Screen pixels per own unit.
  float PixelsPerUnit() const;

  bool held_ = false;
  bool uiPress_ = false;  // the current press went down on the UI: ignored until it is released
  Vector2 origin_{0, 0};  // screen pixels of the press
  Vector2 value_{0, 0};
};

}  // namespace engine
