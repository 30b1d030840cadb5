// The shipped yard tutorial and the SDK calls, played in-process: the bot finishes the tutorial on a
// fresh save, a game quit mid-way resumes at its step, a finished one never shows it again, and the
// analytics file holds what the game reported, in order.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/ads_content.h"
#include "content/autoplay.h"
#include "content/game_host.h"
#include "content/hud_panels.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/controls.h"
#include "content/yard_tutor.h"
#include "engine/ui/graphic.h"
#include "game/tutorial/tutor.h"
#include "run_binary.h"

namespace {

using e2e::TempDir;
using nlohmann::json;
namespace names = content::tutor_names;

// Turns seconds of play into frames for the limits below: 300 * kSecond is 18,000 frames.
constexpr int64_t kSecond = 60;  // frames

// Host and bot sit behind pointers so that one test can play several games in turn: Start and Stop
// pairs on the same TempDir carry the save from one to the next.
class TutorialRun : public ::testing::Test {
 protected:
  void Start(const TempDir& dir, const std::string& bucket = "") {
    content::HostConfig cfg;
    cfg.saveDir = dir.str();
    cfg.abBucket = bucket;
    std::string error;
    hostPtr = std::make_unique<content::GameHost>();
    ASSERT_TRUE(hostPtr->Start(cfg, &error)) << error;
    bot = std::make_unique<content::Autoplay>(host());
  }
  // The bot works on the host, so it goes first. Whatever a test needs from either, such as the
  // bot's report, has to be copied before this.
  void Stop() {
    bot.reset();
    hostPtr.reset();
  }
  content::GameHost& host() { return *hostPtr; }
  const content::GameHost& host() const { return *hostPtr; }
  // Frames under the bot until done() holds; the frames it took, or -1.
  int64_t PlayUntil(const std::function<bool()>& done, int64_t limit) {
    // The condition is asked exactly once after each frame, so a caller may count frames inside
    // it. The bot must still exist.
    for (int64_t i = 1; i <= limit; ++i) {
      bot->RunFrames(1);
      if (done()) return i;
    }
    return -1;
  }
  // The step as saved, not the live tutor's; -1 when the key was never written. After the last
  // step it equals kStepCount.
  int StoredStep() { return host().prefs().GetInt(content::YardTutor().saveKey, -1); }
  IdleByTovrin::GameLogic::Tutor::Tutor* TutorNow() {
    return host().engine().FindObjectOfType<IdleByTovrin::GameLogic::Tutor::Tutor>();
  }
  // False both for a tip that cannot be found and for one that is there but inactive.
  bool TipShown(const std::string& step) {
    engine::GameObject* go = host().engine().Find(std::string(names::kTipPrefix) + step);
    return go && go->activeInHierarchy();
  }
  std::vector<std::string> TutorLines() const {
    std::vector<std::string> out;
    for (const std::string& l : host().memoryLog().lines())
      if (l.find("TUTOR") != std::string::npos || l.find("Tutor step") != std::string::npos) out.push_back(l);
    return out;
  }
  // Parsing is told not to throw: a broken line gives a discarded value, which fails the object
  // check and names the line. Tests read the file after Stop, once the host that writes it is
  // gone.
  static std::vector<json> Analytics(const TempDir& dir) {
    std::vector<json> out;
    std::ifstream f(dir.path() / content::GameHost::kAnalyticsFileName);
    std::string line;
    while (std::getline(f, line)) {
      json j = json::parse(line, nullptr, false);
      EXPECT_TRUE(j.is_object()) << line;
      out.push_back(j);
    }
    return out;
  }

