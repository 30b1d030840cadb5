#pragma once
// The painting stage: the player picks a paint from a row of colour cards (unlocked for money or a
// video) and paints the body by touch. The meter and its percentage show the painted share of the body
// (a fifth of it reads 100 %); lifting the finger with at least 0.19 painted puts the paint on the car
// and completes the stage. The painting sound goes on while the percentage rises.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/routine.h"
#include "engine/painting/painting.h"
#include "engine/reactive/reactive.h"
#include "engine/ui/ui.h"
#include "game/customization/option_data.h"
#include "game/garage/tuning_state_base.h"

namespace IdleByTovrin::GameLogic {
class CarCostViewer;
}
namespace Assets::Core::Cars {
class CarMaterialProperty;
}
namespace Assets::Core::UI {
class DetailItemUiControl;
class GroupViewer;
}  // namespace Assets::Core::UI

namespace Assets::Core::TuningState {

class ColorTuningState final : public TuningStateBase {
 public:
  using CarMaterialData = ::Core::CollectableItems::Items::Factorys::CarMaterialData;
  static constexpr float FullFill = 0.2f;   // the painted share that reads 100 %
  static constexpr float DoneFill = 0.19f;  // the share that completes the painting on release
  static constexpr const char* ProcentFormat = "{0}%";

  engine::Ref<IdleByTovrin::GameLogic::CarCostViewer> _carCostViewer;
  engine::Ref<engine::PaintClearer> _clear;
  engine::Ref<engine::FillMeter> _fill;
  engine::Ref<engine::PaintBrush> _brush;
  engine::Ref<engine::ScreenPainter> _brushHit;
  engine::Ref<engine::Image> _fillImage;
  engine::Ref<engine::Text> _procentText;
  engine::Ref<engine::AudioSource> _audioSource;
  float _soundDuration = 1.5f;  // seconds the sound goes on after the last rise
  std::vector<std::shared_ptr<CarMaterialData>> _carMaterialDatas;  // in row order
  std::string detailItemUiControlTemplate;  // prefab of one colour card
  engine::Ref<UI::GroupViewer> _groupViewer;
  engine::Ref<UI::DetailItemUiControl> activeItemUiControl;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void StopMiniGame() override;

  void LoadGrid();
  void SetColor(const std::shared_ptr<CarMaterialData>& data, UI::DetailItemUiControl* itemUiControl);
  static void UnlockItem(CarMaterialData& data, UI::DetailItemUiControl* itemUiControl);
  void SpectatorForFill(CarMaterialData* data);
  void CheckEndFill(CarMaterialData* materialData);
  void PlayPaintingSound();

  float PaintingProgress() const { return _paintingProgress; }
  bool Painting() const { return !_disposable.IsDisposed(); }
  // p = painted share / 0.2 x 100, to the nearest integer, ties to even.
  static float Progress(float fill);

 private:
  engine::Routine SoundStopRoutine();
  void StopFillWatch() { _disposable.Dispose(); }

  float _lastValue = 0;
  float _soundStopTimer = 0;
  engine::RoutineHandle _soundStopRoutine;
  Cars::CarMaterialProperty* _materialProperty = nullptr;
  engine::CompositeDisposable _disposables;
  engine::Disposable _disposable;  // the per-frame fill watch
  float _paintingProgress = 0;
  std::vector<engine::ScopedConnection> _cardClicks;  // for the life of each card
};

}  // namespace Assets::Core::TuningState
