/*
 * Drives LocalPublisherSdk's ads through a real engine in ticks of a 60th of a second and checks
 * what the game gets back: when a callback runs, with what value, and when the next ad may show.
 * Rewarded videos and interstitials share one panel, so the tests also cover what happens when one
 * is asked for while another is up. AdPanelTest owns engine, event system and SDK; its helpers
 * feed frames and taps and collect results. The lifetime tests build these objects themselves,
 * because they end the engine or the SDK in the middle of an ad.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/ui.h"

namespace platform_test {
namespace {

using namespace engine;

// Sixty frames make a second, so the frame counts below are seconds times 60: a 3 s ad ends on
// frame 180.
constexpr float kDt = 1.f / 60.f;

// A 1080 x 1920 screen, an event system and one local SDK; frames are fed as the platform feeds them.
class AdPanelTest : public ::testing::Test {
 protected:
  AdPanelTest() {
    Input::Instance().SetScreenSize(1080, 1920);
    AddLogSink(&log);
  }
  ~AdPanelTest() override {
    // Runs before the members are destroyed, so the sink is unregistered while it still exists.
    RemoveLogSink(&log);
  }

  // The pointer state is set before Tick, so the press or release is handled in this very frame.
  // Without arguments it is a frame with no press.
  void Frame(bool down = false, Vector2 p = {0, 0}) {
    Input& in = Input::Instance();
    in.BeginFrame();
    in.SetPointer(down, p);
    engine.Tick(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A tap costs two frames, press and release, which the tests subtract from their counts: 178
  // more frames after a tap make 180.
  void TapAt(Vector2 p) {
    Frame(true, p);
    Frame(false, p);
  }
  // Taps an on-screen element by name, as the automation driver does.
  bool TapByName(const std::string& name) {
    GameObject* go = events.FindActiveByName(name);
    if (!go) return false;
    TapAt(*EventSystem::ScreenCenterOf(go));
    return true;
  }
  std::string Label(const std::string& name) const {
    GameObject* go = events.FindActiveByName(name);
    Text* t = go ? go->GetComponent<Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // The panel pointer can be null, for instance after its engine has ended, and that counts as not
  // shown.
  bool PanelShown() const {
    GameObject* p = sdk.adPanel();
    return p && p->activeInHierarchy();
  }
  // Each call appends one value, so comparing the whole vector also checks how often the callback
  // ran.
  std::function<void(bool)> Record() {
    return [this](bool watched) { results.push_back(watched); };
  }
  int LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line ? 1 : 0;
    return n;
  }

  MemoryLogSink log;
  std::vector<bool> results;
  // Destroyed in reverse: the SDK leaves first, then the event system, then the engine.
  Engine engine;
  EventSystem events{engine};
  LocalPublisherSdk sdk;
};

// --- Rewarded video: watched or closed -----------------------------------------------------------------

struct CountdownCase {
  const char* name;
  // The countdown must not depend on this: a paused or sped-up game still shows the ad for the
  // same unscaled seconds.
  float timeScale;
  float seconds;
  int frames;  // until the video counts as watched
};

class RewardedCountdown : public AdPanelTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(RewardedCountdown, IsWatchedExactlyOnceWhenTheCountdownRunsOut) {
  const CountdownCase& c = GetParam();
  engine.time().timeScale = c.timeScale;
  LocalAdSettings s;
  s.rewardedSeconds = c.seconds;
  sdk.SetAdSettings(s);

  ASSERT_TRUE(sdk.IsRewardedVideoReady());
  sdk.ShowRewardedVideo(Record());
  EXPECT_TRUE(results.empty()) << "a shown video reports only when it ends";
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(sdk.IsAdShowing());
  EXPECT_FALSE(sdk.IsRewardedVideoReady());
  EXPECT_EQ(sdk.rewardedVideosShown(), 1);

  // One frame short of the end nothing may be reported yet; the next single frame has to end it.
  Frames(c.frames - 1);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(PanelShown());
  Frame();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(sdk.IsAdShowing());
  Frames(400);
  EXPECT_EQ(results, std::vector<bool>{true});
}

// Default, Paused and Fast all expect 3 x 60 = 180 frames, because the countdown ignores
// timeScale; Short expects 1.5 x 60 = 90.
INSTANTIATE_TEST_SUITE_P(Clocks, RewardedCountdown,
                         ::testing::Values(CountdownCase{"Default", 1, 3, 180}, CountdownCase{"Paused", 0, 3, 180},
                                           CountdownCase{"Fast", 4, 3, 180}, CountdownCase{"Short", 1, 1.5f, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdPanelTest, ThePanelShowsATitleAndCountsDownWholeSeconds) {
  sdk.ShowRewardedVideo(Record());
  EXPECT_EQ(Label("AdTitle"), "Rewarded video");
  EXPECT_EQ(Label("AdCountdown"), "Reward in 3");
  // The label rounds the remaining time up: after 59 frames about 2.02 s are left and it still
  // says 3, after 60 frames 2 s are left and it says 2.
  Frames(59);
  EXPECT_EQ(Label("AdCountdown"), "Reward in 3");
  Frames(1);
  EXPECT_EQ(Label("AdCountdown"), "Reward in 2");
  Frames(60);
  EXPECT_EQ(Label("AdCountdown"), "Reward in 1");
  ASSERT_NE(events.FindActiveByName(LocalPublisherSdk::kCloseButtonName), nullptr);
  EXPECT_NE(events.FindActiveByName(LocalPublisherSdk::kCloseButtonName)->GetComponent<Button>(), nullptr);
  Frames(60);
  EXPECT_EQ(events.FindActiveByName("AdCountdown"), nullptr) << "the panel is hidden once the video ended";
}

enum class CloseBy { Tap, RaisedClick };

class RewardedClose : public AdPanelTest, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(RewardedClose, ClosingBeforeTheEndIsNotWatched) {
  sdk.ShowRewardedVideo(Record());
  Frames(60);
  if (GetParam() == CloseBy::Tap) {
    ASSERT_TRUE(TapByName(LocalPublisherSdk::kCloseButtonName));
  } else {
    events.FindActiveByName(LocalPublisherSdk::kCloseButtonName)->GetComponent<Button>()->onClick.Raise();
  }
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(PanelShown());
  // Together with the 60 frames before the close this is well past frame 180, where the countdown
  // would have ended.
  Frames(300);
  EXPECT_EQ(results, std::vector<bool>{false}) << "the countdown does not finish behind the closed panel";
}

INSTANTIATE_TEST_SUITE_P(Ways, RewardedClose, ::testing::Values(CloseBy::Tap, CloseBy::RaisedClick),
                         [](const auto& info) { return info.param == CloseBy::Tap ? "Tap" : "RaisedClick"; });

TEST_F(AdPanelTest, ThePanelSwallowsTapsMeantForTheGameBelow) {
  Canvas* hud = CreateCanvas(engine, "Hud");
  GameObject* go = CreateUIObject(engine, "PlayButton", &hud->transform());
  go->GetComponent<RectTransform>()->StretchToParent();
  go->AddComponent<Image>();
  int plays = 0;
  go->AddComponent<Button>()->onClick.Subscribe([&] { ++plays; });

  sdk.ShowRewardedVideo(Record());
  TapAt({540, 960});
  EXPECT_EQ(plays, 0);
  EXPECT_TRUE(sdk.IsAdShowing()) << "a tap beside the close button does not end the video";
  Frames(178);
  EXPECT_EQ(results, std::vector<bool>{true});
  TapAt({540, 960});
  EXPECT_EQ(plays, 1);
}

TEST_F(AdPanelTest, AGameButtonCanAskForTheVideoAndThePlayerWatchesIt) {
  Canvas* hud = CreateCanvas(engine, "Hud");
  GameObject* go = CreateUIObject(engine, "MoneyForAdsButton", &hud->transform());
  go->GetComponent<RectTransform>()->PlaceAt(Anchors::BottomCenter, {400, 160}, {0, 200});
  go->AddComponent<Image>();
  // The click arrives with the tap's release, so the 180 frames count from the end of the first
  // tap: 2 for the second tap and 178 after it.
  go->AddComponent<Button>()->onClick.Subscribe([this] { sdk.ShowRewardedVideo(Record()); });

  ASSERT_TRUE(TapByName("MoneyForAdsButton"));
  EXPECT_TRUE(PanelShown());
  ASSERT_TRUE(TapByName("MoneyForAdsButton"));  // lands on the panel, which covers the button now
  EXPECT_TRUE(results.empty()) << "no second request reached the SDK";
  EXPECT_EQ(LogCount("SDK: rewarded video not ready"), 0);
  EXPECT_EQ(sdk.rewardedVideosShown(), 1);
  Frames(178);
  EXPECT_EQ(results, std::vector<bool>{true});
}

// --- Readiness ------------------------------------------------------------------------------------------

struct CooldownCase {
  float cooldown;
  int framesAfterEnd;  // until ready again
};
// gtest finds this by argument lookup and prints the cooldown instead of the struct's raw bytes
// when it shows the parameter.
void PrintTo(const CooldownCase& c, std::ostream* os) { *os << c.cooldown << " s"; }

class RewardedCooldown : public AdPanelTest, public ::testing::WithParamInterface<CooldownCase> {};

TEST_P(RewardedCooldown, IsNotReadyUntilTheCooldownAfterTheLastVideoPassed) {
  LocalAdSettings s;
  s.rewardedCooldown = GetParam().cooldown;
  sdk.SetAdSettings(s);
  sdk.ShowRewardedVideo(Record());
  Frames(30);
  ASSERT_TRUE(TapByName(LocalPublisherSdk::kCloseButtonName));  // a closed video starts the cooldown too
  ASSERT_EQ(results, std::vector<bool>{false});
  // The cooldown runs from the close and not from the start of the video: with 5 s, 299 frames
  // after the close are too few and the 300th makes it ready.
  Frames(GetParam().framesAfterEnd - 1);
  EXPECT_FALSE(sdk.IsRewardedVideoReady());
  Frame();
  EXPECT_TRUE(sdk.IsRewardedVideoReady());
}

INSTANTIATE_TEST_SUITE_P(Cooldowns, RewardedCooldown,
                         ::testing::Values(CooldownCase{5, 300}, CooldownCase{1, 60}, CooldownCase{0.5f, 30}));

TEST_F(AdPanelTest, AVideoAskedForWhileNotReadyFailsAtOnceWithOneLogLine) {
  sdk.ShowRewardedVideo(Record());
  sdk.ShowRewardedVideo(Record());  // one is on screen
  // The refused request answers false straight away, before the first video has ended; hence false
  // comes ahead of true in the list.
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(LogCount("SDK: rewarded video not ready"), 1);
  EXPECT_EQ(sdk.rewardedVideosShown(), 1);
  Frames(180);
  EXPECT_EQ(results, (std::vector<bool>{false, true})) << "the first video still runs to its end";
  sdk.ShowRewardedVideo(Record());  // cooling down
  EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(LogCount("SDK: rewarded video not ready"), 2);
  EXPECT_FALSE(PanelShown());
  sdk.ShowRewardedVideo(nullptr);  // no callback is fine too
  EXPECT_EQ(sdk.rewardedVideosShown(), 1);
}

TEST_F(AdPanelTest, TheCallbackSeesTheEndedStateAndMayAskForTheNextVideo) {
  LocalAdSettings s;
  s.rewardedCooldown = 0;
  sdk.SetAdSettings(s);
  // Both start at the opposite of what is expected, so a callback that never ran would fail the
  // checks.
  bool readyInside = false, showingInside = true;
  sdk.ShowRewardedVideo([&](bool watched) {
    results.push_back(watched);
    readyInside = sdk.IsRewardedVideoReady();
    showingInside = sdk.IsAdShowing();
    // Asked for from inside the first video's own callback, so the SDK has to be finished with
    // that video before it calls out; otherwise this request would be refused.
    sdk.ShowRewardedVideo(Record());
  });
  Frames(180);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(readyInside);
  EXPECT_FALSE(showingInside);
  EXPECT_TRUE(PanelShown()) << "the second video is on screen";
  EXPECT_EQ(Label("AdCountdown"), "Reward in 3");
  Frames(180);
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  EXPECT_EQ(sdk.rewardedVideosShown(), 2);
}

TEST_F(AdPanelTest, AVideoSurvivesASceneLoad) {
  engine.RegisterScene(0, "Yard", [](Engine& e) { e.CreateGameObject("Ground"); });
  sdk.ShowRewardedVideo(Record());
  Frames(30);
  engine.LoadSceneAsync(0);
  // 30 + 149 = 179 frames in all, so the countdown neither stops nor restarts across the load.
  Frames(149);
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(PanelShown());
  Frame();
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(AdPanelTest, APanelDestroyedBySomeoneElseEndsTheVideoUnwatched) {
  sdk.ShowRewardedVideo(Record());
  Frames(30);
  engine.Destroy(sdk.adPanel());
  // No close and no countdown end happened here; the SDK has to notice by itself that its panel is
  // gone.
  Frames(2);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(sdk.IsAdShowing());
  // Five seconds for the cooldown, so that the next request is not refused.
  Frames(300);
  sdk.ShowRewardedVideo(Record());  // a new panel is built for it
  EXPECT_TRUE(PanelShown());
  Frames(180);
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

// --- Lifetimes ------------------------------------------------------------------------------------------

TEST(RewardedVideoLifetime, AnEngineEndingMidVideoDropsTheCallbackAndANewEngineShowsAfresh) {
  Screen::SetSize(1080, 1920);
  // Declared outside the block, so the SDK outlives the first engine and is used again with the
  // second.
  LocalPublisherSdk sdk;
  std::vector<bool> results;
  {
    Engine first;
    EventSystem events(first);
    sdk.ShowRewardedVideo([&](bool w) { results.push_back(w); });
    for (int i = 0; i < 60; ++i) first.Tick(kDt);
    ASSERT_TRUE(sdk.IsAdShowing());
  }
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(sdk.IsAdShowing());
  EXPECT_EQ(sdk.adPanel(), nullptr);
  EXPECT_FALSE(sdk.IsRewardedVideoReady()) << "no Engine, no video";

  Engine second;
  EventSystem events(second);
  // Ready at once: the video that was cut off has left no cooldown behind.
  ASSERT_TRUE(sdk.IsRewardedVideoReady());
  sdk.ShowRewardedVideo([&](bool w) { results.push_back(w); });
  EXPECT_EQ(sdk.adPanel()->engine(), &second);
  for (int i = 0; i < 180; ++i) second.Tick(kDt);
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST(RewardedVideoLifetime, AnSdkGoingAwayMidVideoTakesItsPanelAndCallsNothing) {
  Screen::SetSize(1080, 1920);
  Engine engine;
  EventSystem events(engine);
  std::vector<bool> results;
  // A Ref tests false once its object is destroyed, which lets the test watch the button after the
  // SDK is gone.
  Ref<Button> close;
  {
    LocalPublisherSdk sdk;
    sdk.ShowRewardedVideo([&](bool w) { results.push_back(w); });
    for (int i = 0; i < 30; ++i) engine.Tick(kDt);
    close = events.FindActiveByName(LocalPublisherSdk::kCloseButtonName)->GetComponent<Button>();
  }
  ASSERT_TRUE(close);
  close->onClick.Raise();  // the button lives until the frame ends, but no longer reaches the SDK
  // 30 + 240 frames are more than the video's 180, so a countdown left behind would have reported.
  for (int i = 0; i < 240; ++i) engine.Tick(kDt);
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(close);
  EXPECT_EQ(events.FindActiveByName(LocalPublisherSdk::kPanelName), nullptr);
}

TEST(RewardedVideoLifetime, WithoutAnEngineNoVideoIsReady) {
  LocalPublisherSdk sdk;
  std::vector<bool> results;
  EXPECT_FALSE(sdk.IsRewardedVideoReady());
  sdk.ShowRewardedVideo([&](bool w) { results.push_back(w); });
  EXPECT_EQ(results, std::vector<bool>{false});
  sdk.ShowInterstitial([&] { results.push_back(true); });
  EXPECT_EQ(sdk.interstitialsShown(), 0);
}

// --- Interstitials --------------------------------------------------------------------------------------

class InterstitialTest : public AdPanelTest {
 protected:
  // The first interstitial may show at once and later ones 10 s, or 600 frames, after the last ad.
  // A test that changes settings hands them to the SDK again.
  InterstitialTest() {
    settings.firstInterstitialAfter = 0;
    settings.interstitialInterval = 10;
    sdk.SetAdSettings(settings);
  }
  std::function<void()> Shown() {
    return [this] { ++shown; };
  }
  LocalAdSettings settings;
  int shown = 0;
};

TEST_F(InterstitialTest, IsShownOnTheSamePanelAndClosesItselfThenPacingStarts) {
  ASSERT_EQ(sdk.InterstitialDelay(), 0.f);
  sdk.ShowInterstitial(Shown());
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(Label("AdTitle"), "Advertisement");
  EXPECT_EQ(Label("AdCountdown"), "Closes in 3");
  EXPECT_FALSE(sdk.IsRewardedVideoReady()) << "one ad on screen at a time";
  EXPECT_EQ(sdk.InterstitialDelay(), 10.f);
  Frames(179);
  EXPECT_EQ(shown, 0);
  Frame();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(PanelShown());
  EXPECT_NEAR(sdk.InterstitialDelay(), 10.f, 1e-4f);
  Frames(300);
  // The pacing counts from the end of the ad: the delay was still 10 s when the panel closed, and
  // 300 frames later half of it is left.
  EXPECT_NEAR(sdk.InterstitialDelay(), 5.f, 1e-3f);

  sdk.ShowInterstitial(Shown());  // within the interval: declined, silently
  EXPECT_FALSE(PanelShown());
  Frames(300);
  EXPECT_EQ(sdk.InterstitialDelay(), 0.f);
  sdk.ShowInterstitial(Shown());
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(sdk.interstitialsShown(), 2);
  EXPECT_EQ(shown, 1);
}

// What is up tells which close button there is to look for, so a looker need not walk the screen for
// an interstitial's button while a video or the consent dialog shows.
TEST_F(InterstitialTest, EachKindOfPanelSaysWhatIsUpAndNamesItsCloseButtonSo) {
  struct Case {
    const char* what;
    std::function<void()> show;
    const char* closeName;
    bool ad, interstitial, consent;
  };
  // The interstitial is forced because the video before it has restarted the 10 s pacing, of which
  // 400 frames cover only about 6.7 s.
  const Case cases[] = {
      {"video", [&] { sdk.ShowRewardedVideo([](bool) {}); }, LocalPublisherSdk::kCloseButtonName, true, false, false},
      {"interstitial", [&] { sdk.ShowInterstitial(Shown(), 0, true); }, LocalPublisherSdk::kInterstitialCloseButtonName,
       true, true, false},
      {"consent", [&] { sdk.ShowConsentDialog(); }, LocalPublisherSdk::kConsentCloseButtonName, false, false, true},
  };
  const char* names[] = {LocalPublisherSdk::kCloseButtonName, LocalPublisherSdk::kInterstitialCloseButtonName,
                         LocalPublisherSdk::kConsentCloseButtonName};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frames(400);  // past the pacing and a video's cooldown
    c.show();
    Frame();
    EXPECT_EQ(sdk.IsAdShowing(), c.ad);
    EXPECT_EQ(sdk.IsInterstitialShowing(), c.interstitial);
    EXPECT_EQ(sdk.IsConsentShowing(), c.consent);
    // Exactly one of the three names may be found, so a stale button left active on the panel
    // would fail here.
    for (const char* name : names)
      EXPECT_EQ(events.FindActiveByName(name) != nullptr, std::string(name) == c.closeName) << name;
    ASSERT_TRUE(TapByName(c.closeName));
    EXPECT_FALSE(sdk.IsAdShowing() || sdk.IsInterstitialShowing() || sdk.IsConsentShowing());
  }
}

TEST_F(InterstitialTest, ClosedEarlyItStillCountsAsShown) {
  sdk.ShowInterstitial(Shown());
  Frames(20);
  EXPECT_EQ(events.FindActiveByName(LocalPublisherSdk::kCloseButtonName), nullptr) << "the button says what it closes";
  ASSERT_TRUE(TapByName(LocalPublisherSdk::kInterstitialCloseButtonName));
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(PanelShown());
  EXPECT_GT(sdk.InterstitialDelay(), 9.9f);
  Frames(300);
  EXPECT_EQ(shown, 1);
}

TEST_F(InterstitialTest, ForceSkipsPacingButNeverStacksOnAnAdOnScreen) {
  sdk.ShowInterstitial(Shown());
  // Dropped for good, not queued: after both ads below have ended the callback count is 2 and not
  // 3.
  sdk.ShowInterstitial(Shown(), 0, true);
  EXPECT_EQ(sdk.interstitialsShown(), 1);
  Frames(180);
  ASSERT_GT(sdk.InterstitialDelay(), 0.f);
  sdk.ShowInterstitial(Shown(), 0, true);
  EXPECT_TRUE(PanelShown());
  Frames(180);
  EXPECT_EQ(shown, 2);
}

TEST_F(InterstitialTest, TheFirstOneWaitsForTheConfiguredStart) {
  settings.firstInterstitialAfter = 2;
  sdk.SetAdSettings(settings);
  EXPECT_FLOAT_EQ(sdk.InterstitialDelay(), 2.f);
  sdk.ShowInterstitial(Shown());
  EXPECT_FALSE(PanelShown());
  Frames(120);
  EXPECT_EQ(sdk.InterstitialDelay(), 0.f);
  sdk.ShowInterstitial(Shown());
  EXPECT_TRUE(PanelShown());
}

TEST_F(InterstitialTest, ARewardedVideoRestartsThePacing) {
  sdk.ShowRewardedVideo(Record());
  EXPECT_EQ(sdk.InterstitialDelay(), 10.f);
  Frames(180);
  ASSERT_EQ(results, std::vector<bool>{true});
  EXPECT_NEAR(sdk.InterstitialDelay(), 10.f, 1e-4f);
  sdk.ShowInterstitial(Shown());
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(sdk.IsRewardedVideoReady()) << "still cooling down";
}

TEST_F(InterstitialTest, ADelayedRequestIsDecidedWhenItsDelayIsOver) {
  sdk.ShowInterstitial(Shown(), 2);
  // Had this one replaced the first or been kept beside it, the panel would be up after 60 frames;
  // it must not appear before frame 120.
  sdk.ShowInterstitial(Shown(), 1);  // one waiting request at a time
  Frames(119);
  EXPECT_FALSE(PanelShown());
  Frame();
  EXPECT_TRUE(PanelShown());
  Frames(180);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(sdk.interstitialsShown(), 1);
}

TEST_F(InterstitialTest, ADelayedRequestMeetingAnAdOnScreenIsDeclined) {
  sdk.ShowInterstitial(Shown(), 1);
  sdk.ShowRewardedVideo(Record());
  // The delay is over at frame 60, while the video is up until frame 180. The request is dropped
  // then, not put off.
  Frames(180);
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(sdk.interstitialsShown(), 0);
  Frames(600);
  EXPECT_EQ(shown, 0);
}

TEST(InterstitialLifetime, AnEngineEndingDropsAWaitingRequest) {
  Screen::SetSize(1080, 1920);
  LocalPublisherSdk sdk;
  LocalAdSettings s;
  s.firstInterstitialAfter = 0;
  sdk.SetAdSettings(s);
  int shown = 0;
  {
    Engine first;
    sdk.ShowInterstitial([&] { ++shown; }, 1);
    // Half of the 1 s delay, so the request is still waiting when the engine ends.
    for (int i = 0; i < 30; ++i) first.Tick(kDt);
  }
  Engine second;
  for (int i = 0; i < 120; ++i) second.Tick(kDt);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(sdk.interstitialsShown(), 0);
  sdk.ShowInterstitial([&] { ++shown; }, 1);  // the old request no longer blocks a new one
  for (int i = 0; i < 60; ++i) second.Tick(kDt);
  EXPECT_TRUE(sdk.IsAdShowing());
}

}  // namespace
}  // namespace platform_test
