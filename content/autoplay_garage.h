#pragma once
// The built-in player's visits to the garage: with cars parked it opens the garage, chooses the car
// on the turntable, goes through the stages with the next-stage button (pumping the tyres by holding the
// pump's pad until the gauge reads good, tapping the repair buttons, picking
// the options and paint that add most among those it can afford, and painting the car with strokes
// across the screen where it must), sells the car, and leaves
// when the lot is empty. It taps the garage's buttons by their names, as a person would.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/customization/option_data.h"

namespace Assets::Core::Infrastructure {
class Garage;
}
namespace Assets::Core::TuningState {
class ColorTuningState;
class PumpingWheelTuning;
}

namespace content {

struct GarageBotStats {
  int visits = 0;
  int carsSold = 0;
  int64_t moneyFromSales = 0;
  // What each work stage added to the price of the cars taken through it, by stage name, in the order
  // the stages were first left.
  std::vector<std::pair<std::string, int64_t>> addedByStage;
  int optionsUnlocked = 0;  // paid for with money
  int64_t moneyOnOptions = 0;
};

class GarageBot {
 public:
  // Decides and feeds this frame's pointer while the bot is at the garage. Returns true while the
  // garage is open or a tap of the bot is on its way: the yard bot must then leave the input alone.
  bool FeedInput(engine::Engine& e, double now);
  const GarageBotStats& stats() const { return stats_; }
  // A few words on what it is doing, empty when not at the garage.
  const std::string& activity() const { return activity_; }

 private:
  struct PointerState {
    bool down = false;
    engine::Vector2 position{0, 0};
  };
  bool TapNamed(engine::Engine& e, const char* name);
  engine::GameObject* Named(engine::Engine& e, const char* name);
  // Drops the kept finds when the garage opens, closes or changes stage.
  void ForgetFinds(const engine::Component* stage, bool open);
  void Think(engine::Engine& e);
  void TrackStage(engine::Component* active, int price);
  // On an option stage: taps the card that adds most among those it can have, once per visit.
  bool PickOption(engine::Engine& e, engine::Component* active);
  void Paint(engine::Engine& e, Assets::Core::TuningState::ColorTuningState& stage);
  void Pump(engine::Engine& e, const Assets::Core::TuningState::PumpingWheelTuning& stage);

  GarageBotStats stats_;
  std::string activity_;
  std::deque<PointerState> pointer_;
  double nextThink_ = 0;
  // A sale under way, and the money when the sell button was tapped.
  bool selling_ = false;
  int moneyAtSale_ = 0;
  bool wasOpen_ = false;
  // The work stage the bot is in and the car's price when it came in.
  engine::Ref<engine::Component> stage_;
  int priceAtStage_ = 0;
  engine::Ref<engine::Component> picked_;  // the option stage it chose in last
  // A locked option it tapped to buy, booked once it shows open.
  Core::CollectableItems::Items::Factorys::UnlockableOptionData* buying_ = nullptr;
  int buyingCost_ = 0;
  template <class Data>
  bool TapBest(engine::Engine& e, const std::vector<std::shared_ptr<Data>>& options, const char* card);
  std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> found_;
  engine::Ref<engine::Component> foundIn_;  // the stage the finds were made in
  bool foundOpen_ = false;
  engine::Ref<Assets::Core::Infrastructure::Garage> garage_;  // looked up while thinking, not every frame
};

}  // namespace content
