#pragma once
// Routes the one pointer to the UI. Runs in the Engine's input phase, before any Update reads Input, so
// game code in the same frame already knows whether the pointer belongs to the UI.
//
// Each frame the pointer moves, is pressed, held or released it is hit-tested against the raycast-target graphics of every active root Canvas:
// higher sortOrder first, and within a canvas the graphic drawn last (later in the hierarchy) first.
// Inactive objects, disabled graphics, graphics with raycastTarget off and anything under a CanvasGroup
// with blocksRaycasts off or effective alpha 0 are passed through. A pointer resting untouched where it
// was last tested keeps that frame's answer.
//
// Per frame, in order: on a press, hover changes then down; while held, hover changes then drag; on a
// release, the last drag movement, up, click, end of drag, then hover changes.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Canvas;

class EventSystem final : public System {
 public:
  // Registers on the engine; must be destroyed before it.
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The most recently constructed one still alive (the game's joystick asks it), or nullptr.
  static EventSystem* current();

  // Screen pixels the pointer must travel from the press before a drag begins.
  float dragThreshold = 10.f;
  // Touch: the pointer hovers only while it is down, so exit follows the release. Off for a mouse,
  // which hovers whenever it is over something.
  bool hoverOnlyWhilePressed = true;

  void OnInput() override;

  // Topmost raycast target at a screen point, or nullptr.
  GameObject* Raycast(Vector2 screenPoint) const;
  // The pointer, as of this frame's input phase, is over a raycast target.
  bool IsPointerOverUI() const { return overUI_; }
  // The current press went down on a raycast target. Stays true through the frame of its release, so
  // nothing outside the UI acts on that release either; false from the next frame on.
  bool PointerCapturedByUI() const { return captured_; }
  // Topmost raycast target under the pointer this frame.
  GameObject* hit() const { return hit_.get(); }
  const PointerEventData& pointer() const { return data_; }

  // For automation: an active object with this name under an active root Canvas, searching canvases
  // from the top one down and each in hierarchy order; nullptr when there is none.
  GameObject* FindActiveByName(std::string_view name) const;
  // Centre of the object's rectangle in screen pixels; nothing for an object without a RectTransform.
  static std::optional<Vector2> ScreenCenterOf(const GameObject* go);

 private:
  // The shared event record with its object pointers re-read, since handlers may change them.
  const PointerEventData& Data();
  void UpdateHover(GameObject* hitNow);
  void Press(GameObject* hitNow);
  void Move();
  void Release(GameObject* hitNow);

  // What the hit test walks, kept while the tree keeps its shape.
  struct HitList;

  Engine* engine_;
  bool overUI_ = false;
  bool tested_ = false;  // testedAt_ holds the position of the last hit test
  Vector2 testedAt_{0, 0};
  bool captured_ = false;
  bool dragging_ = false;
  bool eligibleForClick_ = false;
  Vector2 pressPosition_{0, 0};
  Ref<GameObject> hit_;
  Ref<GameObject> press_;  // took the down, or would take the click
  Ref<GameObject> drag_;   // takes the drag events of this press
  PointerEventData data_;
  // Kept across frames so that a steady frame does not allocate.
  std::vector<Ref<GameObject>> hovered_;  // the hovered chain, leaf first
  std::vector<GameObject*> chain_;
  mutable std::vector<Canvas*> canvases_;
  std::unique_ptr<HitList> hitList_;
};

}  // namespace engine
