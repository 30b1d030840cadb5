#include <gtest/gtest.h>

#include <filesystem>

#include "content/game_host.h"
#include "content/sounds.h"
#include "engine/navigation/navigation_system.h"
#include "engine/prefs/preference_store.h"
#include "game/infrastructure/services/ui_service.h"
#include "game/persistence/money_service.h"
#include "run_binary.h"

namespace {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::IUIService;
using Assets::Core::Infrastructure::Services::MoneyService;

TEST(GameHost, RunsTheGameInProcessWithTheBucketAndTheInternetCheck) {
  e2e::TempDir dir("host");
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  cfg.abBucket = "AddsPack";
  std::string error;
  ASSERT_TRUE(host.Start(cfg, &error)) << error;
  host.StepFrames(10);
  EXPECT_EQ(host.sdk().GetABGroupName(), "AddsPack");
  EXPECT_EQ(engine::IPublisherSdk::Instance().GetABGroupName(), "AddsPack");
  EXPECT_NE(AllServices::Instance().Single<IUIService>()->GetHUD(), nullptr);
  EXPECT_EQ(host.sdk().checksRun(), 1) << "the HUD runs the check once, when it starts";
  EXPECT_TRUE(host.memoryLog().Contains("Game state start"));

  AllServices::Instance().Single<MoneyService>()->CountMoney.SetValue(42);
  host.StepFrames(60 * 60);
  host.Shutdown();
  EXPECT_FALSE(host.running());

  content::GameHost again;
  ASSERT_TRUE(again.Start(cfg, &error)) << error;
  again.StepFrames(3);
  EXPECT_EQ(AllServices::Instance().Single<MoneyService>()->CountMoney.Value(), 42)
      << "the autosave reached the disk and the next run loads it";
}

// A headless game plays its sounds into no device, so none of them is ever synthesised: start-up and
// play pay nothing for them.
TEST(GameHost, AHeadlessGameMakesNoSoundSamples) {
  e2e::TempDir dir("host-silent");
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  std::string error;
  ASSERT_TRUE(host.Start(cfg, &error)) << error;
  host.StepFrames(60 * 20);
  for (std::string_view name : content::Sounds::Names()) {
    engine::AudioClipPtr clip = content::Sounds::Get(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_FALSE(clip->made()) << name;
  }
  content::Sounds::SynthesizeAll();
  for (std::string_view name : content::Sounds::Names()) EXPECT_TRUE(content::Sounds::Get(name)->made()) << name;
}

// The yard's navigation mesh is baked once at start (machines show their stored forms in Start, and the
// mesh follows them), and it is there for the first frames the player can act in.
TEST(GameHost, TheYardIsBakedOnceAtStart) {
  e2e::TempDir dir("host-bake");
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  std::string error;
  ASSERT_TRUE(host.Start(cfg, &error)) << error;
  host.StepFrames(30);
  const engine::NavigationSystem& nav = engine::NavigationSystem::Of(host.engine());
  EXPECT_TRUE(nav.hasMesh());
  EXPECT_EQ(nav.meshVersion(), 1u);
  EXPECT_TRUE(nav.lastBuild().ok) << nav.lastBuild().error;
}

// Money earned after the one autosave must survive the ways a session ends: a clean exit, and the app
// going to the background (where a phone may kill it without another word).
TEST(GameHost, WhatWasEarnedSinceTheAutosaveSurvivesAnExitAndAPause) {
  e2e::TempDir dir("host-exit");
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  std::string error;
  auto money = [] { return AllServices::Instance().Single<MoneyService>(); };
  {
    content::GameHost host;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    host.StepFrames(10);
    money()->CountMoney.SetValue(7);
    host.Shutdown();
  }
  {
    content::GameHost host;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    host.StepFrames(3);
    EXPECT_EQ(money()->CountMoney.Value(), 7) << "a clean exit saves the counters";
    money()->CountMoney.SetValue(9);
    host.SetApplicationPaused(true);
    host.SetApplicationPaused(false);
    // What a kill in the background leaves: the file as it is now, read by a store of its own.
    std::string openError;
    auto disk = engine::PreferenceStore::Open(dir.str(), &openError);
    ASSERT_TRUE(disk) << openError;
    EXPECT_EQ(disk->GetInt("CountMoney", -1), 9) << "going to the background saves and flushes";
  }
}

TEST(GameHost, UnusableSaveDirIsReportedNotThrown) {
  e2e::TempDir dir("host-bad");
  { std::ofstream(dir.path() / "f") << "x"; }
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = (dir.path() / "f" / "x").string();
  std::string error;
  EXPECT_FALSE(host.Start(cfg, &error));
  EXPECT_NE(error.find("Cannot use save directory"), std::string::npos) << error;
}

}  // namespace
