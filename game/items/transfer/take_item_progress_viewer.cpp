/*
 * Follows a take area's collecting status and drives the ring's alpha, active state and fill from
 * it. A status event reaches the handler, which compares the area's state with _isActive and swaps
 * the running fade for the opposite one. The fades change alpha over several frames, while
 * LateUpdate separately copies progress into the fill as long as _isActive is set.
 */
#include "game/items/transfer/take_item_progress_viewer.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/items/transfer/take_item_area.h"

namespace Core::CollectableItems::Items::Takers {

void TakeItemProgressViewer::Awake() {
  if (TakeItemArea* area = _takeItemArea.get())
    _statusConnection = area->CollectingStatusChangedEvent.Connect([this] { OnCollectingStatusChanged(); });
}

void TakeItemProgressViewer::OnDestroy() { _statusConnection.Reset(); }

void TakeItemProgressViewer::OnCollectingStatusChanged() {
  const TakeItemArea* area = _takeItemArea.get();
  // The event carries no value, so the state is read back here; a repeated notification leaves the
  // current fade running.
  if (!area || area->IsCollecting() == _isActive) return;
  _isActive = area->IsCollecting();
  // Both fades write the same alpha, so the old one must stop before its replacement starts.
  StopRoutine(_onOffRoutine);
  _onOffRoutine = StartRoutine(_isActive ? ViewRoutine(_viewDuration) : HideRoutine(_hideDuration));
}

void TakeItemProgressViewer::LateUpdate() {
  if (!_isActive) return;
  const TakeItemArea* area = _takeItemArea.get();
  engine::Image* fill = _fill.get();
  if (area && fill) fill->SetFillAmount(area->TakeProgress());
}

void TakeItemProgressViewer::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = _canvasGroup.get()) group->alpha = alpha;
}

void TakeItemProgressViewer::SetRingActive(bool active) {
  engine::CanvasGroup* group = _canvasGroup.get();
  if (!group) return;
  // Switching off our own object (or a parent) would stop this viewer and its routines for good.
  if (!active && transform().IsChildOf(&group->transform())) return;
  group->gameObject()->SetActive(active);
}

engine::Routine TakeItemProgressViewer::ViewRoutine(float duration) {
  SetRingActive(true);
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    // With duration 0.5 and t at 0.1 alpha is 0.2; a duration of zero skips the loop, so nothing
    // divides by it.
    SetAlpha(std::clamp(t / duration, 0.f, 1.f));
    co_await engine::NextFrame{};
  }
  SetAlpha(1.f);
}

engine::Routine TakeItemProgressViewer::HideRoutine(float duration) {
  float t = 0.f;
  while (t < duration) {
    t += engine::Time::deltaTime();
    SetAlpha(1.f - std::clamp(t / duration, 0.f, 1.f));
    co_await engine::NextFrame{};
  }
  SetAlpha(0.f);
  SetRingActive(false);
}

}  // namespace Core::CollectableItems::Items::Takers
