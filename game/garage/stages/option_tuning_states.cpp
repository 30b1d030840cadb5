/*
 * Runs three garage stages in which tapping a card fits one option to the current car. Initialize
 * fetches the services and builds the card grid, so it has to come before Enter, which looks up
 * the car and the property that will receive the choice. A tap goes through UnlockForChoice, and
 * only when that succeeds do the car and the selected card change. Exit clears the selection, and
 * the spoiler and wheel stages also take their parts from the stock there.
 */
#include "game/garage/stages/option_tuning_states.h"

#include "engine/core/log.h"
#include "engine/platform/haptics.h"
#include "game/cars/car_properties.h"
#include "game/garage/model/detail_service.h"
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

void Play(const engine::Ref<engine::AudioSource>& source) {
  if (engine::AudioSource* s = source.get()) s->Play();
}

// The old card is switched off before the new one goes on, so passing the active card again would
// still leave it selected. The card must not be null: the callers check that first.
void Reselect(engine::Ref<DetailItemUiControl>& active, DetailItemUiControl* card) {
  if (DetailItemUiControl* previous = active.get()) previous->SetUnselect();
  active = card;
  card->SetSelect();
}

// Forgetting the card matters as much as switching it off: the choice methods ignore a tap on the
// active card, so a leftover reference would block that card on the next visit.
void Unselect(engine::Ref<DetailItemUiControl>& active) {
  if (DetailItemUiControl* a = active.get()) a->SetUnselect();
  active = nullptr;
}

void AddedMode(const engine::Ref<IdleByTovrin::GameLogic::CarCostViewer>& viewer, bool on) {
  if (auto* v = viewer.get()) on ? v->ActivateAddedMode() : v->DeactivateAddedMode();
}

// A null target leaves the camera looking wherever it looked before.
void LookAt(engine::VirtualCamera* camera, engine::Transform* target) {
  if (camera && target) camera->lookAt = target;
}

}  // namespace

// --- Spoilers ----------------------------------------------------------------------------------------

void SpoilerTuningState::Initialize() {
  AllServices& services = AllServices::Instance();
  _detailService = services.Single<Cars::DetailService>();
  moneyService = services.Single<MoneyService>();
  parking = services.Single<Cars::Parking>();
  LoadGrid();
}

void SpoilerTuningState::LoadGrid() {
  // The click handler captures this stage, and _cardClicks is a member so that the connections
  // share its lifetime. Exit does not clear them, because the grid is built in Initialize and not
  // on each Enter.
  LoadOptionGrid(*this, detailItemUiControlTemplate, _groupViewer.get(), _spoilerDatas, false, _cardClicks,
                 [this](const std::shared_ptr<SpoilerData>& d, DetailItemUiControl* c) { SetSpoiler(d, c); });
}

void SpoilerTuningState::UnlockItem(SpoilerData& data, DetailItemUiControl* itemUiControl) {
  UnlockOption(data, itemUiControl);
}

void SpoilerTuningState::Enter() {
  engine::Log("Enter spoiler");
  // The check comes before the car lookup and ShowStage, so a skipped stage never appears. One
  // spoiler in stock is enough to enter.
  if (!moneyService || moneyService->CountSpoilers.Value() == 0) {
    Publish(MessageType::NEXT_STATE);
    return;
  }
  car = parking ? parking->GetCurrentCar() : nullptr;
  // Without a car or a spoiler property the stage still opens; taps then move the selection and
  // change nothing on the car.
  _spoilerProperty = car ? car->GetProperty<Cars::SpoilerProperty>() : nullptr;
  LookAt(vcamera.get(), _spoilerProperty ? _spoilerProperty->SpoilerSlot() : nullptr);
  ShowStage(true);
  AddedMode(_carCostViewer, true);
}

void SpoilerTuningState::SetSpoiler(const std::shared_ptr<SpoilerData>& data, DetailItemUiControl* itemUiControl) {
  if (!data || !itemUiControl) return;
  // The haptic comes before the duplicate test, so tapping the selected card again is still felt
  // although nothing else happens.
  engine::Haptics::Selection();
  if (itemUiControl == activeItemUiControl.get()) return;
  // A refused unlock returns here, leaving the previous card selected and the previous spoiler on
  // the car.
  if (!UnlockForChoice(*this, data, itemUiControl, true)) return;
  if (_spoilerProperty) _spoilerProperty->SetSpoilerData(data.get());
  Play(_audioSource);
  Reselect(activeItemUiControl, itemUiControl);
}

// Takes one spoiler per visit, whether or not a card was chosen. The test for a positive count
// keeps the stock from going below zero.
void SpoilerTuningState::SpendUseCost() {
  if (moneyService && moneyService->CountSpoilers.Value() > 0)
    moneyService->CountSpoilers.SetValue(moneyService->CountSpoilers.Value() - 1);
}

void SpoilerTuningState::Exit() {
  SpendUseCost();
  engine::Haptics::Medium();
  Unselect(activeItemUiControl);
  ShowStage(false);
  _disposables.Clear();
  AddedMode(_carCostViewer, false);
}

