#pragma once
// One resource counter of the HUD. It follows its MoneyService counter and counts toward each new
// value over _refreshValueDuration, firing "Add" or "Spend" on its animator. While the object is hidden
// changes are not animated: showing it again jumps straight to the value.
#include "engine/core/animator.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reactive/disposable.h"
#include "engine/ui/graphic.h"
#include "game/persistence/money_service.h"

namespace IdleByTovrin::GameLogic {

class ResCountViewer : public engine::Component {
 public:
  static constexpr const char* AddAnimatorKey = "Add";
  static constexpr const char* SpendAnimatorKey = "Spend";

  Assets::Core::Infrastructure::Services::ResType _resType = Assets::Core::Infrastructure::Services::ResType::MONEY;
  engine::Ref<engine::Text> _textField;
  float _refreshValueDuration = 0.5f;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  int CurrentResCount() const { return _currentResCount; }
  int ViewedResCount() const { return _viewedResCount; }
  bool IsCounting() const { return _refreshRoutine.IsRunning(); }

  // One frame of the count from start to finish over duration, t seconds in (already advanced by this
  // frame): rounded up, so a rising count shows each whole number as soon as it is reached.
  static int CountAt(int start, int finish, float t, float duration);

 private:
  void OnCount(int count);
  void SmoothRefresh();
  void HardRefresh();
  void Show();
  engine::Routine CountUp(float duration);

  int _currentResCount = 0;
  int _viewedResCount = 0;
  engine::RoutineHandle _refreshRoutine;
  engine::Ref<engine::Animator> _animator;
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::Disposable _subscription;
};

}  // namespace IdleByTovrin::GameLogic
