// scrapyard: the one binary of the game.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/audio_device.h"
#include "app/cli.h"
#include "app/renderer.h"
#include "app/sdl_api.h"
#include "app/window.h"
#include "content/autoplay.h"
#include "content/driver.h"
#include "content/game_host.h"
#include "content/sounds.h"
#include "engine/core/sample_stats.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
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

// A store (or save dir) this user may only read is still shown, read as it stands and left untouched.
bool OnlyReadable(const std::string& dir) {
  const std::string file = dir + "/prefs.db";
  if (::access(dir.c_str(), F_OK) == 0 && ::access(dir.c_str(), W_OK) != 0) return true;
  return ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), R_OK) == 0 && ::access(file.c_str(), W_OK) != 0;
}

int DumpPrefs(const std::string& dir) {
  std::string error;
  const bool readOnly = OnlyReadable(dir);
  if (!readOnly && !content::PrepareSaveDir(dir, &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  auto store = readOnly ? engine::PreferenceStore::OpenReadOnly(dir, &error) : engine::PreferenceStore::Open(dir, &error);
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

// The process's exit code once the game has shut down: 3 when its last save failed, so no script or
// player takes a run whose progress is lost for a good one.
constexpr int kExitSaveFailed = 3;
int ExitCodeAfter(const content::GameHost& host, int code) {
  if (!host.lastSaveFailed()) return code;
  std::fprintf(stderr, "scrapyard: the last save failed (%s); progress since the last good save is lost\n",
               host.saveError().c_str());
  return code == 0 ? kExitSaveFailed : code;
}

// The report's last line: where progress went, or that it did not.
void PrintWhereProgressIs(content::GameHost& host) {
  const std::string logPath = host.logPath();
  const std::string prefsPath = host.prefs().path();
  host.Shutdown();
  if (host.lastSaveFailed())
    std::printf("scrapyard: log in %s, progress NOT saved to %s\n", logPath.c_str(), prefsPath.c_str());
  else
    std::printf("scrapyard: log in %s, progress in %s\n", logPath.c_str(), prefsPath.c_str());
}

content::HostConfig HostConfigFor(const app::Options& o, const std::string& saveDir) {
  content::HostConfig cfg;
  cfg.saveDir = saveDir;
  cfg.seed = o.seed;
  cfg.logStderr = o.logStderr;
  cfg.abBucket = o.abBucket;
  return cfg;
}

int RunHeadless(const app::Options& o, const std::string& saveDir, int64_t frames) {
  content::GameHost host;
  std::string error;
  if (!host.Start(HostConfigFor(o, saveDir), &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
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
  PrintWhereProgressIs(host);
  return ExitCodeAfter(host, 0);
}


int64_t FramesAsked(const app::Options& o, double defaultSeconds) {
  if (o.frames) return *o.frames;
  return static_cast<int64_t>(std::llround((o.seconds ? *o.seconds : defaultSeconds) * 60.0));
}

// The built-in player, headless: as fast as the CPU allows, then its report.
int RunAutoplayHeadless(const app::Options& o, const std::string& saveDir, int64_t frames) {
  content::GameHost host;
  std::string error;
  if (!host.Start(HostConfigFor(o, saveDir), &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  content::Autoplay bot(host);
  const auto wallStart = std::chrono::steady_clock::now();
  bot.RunFrames(frames);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("%s", bot.Report().c_str());
  const double gameSeconds = static_cast<double>(frames) / 60.0;
  std::printf("scrapyard: autoplay ran %lld frames (%.1f game seconds) in %.2f s wall (%.0fx real time)\n",
              static_cast<long long>(frames), gameSeconds, wall, wall > 0 ? gameSeconds / wall : 0.0);
  PrintWhereProgressIs(host);
  return ExitCodeAfter(host, 0);
}

// With no display the game still shows what it does: the built-in player, headless, for five game
// minutes unless asked otherwise.
int RunDemoWithoutDisplay(const app::Options& o, const std::string& saveDir, const std::string& why) {
  std::printf("scrapyard: %s; the built-in player plays headless for %s instead\n", why.c_str(),
              o.frames || o.seconds ? "the asked time" : "5 game minutes");
  return RunAutoplayHeadless(o, saveDir, FramesAsked(o, 300));
}

// Automation: answers on stdout and nothing else there (the log goes to its file, and to stderr on
// request). Every frame steps exactly 1/60 s, with or without a window. With one, each stepped frame is
// drawn and shown, and screenshots draw the current frame again and read it back. The window's own
// mouse and keys do not reach the game: the client owns the input, and the session ends with its quit
// or the end of its input, not with the window.
int RunDrive(const app::Options& o, const std::string& saveDir) {
  std::string error;
  app::Window window;
  app::Renderer renderer;
  if (o.windowGiven) {
    if (!window.Open(o.windowWidth, o.windowHeight, &error) || !renderer.Init(&error)) {
      std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
      return 1;
    }
  }
  content::GameHost host;
  if (!host.Start(HostConfigFor(o, saveDir), &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  content::Driver driver(host);
  if (o.windowGiven) {
    engine::Input::Instance().SetScreenSize(window.drawableWidth(), window.drawableHeight());
    driver.afterFrame = [&] {
      renderer.Render(host.engine(), window.drawableWidth(), window.drawableHeight());
      window.Swap();
      // The events are pumped so the window stays alive, and what they did to the input is undone.
      engine::Input kept = engine::Input::Instance();
      app::WindowEvents ev;
      window.PollEvents(ev);
      engine::Input::Instance() = kept;
      engine::Input::Instance().SetScreenSize(window.drawableWidth(), window.drawableHeight());
    };
    driver.screenshotHook = [&](const std::string& file, std::string* why) {
      std::vector<uint8_t> rgb;
      renderer.Render(host.engine(), window.drawableWidth(), window.drawableHeight());
      renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgb);
      return app::WritePng(file, window.drawableWidth(), window.drawableHeight(), rgb, why);
    };
  }
  const int code = content::RunDriverLoop(driver, std::cin, std::cout);
  host.Shutdown();
  return ExitCodeAfter(host, code);
}

// Peak resident memory of this process in KiB (VmHWM), or -1 where the platform does not tell.
long PeakResidentKiB() {
#if defined(__linux__)
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
  }
#endif
  return -1;
}


// The game in a window until it is closed (or the asked frames/seconds are over). Frames use the real
// time that passed, as a player's do, except for a screenshot run, which steps exactly 1/60 s like a
// headless run so its picture is the same every time.
int RunWindowed(const app::Options& o, const std::string& saveDir) {
  std::string error;
  app::Window window;
  if (!window.Open(o.windowWidth, o.windowHeight, &error)) {
    if (!o.screenshot.empty()) {
      std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
      return 1;
    }
    return RunDemoWithoutDisplay(o, saveDir, error);
  }
  app::Renderer renderer;
  if (!renderer.Init(&error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 1;
  }

  content::GameHost host;
  if (!host.Start(HostConfigFor(o, saveDir), &error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 2;
  }
  // Sound is a nicety: without a device the game goes on silent, the mix on its null device. A
  // screenshot run makes no sound.
  app::AudioDevice audio;
  if (o.screenshot.empty() && !audio.Open(engine::AudioMixer::Main(), &error))
    engine::Log("Audio: " + error + "; the game goes on without sound");
  // The sounds are made on a worker while the game runs; a clip asked for sooner waits for its own.
  std::jthread sounds;
  if (o.screenshot.empty()) sounds = std::jthread([] { content::Sounds::SynthesizeAll(); });
  // The built-in player, when asked for, feeds its input after the window's, so its taps win.
  std::unique_ptr<content::Autoplay> bot;
  if (o.autoplay) bot = std::make_unique<content::Autoplay>(host);
  engine::Input::Instance().SetScreenSize(window.drawableWidth(), window.drawableHeight());

  const bool shot = !o.screenshot.empty();
  const bool fixedStep = shot;
  const int64_t frameLimit = shot || o.frames ? FramesAsked(o, 3) : -1;
  const double secondsLimit = !shot && !o.frames && o.seconds ? *o.seconds : -1;

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  std::vector<double> renderMs, renderWallMs, logicMs;  // per frame, kept only for --stats
  int64_t frames = 0;
  int exitCode = 0;
  bool paused = false;
  bool shotTaken = false;
  for (;;) {
    engine::Input::Instance().BeginFrame();
    app::WindowEvents ev;
    window.PollEvents(ev);
    if (ev.quit) break;
    if (ev.pauseChanged) {
      paused = ev.paused;
      host.SetApplicationPaused(paused);
      audio.SetPaused(paused);
    }
    if (paused && !shot) {
      window.WaitEvents(100);
      last = Clock::now();  // the time away is not game time
      continue;
    }
    const auto now = Clock::now();
    const float dt = fixedStep ? content::GameHost::kFrameSeconds : std::chrono::duration<float>(now - last).count();
    last = now;
    host.engine().time().realtimeSinceStartup = std::chrono::duration<double>(now - start).count();
    if (bot) bot->FeedInput();

    const auto tickStart = Clock::now();
    host.engine().Tick(dt);
    const double tickMs = std::chrono::duration<double, std::milli>(Clock::now() - tickStart).count();
    renderer.Render(host.engine(), window.drawableWidth(), window.drawableHeight());
    if (o.stats) {
      logicMs.push_back(tickMs);
      renderMs.push_back(renderer.stats().cpuMs);
      renderWallMs.push_back(renderer.stats().wallMs);
    }
    ++frames;

    const bool done = (frameLimit >= 0 && frames >= frameLimit) ||
                      (secondsLimit >= 0 && host.engine().time().unscaledTime >= secondsLimit - 1e-6);
    if (done && shot) {
      std::vector<uint8_t> rgb;
      renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgb);
      if (!app::WritePng(o.screenshot, window.drawableWidth(), window.drawableHeight(), rgb, &error)) {
        std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
        exitCode = 1;
      } else {
        shotTaken = true;
        std::printf("scrapyard: wrote %s (%dx%d, frame %lld)\n", o.screenshot.c_str(), window.drawableWidth(),
                    window.drawableHeight(), static_cast<long long>(frames));
      }
    }
    window.Swap();
    if (done) break;
  }
  if (shot && !shotTaken && exitCode == 0) {
    std::fprintf(stderr, "scrapyard: the window closed before frame %lld; no screenshot written\n",
                 static_cast<long long>(frameLimit));
    exitCode = 1;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  if (o.stats) {
    std::printf("scrapyard: %dx%d, %lld frames in %.2f s: %.1f frames per second\n", window.drawableWidth(),
                window.drawableHeight(), static_cast<long long>(frames), wall, wall > 0 ? frames / wall : 0.0);
    std::printf("scrapyard: renderer CPU %.3f ms per frame (p99 %.3f; wall %.3f, p99 %.3f), game logic %.3f ms per "
                "frame (p99 %.3f); %d draw calls, %d triangles in the last frame\n",
                engine::Mean(renderMs), engine::Percentile(renderMs, 0.99), engine::Mean(renderWallMs),
                engine::Percentile(renderWallMs, 0.99), engine::Mean(logicMs), engine::Percentile(logicMs, 0.99),
                renderer.stats().drawCalls, renderer.stats().triangles);
    if (const long kib = PeakResidentKiB(); kib >= 0)
      std::printf("scrapyard: peak resident memory %.1f MiB\n", static_cast<double>(kib) / 1024.0);
  }
  if (bot) std::printf("%s", bot->Report().c_str());
  host.Shutdown();
  return ExitCodeAfter(host, exitCode);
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
  if (o.drive) {
    const char* clash = nullptr;
    if (o.autoplay) clash = "--autoplay";
    else if (o.seconds) clash = "--seconds";
    else if (o.frames) clash = "--frames";
    else if (!o.screenshot.empty()) clash = "--screenshot";
    else if (o.headless && o.windowGiven) clash = "--window";
    if (clash) {
      std::fprintf(stderr, "scrapyard: --drive takes frames, input and screenshots from its commands: drop %s\n\n%s",
                   clash, app::Usage());
      return 2;
    }
    return RunDrive(o, saveDir);
  }
  if (o.headless) {
    if (!o.screenshot.empty() || o.windowGiven) {
      std::fprintf(stderr, "scrapyard: --headless has no window: drop %s\n\n%s",
                   o.screenshot.empty() ? "--window" : "--screenshot", app::Usage());
      return 2;
    }
    if (o.autoplay) return RunAutoplayHeadless(o, saveDir, FramesAsked(o, 300));
    if (!o.seconds && !o.frames) {
      std::fprintf(stderr, "scrapyard: --headless needs --seconds S or --frames N\n\n%s", app::Usage());
      return 2;
    }
    return RunHeadless(o, saveDir, FramesAsked(o, 0));
  }
  std::string why;
  const auto withoutDisplay = [&] {
    if (!o.screenshot.empty()) {
      std::fprintf(stderr, "scrapyard: %s; --screenshot needs one (e.g. run it under xvfb-run)\n", why.c_str());
      return 1;
    }
    return RunDemoWithoutDisplay(o, saveDir, why);
  };
  if (!app::Window::DisplayNamed(&why)) return withoutDisplay();
  // There is a display, so a window is wanted: without SDL there is none to give, and saying so beats
  // playing headless behind the player's back.
  if (!sdl::Load(&error)) {
    std::fprintf(stderr, "scrapyard: %s\n", error.c_str());
    return 1;
  }
  if (!app::Window::DisplayAvailable(&why)) return withoutDisplay();
  return RunWindowed(o, saveDir);
}