// --- Wheel disks -------------------------------------------------------------------------------------

void WheelDiskTuningState::Initialize() {
  AllServices& services = AllServices::Instance();
  // The inherited pointer and the stage's own one refer to the same parking; Enter reads _parking.
  parking = _parking = services.Single<Cars::Parking>();
  _detailService = services.Single<Cars::DetailService>();
  moneyService = services.Single<MoneyService>();
  LoadGrid();
}

void WheelDiskTuningState::LoadGrid() {
  LoadOptionGrid(*this, detailItemUiControl, _groupViewer.get(), _wheelDatas, false, _cardClicks,
                 [this](const std::shared_ptr<WheelData>& d, DetailItemUiControl* c) { SetWheels(d, c); });
}

void WheelDiskTuningState::UnlockItem(WheelData& data, DetailItemUiControl* itemUiControl) {
  UnlockOption(data, itemUiControl);
}

void WheelDiskTuningState::Enter() {
  engine::Log("Enter disk tuning");
  // A full set is needed: with WheelsPerCar at 4, a stock of 3 skips the stage and a stock of 4
  // opens it.
  if (!moneyService || moneyService->CountWheels.Value() <= WheelsPerCar - 1) {
    Publish(MessageType::NEXT_STATE);
    return;
  }
  car = _parking ? _parking->GetCurrentCar() : nullptr;
  _wheelsProperty = car ? car->GetProperty<Cars::WheelsProperty>() : nullptr;
  LookAt(vcamera.get(), car ? &car->transform() : nullptr);
  ShowStage(true);
  AddedMode(_carCostViewer, true);
}

void WheelDiskTuningState::SetWheels(const std::shared_ptr<WheelData>& data, DetailItemUiControl* itemUiControl) {
  // Here the duplicate test comes before the haptic, so tapping the selected card again does
  // nothing at all.
  if (!data || !itemUiControl || itemUiControl == activeItemUiControl.get()) return;
  if (!UnlockForChoice(*this, data, itemUiControl, false)) return;
  Reselect(activeItemUiControl, itemUiControl);
  engine::Haptics::Selection();
  Play(_audioSource);
  if (_wheelsProperty) _wheelsProperty->SetWheelData(data.get());
}

void WheelDiskTuningState::SpendUseCost() {
  if (!moneyService) return;
  const int stock = moneyService->CountWheels.Value();
  // Clamped so that the stock cannot go negative: 10 becomes 6 and 4 becomes 0, while anything
  // below a full set also ends at 0.
  moneyService->CountWheels.SetValue(stock <= WheelsPerCar - 1 ? 0 : stock - WheelsPerCar);
}

void WheelDiskTuningState::Exit() {
  SpendUseCost();
  engine::Haptics::Medium();
  Unselect(activeItemUiControl);
  ShowStage(false);
  AddedMode(_carCostViewer, false);
}

// --- Glass tints -------------------------------------------------------------------------------------

void GlassTuningState::Initialize() {
  AllServices& services = AllServices::Instance();
  parking = services.Single<Cars::Parking>();
  moneyService = services.Single<MoneyService>();
  LoadGrid();
}

void GlassTuningState::LoadGrid() {
  LoadOptionGrid(*this, detailItemUiControlTemplate, _groupViewer.get(), _glassColorDatas, true, _cardClicks,
                 [this](const std::shared_ptr<GlassColorData>& d, DetailItemUiControl* c) { SetColor(d, c); });
}

void GlassTuningState::UnlockItem(GlassColorData& data, DetailItemUiControl* itemUiControl) {
  UnlockOption(data, itemUiControl);
}

// There is no stock test, so this stage opens on every visit, and Exit accordingly spends nothing.
void GlassTuningState::Enter() {
  car = parking ? parking->GetCurrentCar() : nullptr;
  _glassColorProperty = car ? car->GetProperty<Cars::GlassColorProperty>() : nullptr;
  LookAt(vcamera.get(), centrePoint.get());
  ShowStage(true);
  AddedMode(_carCostViewer, true);
}

void GlassTuningState::SetColor(const std::shared_ptr<GlassColorData>& data, DetailItemUiControl* itemUiControl) {
  if (!data || !itemUiControl || itemUiControl == activeItemUiControl.get()) return;
  // The unlock has to succeed before the tint, the sound and the selection change, so a refusal
  // leaves the car and the cards as they were.
  if (!UnlockForChoice(*this, data, itemUiControl, false)) return;
  engine::Haptics::Selection();
  if (_glassColorProperty) _glassColorProperty->SetGlassColorData(data.get());
  Play(_audioSource);
  Reselect(activeItemUiControl, itemUiControl);
}

void GlassTuningState::Exit() {
  Unselect(activeItemUiControl);
  ShowStage(false);
  _disposables.Clear();
  AddedMode(_carCostViewer, false);
}

}  // namespace Assets::Core::TuningState
