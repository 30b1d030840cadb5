#pragma once
// The ring that fills while a take area counts down: fades in when the area starts collecting, fades
// out when it stops. The ring object is the one carrying _canvasGroup; it is switched on and off, so it
// must not be this viewer's own object or an ancestor of it (then only its alpha changes).
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace Core::CollectableItems::Items::Takers {

class TakeItemArea;

class TakeItemProgressViewer : public engine::Component {
 public:
  engine::Ref<TakeItemArea> _takeItemArea;
  engine::Ref<engine::CanvasGroup> _canvasGroup;
  engine::Ref<engine::Image> _fill;
  float _viewDuration = 0.f;
  float _hideDuration = 0.f;

  void Awake() override;
  void OnDestroy() override;
  // After every Update, so the ring shows the countdown of this frame whatever the update order.
  void LateUpdate() override;

  bool IsActive() const { return _isActive; }

 private:
  void OnCollectingStatusChanged();
  engine::Routine ViewRoutine(float duration);
  engine::Routine HideRoutine(float duration);
  void SetAlpha(float alpha);
  void SetRingActive(bool active);

  bool _isActive = false;
  engine::RoutineHandle _onOffRoutine;
  engine::ScopedConnection _statusConnection;
};

}  // namespace Core::CollectableItems::Items::Takers
