#include "content/autoplay.h"
#include "content/autoplay_bot.h"

namespace content {

Autoplay::Autoplay(GameHost& host) : host_(host), s_(std::make_unique<State>()) {}

Autoplay::~Autoplay() = default;

const AutoplayStats& Autoplay::stats() const {
  // The clock of the game, which has gone on by the frame that followed the last feed.
  if (host_.running()) s_->stats.gameSeconds = host_.engine().time().unscaledTime;
  // A minute in which nothing came in is a minute of income too: it reads 0, not missing.
  const auto minutes = static_cast<size_t>(std::ceil(s_->stats.gameSeconds / 60.0 - 1e-6));
  if (s_->stats.earnedByMinute.size() < minutes) s_->stats.earnedByMinute.resize(minutes, 0);
  s_->stats.hud = s_->hud.stats();
  return s_->stats;
}

const std::string& Autoplay::activity() const { return s_->activity; }

void Autoplay::RunFrames(int64_t frames) {
  for (int64_t i = 0; i < frames; ++i) host_.StepFrame([this] { FeedInput(); });
}

// The HUD's windows, one tap at a time between the bot's other taps; the character stands meanwhile.
static void ActOnHud(Autoplay::State& s, engine::Engine& e) {
  if (!s.started || !s.pointer.empty() || s.now < s.nextTap) return;
  if (std::optional<engine::Vector2> at = s.hud.Act(e, s.now, s.stats.money)) {
    s.pointer.push_back({true, *at});
    s.pointer.push_back({false, *at});
    s.nextTap = s.now + kTapGap;
    ++s.stats.taps;
  }
  if (s.hud.Busy()) s.axis = {0, 0};
}

void Autoplay::FeedInput() {
  State& s = *s_;
  engine::Engine& e = host_.engine();
  Brain brain(s, e);
  s.now = e.time().unscaledTime;
  if (s.now >= s.nextRescan) {
    brain.Rescan();
    // Until the yard is up, it is looked for a few times a second.
    s.nextRescan = s.now + (s.player ? kRescanSeconds : 0.25);
  }
  ++s.stats.frames;
  if (s.player && !s.started) s.started = true;
  if (s.started) {
    s.stats.money = s.moneyService ? s.moneyService->CountMoney.Value() : 0;
    if (StartMoney* sm = s.startMoney.get(); !s.stats.startMoneyTaken && sm)
      if (ItemsCollection* c = sm->_moneyCollection.get(); c && c->Count() < static_cast<int>(sm->_moneyItems.size()))
        s.stats.startMoneyTaken = true;
    brain.Observe();
  }
  std::erase_if(s.givenUp, [&](const auto& g) { return g.second <= s.now; });
  engine::Input& in = engine::Input::Instance();
  if (s.player && s.garage.FeedInput(e, s.now)) {
    s.stats.garageVisits = s.garage.stats().visits;
    s.stats.carsSold = s.garage.stats().carsSold;
    s.stats.moneyFromSales = s.garage.stats().moneyFromSales;
    s.stats.optionsUnlocked = s.garage.stats().optionsUnlocked;
    s.stats.moneyOnOptions = s.garage.stats().moneyOnOptions;
    // Copied only on a change: a frame at the garage takes no heap memory for it.
    if (s.stats.addedByStage != s.garage.stats().addedByStage) s.stats.addedByStage = s.garage.stats().addedByStage;
    if (!s.garage.activity().empty()) s.activity = s.garage.activity();
    in.SetVirtualAxis(InputService::Horizontal, 0);
    in.SetVirtualAxis(InputService::Vertical, 0);
    return;
  }
  s.stats.carsSold = s.garage.stats().carsSold;
  s.stats.moneyFromSales = s.garage.stats().moneyFromSales;
  s.stats.optionsUnlocked = s.garage.stats().optionsUnlocked;
  s.stats.moneyOnOptions = s.garage.stats().moneyOnOptions;
  if (s.player && s.now >= s.nextThink) {
    brain.Think();
    s.nextThink = s.now + kThinkSeconds;
  }
  if (s.player) brain.Steer();
  if (s.started) brain.CloseInterstitial();
  ActOnHud(s, e);

  // While a tap is on its way the character stands, so the tap is the only thing the pointer does.
  if (!s.pointer.empty()) {
    in.SetPointer(s.pointer.front().down, s.pointer.front().position);
    s.pointer.pop_front();
    s.axis = {0, 0};
  }
  in.SetVirtualAxis(InputService::Horizontal, s.axis.x);
  in.SetVirtualAxis(InputService::Vertical, s.axis.y);
}

}  // namespace content
