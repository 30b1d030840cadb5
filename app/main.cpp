// scrapyard: the one binary of the game.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/cli.h"
#include "content/game_host.h"
#include "engine/prefs/preference_store.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/money_service.h"

namespace {

// Per-user data dir, never the working directory or the source tree.
std::string DefaultSaveDir(std::string* error) {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/scrapyard";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/scrapyard";
  *error = "No save directory: HOME is not set; pass --save-dir DIR";
  return {};
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

int DumpPrefs(const std::string& dir) {
  std::string error;
  if (!content::PrepareSaveDir(dir, &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  auto store = engine::PreferenceStore::Open(dir, &error);
  if (!store) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  if (!store->notice().empty()) std::fprintf(stderr, "%s\n", store->notice().c_str());
  for (const auto& e : store->Entries()) {
    switch (e.type) {
      case engine::PrefType::Int: std::printf("%s\tint\t%d\n", Escape(e.key).c_str(), e.intValue); break;
      case engine::PrefType::Float: {
        // Shortest text that reads back as the same float.
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, e.floatValue);
        std::printf("%s\tfloat\t%.*s\n", Escape(e.key).c_str(), static_cast<int>(r.ptr - buf), buf);
        break;
      }
      case engine::PrefType::String:
        std::printf("%s\tstring\t%s\n", Escape(e.key).c_str(), Escape(e.stringValue).c_str());
        break;
    }
  }
  return 0;
}

int RunHeadless(const app::Options& o, const std::string& saveDir) {
  content::HostConfig cfg;
  cfg.saveDir = saveDir;
  cfg.seed = o.seed;
  cfg.logStderr = o.logStderr;
  cfg.abBucket = o.abBucket;
  content::GameHost host;
  std::string error;
  if (!host.Start(cfg, &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  int64_t frames = o.frames ? *o.frames : static_cast<int64_t>(std::llround(*o.seconds * 60.0));
  auto wallStart = std::chrono::steady_clock::now();
  host.StepFrames(frames);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  using Assets::Core::Infrastructure::Services::AllServices;
  using Assets::Core::Infrastructure::Services::MoneyService;
  std::string counters;
  if (auto* money = AllServices::Instance().Single<MoneyService>()) {
    counters = "money " + std::to_string(money->CountMoney.Value()) + ", details " +
               std::to_string(money->CountDetails.Value()) + ", wheels " + std::to_string(money->CountWheels.Value()) +
               ", spoilers " + std::to_string(money->CountSpoilers.Value());
  }
  double gameSeconds = frames / 60.0;
  std::printf("scrapyard: ran %lld frames (%.1f game seconds) in %.2f s wall (%.0fx real time)\n",
              static_cast<long long>(frames), gameSeconds, wall, wall > 0 ? gameSeconds / wall : 0.0);
  if (!counters.empty()) std::printf("scrapyard: %s\n", counters.c_str());
  std::printf("scrapyard: log in %s, progress in %s\n", host.logPath().c_str(), host.prefs().path().c_str());
  host.Shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  app::ParseResult parsed = app::ParseArgs(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "scrapyard: %s\n\n%s", parsed.error.c_str(), app::Usage());
    return 2;
  }
  const app::Options& o = parsed.options;
  if (o.help) {
    std::printf("%s", app::Usage());
    return 0;
  }
  std::string error;
  std::string saveDir = o.saveDir.empty() ? DefaultSaveDir(&error) : o.saveDir;
  if (saveDir.empty()) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  if (o.dumpPrefs) return DumpPrefs(saveDir);
  if (!o.headless) {
    std::fprintf(stderr,
                 "scrapyard: the windowed game is not in this build yet; run it headless, e.g.\n"
                 "  scrapyard --headless --seconds 70\n");
    return 2;
  }
  if (!o.seconds && !o.frames) {
    std::fprintf(stderr, "scrapyard: --headless needs --seconds S or --frames N\n\n%s", app::Usage());
    return 2;
  }
  return RunHeadless(o, saveDir);
}
