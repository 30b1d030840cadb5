#include "content/autoplay_garage.h"

#include <algorithm>
#include <optional>

#include "content/garage_content.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/cars/car_cost_property.h"
#include "game/garage/garage.h"
#include "game/items/item.h"
#include "content/garage_stages_content.h"
#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/stages/color_tuning_state.h"
#include "game/garage/stages/option_tuning_states.h"
#include "game/garage/stages/pumping_wheel_tuning.h"
#include "game/garage/stages/sell_the_car.h"
#include "game/infrastructure/services/all_services.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"

namespace content {

namespace {

constexpr double kThinkSeconds = 0.3;  // a person's pace between taps

}  // namespace

// Found by name as the engine finds it; a find is kept while the garage stays in one stage (a new stage
// shows other buttons) and used again only while it is still active under that name.
engine::GameObject* GarageBot::Named(engine::Engine& e, const char* name) {
  for (auto& [kept, ref] : found_) {
    if (kept != name) continue;
    engine::GameObject* go = ref.get();
    if (!go || !go->activeInHierarchy() || go->isDestroying() || go->name() != name) ref = go = e.Find(name);
    return go;
  }
  engine::GameObject* go = e.Find(name);
  found_.emplace_back(name, go);
  return go;
}

void GarageBot::ForgetFinds(const engine::Component* stage, bool open) {
  if (stage == foundIn_.get() && open == foundOpen_) return;
  found_.clear();
  foundIn_ = const_cast<engine::Component*>(stage);
  foundOpen_ = open;
}

bool GarageBot::TapNamed(engine::Engine& e, const char* name) {
  engine::GameObject* go = Named(e, name);
  engine::Button* b = go ? go->GetComponent<engine::Button>() : nullptr;
  if (b && !(b->gameObject()->activeInHierarchy() && b->IsInteractable())) b = nullptr;
  engine::EventSystem* events = engine::EventSystem::current();
  if (!b || !events) return false;
  std::optional<engine::Vector2> centre = engine::EventSystem::ScreenCenterOf(b->gameObject());
  if (!centre) return false;
  engine::GameObject* hit = events->Raycast(*centre);
  if (!hit || !(hit == b->gameObject() || hit->transform().IsChildOf(&b->transform()))) return false;
  pointer_.push_back({true, *centre});
  pointer_.push_back({false, *centre});
  return true;
}

// The card of the option that adds most to the price among those it can have: open, or unlocked with
// money it has (never a video). -1 when none is.
template <class Data>
int BestAffordable(const std::vector<std::shared_ptr<Data>>& options) {
  auto* money = Assets::Core::Infrastructure::Services::AllServices::Instance()
                    .Single<Assets::Core::Infrastructure::Services::MoneyService>();
  int best = -1;
  for (size_t i = 0; i < options.size(); ++i) {
    Data& data = *options[i];
    const bool affordable = data.IsOpened() || (!data.CanAdsOpen() && money && money->CountMoney.Value() >= data.Cost());
    if (affordable && (best < 0 || data.AddedCost() > options[static_cast<size_t>(best)]->AddedCost()))
      best = static_cast<int>(i);
  }
  return best;
}

// The paint that adds most among those it can have, then strokes across the middle of
// the screen, where the stage's camera shows the body, each lifted at its end, until the stage is done.
void GarageBot::Paint(engine::Engine& e, Assets::Core::TuningState::ColorTuningState& stage) {
  if (!stage.activeItemUiControl) {
    if (TapBest(e, stage._carMaterialDatas, garage_stage_names::kPaintCard)) activity_ = "choosing a paint";
    return;
  }
  activity_ = "painting the car";
  const engine::Input& in = engine::Input::Instance();
  const float w = static_cast<float>(in.screenWidth()), h = static_cast<float>(in.screenHeight());
  constexpr int kRows = 7, kPointsPerRow = 10;
  for (int r = 0; r < kRows; ++r) {
    const float y = h * (0.36f + 0.3f * static_cast<float>(r) / (kRows - 1));
    for (int i = 0; i < kPointsPerRow; ++i) {
      const float f = static_cast<float>(r % 2 ? kPointsPerRow - 1 - i : i) / (kPointsPerRow - 1);
      pointer_.push_back({true, {w * (0.1f + 0.8f * f), y}});
    }
  }
  pointer_.push_back({false, pointer_.back().position});
}

// Holds the pump's pad down and lets go once the gauge reads good; waits out the popups.
void GarageBot::Pump(engine::Engine& e, const Assets::Core::TuningState::PumpingWheelTuning& stage) {
  activity_ = "pumping a tyre";
  engine::GameObject* pad = Named(e, garage_stage_names::kPumpButton);
  std::optional<engine::Vector2> at = pad ? engine::EventSystem::ScreenCenterOf(pad) : std::nullopt;
  if (!at) return;
  const bool held = engine::Input::Instance().GetPointer();
  const Assets::Core::TuningState::Metr* gauge = stage._metr.get();
  const bool good = gauge && gauge->GetGradation() == Assets::Core::TuningState::Gradation::Good;
  if (!stage.CanTouch() || (held && good))
    pointer_.push_back({false, *at});
  else if (!held)
    pointer_.push_back({true, *at});  // kept down until a later look lets go
}

template <class Data>
bool GarageBot::TapBest(engine::Engine& e, const std::vector<std::shared_ptr<Data>>& options, const char* card) {
  const int best = BestAffordable(options);
  const std::string name = card + std::to_string(best);
  if (best < 0 || !TapNamed(e, name.c_str())) return false;
  Data& data = *options[static_cast<size_t>(best)];
  if (!data.IsOpened()) {
    buying_ = &data;
    buyingCost_ = data.Cost();
  }
  return true;
}

bool GarageBot::PickOption(engine::Engine& e, engine::Component* active) {
  using namespace Assets::Core::TuningState;
  if (!active || active == picked_.get()) return false;
  bool tapped = false;
  if (auto* s = engine::TypeCast<SpoilerTuningState>(active))
    tapped = TapBest(e, s->_spoilerDatas, garage_stage_names::kSpoilerCard);
  else if (auto* s = engine::TypeCast<WheelDiskTuningState>(active))
    tapped = TapBest(e, s->_wheelDatas, garage_stage_names::kWheelCard);
  else if (auto* s = engine::TypeCast<GlassTuningState>(active))
    tapped = TapBest(e, s->_glassColorDatas, garage_stage_names::kGlassCard);
  else
    return false;
  picked_ = active;  // one choice per visit of a stage, then on with the next-stage button
  if (tapped) activity_ = "choosing an option";
  return tapped;
}

void GarageBot::TrackStage(engine::Component* active, int price) {
  if (active == stage_.get()) return;
  if (engine::Component* left = stage_.get()) {
    const std::string& name = left->gameObject()->name();
    auto it = std::find_if(stats_.addedByStage.begin(), stats_.addedByStage.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == stats_.addedByStage.end()) it = stats_.addedByStage.insert(it, {name, 0});
    it->second += price - priceAtStage_;
  }
  stage_ = active;
  priceAtStage_ = price;
  picked_ = nullptr;
}

void GarageBot::Think(engine::Engine& e) {
  using Assets::Core::Infrastructure::Garage;
  using Assets::Core::TuningState::SellTheCar;
  auto& services = Assets::Core::Infrastructure::Services::AllServices::Instance();
  auto* parking = services.Single<Assets::Core::Cars::Parking>();
  auto* money = services.Single<Assets::Core::Infrastructure::Services::MoneyService>();
  if (buying_ && buying_->IsOpened()) {
    ++stats_.optionsUnlocked;
    stats_.moneyOnOptions += buyingCost_;
  }
  buying_ = nullptr;
  if (!garage_) garage_ = e.FindObjectOfType<Garage>();
  Garage* garage = garage_.get();
  if (!garage || !parking) return;
  const int count = parking->CountCars();

  // The machine is back at the selection only once the sale has run its course. The lot's count is no
  // witness: a car waiting on the drop-off may be parked while the sold one drives off.
  if (selling_ && garage->Machine()->GetIdActiveState() == 0) {
    selling_ = false;
    ++stats_.carsSold;
    if (money) stats_.moneyFromSales += money->CountMoney.Value() - moneyAtSale_;
  }
  ForgetFinds(garage->IsOpen() ? garage->Machine()->ActiveState() : nullptr, garage->IsOpen());
  if (!garage->IsOpen()) {
    activity_.clear();
    wasOpen_ = false;
    if (count > 0 && TapNamed(e, garage_names::kEnter)) activity_ = "opening the garage";
    return;
  }
  if (!wasOpen_) ++stats_.visits;
  wasOpen_ = true;
  auto* active = garage->Machine()->ActiveState();
  {
    // Only the work between the selection and the sale, on the car that stays on the turntable.
    const auto* current = parking->GetCurrentCar();
    const auto* cost = current ? current->GetProperty<Assets::Core::Cars::CarCostProperty>() : nullptr;
    const bool work = active && garage->Machine()->GetIdActiveState() > 0 && !engine::TypeCast<SellTheCar>(active);
    TrackStage(work ? active : nullptr, cost ? cost->Cost() : 0);
  }
  if (auto* sale = engine::TypeCast<SellTheCar>(active)) {
    if (sale->Selling() || selling_) {
      activity_ = "selling a car";
      return;
    }
    selling_ = true;
    moneyAtSale_ = money ? money->CountMoney.Value() : 0;
    if (TapNamed(e, garage_names::kSell)) activity_ = "selling a car";
    else selling_ = false;
    return;
  }
  if (selling_) return;  // the sale's last steps: wait for the selection
  if (auto* pumping = engine::TypeCast<Assets::Core::TuningState::PumpingWheelTuning>(active)) {
    Pump(e, *pumping);
    return;
  }
  if (auto* paint = engine::TypeCast<Assets::Core::TuningState::ColorTuningState>(active)) {
    Paint(e, *paint);
    return;
  }
  if (garage->Machine()->GetIdActiveState() == 0 && count == 0) {
    if (TapNamed(e, garage_names::kExit)) activity_ = "leaving the garage";
    return;
  }
  if (PickOption(e, active)) return;
  if (TapNamed(e, garage_stage_names::kFixHood)) {
    activity_ = "repairing the hood";
    return;
  }
  if (TapNamed(e, garage_stage_names::kFixDoor)) {
    activity_ = "repairing a door";
    return;
  }
  if (TapNamed(e, garage_names::kNextState)) activity_ = "going to the next stage";
}

bool GarageBot::FeedInput(engine::Engine& e, double now) {
  if (pointer_.empty() && now >= nextThink_) {
    nextThink_ = now + kThinkSeconds;
    Think(e);
  }
  if (!pointer_.empty()) {
    engine::Input::Instance().SetPointer(pointer_.front().down, pointer_.front().position);
    pointer_.pop_front();
    return true;
  }
  return garage_ && garage_->IsOpen();
}

}  // namespace content
