/*
 * Drives painting from card choice to finished paint. SetColor() settles the unlock, wipes the old
 * paint, sets up brush and meter, and starts a per-frame watch. That watch, SpectatorForFill(),
 * updates the percentage, sound and haptics, and on release asks CheckEndFill() whether enough is
 * covered. If so, the paint goes to the car and StopMiniGame() ends the watch and publishes
 * TUNING_DONE. The live watch is what Painting() reports, so stopping it also marks the painting
 * as over.
 */
#include "game/garage/stages/color_tuning_state.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/reactive/frame_streams.h"
#include "game/cars/car_properties.h"
#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/cards/group_viewer.h"
#include "game/garage/stages/option_grid.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"
#include "game/ui/counters/car_cost_viewer.h"

namespace Assets::Core::TuningState {

using Infrastructure::MessageType;
using Infrastructure::Services::AllServices;
using Infrastructure::Services::MoneyService;
using UI::DetailItemUiControl;

namespace {
void ShowGraphic(engine::Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}
}  // namespace

// A share of 0.1 gives 50 and the completing share of 0.19 gives 95. The result is not capped:
// 0.25 gives 125.
float ColorTuningState::Progress(float fill) { return std::nearbyint(fill / FullFill * 100.f); }

void ColorTuningState::Initialize() {
  AllServices& services = AllServices::Instance();
  parking = services.Single<Cars::Parking>();
  moneyService = services.Single<MoneyService>();
  LoadGrid();
}

void ColorTuningState::LoadGrid() {
  LoadOptionGrid(*this, detailItemUiControlTemplate, _groupViewer.get(), _carMaterialDatas, true, _cardClicks,
                 [this](const std::shared_ptr<CarMaterialData>& data, DetailItemUiControl* card) { SetColor(data, card); });
}

void ColorTuningState::Enter() {
  engine::Log("Enter change color");
  Publish(MessageType::STATE_DONT_SKIP);
  car = parking ? parking->GetCurrentCar() : nullptr;
  _materialProperty = car ? car->GetProperty<Cars::CarMaterialProperty>() : nullptr;
  // Only the car under work takes paint or is wiped.
  engine::GameObject* body = car ? car->gameObject() : nullptr;
  if (engine::PaintClearer* c = _clear.get()) c->root = body;
  if (engine::ScreenPainter* p = _brushHit.get()) {
    p->root = body;
    // Touches leave no paint until a card has been chosen; SetColor() turns the painter on.
    p->SetEnabled(false);
  }
  ShowStage(true);
  if (auto* cost = _carCostViewer.get()) cost->ActivateAddedMode();
}

void ColorTuningState::UnlockItem(CarMaterialData& data, DetailItemUiControl* itemUiControl) {
  UnlockOption(data, itemUiControl);
}

void ColorTuningState::SetColor(const std::shared_ptr<CarMaterialData>& data, DetailItemUiControl* itemUiControl) {
  // A tap on the card already active is ignored, so it cannot wipe the paint laid so far.
  if (!data || !itemUiControl || itemUiControl == activeItemUiControl.get()) return;
  // Comes before any change, so a refused card leaves the previous choice and its painting
  // running.
  if (!UnlockForChoice(*this, data, itemUiControl, false)) return;
  engine::Haptics::Selection();
  // The old watch carries the previous paint's data and must end before the new one starts.
  StopFillWatch();
  if (DetailItemUiControl* previous = activeItemUiControl.get()) previous->SetUnselect();
  activeItemUiControl = itemUiControl;
  itemUiControl->SetSelect();
  if (engine::PaintClearer* c = _clear.get()) c->ClearAll();
  if (engine::PaintBrush* b = _brush.get()) b->color = data->Color();
  if (engine::ScreenPainter* p = _brushHit.get()) p->SetEnabled(true);
  ShowGraphic(_fillImage.get(), true);
  ShowGraphic(_procentText.get(), true);
  if (auto* cost = _carCostViewer.get()) cost->SetBonusCost(data->AddedCost());
  if (engine::FillMeter* fill = _fill.get()) {
    // The meter may still hold the counter of an earlier car. If this car has no ChannelCounter
    // the list stays empty.
    fill->counters.clear();
    if (_materialProperty)
      if (auto* counter = dynamic_cast<engine::ChannelCounter*>(_materialProperty->channelCounter.get()))
        fill->counters.emplace_back(counter);
  }
  Publish(MessageType::STATE_DONT_SKIP);
  CarMaterialData* raw = data.get();  // the catalogue outlives the stage
  _disposable = engine::EveryUpdate().Subscribe([this, raw](const int64_t&) { SpectatorForFill(raw); });
}

void ColorTuningState::SpectatorForFill(CarMaterialData* data) {
  const engine::FillMeter* fill = _fill.get();
  const float p = Progress(fill ? fill->value() : 0.f);
  // Only a rise calls for the sound; a fall, as after a wipe, just lowers the stored value.
  if (_paintingProgress < p) PlayPaintingSound();
  _paintingProgress = p;
  if (engine::Text* t = _procentText.get()) t->text = std::to_string(static_cast<int>(std::fmin(p, 100.f))) + "%";
  if (engine::Input::Instance().GetPointerUp()) {
    CheckEndFill(data);
    // CheckEndFill() may have ended the watch through StopMiniGame(), so its state is read again
    // here.
    if (!Painting()) return;  // completed: the watch is over
  }
  // The progress is rounded to whole percents, so an exact comparison works and gives one light
  // pulse per frame in which the percentage changed.
  if (_lastValue != _paintingProgress) {
    _lastValue = _paintingProgress;
    engine::Haptics::Light();
  }
}

void ColorTuningState::CheckEndFill(CarMaterialData* materialData) {
  const engine::FillMeter* fill = _fill.get();
  // With too little painted the watch simply goes on, and the player can touch down again and
  // continue.
  if (!fill || fill->value() < DoneFill) return;
  // The car has its new paint before TUNING_DONE goes out, so whoever receives the message finds
  // it applied.
  if (_materialProperty) _materialProperty->SetCarMaterialData(materialData);
  StopMiniGame();
}

void ColorTuningState::StopMiniGame() {
  // Ending the watch here guards against a second release completing the stage again in the 0.4 s
  // before the garage moves on.
  StopFillWatch();
  ShowGraphic(_fillImage.get(), false);
  ShowGraphic(_procentText.get(), false);
  if (engine::ScreenPainter* p = _brushHit.get()) p->SetEnabled(false);
  if (engine::GameObject* c = canvas.get()) c->SetActive(false);
  engine::Haptics::Medium();
  Publish(MessageType::TUNING_DONE);
}

void ColorTuningState::PlayPaintingSound() {
  engine::Log("SOUND Starter");
  // Refilled on each rise, even when the sound is already playing, so a running routine keeps
  // going for _soundDuration after the latest one.
  _soundStopTimer = _soundDuration;
  engine::AudioSource* source = _audioSource.get();
  if (source && source->isPlaying()) {
    engine::Log("SOUND Starter return");
    return;
  }
  // The source is silent but a routine may still be waiting to restart it; it is replaced so that
  // two never count down the same timer.
  if (_soundStopRoutine) {
    engine::Log("SOUND Starter stop coroutine");
    StopRoutine(_soundStopRoutine);
  }
  _soundStopRoutine = StartRoutine(SoundStopRoutine());
}

// Counts the timer down once per frame and restarts the clip whenever it has run out, so a short
// clip still fills the whole time. At zero it stops the source and ends.
engine::Routine ColorTuningState::SoundStopRoutine() {
  for (;;) {
    engine::AudioSource* source = _audioSource.get();
    if (_soundStopTimer <= 0) {
      engine::Log("SOUND STOP");
      if (source) source->Stop();
      co_return;
    }
    _soundStopTimer -= engine::Time::deltaTime();
    if (source && !source->isPlaying()) {
      engine::Log("SOUND PLAY");
      source->Play();
    }
    co_await engine::NextFrame{};
  }
}

void ColorTuningState::Exit() {
  if (DetailItemUiControl* active = activeItemUiControl.get()) active->SetUnselect();
  // Cleared because SetColor() ignores the active card; otherwise the same paint could not be
  // picked on the next visit.
  activeItemUiControl = nullptr;
  if (engine::ScreenPainter* p = _brushHit.get()) p->SetEnabled(false);
  ShowStage(false);
  // Covers leaving in the middle of painting, when StopMiniGame() has not run.
  StopFillWatch();
  _disposables.Clear();
  if (auto* cost = _carCostViewer.get()) {
    cost->SetBonusCost(0);
    cost->DeactivateAddedMode();
  }
}

}  // namespace Assets::Core::TuningState
