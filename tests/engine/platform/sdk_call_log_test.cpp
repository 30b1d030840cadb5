/*
 * Checks the call log of LocalPublisherSdk: calls made on it, and what later became of an ad or
 * dialog, are written as one JSON object per line. The fixture gives the SDK a log file of its own
 * and drives it with frames and taps; the tests then read the file back, either parsed in full or
 * boiled down to call and result. The file is read while the SDK still has it open, so a line has
 * to be in the file as soon as its call returns.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/ui.h"

namespace platform_test {
namespace {

using namespace engine;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kDt = 1.f / 60.f;

// An engine, an event system and a local SDK that writes its calls to a file of its own.
class SdkCallLogTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's file.
  SdkCallLogTest() : path(fs::temp_directory_path() / ("scrapyard-sdk-calls-" + std::to_string(::getpid()) + ".jsonl")) {
    fs::remove(path);
    Input::Instance().SetScreenSize(1080, 1920);
    LocalAdSettings s;
    s.firstInterstitialAfter = 0;
    s.interstitialInterval = 10;
    sdk.SetAdSettings(s);
    std::string error;
    EXPECT_TRUE(sdk.OpenCallLog(path.string(), &error)) << error;
  }
  // The log is closed before its file is removed, and the SDK itself is destroyed only after this
  // body.
  ~SdkCallLogTest() override {
    sdk.CloseCallLog();
    fs::remove(path);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::Instance().BeginFrame();
      engine.Tick(kDt);
    }
  }
  bool Tap(const std::string& name) {
    GameObject* go = events.FindActiveByName(name);
    if (!go) return false;
    const Vector2 p = *EventSystem::ScreenCenterOf(go);
    // Press and release in separate frames, at the same point.
    for (bool down : {true, false}) {
      Input::Instance().BeginFrame();
      Input::Instance().SetPointer(down, p);
      engine.Tick(kDt);
    }
    return true;
  }
  // Every line parsed; a line that is not one JSON object fails the test.
  std::vector<json> Lines() const {
    std::vector<json> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
      // With exceptions turned off a broken line parses to a discarded value, which is no object
      // and fails the next check.
      json j = json::parse(line, nullptr, false);
      EXPECT_TRUE(j.is_object()) << line;
      out.push_back(j);
    }
    return out;
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    // Gives "call" or "call:result", for example "ShowInterstitial:shown", and "?" for a line
    // without a call.
    for (const json& j : Lines()) out.push_back(j.value("call", "?") + (j.contains("result") ? ":" + j["result"].get<std::string>() : ""));
    return out;
  }

  fs::path path;
  Engine engine;
  EventSystem events{engine};
  LocalPublisherSdk sdk;
};

TEST_F(SdkCallLogTest, EveryCallIsOneLineWithItsArgumentsInCallOrder) {
  sdk.GameStarted(0);
  Frames(30);
  sdk.GameFinished(true, 0.f);
  sdk.GameStarted(1);
  sdk.CheckInternetConnection();
  const std::vector<json> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  // Compares the whole object, so a field too many fails too; the order of the keys does not
  // matter.
  EXPECT_EQ(lines[0], json::parse(R"({"time":0.0,"call":"GameStarted","level":0})"));
  EXPECT_EQ(lines[1]["call"], "GameFinished");
  EXPECT_EQ(lines[1]["completed"], true);
  EXPECT_EQ(lines[1]["score"], 0.0);
  EXPECT_NEAR(lines[1]["time"].get<double>(), 0.5, 1e-3) << "the Engine's unscaled clock";
  EXPECT_EQ(lines[2]["level"], 1);
  EXPECT_EQ(lines[3]["call"], "CheckInternetConnection");
  EXPECT_EQ(lines[3]["online"], true);
  EXPECT_EQ(sdk.gameStartedCalls(), 2);
  EXPECT_EQ(sdk.gameFinishedCalls(), 1);
}

TEST_F(SdkCallLogTest, InterstitialsAreWrittenWithWhatBecameOfThem) {
  int shown = 0;
  sdk.ShowInterstitial([&] { ++shown; });
  sdk.ShowInterstitial([&] { ++shown; });  // one on screen already
  ASSERT_TRUE(Tap(LocalPublisherSdk::kInterstitialCloseButtonName));
  sdk.ShowInterstitial([&] { ++shown; });  // paced
  sdk.ShowInterstitial([&] { ++shown; }, 0.5f);
  // The 0.5 s delay is over after 30 of these frames, but the 10 s pacing from the closed ad is
  // still running, so the due request is declined.
  Frames(40);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowInterstitial:shown", "ShowInterstitial:declined", "AdClosed",
                                               "ShowInterstitial:declined", "ShowInterstitial:waiting",
                                               "InterstitialDue:declined"}));
  const std::vector<json> lines = Lines();
  EXPECT_EQ(lines[0]["delay"], 0.0);
  EXPECT_EQ(lines[0]["force"], false);
  EXPECT_EQ(lines[2]["kind"], "interstitial");
  EXPECT_EQ(lines[2]["watched"], false) << "closed before its time";
  EXPECT_EQ(lines[4]["delay"], 0.5);
}

TEST_F(SdkCallLogTest, ARewardedVideoIsWrittenWithItsEnd) {
  bool watched = false;
  sdk.ShowRewardedVideo([&](bool w) { watched = w; });
  // 180 frames for the video and 20 of its cooldown.
  Frames(200);
  sdk.ShowRewardedVideo([](bool) {});  // cooling down
  ASSERT_TRUE(watched);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowRewardedVideo:shown", "AdClosed", "ShowRewardedVideo:not ready"}));
  EXPECT_EQ(Lines()[1]["kind"], "rewarded");
  EXPECT_EQ(Lines()[1]["watched"], true);
}

TEST_F(SdkCallLogTest, TheConsentDialogStaysUntilClosedAndIsNoAd) {
  sdk.ShowConsentDialog();
  EXPECT_TRUE(sdk.IsConsentShowing());
  EXPECT_FALSE(sdk.IsAdShowing());
  EXPECT_FALSE(sdk.IsRewardedVideoReady()) << "nothing is shown over the dialog";
  // Declined while the first is up, so the count below stays at 1.
  sdk.ShowConsentDialog();
  Frames(600);
  ASSERT_TRUE(sdk.IsConsentShowing()) << "no countdown closes it";
  ASSERT_NE(events.FindActiveByName(LocalPublisherSdk::kConsentCloseButtonName), nullptr);
  ASSERT_TRUE(Tap(LocalPublisherSdk::kConsentCloseButtonName));
  EXPECT_FALSE(sdk.IsConsentShowing());
  EXPECT_EQ(sdk.consentDialogsShown(), 1);
  EXPECT_EQ(sdk.InterstitialDelay(), 0.f) << "closing the dialog starts no ad pacing";
  EXPECT_TRUE(sdk.IsRewardedVideoReady());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowConsentDialog:shown", "ShowConsentDialog:declined", "ConsentClosed"}));
}

TEST_F(SdkCallLogTest, AClosedLogTakesNoMoreLinesAndAnUnwritablePathIsRefused) {
  sdk.GameStarted(3);
  sdk.CloseCallLog();
  sdk.GameStarted(4);
  EXPECT_EQ(Lines().size(), 1u);
  std::string error;
  // The log path is an existing regular file, so nothing can be opened beneath it.
  EXPECT_FALSE(sdk.OpenCallLog((path / "no" / "such.jsonl").string(), &error));
  EXPECT_NE(error.find("such.jsonl"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform_test
