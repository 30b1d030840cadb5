// SDL is opened at run time, only for a window or a sound device: what runs without one never loads
// it, and a window asked for without a usable SDL is a clear line and a failure, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_binary.h"

namespace {

using e2e::RunGame;
using e2e::TempDir;

constexpr const char* kLoadedMarker = "sdl stand-in loaded";

// The game's own library lookups find the stand-in first; everything else it links is found as usual.
std::string WithStandIn() {
  std::string env = "LD_LIBRARY_PATH=";
  env += SCRAPYARD_SDL_STAND_IN_DIR;
  return env;
}

TEST(SdlLoading, TheBinaryLinksNoSdl) {
  const e2e::RunResult r = e2e::RunProgram("ldd", SCRAPYARD_BINARY);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("libc.so"), std::string::npos) << r.out;  // the listing is real
  EXPECT_EQ(r.out.find("libSDL"), std::string::npos) << r.out;
}

TEST(SdlLoading, RunsWithoutAWindowNeverOpenIt) {
  TempDir dir("sdl-unneeded");
  struct Case {
    const char* what;
    std::string args;
    const char* needle;
  } const cases[] = {
      {"headless", "--headless --frames 3", "ran 3 frames"},
      {"autoplay-headless", "--autoplay --headless --frames 3", "autoplay ran 3 frames"},
      {"driver", "--drive < /dev/null", ""},
      // No display named: the built-in player plays headless instead.
      {"no-display", "--frames 3", "ran 3 frames"},
  };
  std::string env = WithStandIn();
  env.append(" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  for (const Case& c : cases) {
    const e2e::RunResult r = RunGame("--save-dir " + (dir.path() / c.what).string() + " " + c.args, env);
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find(kLoadedMarker), std::string::npos) << c.what << " loaded SDL\n" << r.out;
  }
}

TEST(SdlLoading, AWindowWithoutAUsableSdlFailsWithOneClearLine) {
  TempDir dir("sdl-unusable");
  // Not a library at all: what a missing or broken install looks like to the loader.
  const auto junk = dir.path() / "junk";
  std::filesystem::create_directories(junk);
  { std::ofstream(junk / "libSDL2-2.0.so.0") << "not a library\n"; }
  struct Case {
    const char* what;
    std::string env, args, needle;
  } const cases[] = {
      {"no functions, window", WithStandIn(), "--seconds 1", "cannot load libSDL2-2.0.so.0: it has no SDL_SetHint"},
      {"no functions, screenshot", WithStandIn(), "--screenshot " + (dir.path() / "x.png").string(),
       "cannot load libSDL2-2.0.so.0: it has no SDL_SetHint"},
      {"no functions, driver window", WithStandIn(), "--drive --window 270x480 < /dev/null",
       "cannot load libSDL2-2.0.so.0: it has no SDL_SetHint"},
      {"not a library", "LD_LIBRARY_PATH=" + junk.string(), "--seconds 1",
       "cannot load libSDL2-2.0.so.0: " + (junk / "libSDL2-2.0.so.0").string()},
  };
  for (const Case& c : cases) {
    // A display is named, so a window is what the player asked for; none is ever reached.
    const e2e::RunResult r =
        RunGame("--save-dir " + (dir.path() / "save").string() + " " + c.args, c.env + " DISPLAY=:4242");
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("scrapyard: " + c.needle), std::string::npos) << c.what << "\n" << r.out;
    // Neither a headless game in its place nor a crash.
    EXPECT_EQ(r.out.find(" frames"), std::string::npos) << c.what << "\n" << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

}  // namespace
