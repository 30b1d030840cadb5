#pragma once
// The body repair stages: one button press swaps a broken hood, or each broken door in turn (left
// first), for a whole one from the yard's detail stock. With nothing broken or no parts in stock the
// stage skips itself. The hood costs no part; each door costs one.
#include "engine/audio/audio_source.h"
#include "engine/reactive/reactive.h"
#include "engine/ui/ui.h"
#include "game/cars/car_properties.h"
#include "game/garage/tuning_state_base.h"

namespace Assets::Core::Cars {
class DetailService;
}

namespace Assets::Core::TuningState {

class HoodTuningState final : public TuningStateBase {
 public:
  static constexpr float AddSoundDelay = 0.8f;  // the new hood goes on after the old one comes off

  float _speed = 0.5f;  // authored; nothing reads it
  engine::Ref<engine::Button> _fixHood;
  double _pauseDelay = 1.5;  // seconds between the repair and the end of the stage
  engine::Ref<engine::AudioSource> _removeAudioSource;
  engine::Ref<engine::AudioSource> _addAudioSource;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void StopMiniGame() override;
  bool CheckBrokenDetails() override;
  void FixHood();
  void SendMessage();

 private:
  Cars::DetailService* _detailService = nullptr;
  Cars::HoodProperty* _hoodProperty = nullptr;
  bool _canTouch = false;
  engine::CompositeDisposable _disposables;
  engine::ScopedConnection _click;
};

class DoorTuningState final : public TuningStateBase {
 public:
  static constexpr float NextDoorDelay = 0.3f;  // the camera turns to the next door
  static constexpr float PressGuard = 0.7f;     // presses inside it are ignored
  static constexpr float OrbitAxisValue = -180;  // the orbit's horizontal axis, degrees
  static constexpr float RightHeadingBias = 90;
  static constexpr float LeftHeadingBias = -90;

  float _speed = 0.5f;  // authored; nothing reads it
  float _xOffset = 0;   // authored; nothing reads it
  engine::Ref<engine::Button> _fixDoorButton;
  engine::Ref<engine::AudioSource> _audioSource;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void StopMiniGame() override;
  bool CheckBrokenDetails() override;
  void PressButton();
  void NextStep();

  Cars::DetailSide Side() const { return _side; }
  // The orbit heading the camera was given for the door under repair: axis value plus the side's bias.
  float HeadingBias() const { return _headingBias; }

 private:
  bool _canTouch = false;
  Cars::DetailSide _side = Cars::DetailSide::Left;
  Cars::DoorsProperty* _doorProperty = nullptr;
  engine::CompositeDisposable _disposables;
  engine::ScopedConnection _click;
  float _headingBias = 0;
};

}  // namespace Assets::Core::TuningState
