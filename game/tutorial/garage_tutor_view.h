#pragma once
// The garage as the tutorial's steps see it.
#include "engine/core/object.h"
#include "game/garage/garage.h"
#include "game/tutorial/tutor_step.h"

namespace IdleByTovrin::GameLogic::Tutor {

class GarageTutorView final : public ITutorGarage {
 public:
  explicit GarageTutorView(Assets::Core::Infrastructure::Garage* garage) : _garage(garage) {}
  engine::Event<>& GarageOpenedEvent() override { return _garage ? _garage->GarageOpenedEvent : _none; }
  engine::Event<>& GarageClosedEvent() override { return _garage ? _garage->GarageClosedEvent : _none; }
  bool IsOpen() const override { return _garage && _garage->IsOpen(); }

 private:
  engine::Ref<Assets::Core::Infrastructure::Garage> _garage;
  engine::Event<> _none;  // a garage gone raises nothing
};

}  // namespace IdleByTovrin::GameLogic::Tutor
