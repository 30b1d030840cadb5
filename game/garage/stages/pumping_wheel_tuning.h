#pragma once
// The tyre-pumping stage: every tyre below full pressure is pumped in turn by holding a finger down
// while the pump works and the gauge's needle climbs, and letting go while the gauge reads good. Too
// little or too much costs the whole tyre: it goes flat and pumping starts over. Cars with full tyres
// skip the stage.
#include <array>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/curve.h"
#include "engine/core/routine.h"
#include "engine/reactive/reactive.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "game/cars/car_properties.h"
#include "game/garage/tuning_state_base.h"

namespace IdleByTovrin::GameLogic {
class CarCostViewer;
}
namespace Assets::Core::Infrastructure::Factory {
class GameFactory;
}

namespace Assets::Core::TuningState {

enum class Gradation : int32_t { Bad = 0, Good = 1, Worst = 2 };

// The pressure gauge: a needle turned about z from rest (identity) to -110 degrees at full pressure,
// and a few degrees further for every stroke past full, never beyond -180.
class Metr final : public engine::Component {
 public:
  static constexpr float _maxValue = -110;  // degrees at full pressure
  static constexpr float _limitValue = -180;

  engine::TransformRef _arrowPoint;
  float _speed = 0.25f;  // seconds a needle move takes
  float _offset = -7;    // degrees added per stroke above full
  // The bands: good from just above _goodFrom to just below _worstFrom; on a bound the reading holds.
  float _goodFrom = 0.92f;
  float _worstFrom = 1.3f;

  Gradation GetGradation() const { return _gradation; }
  void SetGradation(Gradation g) { _gradation = g; }
  float CurrentMaxValue() const { return _currentMaxValue; }
  // The needle's rotation the gauge aims at for pressure v (before any move has run).
  engine::Quaternion TargetFor(float v) const;

  void SetValue(float value);
  // Needle back to rest and the running maximum cleared, for a new attempt; the reading goes back to
  // bad, so a release before the first stroke never repeats the last attempt's verdict.
  void Refresh();

 private:
  engine::Routine MoveNeedle(engine::Quaternion target);

  float _currentMaxValue = _maxValue;
  engine::Quaternion _minRotation{1, 0, 0, 0};
  engine::Quaternion _maxRotation = engine::AngleAxis(_maxValue, {0, 0, 1});
  Gradation _gradation = Gradation::Bad;
};

// The pump beside the wheel: while pumping it squeezes its mesh (blend shapes 0..2) along _curve and
// adds _step pressure to the wheel every _delay seconds.
class Pump final : public engine::Component {
 public:
  engine::AnimationCurve _curve;  // squeeze over one stroke, time 0..1
  engine::TransformRef _knob;     // authored; nothing reads it
  engine::Ref<engine::MeshRenderer> _mesh;
  float _yOffset = 1;  // blend weight scale
  float _delay = 2;    // seconds per stroke
  float _step = 0.1f;  // pressure per stroke
  engine::Ref<engine::AudioSource> _audioSource;
  engine::Ref<Metr> metr;
  engine::Ref<Cars::WheelSlot> wheel;

  bool IsPumping() const { return _isPumping; }
  void StartPump();
  void StopPump();

 private:
  engine::Routine Cycle();
  bool _isPumping = false;
  engine::RoutineHandle _cycle;
};

class PumpingWheelTuning final : public TuningStateBase {
 public:
  static constexpr float OrbitAxisValue = -180;  // the orbit's horizontal axis on the car's other side
  static constexpr float NextWheelDelay = 0.5f;  // after "GOOD!"
  static constexpr const char* GoodText = "GOOD!";
  static constexpr const char* NotEnoughText = "NOT ENOUGH!";
  static constexpr const char* TooMuchText = "TOO MUCH";

  engine::Ref<Metr> _metr;
  std::array<engine::Vector4, 3> _popupColors{};  // not enough, good, too much
  engine::Ref<engine::Text> _popupMessage;
  float _popupTime = 0.3f;  // each of fade in, hold, fade out
  float _speed = 0.5f;      // authored; nothing reads it
  engine::Ref<engine::GameObject> _fxExplosion;
  engine::Ref<IdleByTovrin::GameLogic::CarCostViewer> _carCostViewer;
  // Where the pump stands from its wheel: back along the wheel's forward, out from the car sideways.
  float _pumpBack = 0.15f;
  float _pumpOut = 0.25f;
  // The camera's orbit heading on the left side; the right side is OrbitAxisValue further.
  float _orbitHeading = 90;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void StopMiniGame() override;
  bool CheckBrokenDetails() override;
  void NextStep();
  void CheckWheel();
  void TryToSetPump();
  void SetOrbita();

  bool CanTouch() const { return _canTouch; }
  int CurrentWheelIndex() const { return _currentWheelIndex; }
  Pump* GetPump() const { return _pump.get(); }
  Cars::WheelSlot* CurrentWheel() const;
  // The orbit's horizontal axis: 0 on the left side, OrbitAxisValue on the right.
  float OrbitAxis() const { return _orbitAxis; }

 private:
  engine::Routine ShowPopup();
  void PointCamera();

  bool _canTouch = false;
  Infrastructure::Factory::GameFactory* _gameFactory = nullptr;
  engine::Ref<Pump> _pump;
  std::vector<engine::Ref<Cars::WheelSlot>> _wheelSlots;
  int _currentWheelIndex = 0;
  Cars::WheelsProperty* _wheelsProperty = nullptr;
  engine::CompositeDisposable _disposables;
  engine::CompositeDisposable _pumpDisposoble;
  engine::RoutineHandle _popup;
  float _orbitAxis = 0;
};

}  // namespace Assets::Core::TuningState
