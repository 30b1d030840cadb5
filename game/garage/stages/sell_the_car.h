#pragma once
// The garage's last stage: the car turns back to rest, its price (times the bonus coefficient, taken
// up) is paid, it drives off, leaves the parking, and the garage wraps to the selection.
#include "engine/core/curve.h"
#include "engine/core/routine.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui.h"
#include "game/garage/tuning_state_base.h"

namespace Assets::Core::Infrastructure::Services {
class AllServices;
}

namespace Assets::Core::TuningState {

class SellTheCar final : public TuningStateBase {
 public:
  static constexpr float DriveDistance = 9.f;  // units along the car's own forward

  engine::Ref<engine::Button> _sellButton;
  engine::Ref<engine::ParticleSystem> _fx;  // played when the money is paid
  float _duration = 1;                      // seconds of the drive-off
  float _waitTime = 0.5f;                   // seconds of the pause after it
  engine::AnimationCurve _curve = engine::AnimationCurve::Linear(0, 0, 1, 1);  // easing of the drive-off

  float MoneyBonusCoefficient() const { return _moneyBonusCoefficient; }
  void SetMoneyBonusCoefficient(float k) { _moneyBonusCoefficient = k; }

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void Sell();
  void AddMoneyAndShowFx();
  void DeleteCar();

  bool Selling() const { return !_canTouch; }
  // What a car of this cost pays: coefficient x cost, taken up to the next whole number.
  static int Payout(float coefficient, int cost);

 private:
  engine::Routine SellRoutine();
  bool CarPointAtRest() const;

  float _moneyBonusCoefficient = 1;
  Infrastructure::Services::AllServices* _services = nullptr;
  bool _canTouch = true;
  engine::ScopedConnection _sellClick;
  engine::RoutineHandle _sale;
};

}  // namespace Assets::Core::TuningState
