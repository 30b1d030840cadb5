#pragma once
// The built-in player's visits to the HUD's windows: it takes the awards roll's prize for a video
// whenever the offer is up, and now and then opens the skin shop to buy a skin it can well afford or
// to unlock one by a video. Videos are watched through the local SDK's ad panel (its countdown runs
// out). One tap at a time, through the same screen taps a person makes.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace AwardsRoll {
class AwardsRoll;
class AwardsRollActivator;
}  // namespace AwardsRoll
namespace Assets::Core::UI {
class NewPlayerCastomizer;
}

namespace Internal::Utils {
class Popup;
}

namespace content {

struct AutoplayHudStats {
  std::vector<std::string> skinsBought;   // "Name (500)" or "Name (video)", in order
  std::vector<std::string> prizesTaken;   // "WHEEL +2", in order
  int videosWatched = 0;
  int moneySpentOnSkins = 0;
};

class AutoplayHud {
 public:
  // The tap to make now, if any. money is the counter now; now is the game's unscaled clock.
  std::optional<engine::Vector2> Act(engine::Engine& e, double now, int money);
  // A window of the HUD is open, or about to be: the character should stand still meanwhile.
  bool Busy() const { return mode_ != Mode::kIdle; }
  const AutoplayHudStats& stats() const { return stats_; }

 private:
  enum class Mode { kIdle, kRoll, kShop };
  struct PendingPrize {
    bool active = false;
    std::string what;
    int total = 0;  // the four counters' sum when the take button was tapped
  };

  void Rescan(engine::Engine& e);
  int SkinTarget(int money, double now) const;
  std::optional<engine::Vector2> Roll(double now);
  std::optional<engine::Vector2> Shop(engine::Engine& e, double now, int money);
  std::optional<engine::Vector2> Leave(engine::Engine& e, const char* closeName);

  Mode mode_ = Mode::kIdle;
  double modeSince_ = 0;
  double nextAct_ = 0;
  double nextRescan_ = 0;
  double nextShopVisit_ = 60;  // not in the first minute: the start is about machines
  double nextVideoSkin_ = 0;
  int shopTarget_ = -1;
  int prizesThisOpening_ = 0;
  bool videoPending_ = false;  // a video asked for by the shop
  PendingPrize prize_;
  engine::Ref<AwardsRoll::AwardsRoll> roll_;
  std::vector<engine::Ref<Internal::Utils::Popup>> popups_;  // the yard's windows, kept between rescans
  engine::Ref<AwardsRoll::AwardsRollActivator> offer_;
  engine::Ref<Assets::Core::UI::NewPlayerCastomizer> shop_;
  AutoplayHudStats stats_;
};

}  // namespace content
