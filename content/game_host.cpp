#include "content/game_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "content/content.h"
#include "content/physics_content.h"
#include "engine/core/random.h"
#include "engine/data/data_assets.h"
#include "engine/input/input.h"
#include "game/infrastructure/services/all_services.h"

namespace content {

namespace fs = std::filesystem;

std::string DefaultAssetDir() {
  if (const char* env = std::getenv("SCRAPYARD_ASSETS"); env && *env) return env;
  return SCRAPYARD_ASSET_DIR;
}

bool PrepareSaveDir(const std::string& dir, std::string* error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    *error = "Cannot use save directory " + dir + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  fs::path probe = fs::path(dir) / ".write-test";
  {
    std::ofstream f(probe);
    if (!f || !(f << "ok") || !f.flush()) {
      *error = "Cannot use save directory " + dir + ": cannot write files there";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}

GameHost::GameHost() = default;

GameHost::~GameHost() { Shutdown(); }

bool GameHost::Start(const HostConfig& config, std::string* error) {
  config_ = config;
  if (!PrepareSaveDir(config_.saveDir, error)) return false;

  // The previous run's log stays readable after a crash and restart.
  logPath_ = (fs::path(config_.saveDir) / "game.log").string();
  std::error_code ec;
  if (fs::exists(logPath_)) fs::rename(logPath_, logPath_ + ".prev", ec);
  fileLog_ = std::make_unique<engine::FileLogSink>(logPath_);
  if (!fileLog_->ok()) {
    *error = "Cannot use save directory " + config_.saveDir + ": cannot write " + logPath_;
    fileLog_.reset();
    return false;
  }
  engine::AddLogSink(fileLog_.get());
  engine::AddLogSink(&memoryLog_);
  if (config_.logStderr) engine::AddLogSink(&stderrLog_);

  prefs_ = engine::PreferenceStore::Open(config_.saveDir, error);
  if (!prefs_) {
    Shutdown();
    return false;
  }
  // The player is told when the store had to be set aside, even without --log-stderr.
  if (!prefs_->notice().empty() && !config_.logStderr) std::fprintf(stderr, "%s\n", prefs_->notice().c_str());
  engine::PreferenceStore::SetCurrent(prefs_.get());

  engine::DataAssets::SetRoot(config_.assetDir.empty() ? DefaultAssetDir() : config_.assetDir);
  engine::DataAssets::ClearCache();
  try {
    LoadDataAssets();
  } catch (const std::exception& e) {
    *error = e.what();
    Shutdown();
    return false;
  }

  sdk_.SetBucket(config_.abBucket);
  // What the game reported to the SDK, one JSON line per call; the previous run's file is kept too.
  const std::string analytics = (fs::path(config_.saveDir) / kAnalyticsFileName).string();
  if (fs::exists(analytics)) fs::rename(analytics, analytics + ".prev", ec);
  if (!sdk_.OpenCallLog(analytics, error)) {
    Shutdown();
    return false;
  }
  engine::IPublisherSdk::SetInstance(&sdk_);
  engine::Random::InitState(config_.seed);
  engine::Input::Instance().Reset();

  engine_ = std::make_unique<engine::Engine>();
  ApplyPhysicsLayers();
  events_ = std::make_unique<engine::EventSystem>(*engine_);
  RegisterContent(*engine_);
  engine_->LoadSceneAsync(0);
  return true;
}

std::string GameHost::analyticsPath() const { return (fs::path(config_.saveDir) / kAnalyticsFileName).string(); }

void GameHost::StepFrame() { StepFrame(nullptr); }

void GameHost::StepFrame(const std::function<void()>& feedInput) {
  engine::Input::Instance().BeginFrame();
  if (feedInput) feedInput();
  engine_->Tick(kFrameSeconds);
}

void GameHost::StepFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i) StepFrame();
}

void GameHost::SetApplicationPaused(bool paused) {
  engine_->SetApplicationPaused(paused);
  if (paused && prefs_) prefs_->Flush();
}

void GameHost::Shutdown() {
  if (prefs_) prefs_->Flush();
  // Scene components hold services, so the scene goes first; services only hold process-wide
  // subscriptions, which outlive the engine.
  events_.reset();
  engine_.reset();
  Assets::Core::Infrastructure::Services::AllServices::Instance().Reset();
  if (prefs_) {
    prefs_->Flush();
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs_.reset();
  }
  engine::IPublisherSdk::SetInstance(nullptr);
  sdk_.CloseCallLog();
  engine::RemoveLogSink(&stderrLog_);
  engine::RemoveLogSink(&memoryLog_);
  if (fileLog_) {
    engine::RemoveLogSink(fileLog_.get());
    fileLog_.reset();
  }
}

}  // namespace content
