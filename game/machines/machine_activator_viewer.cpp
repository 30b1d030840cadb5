/*
 * Turns changes of the paid-in sum into label text. An event starts a routine that moves from the
 * sum on display to the new one, and each display goes through Show, which remembers the sum and
 * writes the cost minus it.
 */
#include "game/machines/machine_activator_viewer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "game/machines/machine_activator.h"
#include "game/util/abbrevation_utility.h"

namespace IdleByTovrin::GameLogic {

void MachineActivatorViewer::Awake() {
  if (MachineActivator* m = _machine.get())
    _sumChanged = m->CurrentSumChangedEvent.Connect([this](int sum) { OnSumChanged(sum); });
}

void MachineActivatorViewer::Start() {
  if (MachineActivator* m = _machine.get()) Show(m->CurrentSum());
}

void MachineActivatorViewer::OnDestroy() { _sumChanged.Reset(); }

void MachineActivatorViewer::Show(int sum) {
  // Frames of a count that land on the same whole sum skip the formatting.
  if (sum == _viewedSum) return;
  _viewedSum = sum;
  MachineActivator* m = _machine.get();
  engine::Text* text = _costTextField.get();
  if (!m || !text) return;
  text->text = "$" + Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(m->Cost() - sum));
}

void MachineActivatorViewer::OnSumChanged(int sum) {
  _currentSum = sum;
  StopRoutine(_countRoutine);
  // Routines do not run on an inactive object: a hidden label takes the new sum at once.
  if (!gameObject()->activeInHierarchy()) {
    Show(_currentSum);
    return;
  }
  // Starts from the sum on display, not the last target, so a change in mid-count continues
  // without a jump.
  _countRoutine = StartRoutine(CountRoutine(_viewedSum, _currentSum));
}

engine::Routine MachineActivatorViewer::CountRoutine(int start, int finish) {
  float t = 0.f;
  while (t < _refreshTextDuration) {
    t += engine::Time::deltaTime();
    const float k = std::clamp(t / _refreshTextDuration, 0.f, 1.f);
    // From 20 to 60, half the duration gives k = 0.5 and a sum of 40.
    Show(static_cast<int>(std::floor(static_cast<float>(finish - start) * k + static_cast<float>(start))));
    co_await engine::NextFrame{};
  }
  // With a duration of 0 the loop body never runs, and this line alone shows the sum.
  Show(finish);
}

}  // namespace IdleByTovrin::GameLogic
