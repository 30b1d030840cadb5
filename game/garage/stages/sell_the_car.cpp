/*
 * Runs the sale of the garage's current car. Enter takes the car from the parking and shows the
 * stage; a click leads through Sell to SellRoutine, which waits for the turntable, pays, drives
 * the car off and calls DeleteCar to announce the next stage. _canTouch is false from the accepted
 * click until DeleteCar, so one visit cannot start two overlapping sales.
 */
#include "game/garage/stages/sell_the_car.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/cars/car_cost_property.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"

namespace Assets::Core::TuningState {

using Infrastructure::MessageType;
using Infrastructure::Services::AllServices;
using Infrastructure::Services::MoneyService;
using ::Core::CollectableItems::Items::Item;

int SellTheCar::Payout(float coefficient, int cost) {
  // In single precision, as the coefficient is tuned: 1.1 x 100 pays 110, not 111.
  return static_cast<int>(std::ceil(coefficient * static_cast<float>(cost)));
}

void SellTheCar::Initialize() {
  _services = &AllServices::Instance();
  parking = _services->Single<Cars::Parking>();
  moneyService = _services->Single<MoneyService>();
  if (engine::Button* b = _sellButton.get()) _sellClick = b->onClick.Connect([this] { Sell(); });
}

void SellTheCar::Enter() {
  car = parking ? parking->GetCurrentCar() : nullptr;
  ShowStage(true);
  Publish(MessageType::STATE_DONT_SKIP);
  Publish(MessageType::CAR_ROTATE, true);
}

void SellTheCar::Exit() { ShowStage(false); }

void SellTheCar::Sell() {
  if (!_canTouch) return;
  _canTouch = false;
  Publish(MessageType::CAR_ROTATE, false);
  _sale = StartRoutine(SellRoutine());
}

// Only polls: the sale waits for as long as the point stays turned. Without a point it counts as
// at rest, so the wait cannot hang on a missing reference.
bool SellTheCar::CarPointAtRest() const {
  const engine::Transform* point = centrePoint.get();
  if (!point) return true;
  const engine::Vector3 e = point->localEulerAngles();  // each already in 0..360
  // The squared length must be under 1e-10, which is about 0.00001 degrees; 359.9 degrees is not
  // at rest.
  return glm::dot(e, e) < 1e-10f;
}

engine::Routine SellTheCar::SellRoutine() {
  while (!CarPointAtRest()) co_await engine::NextFrame{};
  // Paid before the drive, while the car and its cost can still be read.
  AddMoneyAndShowFx();
  if (Item* c = car.get()) {
    const engine::Vector3 from = c->transform().position();
    const engine::Vector3 to = from + c->transform().forward() * DriveDistance;
    for (float t = 0; t < _duration;) {
      co_await engine::NextFrame{};
      t += engine::Time::deltaTime();
      // Looked up again after each frame because the car may be gone by then; the routine still
      // goes on to DeleteCar.
      Item* moving = car.get();
      if (!moving) break;
      // With a duration of 1 and the linear curve, t = 0.25 puts the car 2.25 of the 9 units
      // along. The clamp makes the last step land on the curve's end value.
      const float f = _curve.Evaluate(_duration > 0 ? engine::Clamp01(t / _duration) : 1.f);
      moving->transform().SetPosition(from + (to - from) * f);
    }
  }
  co_await engine::WaitSeconds(_waitTime);
  DeleteCar();
}

void SellTheCar::AddMoneyAndShowFx() {
  Item* c = car.get();
  const auto* cost = c ? c->GetProperty<Cars::CarCostProperty>() : nullptr;
  // No car or no cost property means a price of 0, so the balance stays the same.
  const int price = cost ? cost->Cost() : 0;
  if (moneyService) moneyService->CountMoney.SetValue(moneyService->CountMoney.Value() + Payout(_moneyBonusCoefficient, price));
  if (engine::ParticleSystem* fx = _fx.get()) fx->Play();
}

void SellTheCar::DeleteCar() {
  _canTouch = true;
  if (Item* c = car.get()) {
    // The parking disposes of the car it removes; a car it no longer holds is destroyed here.
    if (parking) parking->RemoveCar(c);
    if (!c->isDestroying()) c->gameObject()->engine()->Destroy(c->gameObject());
  }
  car = nullptr;
  // Sent last, once the button works again and the car is forgotten, so that what it triggers
  // meets a stage already reset.
  Publish(MessageType::NEXT_STATE);
}

}  // namespace Assets::Core::TuningState
