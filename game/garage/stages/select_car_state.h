#pragma once
// The garage's first stage: browse the parked cars on the turntable and choose one. The chosen car is
// simply the parking's current car when the next-stage button ("CHOOSE") is pressed.
#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "game/garage/stars_viewer.h"
#include "game/garage/tuning_state_base.h"

namespace Core::CollectableItems::Items::Properties {
class RarityProperty;
}

namespace Assets::Core::TuningState {

class SelectCarState final : public TuningStateBase {
 public:
  static constexpr const char* _nextText = "NEXT";
  static constexpr const char* _chooseText = "CHOOSE";
  static constexpr float SlideDistance = 10.f;  // units along the world right axis

  float _changeCarDuration = 0.35f;  // seconds a car takes to slide away
  engine::Ref<engine::Text> _buttonText;  // the next-stage button's label
  engine::Ref<UI::StarsViewer> _starsViewer;
  engine::Ref<engine::Button> _nextButton;
  engine::Ref<engine::Button> _prevButton;
  engine::Ref<engine::Button> _exitButton;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void NextCar();
  void PrevCar();

  bool CanSelectNext() const { return _canSelectNext; }

 private:
  void SetCarToPos(bool isNext);
  void ShowStars();
  engine::Routine SlideAway(float direction, bool isNext);

  engine::Ref<::Core::CollectableItems::Items::Properties::RarityProperty> _rarityProperty;
  bool _canSelectNext = false;
  // The button bindings, dropped on exit.
  engine::ScopedConnection _nextClick, _prevClick, _exitClick;
  engine::RoutineHandle _slide;
};

}  // namespace Assets::Core::TuningState
