/*
 * Lets the player page through the parked cars, one at a time at the centre point. A button press
 * slides the shown car away, hides it, then fetches its neighbour from the parking and places it
 * with its stars. The flag _canSelectNext links these steps: a press lowers it and SetCarToPos
 * raises it once the new car stands, so presses in between are ignored.
 */
#include "game/garage/stages/select_car_state.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/parking/parking.h"

namespace Assets::Core::TuningState {

using Infrastructure::MessageType;
using ::Core::CollectableItems::Items::Item;
using ::Core::CollectableItems::Items::Properties::RarityProperty;

namespace {
// The car must not be null. It is made visible even without a centre point, and then keeps its old
// position.
void Place(Item* car, engine::Transform* centre) {
  car->gameObject()->SetActive(true);
  if (!centre) return;
  car->transform().SetPosition(centre->position());
  car->transform().SetRotation(centre->rotation());
}
}  // namespace

void SelectCarState::Initialize() { parking = Infrastructure::Services::AllServices::Instance().Single<Cars::Parking>(); }

void SelectCarState::Enter() {
  engine::Log("Enter select car state");
  ShowStage(true);
  _canSelectNext = true;
  if (engine::Text* t = _buttonText.get()) t->text = _chooseText;
  car = parking ? parking->GetCurrentCar() : nullptr;
  if (Item* c = car.get()) {
    Place(c, centrePoint.get());
    ShowStars();
    Publish(MessageType::CAR_ROTATE, true);
  } else {
    // With no car to show, the lowered flag makes both paging methods return at once.
    _canSelectNext = false;
    if (UI::StarsViewer* stars = _starsViewer.get()) stars->SetStars(nullptr);
    Publish(MessageType::STATE_DONT_SKIP);
  }
  if (engine::Button* b = _nextButton.get()) _nextClick = b->onClick.Connect([this] { NextCar(); });
  if (engine::Button* b = _prevButton.get()) _prevClick = b->onClick.Connect([this] { PrevCar(); });
  if (engine::Button* b = _exitButton.get()) _exitClick = b->onClick.Connect([this] { Publish(MessageType::EXIT_GARAGE); });
}

void SelectCarState::Exit() {
  if (engine::Text* t = _buttonText.get()) t->text = _nextText;
  // Assigning an empty connection drops the old one, so the buttons no longer reach this stage
  // after it is left.
  _nextClick = {};
  _prevClick = {};
  _exitClick = {};
  ShowStage(false);
  Publish(MessageType::CAR_ROTATE, false);
}

void SelectCarState::NextCar() {
  if (!_canSelectNext) return;
  _canSelectNext = false;
  ShowStars();
  StopRoutine(_slide);
  _slide = StartRoutine(SlideAway(1.f, true));
}

void SelectCarState::PrevCar() {
  if (!_canSelectNext) return;
  _canSelectNext = false;
  // With no car there is nothing to slide, so the previous one is placed straight away.
  if (!car) {
    SetCarToPos(false);
    return;
  }
  StopRoutine(_slide);
  _slide = StartRoutine(SlideAway(-1.f, false));
}

engine::Routine SelectCarState::SlideAway(float direction, bool isNext) {
  if (Item* c = car.get()) {
    const engine::Vector3 from = c->transform().position();
    const engine::Vector3 to = from + engine::Vec3::right * (SlideDistance * direction);
    // The position is worked out from the start point each frame, so errors do not add up: 0.07 of
    // 0.35 seconds gives f = 0.2, or 2 of the 10 units. A duration of zero skips the loop and
    // hides the car at once.
    for (float t = 0; t < _changeCarDuration;) {
      co_await engine::NextFrame{};
      t += engine::Time::deltaTime();
      Item* moving = car.get();
      // If the car vanishes during the slide, the routine still goes on to SetCarToPos, which
      // raises the flag again.
      if (!moving) break;
      const float f = _changeCarDuration > 0 ? engine::Clamp01(t / _changeCarDuration) : 1.f;
      moving->transform().SetPosition(from + (to - from) * f);
    }
    if (Item* gone = car.get()) gone->gameObject()->SetActive(false);  // it stays where it stopped
  }
  SetCarToPos(isNext);
}

void SelectCarState::SetCarToPos(bool isNext) {
  if (!parking) return;
  car = isNext ? parking->GetNextCar() : parking->GetPrevCar();
  if (Item* c = car.get()) Place(c, centrePoint.get());
  _canSelectNext = true;
  // Must follow the change of car, since the stars are read from whichever car is held now.
  ShowStars();
}

void SelectCarState::ShowStars() {
  Item* c = car.get();
  // Without a car the property is null, and that null is passed on to the viewer.
  _rarityProperty = c ? c->GetProperty<RarityProperty>() : nullptr;
  if (UI::StarsViewer* stars = _starsViewer.get()) stars->SetStars(_rarityProperty.get());
}

}  // namespace Assets::Core::TuningState
