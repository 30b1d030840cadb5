/*
 * Turns the command line into an Options value, or into one message for the user. ParseArgs walks
 * argv once, left to right; its value helper takes an option's argument, and the two number
 * parsers accept it only as a whole. Nothing is printed here: the caller checks ParseResult::error
 * first and shows it with Usage. Options that clash, such as --headless with --window, pass
 * through, and main rejects them.
 */
#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace app {

// The defaults quoted here (540x960, seed 1, 300 and 3 seconds) are plain text: change them
// together with Options and the FramesAsked calls in main.
const char* Usage() {
  return "usage: scrapyard [options]\n"
         "\n"
         "  (no options)        play in a window; with no display, the built-in player plays 5 game\n"
         "                      minutes headless instead (see --autoplay)\n"
         "  --headless          run the game loop without a window, 60 steps per game second, as fast\n"
         "                      as the CPU allows (needs --seconds or --frames)\n"
         "  --seconds S         game seconds to run, e.g. 70 or 0.5 (windowed: then exit)\n"
         "  --frames N          frames to run; overrides --seconds\n"
         "  --window WxH        window size in screen points (default 540x960)\n"
         "  --screenshot F.png  write the last frame (after --seconds S, default 3, or --frames N) to a\n"
         "                      PNG and exit; frames step 1/60 s each, as headless runs do\n"
         "  --drive             automation: one JSON command per line on stdin, one JSON answer per line\n"
         "                      on stdout (step, axis, key, pointer, tap, find, text, counter, pref, log,\n"
         "                      screenshot, quit); headless unless --window is given; ends with quit or\n"
         "                      the end of input\n"
         "  --autoplay          the built-in player plays the game (headless with --headless or with no\n"
         "                      display: 300 game seconds unless --seconds/--frames) and prints a report\n"
         "  --stats             print frames per second and the renderer's CPU time per frame at exit\n"
         "  --seed N            seed of the game's random generator (default 1)\n"
         "  --save-dir DIR      where the preference store, log and analytics file live\n"
         "                      (default: $XDG_DATA_HOME/scrapyard or ~/.local/share/scrapyard)\n"
         "  --log-stderr        also write the log to stderr\n"
         "  --dump-prefs        print every stored key as key<TAB>int|float|string<TAB>value, sorted\n"
         "                      by key, and exit\n"
         "  --ab-bucket NAME    the A/B bucket the local publisher SDK reports\n"
         "  --help              print this help and exit\n";
}

namespace {
// from_chars stops at the first character it can't use, so the end check rejects "5s". It also
// reads "inf" and "nan", which isfinite turns away. On failure out may be unset: read it only
// after true.
bool ParseDouble(std::string_view s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
// An unsigned T takes no minus sign, and a value too big for T fails instead of wrapping.
template <class T>
bool ParseInt(std::string_view s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// Stops at the first error, with the options before it already filled in. A repeated option
// overwrites its earlier value.
ParseResult ParseArgs(int argc, char** argv) {
  ParseResult res;
  Options& o = res.options;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Advances the loop's own i, so the argument is not read again as an option. Whatever follows
    // is taken: "--save-dir --stats" names a directory "--stats".
    auto value = [&](std::string_view& out) -> bool {
      if (i + 1 >= argc) {
        res.error = std::string(a) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--seconds") {
      if (!value(v)) return res;
      double d;
      if (!ParseDouble(v, d) || d < 0) {
        res.error = "--seconds expects a number of game seconds >= 0, got \"" + std::string(v) + "\"";
        return res;
      }
      o.seconds = d;
    } else if (a == "--frames") {
      if (!value(v)) return res;
      int64_t n;
      if (!ParseInt(v, n) || n < 0) {
        res.error = "--frames expects a whole number >= 0, got \"" + std::string(v) + "\"";
        return res;
      }
      o.frames = n;
    } else if (a == "--seed") {
      if (!value(v)) return res;
      uint64_t n;
      if (!ParseInt(v, n)) {
        res.error = "--seed expects a whole number >= 0, got \"" + std::string(v) + "\"";
        return res;
      }
      o.seed = n;
      o.seedGiven = true;
    } else if (a == "--save-dir") {
      if (!value(v)) return res;
      // An empty saveDir stands for the per-user default, so accepting "" would quietly write
      // there.
      if (v.empty()) {
        res.error = "--save-dir expects a directory";
        return res;
      }
      o.saveDir = v;
    } else if (a == "--window") {
      if (!value(v)) return res;
      const size_t x = v.find('x');
      int w = 0, h = 0;
      // For "540x960" x is 3, which splits it into "540" and "960". The npos test must come first:
      // without an 'x', x + 1 would wrap to 0.
      if (x == std::string_view::npos || !ParseInt(v.substr(0, x), w) || !ParseInt(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384) {
        res.error = "--window expects WIDTHxHEIGHT in points, each 64..16384, e.g. 540x960, got \"" + std::string(v) + "\"";
        return res;
      }
      o.windowWidth = w;
      o.windowHeight = h;
      // Tells an asked-for 540x960 from the default: with --drive it opens a window, with
      // --headless it is an error.
      o.windowGiven = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return res;
      if (v.empty()) {
        res.error = "--screenshot expects a file name, e.g. shot.png";
        return res;
      }
      o.screenshot = v;
    } else if (a == "--drive") {
      o.drive = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--log-stderr") {
      o.logStderr = true;
    } else if (a == "--dump-prefs") {
      o.dumpPrefs = true;
    } else if (a == "--ab-bucket") {
      if (!value(v)) return res;
      o.abBucket = v;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      res.error = "unknown option \"" + std::string(a) + "\"";
      return res;
    }
  }
  return res;
}

}  // namespace app
