#pragma once
// One running game: save dir, log, preference store, data assets, the engine with this game's scenes
// and prefabs. The app, the end-to-end tests, the driver and the autoplay bot all run the game
// through it, so they share one start-up path.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/publisher_sdk.h"
#include "content/settings.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/save_dir_lock.h"
#include "engine/ui/event_system.h"

namespace content {

struct HostConfig {
  std::string saveDir;   // created if missing
  std::string assetDir;  // empty: the source tree's assets/ (or $SCRAPYARD_ASSETS)
  uint64_t seed = 1;
  bool logStderr = false;
  std::string abBucket;
};

class GameHost {
 public:
  static constexpr float kFrameSeconds = 1.f / 60.f;
  // In the save dir: every call the game made to the publisher SDK, one JSON object per line.
  static constexpr const char* kAnalyticsFileName = "analytics.jsonl";

  GameHost();
  ~GameHost();

  // false with one clear line in *error when the save dir, the store or a data asset is unusable.
  bool Start(const HostConfig& config, std::string* error);
  // One frame of exactly 1/60 s.
  void StepFrame();
  // The same frame, with feedInput run after the previous frame's input edges end and before the
  // engine reads input: the one point where a platform can press or release something for this frame.
  void StepFrame(const std::function<void()>& feedInput);
  void StepFrames(int64_t n);
  // The app going to (true) or back from the background. Going there, the game saves its progress and
  // every pending preference reaches the disk, as a phone may kill the app there without a word.
  void SetApplicationPaused(bool paused);
  // Flushes pending preferences, backs the store up and tears the game down; safe to call twice.
  void Shutdown();
  // The final flush of Shutdown failed: progress since the last good write is lost.
  bool lastSaveFailed() const { return lastSaveFailed_; }
  // Why writing fails, while it does; empty while progress reaches the disk.
  const std::string& saveError() const { return saveError_; }

  engine::Engine& engine() { return *engine_; }
  engine::PreferenceStore& prefs() { return *prefs_; }
  const engine::MemoryLogSink& memoryLog() const { return memoryLog_; }
  engine::LocalPublisherSdk& sdk() { return sdk_; }
  const std::string& saveDir() const { return config_.saveDir; }
  const std::string& logPath() const { return logPath_; }
  std::string analyticsPath() const;
  bool running() const { return engine_ != nullptr; }

 private:
  HostConfig config_;
  std::string logPath_;
  std::unique_ptr<engine::FileLogSink> fileLog_;
  engine::StderrLogSink stderrLog_;
  engine::MemoryLogSink memoryLog_;
  // Every frame: the periodic flush and backup, and the player told when writing starts failing or
  // works again.
  void AfterFrame();
  void OnWriteStatusChanged();

  std::unique_ptr<engine::SaveDirLock> lock_;  // taken before anything in the dir is touched
  std::unique_ptr<engine::PreferenceStore> prefs_;
  SaveSettings saving_;
  double lastFlushAt_ = 0, lastBackupAt_ = 0;
  bool lastSaveFailed_ = false;
  std::string saveError_;
  engine::LocalPublisherSdk sdk_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::EventSystem> events_;  // leaves the engine before the engine goes
};

// The assets/ folder to read when none is configured.
std::string DefaultAssetDir();
// Creates the directory and its parents and checks that a file can be written in it.
bool PrepareSaveDir(const std::string& dir, std::string* error);

}  // namespace content
