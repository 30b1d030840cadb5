#pragma once
// Command line of the one binary.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<int64_t> frames;
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string saveDir;  // empty: the per-user default
  bool logStderr = false;
  bool dumpPrefs = false;
  std::string abBucket;
  bool help = false;
  // Window size in screen points (portrait phone by default).
  int windowWidth = 540;
  int windowHeight = 960;
  bool windowGiven = false;
  std::string screenshot;  // PNG of the last frame; empty: none
  bool stats = false;      // frame rate and renderer CPU time at exit
  // Automation: JSON commands on stdin, one answer each on stdout; headless unless --window is given.
  bool drive = false;
  // The built-in player; headless with --headless (or with no display), else in a window.
  bool autoplay = false;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: print it with the usage and exit 2
};

ParseResult ParseArgs(int argc, char** argv);
const char* Usage();

}  // namespace app
