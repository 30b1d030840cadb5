#pragma once
// The shipped game started from an empty save dir of its own, named for this process, so runs side by
// side never share a store. The dir is wiped before the start and once the game has shut down.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/game_host.h"

namespace bench_support {

class FreshGame {
 public:
  explicit FreshGame(const std::string& tag)
      : dir_(std::filesystem::temp_directory_path() /
             ("scrapyard-bench-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
  }
  ~FreshGame() {
    host_.Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  FreshGame(const FreshGame&) = delete;
  FreshGame& operator=(const FreshGame&) = delete;

  // false once `state` has been told why the game would not start.
  bool Start(benchmark::State& state) {
    content::HostConfig cfg;
    cfg.saveDir = dir_.string();
    std::string error;
    if (host_.Start(cfg, &error)) return true;
    state.SkipWithError(error.c_str());
    return false;
  }
  content::GameHost& host() { return host_; }

 private:
  std::filesystem::path dir_;
  content::GameHost host_;
};

}  // namespace bench_support
