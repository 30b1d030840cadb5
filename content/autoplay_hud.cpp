/*
 * Decides, one tap at a time, how the bot uses the awards roll and the skin shop. Act is the
 * entry: it refreshes the scene references, waits out ads and then goes by mode_, which turns from
 * idle to roll or shop when the opening button is tapped. Roll and Shop carry on from there at
 * each look until their close button is tapped or the window is found shut. What a video brought
 * is known only at a later look, so prize_ and videoPending_ hold the question until then. The
 * caller has to make the returned tap, since the mode changes as if it were made.
 */
#include "content/autoplay_hud.h"

#include "content/awards_content.h"
#include "content/hud_panels.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "game/awards/awards_roll.h"
#include "game/awards/awards_roll_activator.h"
#include "game/customization/new_player_castomizer.h"
#include "game/customization/player_color_ui_control.h"
#include "game/persistence/money_service.h"
#include "game/ui/popup.h"

namespace content {

namespace {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::UI::NewPlayerCastomizer;
using Assets::Core::UI::PlayerColorUiControl;

constexpr double kActGap = 0.5;          // between two looks at the HUD
constexpr double kShopEvery = 90;        // game seconds between two visits to the shop
constexpr double kVideoSkinEvery = 180;  // at most one skin unlocked by video this often
constexpr double kGiveUpAfter = 25;      // a window that does not go as planned is closed
constexpr int kPrizesPerOpening = 2;

// With any other SDK the cast gives null and the answer is false, so the HUD is not held up.
bool AdShowing() {
  auto* local = engine::TypeCast<engine::LocalPublisherSdk>(&engine::IPublisherSdk::Instance());
  return local && local->IsAdShowing();
}

// A prize may pay into any of these four counters, so their sum shows a payment without knowing
// which one rose. Without the service it is 0.
int CountersTotal() {
  MoneyService* m = AllServices::Instance().Single<MoneyService>();
  return m ? m->CountMoney.Value() + m->CountDetails.Value() + m->CountWheels.Value() + m->CountSpoilers.Value() : 0;
}

bool InHierarchyOf(const engine::Transform& t, const engine::Transform& root) {
  // The walk starts at t itself, so a root lies within its own hierarchy. TapPoint needs that when
  // the ray hits the button and not one of its children.
  for (const engine::Transform* p = &t; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

// Where to tap the button: on screen, interactable, grown in, and the topmost thing under its centre.
std::optional<engine::Vector2> TapPoint(const engine::Button* button) {
  if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable()) return std::nullopt;
  if (button->transform().localScale().x < 0.95f) return std::nullopt;
  engine::EventSystem* events = engine::EventSystem::current();
  std::optional<engine::Vector2> centre = engine::EventSystem::ScreenCenterOf(button->gameObject());
  if (!events || !centre) return std::nullopt;
  engine::GameObject* hit = events->Raycast(*centre);
  // A child of the button, such as its label, counts as a hit. Anything else on top means no tap
  // now, and the caller can try again at a later look.
  if (!hit || !InHierarchyOf(hit->transform(), button->transform())) return std::nullopt;
  return centre;
}

// May return null; TapPoint turns that into no tap, so callers can nest the two without a check.
engine::Button* ButtonNamed(engine::Engine& e, const char* name) {
  engine::GameObject* go = e.Find(name);
  return go ? go->GetComponent<engine::Button>() : nullptr;
}

// Any of the yard's windows open (of the popups the last rescan found): the HUD's wait for them.
bool OtherWindowOpen(const std::vector<engine::Ref<Internal::Utils::Popup>>& popups) {
  for (const auto& ref : popups) {
    Internal::Utils::Popup* p = ref.get();
    if (!p || !p->gameObject()->activeInHierarchy() || !p->IsOpen()) continue;
    const std::string& n = p->gameObject()->name();
    // These windows are told apart by object name and do not keep the HUD waiting.
    if (n != hud_names::kSkinShopPopup && n != awards_names::kAwardsRollPopup && n != hud_names::kSettingsPopup) return true;
  }
  return false;
}

const char* PrizeName(IdleByTovrin::GameLogic::UI::PrizeType t) {
  using IdleByTovrin::GameLogic::UI::PrizeType;
  // MONEY leaves the switch for the last return, so a value outside the enum reads as MONEY too.
  switch (t) {
    case PrizeType::DETAIL: return "DETAIL";
    case PrizeType::SPOILER: return "SPOILER";
    case PrizeType::WHEEL: return "WHEEL";
    case PrizeType::MONEY: break;
  }
  return "MONEY";
}

}  // namespace

void AutoplayHud::Rescan(engine::Engine& e) {
  std::vector<AwardsRoll::AwardsRoll*> rolls;
  e.FindObjectsOfType(rolls, true);
  roll_ = rolls.empty() ? nullptr : rolls.front();
  std::vector<AwardsRoll::AwardsRollActivator*> offers;
  e.FindObjectsOfType(offers, true);
  offer_ = offers.empty() ? nullptr : offers.front();
  std::vector<NewPlayerCastomizer*> shops;
  e.FindObjectsOfType(shops, true);
  shop_ = shops.empty() ? nullptr : shops.front();
  std::vector<Internal::Utils::Popup*> popups;
  e.FindObjectsOfType(popups, true);
  popups_.assign(popups.begin(), popups.end());
}

// A locked skin worth a visit: for money the bot has three times over, or for a video now and then.
int AutoplayHud::SkinTarget(int money, double now) const {
  NewPlayerCastomizer* shop = shop_.get();
  if (!shop) return -1;
  int video = -1;
  for (size_t i = 0; i < shop->_uiControls.size(); ++i) {
    PlayerColorUiControl* card = shop->_uiControls[i].get();
    auto* skin = card ? card->Data() : nullptr;
    if (!skin || skin->IsOpened()) continue;
    // The first skin that passes this test wins at once, even over a video skin earlier in the
    // list. A skin for 500 needs 1500 money; with 1400 the first video skin is taken instead, if
    // its waiting time is over.
    if (skin->CanMoneyOpen() && skin->Cost() * 3 <= money) return static_cast<int>(i);
    if (skin->CanAdsOpen() && video < 0 && now >= nextVideoSkin_) video = static_cast<int>(i);
  }
  return video;
}

std::optional<engine::Vector2> AutoplayHud::Act(engine::Engine& e, double now, int money) {
  // Comes before the gap test, so the references are renewed about every five seconds even when no
  // look is due.
  if (now >= nextRescan_) {
    Rescan(e);
    nextRescan_ = now + 5;
  }
  if (now < nextAct_) return std::nullopt;
  // Moved on even if this look ends without a tap, which keeps all looks half a second apart.
  nextAct_ = now + kActGap;
  // The mode is left as it is, so Roll or Shop resumes after the ad and can judge its result.
  if (AdShowing()) return std::nullopt;  // the countdown runs out: watched

  switch (mode_) {
    case Mode::kIdle: {
      if (OtherWindowOpen(popups_)) return std::nullopt;
      AwardsRoll::AwardsRollActivator* offer = offer_.get();
      // The mode changes only together with a tap. If the roll's button cannot be tapped now, the
      // shop below still gets its chance.
      if (offer && offer->IsAwardsRollActive())
        if (auto at = TapPoint(ButtonNamed(e, awards_names::kAwardsRollButton))) {
          mode_ = Mode::kRoll;
          modeSince_ = now;
          prizesThisOpening_ = 0;
          return at;
        }
      if (now < nextShopVisit_) return std::nullopt;
      const int target = SkinTarget(money, now);
      if (target < 0) return std::nullopt;
      if (auto at = TapPoint(ButtonNamed(e, hud_names::kSkinShopButton))) {
        mode_ = Mode::kShop;
        modeSince_ = now;
        shopTarget_ = target;
        // Set only when the shop button is tapped, so a visit that could not start is tried again
        // at the next look.
        nextShopVisit_ = now + kShopEvery;
        return at;
      }
      return std::nullopt;
    }
    case Mode::kRoll: return Roll(now);
    case Mode::kShop: return Shop(e, now, money);
  }
  return std::nullopt;
}

std::optional<engine::Vector2> AutoplayHud::Roll(double now) {
  AwardsRoll::AwardsRoll* roll = roll_.get();
  // Settled before the window is checked, so the prize counts even if the popup has closed. With a
  // total of 40 at the tap, 42 now means it was paid; 40 means it was not, and the prize is
  // dropped.
  if (prize_.active) {
    // The video is over; a watched one has paid into a counter.
    if (CountersTotal() > prize_.total) {
      stats_.prizesTaken.push_back(prize_.what);
      ++stats_.videosWatched;
      ++prizesThisOpening_;
    }
    prize_.active = false;
  }
  Internal::Utils::Popup* popup = roll ? roll->_popup.get() : nullptr;
  if (!roll || !popup || !popup->IsOpen()) {
    // The popup gets three seconds after the opening tap before the visit is called off.
    if (now - modeSince_ > 3) mode_ = Mode::kIdle;  // it never opened, or someone closed it
    return std::nullopt;
  }
  // Ends after two prizes or 50 seconds, twice kGiveUpAfter. The mode stays until the close button
  // can be tapped, so closing is tried at each look.
  const bool done = prizesThisOpening_ >= kPrizesPerOpening || now - modeSince_ > kGiveUpAfter * 2;
  if (done) {
    if (auto at = TapPoint(roll->_closeButton.get())) {
      mode_ = Mode::kIdle;
      return at;
    }
    return std::nullopt;
  }
  if (AwardsRoll::AwardPrize* card = roll->CurrentPrize(); card && card->IsSelect())
    if (auto at = TapPoint(roll->_takeButton.get())) {
      // The total is taken before the caller makes the tap, so it cannot include this prize yet.
      prize_ = {true, std::string(PrizeName(card->Type())) + " +" + std::to_string(card->Count()), CountersTotal()};
      return at;
    }
  return std::nullopt;
}

std::optional<engine::Vector2> AutoplayHud::Leave(engine::Engine& e, const char* closeName) {
  // Until the close button can be tapped the mode stays, which keeps Busy true and lets Shop try
  // again.
  if (auto at = TapPoint(ButtonNamed(e, closeName))) {
    mode_ = Mode::kIdle;
    return at;
  }
  return std::nullopt;
}

std::optional<engine::Vector2> AutoplayHud::Shop(engine::Engine& e, double now, int money) {
  NewPlayerCastomizer* shop = shop_.get();
  Internal::Utils::Popup* popup = shop ? shop->_popup.get() : nullptr;
  if (!shop || !popup || !popup->IsOpen()) {
    if (now - modeSince_ > 3) mode_ = Mode::kIdle;
    return std::nullopt;
  }
  // shopTarget_ is -1 once a skin has been recorded. If the window could not be closed at that
  // look, the next one finds no card and goes straight to Leave.
  PlayerColorUiControl* card = shop->_uiControls.size() > static_cast<size_t>(shopTarget_) && shopTarget_ >= 0
                                   ? shop->_uiControls[static_cast<size_t>(shopTarget_)].get()
                                   : nullptr;
  auto* skin = card ? card->Data() : nullptr;
  if (!skin || now - modeSince_ > kGiveUpAfter) return Leave(e, hud_names::kCloseSkinShopButton);
  if (skin->IsOpened()) {
    // An open skin is recorded only if its video was pending or the shop has saved it as the
    // chosen one. Clearing shopTarget_ below keeps it from being recorded twice.
    if (videoPending_ || shop->SavedSkinId() == shopTarget_) {
      stats_.skinsBought.push_back(skin->Name() + (videoPending_ ? " (video)" : " (" + std::to_string(skin->Cost()) + ")"));
      if (videoPending_) {
        ++stats_.videosWatched;
        nextVideoSkin_ = now + kVideoSkinEvery;
      } else {
        stats_.moneySpentOnSkins += skin->Cost();
      }
      videoPending_ = false;
      shopTarget_ = -1;
    }
    return Leave(e, hud_names::kCloseSkinShopButton);
  }
  // The target's card has to be the current skin before the buy or unlock button is tapped, so
  // this look only selects it.
  if (shop->CurrentSkinId() != shopTarget_) return TapPoint(card->_button.get());
  // Inside the shop the plain price is enough; the threefold margin applied only to the decision
  // to come.
  if (skin->CanMoneyOpen() && money >= skin->Cost())
    return TapPoint(ButtonNamed(e, hud_names::kBuySkinButton));
  // The first look here asks for the video and sets videoPending_. Reaching this point again with
  // the skin still locked means the video brought nothing, so the next try waits 180 seconds.
  if (skin->CanAdsOpen() && !videoPending_)
    if (auto at = TapPoint(ButtonNamed(e, hud_names::kUnlockSkinAdsButton))) {
      videoPending_ = true;
      return at;
    }
  if (videoPending_) {
    videoPending_ = false;  // the video ended without unlocking: leave it for another time
    nextVideoSkin_ = now + kVideoSkinEvery;
  }
  return Leave(e, hud_names::kCloseSkinShopButton);
}

}  // namespace content
