/*
 * Shows a money service counter as a number that runs toward its latest value. The subscription
 * made in Awake feeds OnCount, which stores the target and restarts CountUp; that routine advances
 * the viewed number through CountAt and Show prints it. CountAt depends only on its arguments, so
 * other counters can share the same stepping.
 */
#include "game/ui/counters/res_count_viewer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/reactive/frame_streams.h"
#include "game/util/abbrevation_utility.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

void ResCountViewer::Awake() {
  _moneyService = AllServices::Instance().Single<MoneyService>();
  _animator = GetComponent<engine::Animator>();
  if (!_moneyService) return;
  // The poll keeps a pointer to the service's own counter, so the service must outlive the
  // subscription, which OnDestroy ends. _resType has to be set before this point to choose what is
  // polled.
  const engine::ReactiveProperty<int>* counter = &_moneyService->Counter(_resType);
  // Polled once a frame; the current value is reported at once.
  _subscription = engine::ObserveEveryValueChanged([counter] { return counter->Value(); }).Subscribe([this](const int& count) {
    OnCount(count);
  });
}

void ResCountViewer::OnEnable() {
  if (_moneyService) _currentResCount = _moneyService->Counter(_resType).Value();
  HardRefresh();
}

void ResCountViewer::OnDestroy() { _subscription.Dispose(); }

void ResCountViewer::OnCount(int count) {
  if (!gameObject()->activeInHierarchy()) return;
  if (engine::Animator* animator = _animator.get())
    animator->SetTrigger(_currentResCount < count ? AddAnimatorKey : SpendAnimatorKey);
  _currentResCount = count;
  SmoothRefresh();
}

void ResCountViewer::SmoothRefresh() {
  _refreshRoutine.Stop();
  _refreshRoutine = StartRoutine(CountUp(_refreshValueDuration));
}

void ResCountViewer::HardRefresh() {
  _refreshRoutine.Stop();
  _viewedResCount = _currentResCount;
  Show();
}

void ResCountViewer::Show() {
  if (engine::Text* text = _textField.get())
    text->text = Internal::Utils::AbbrevationUtility::AbbreviateNumber(static_cast<float>(_viewedResCount));
}

int ResCountViewer::CountAt(int start, int finish, float t, float duration) {
  // A zero duration counts as finished instead of dividing by zero, and the clamp stops a long
  // last frame from passing finish.
  const double p = duration > 0.f ? std::clamp(static_cast<double>(t) / duration, 0.0, 1.0) : 1.0;
  const double exact = (static_cast<double>(finish) - start) * p + start;  // in double: the span may pass INT_MAX
  // Frame times summed in floats land a hair past a whole number (3 x 1/60 s reads 0.050000004 s);
  // that hair is not the next step of the count.
  return static_cast<int>(std::ceil(exact - 1e-4));
}

engine::Routine ResCountViewer::CountUp(float duration) {
  // Starts from the number on screen, so a change in the middle of a count carries on without a
  // jump.
  const int start = _viewedResCount;
  const int finish = _currentResCount;
  float t = 0.f;
  for (;;) {
    if (t >= duration) {
      _viewedResCount = finish;
      Show();
      co_return;
    }
    t += engine::Time::deltaTime();
    _viewedResCount = CountAt(start, finish, t, duration);
    Show();
    co_await engine::NextFrame{};
  }
}

}  // namespace IdleByTovrin::GameLogic
