/*
 * Brings a game up on a save directory, runs it in fixed frames and takes it down again. Start
 * claims the directory before it opens the log, the preference store, the data assets and the SDK
 * call log, and builds the engine last, so content finds all of them ready. Each StepFrame runs
 * input, then the engine, then the timed saving; the outcome of writes comes back through
 * PollWrites and ends in saveError_ and the player's notice. Shutdown also copes with a host that
 * Start brought only part of the way up.
 */
#include "content/game_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "content/content.h"
#include "content/physics_content.h"
#include "content/save_notice.h"
#include "engine/core/random.h"
#include "engine/data/data_assets.h"
#include "engine/input/input.h"
#include "game/infrastructure/services/all_services.h"

namespace content {

namespace fs = std::filesystem;

std::string DefaultAssetDir() {
  // A variable that is set but empty counts as unset, and the built-in directory is used.
  if (const char* env = std::getenv("SCRAPYARD_ASSETS"); env && *env) return env;
  return SCRAPYARD_ASSET_DIR;
}

bool PrepareSaveDir(const std::string& dir, std::string* error) {
  std::error_code ec;
  // With an error_code, failure is reported instead of thrown, and a directory that already exists
  // is no error.
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    *error = "Cannot use save directory " + dir + ": " + (ec ? ec.message() : "not a directory");
    return false;
  }
  fs::path probe = fs::path(dir) / ".write-test";
  {
    std::ofstream f(probe);
    // The flush matters: a small write sits in the stream's buffer and looks successful until it
    // is pushed to the disk.
    if (!f || !(f << "ok") || !f.flush()) {
      *error = "Cannot use save directory " + dir + ": cannot write files there";
      return false;
    }
  }
  // The inner block has closed the probe by now. Failing to delete it doesn't fail the check; the
  // next run just overwrites it.
  fs::remove(probe, ec);
  return true;
}

GameHost::GameHost() = default;

GameHost::~GameHost() { Shutdown(); }

bool GameHost::Start(const HostConfig& config, std::string* error) {
  config_ = config;
  lastSaveFailed_ = false;
  saveError_.clear();
  if (!PrepareSaveDir(config_.saveDir, error)) return false;
  // Before the log is rotated: a second game on this dir must not touch the first one's files.
  lock_ = engine::SaveDirLock::Acquire(config_.saveDir, error);
  if (!lock_) return false;

  // The previous run's log stays readable after a crash and restart.
  logPath_ = (fs::path(config_.saveDir) / "game.log").string();
  std::error_code ec;
  // One older log is kept: the rename replaces an earlier .prev. An error from the rename itself
  // is ignored.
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
    // From here on a failed start goes through Shutdown, because the log sinks are registered by
    // raw pointer and have to be taken out again.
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

  saving_ = Saving();
  // Both are compared with the engine's unscaledTime, so a restarted host must not keep times from
  // its previous engine.
  lastFlushAt_ = lastBackupAt_ = 0;

  sdk_.SetBucket(config_.abBucket);
  // What the game reported to the SDK, one JSON line per call; the previous run's file is kept too.
  const std::string analytics = (fs::path(config_.saveDir) / kAnalyticsFileName).string();
  if (fs::exists(analytics)) fs::rename(analytics, analytics + ".prev", ec);
  if (!sdk_.OpenCallLog(analytics, error)) {
    Shutdown();
    return false;
  }
  engine::IPublisherSdk::SetInstance(&sdk_);
  // Seeded before any content is registered, so random draws made while scenes are built follow
  // the seed.
  engine::Random::InitState(config_.seed);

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
  AfterFrame();
}

void GameHost::AfterFrame() {
  if (!prefs_ || !engine_) return;
  const double now = engine_->time().unscaledTime;
  // Summed frame times can land a hair short of the interval; without the 1e-6 the flush would
  // then slip by a frame.
  if (now - lastFlushAt_ >= saving_.flushIntervalSeconds - 1e-6) {
    lastFlushAt_ = now;
    prefs_->RequestFlush();  // also retries what a failed write kept
  }
  // A backupCount of 0 turns backups off, here and in Shutdown.
  if (saving_.backupCount > 0 && now - lastBackupAt_ >= saving_.backupIntervalSeconds - 1e-6) {
    lastBackupAt_ = now;
    prefs_->RequestBackup(saving_.backupCount);
  }
  if (prefs_->PollWrites()) OnWriteStatusChanged();
}

void GameHost::OnWriteStatusChanged() {
  const engine::PreferenceStore::WriteStatus status = prefs_->writeStatus();
  if (status.failing) {
    // Never left empty while writing fails, because an empty saveError_ means that progress
    // reaches the disk.
    saveError_ = status.error.empty() ? "unknown error" : status.error;
    // On stderr whatever the log settings: the log itself may be on the disk that is failing.
    std::fprintf(stderr,
                 "scrapyard: cannot save progress to %s (%s); it is kept in memory and saving is retried every "
                 "%g s\n",
                 prefs_->path().c_str(), saveError_.c_str(), static_cast<double>(saving_.flushIntervalSeconds));
    if (engine_) SetSaveNotice(*engine_, "Progress is NOT being saved: " + saveError_ + ". Free some space; the game keeps trying.");
  } else {
    saveError_.clear();
    std::fprintf(stderr, "scrapyard: progress is being saved again to %s\n", prefs_->path().c_str());
    if (engine_) SetSaveNotice(*engine_, "");
  }
}

void GameHost::StepFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i) StepFrame();
}

void GameHost::SetApplicationPaused(bool paused) {
  engine_->SetApplicationPaused(paused);
  // Comes after the engine's own pause handling, so that what the game saves there is part of this
  // flush.
  if (paused && prefs_) prefs_->Flush();
}

void GameHost::Shutdown() {
  // Noted before the engine goes: a start that failed before building an engine makes no backup
  // below.
  const bool started = engine_ != nullptr;
  if (prefs_) prefs_->Flush();
  // The engine takes its scene first (scene components hold services), then its registry of services.
  events_.reset();
  engine_.reset();
  if (prefs_) {
    // The second flush catches preferences set while the engine was torn down, and its result
    // alone decides lastSaveFailed_.
    lastSaveFailed_ = !prefs_->Flush();
    if (lastSaveFailed_) {
      saveError_ = prefs_->writeStatus().error;
      engine::Log("The last save failed (" + saveError_ + "); progress since the last good save is lost");
    } else if (started && saving_.backupCount > 0) {
      // Only a store that has just been written well is backed up. The wait is needed because the
      // store is destroyed right after.
      prefs_->RequestBackup(saving_.backupCount);
      if (std::string why = prefs_->WaitForBackups(); !why.empty()) engine::Log("Preference store backup failed: " + why);
    }
    engine::PreferenceStore::SetCurrent(nullptr);
    prefs_.reset();
  }
  engine::IPublisherSdk::SetInstance(nullptr);
  sdk_.CloseCallLog();
  // The sinks go after the store, so the messages above still reach them.
  engine::RemoveLogSink(&stderrLog_);
  engine::RemoveLogSink(&memoryLog_);
  if (fileLog_) {
    engine::RemoveLogSink(fileLog_.get());
    fileLog_.reset();
  }
  // Released last, when this host has closed its files, so that another game can't enter the
  // directory earlier.
  lock_.reset();
}

}  // namespace content