  std::unique_ptr<content::GameHost> hostPtr;
  std::unique_ptr<content::Autoplay> bot;
};

TEST_F(TutorialRun, TheBotFinishesItOnAFreshSaveAndTheAnalyticsFileShowsTheCallsInOrder) {
  TempDir dir("tutorial-fresh");
  Start(dir);
  // The press's preview takes the view while its step runs.
  int previewFrames = 0;
  // The condition also counts the frames on which the preview camera is live, then ends the run
  // when the stored step reaches the end.
  ASSERT_GT(PlayUntil(
                [&] {
                  if (engine::GameObject* view = host().engine().Find("TutorView_BuyPress"))
                    if (auto* cam = view->GetComponent<engine::VirtualCamera>(); cam && cam->isLive()) ++previewFrames;
                  return StoredStep() == names::kStepCount;
                },
                300 * kSecond),
            0)
      << "stored step " << StoredStep() << "\n" << bot->Report();
  const auto& tuning = content::YardTutor();
  // Until the press is bought (the bot is quick: the step, and with it the preview, may end early).
  EXPECT_GT(previewFrames, kSecond / 2) << "the preview held the view";
  // The configured seconds are turned into frames, with two frames of slack at the edges.
  EXPECT_LE(previewFrames, static_cast<int>(tuning.previewDuration * kSecond) + 2);
  // Long enough past the first paced interstitial for the bot to have met one, and then on until the
  // first car is sold (pumping its flat tyres alone takes up to a minute and a half).
  bot->RunFrames(30 * kSecond);
  // At most 18 chunks of ten seconds, three minutes in all, ending with the chunk in which the
  // first car is sold.
  for (int chunk = 0; chunk < 18 && bot->stats().carsSold == 0; ++chunk) bot->RunFrames(10 * kSecond);
  EXPECT_EQ(bot->stats().tutorStep, -1);
  const std::vector<std::string> lines = TutorLines();
  const std::vector<std::string> yard = {
      "--- TUTOR STARTED ---",
      "--- Tutor step TakeStartMoney: FINISHED ---",
      "--- Tutor step BuyPress: FINISHED ---",
      "--- Tutor step CarryScrapToPress: FINISHED ---",
      "--- Tutor step UpgradePress: FINISHED ---",
      "--- Tutor step BuyParkingLot: FINISHED ---",
      "--- Tutor step ParkCarOpenGarage: FINISHED ---",
      "--- TUTOR FINISHED ---",
  };
  // Fatal, because the prefix taken on the next line would otherwise run past the end.
  ASSERT_GE(lines.size(), yard.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(yard.size())), yard);
  // What follows comes from the garage's finger hints, which the garage visits start: each ends once.
  std::map<std::string, int> hints;
  // Lines without a step name, such as another start or finish, are passed over; the rest must be
  // finger steps.
  for (size_t i = yard.size(); i < lines.size(); ++i)
    if (lines[i].find("Tutor step") != std::string::npos) {
      EXPECT_NE(lines[i].find("FingerStep_"), std::string::npos) << lines[i];
      ++hints[lines[i]];
    }
  for (const auto& [line, count] : hints) EXPECT_EQ(count, 1) << line;
  // Copied now, since Stop destroys the bot, and compared with the file's own count below.
  const int closed = bot->stats().interstitialsClosed;
  const std::string report = bot->Report();
  Stop();

  const std::vector<json> calls = Analytics(dir);
  ASSERT_FALSE(calls.empty());
  // At 60 frames a second, 0.05 is three frames. The whole object is compared, so an extra field
  // would fail too.
  EXPECT_EQ(calls.front(), json::parse(R"({"time":0.05,"call":"GameStarted","level":0})")) << "the first frame of the yard";
  double last = 0;
  int shown = 0, adClosed = 0;
  std::string open;  // the kind of ad on screen
  for (const json& c : calls) {
    // Equal times are fine: several calls can fall in one frame.
    EXPECT_GE(c["time"].get<double>(), last) << c.dump();
    last = c["time"].get<double>();
    const bool shownNow = c.value("result", "") == "shown";
    // An interstitial can come up through either of two calls; both count as the same kind here,
    // to match the kind that AdClosed reports.
    if (shownNow && (c["call"] == "ShowInterstitial" || c["call"] == "InterstitialDue" || c["call"] == "ShowRewardedVideo")) {
      EXPECT_EQ(open, "") << "never one over another: " << c.dump();
      open = c["call"] == "ShowRewardedVideo" ? "rewarded" : "interstitial";
      shown += open == "interstitial";
    }
    if (c["call"] == "AdClosed") {
      // With no ad open this compares against an empty string, so a stray close fails as well.
      EXPECT_EQ(c["kind"], open) << c.dump();
      if (c["kind"] == "interstitial") {
        EXPECT_EQ(c["watched"], false) << "closed by the bot before its time";
        ++adClosed;
      }
      open.clear();
    }
  }
  EXPECT_GE(shown, 1);
  EXPECT_EQ(adClosed, closed);
  // Each car sold in the garage closes a level and opens the next, right away, counting up from 0.
  int level = 0;
  // Starts at 1 because the first call was already checked as the start of level 0.
  for (size_t i = 1; i < calls.size(); ++i) {
    if (calls[i]["call"] != "GameFinished") continue;
    EXPECT_EQ(calls[i]["completed"], true);
    ASSERT_LT(i + 1, calls.size());
    EXPECT_EQ(calls[i + 1]["call"], "GameStarted");
    // Raised before comparing: the first finish must be followed by level 1, the second by level
    // 2.
    EXPECT_EQ(calls[i + 1]["level"], ++level);
  }
  EXPECT_GE(level, 1) << "opening the garage in the tutorial sells its first car:\n" << report;
  EXPECT_GE(adClosed, shown - 1) << "each shown one was closed (but perhaps the last)";
}

