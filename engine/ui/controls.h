#pragma once
// Interactive UI: buttons, sliders and scroll views. They act on the pointer callbacks the EventSystem
// delivers, so a control works only under an active root Canvas with something raycastable on it or
// below it (an Image, possibly fully transparent).
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Button : public Component,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
 public:
  bool interactable = true;
  // Raised on a click: down and up over this button while it is interactable.
  Event<> onClick;
  // Gets the state colour as its tint; a Graphic on this object when left empty at Awake.
  Ref<Graphic> targetGraphic;
  Vector4 normalColor{1, 1, 1, 1};
  Vector4 pressedColor{0.78f, 0.78f, 0.78f, 1};
  Vector4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Own flag, active and enabled, and no CanvasGroup above turning interaction off.
  bool IsInteractable() const;
  // Held down after a press that started here, with the pointer still over the button.
  bool isPressed() const { return pressed_ && hovered_ && IsInteractable(); }

  void Awake() override;
  void OnDisable() override;
  // The tint follows `interactable` and the groups even when they change without any pointer event, in
  // frames that are drawn: only the eye reads it, and the groups' walk is not free.
  void LateUpdate() override;

  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;

 private:
  void ApplyTint();
  bool pressed_ = false;
  bool hovered_ = false;
};

// A horizontal bar from minValue (left) to maxValue (right).
class Slider : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;  // values round to integers
  bool interactable = true;
  // Its anchorMax.x is set to the normalized value. The pointer maps onto the fill's parent rectangle
  // (the fill area) when it has one, else onto the slider's own.
  Ref<RectTransform> fillRect;
  // Raised with the new value whenever the value changes, by the pointer or by SetValue.
  Event<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to the range (and rounded for wholeNumbers).
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  bool IsInteractable() const;
  // Puts the fill where the value says; SetValue does this on its own.
  void UpdateVisuals();

  // Fields set by a builder before activation take effect here.
  void OnEnable() override { SetValueWithoutNotify(value_); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  float Constrain(float v) const;
  void SetFromPointer(Vector2 screenPoint);
  bool Set(float v, bool notify);
  float value_ = 0;
};

// Drags its content inside its own rectangle (the viewport). The content may not leave a gap: it is
// held so that it covers the viewport, and content shorter (narrower) than the viewport sits at its
// top (left).
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  Ref<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;

  bool isDragging() const { return dragging_; }
  // Moves the content back inside the bounds above; drags call it, builders may after changing sizes.
  void ClampContent();

  void OnBeginDrag(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;
  void OnDisable() override { dragging_ = false; }

 private:
  bool dragging_ = false;
};

}  // namespace engine
