/*
 * Turns a press outside the UI into two virtual axes and a held button. OnInput asks the current
 * EventSystem whether a raycast target lies under a new press; if none does, Begin runs once, Drag
 * in each frame the pointer is still down, and End on release or disable. The pointer and origin_
 * are in screen pixels, while offsets and radius are in own units, so PixelsPerUnit converts
 * between them.
 */
#include "engine/ui/floating_joystick.h"

#include "engine/input/input.h"
#include "engine/render/sprites.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

FloatingJoystick* FloatingJoystick::Create(Engine& engine, Transform* parent, float baseSize, float knobSize) {
  engine.BeginBuild();
  GameObject* root = CreateUIObject(engine, "Joystick", parent);
  root->GetComponent<RectTransform>()->StretchToParent();
  GameObject* base = CreateUIObject(engine, "JoystickBase", &root->transform());
  auto* baseRect = base->GetComponent<RectTransform>();
  baseRect->anchorMin = baseRect->anchorMax = Anchors::BottomLeft;
  baseRect->sizeDelta = {baseSize, baseSize};
  auto* ring = base->AddComponent<Image>();
  ring->sprite = Sprites::Ring;
  ring->color = {1, 1, 1, 0.45f};
  ring->raycastTarget = false;
  GameObject* knob = CreateUIObject(engine, "JoystickKnob", &base->transform());
  auto* knobRect = knob->GetComponent<RectTransform>();
  knobRect->sizeDelta = {knobSize, knobSize};
  auto* dot = knob->AddComponent<Image>();
  dot->sprite = Sprites::Circle;
  dot->color = {1, 1, 1, 0.8f};
  dot->raycastTarget = false;
  base->SetActive(false);
  auto* stick = root->AddComponent<FloatingJoystick>();
  stick->background = baseRect;
  stick->handle = knobRect;
  // Lets the knob overhang the ring by a quarter of its size: with 300 and 130 the centre travels
  // 85 + 32.5 = 117.5.
  stick->radius = (baseSize - knobSize) * 0.5f + knobSize * 0.25f;
  engine.EndBuild();
  return stick;
}

// Falls back to 1 without a rectangle or at a near-zero scale, since Begin and Drag divide by it.
float FloatingJoystick::PixelsPerUnit() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  const float ppu = rt ? rt->pixelsPerUnit().x : 1.f;
  return ppu > 1e-6f ? ppu : 1.f;
}

void FloatingJoystick::OnEnable() { gameObject()->engine()->AddSystem(this); }

void FloatingJoystick::OnDisable() {
  gameObject()->engine()->RemoveSystem(this);
  // No OnInput follows to notice the release, so the axes and button are reset here.
  if (held_) End();
  uiPress_ = false;
}

void FloatingJoystick::OnInput() {
  const Input& in = Input::Instance();
  if (in.GetPointerDown()) {
    const EventSystem* events = EventSystem::current();
    if (events && events->Raycast(in.pointerPosition()))
      uiPress_ = true;
    else
      Begin(in.pointerPosition());
  }
  // Also runs in the frame of the press: Drag then starts from a zero offset, and a pointer no
  // longer down ends at once.
  if (held_) {
    if (in.GetPointer())
      Drag(in.pointerPosition());
    else
      End();
  }
  if (!in.GetPointer()) uiPress_ = false;
}

void FloatingJoystick::Begin(Vector2 p) {
  held_ = true;
  origin_ = p;
  if (RectTransform* base = background.get()) {
    // Anchored at the bottom-left corner of this object, so the anchored position is the press point
    // in own units.
    Vector2 corner{0, 0};
    if (const RectTransform* own = GetComponent<RectTransform>()) corner = own->screenRect().min();
    base->anchoredPosition = (p - corner) / PixelsPerUnit();
    base->gameObject()->SetActive(true);
  }
  Input::Instance().SetVirtualButton(kFire, true);
}

void FloatingJoystick::Drag(Vector2 p) {
  const float ppu = PixelsPerUnit();
  Vector2 offset = (p - origin_) / ppu;  // own units
  const float r = radius > 1e-6f ? radius : 1e-6f;
  const float length = glm::length(offset);
  if (length > r) offset *= r / length;
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = offset;
  // The knob shows even offsets that publish 0. With radius 117.5 the dead zone ends at 9.4 units,
  // and a 235-unit pull right is cut to 117.5 and publishes (1, 0).
  Publish(length < deadZone * r ? Vector2{0, 0} : offset / r);
}

void FloatingJoystick::End() {
  held_ = false;
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = {0, 0};
  if (RectTransform* base = background.get()) base->gameObject()->SetActive(false);
  Publish({0, 0});
  Input::Instance().SetVirtualButton(kFire, false);
}

void FloatingJoystick::Publish(Vector2 v) {
  value_ = v;
  Input& in = Input::Instance();
  in.SetVirtualAxis(kHorizontal, v.x);
  in.SetVirtualAxis(kVertical, v.y);
}

}  // namespace engine