TEST_F(TutorialRun, AGameQuitMidWayResumesAtItsStepAndAFinishedOneNeverShowsItAgain) {
  TempDir dir("tutorial-resume");
  Start(dir);
  // Steps count from 0, so a stored 2 means the start money and the press are done and carrying
  // scrap is next.
  ASSERT_GT(PlayUntil([&] { return StoredStep() == 2; }, 60 * kSecond), 0) << bot->Report();
  Stop();

  Start(dir);
  bot.reset();  // this time nobody plays: the tutor only resumes
  host().StepFrames(2 * kSecond);
  ASSERT_NE(TutorNow(), nullptr);
  EXPECT_EQ(TutorNow()->CurrentStepNumber(), 2);
  EXPECT_FALSE(TipShown(names::kTakeStartMoney));
  EXPECT_FALSE(TipShown(names::kBuyPress));
  EXPECT_TRUE(TipShown(names::kScrapToPress));
  Stop();

  // The bot picks up the same half-played save and takes it to the end.
  Start(dir);
  ASSERT_GT(PlayUntil([&] { return StoredStep() == names::kStepCount; }, 300 * kSecond), 0) << bot->Report();
  Stop();

  Start(dir);
  host().StepFrames(2 * kSecond);
  EXPECT_EQ(TutorNow(), nullptr);
  // A finished save still logs the start and the finish, but no step between them, and no tutor
  // object is left.
  EXPECT_EQ(TutorLines(), (std::vector<std::string>{"--- TUTOR STARTED ---", "--- TUTOR FINISHED ---"}));
  for (const char* step : {names::kTakeStartMoney, names::kBuyPress, names::kScrapToPress, names::kUpgradePress})
    EXPECT_FALSE(TipShown(step)) << step;
  Stop();
}

TEST_F(TutorialRun, OnlyTheAdnotificationBucketSeesTheCountdownOnceAnAdIsDue) {
  struct Case {
    const char* bucket;
    bool countdown;
  };
  // Each bucket gets its own directory and host, so no case inherits another's save or ad timing.
  for (const Case c : {Case{"Adnotification", true}, Case{"", false}, Case{"NoPressButton30", false}}) {
    TempDir dir(std::string("tutorial-countdown-") + c.bucket);
    Start(dir, c.bucket);
    bot.reset();
    auto label = [&]() -> std::string {
      engine::GameObject* go = host().engine().Find(content::ads_names::kAdTimerText);
      return go ? go->GetComponent<engine::Text>()->text : "<hidden>";
    };
    host().StepFrames(25 * kSecond);
    EXPECT_EQ(label(), "<hidden>") << c.bucket << ": no interstitial is due in the first half minute";
    host().StepFrames(10 * kSecond);  // due at 30 s: five seconds counted
    // 35 seconds in, five have been counted since 30 and five are left, so the countdown runs for
    // ten.
    EXPECT_EQ(label(), c.countdown ? "Ad in 5" : "<hidden>") << c.bucket;
    // Now at 41 seconds, one past the countdown's end at 40.
    host().StepFrames(6 * kSecond);
    EXPECT_EQ(host().sdk().IsAdShowing(), c.countdown) << c.bucket << ": the countdown asked for one";
    Stop();
  }
}

TEST_F(TutorialRun, ThePrivacyButtonOfTheSettingsWindowOpensTheConsentDialog) {
  TempDir dir("tutorial-privacy");
  Start(dir);
  bot.reset();
  host().StepFrames(2 * kSecond);
  std::vector<engine::Button*> buttons;
  // The flag brings in inactive objects too; the privacy button sits in a closed window and would
  // be missed otherwise.
  host().engine().FindObjectsOfType(buttons, true);
  engine::Button *privacy = nullptr, *settings = nullptr;
  for (engine::Button* b : buttons) {
    if (b->gameObject()->name() == content::hud_names::kPrivacyButton) privacy = b;
    if (b->gameObject()->name() == content::hud_names::kSettingsButton) settings = b;
  }
  ASSERT_NE(privacy, nullptr);
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(privacy->gameObject()->activeInHierarchy()) << "inside the closed settings window";
  // Raises the click event directly, so this checks what the button is wired to, not whether a
  // pointer can reach it.
  settings->onClick.Raise();
  host().StepFrames(kSecond);
  ASSERT_TRUE(privacy->gameObject()->activeInHierarchy());
  privacy->onClick.Raise();
  // Asked without stepping a frame: the dialog must open within the click itself.
  EXPECT_TRUE(host().sdk().IsConsentShowing());
  Stop();
  const std::vector<json> calls = Analytics(dir);
  ASSERT_FALSE(calls.empty());
  // The dialog must be the last call on file, so the test steps no frames between the click and
  // Stop.
  EXPECT_EQ(calls.back()["call"], "ShowConsentDialog");
  EXPECT_EQ(calls.back()["result"], "shown");
}

}  // namespace
