#pragma once
// Automation of a running game (`scrapyard --drive`): one JSON command per line in, one JSON answer
// per line out, {"ok":true,...} or {"ok":false,"error":"..."}. A bad line gets an error answer; nothing
// a client sends can throw out of Handle or crash the game.
//
// Input reaches the game the way a platform's would: whatever a command sets is fed after the previous
// frame's edges end and before the engine reads input, in the next frame the driver steps.
//   key      down in the next stepped frame, up again in the one after;
//   pointer  each command is the pointer's state in one stepped frame, in the order sent, so a down and
//            an up sent together still make a press and a release;
//   axis     the virtual axes "Horizontal"/"Vertical", kept until changed.
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "content/game_host.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace content {

class Driver {
 public:
  // Most frames one step command may ask for; a longer run is several steps.
  static constexpr int64_t kMaxFramesPerStep = 1'000'000;
  // Most pointer states waiting for their frames; a client that sends more steps first.
  static constexpr size_t kMaxQueuedPointerStates = 1024;

  explicit Driver(GameHost& host);

  // One command line in, one answer line out (no trailing newline).
  std::string Handle(std::string_view line);
  bool quitRequested() const { return quit_; }

  // Set by the app when it has a window: writes the last rendered frame to a PNG at the path, or returns
  // false with the reason. Without it, screenshots are refused.
  std::function<bool(const std::string& file, std::string* error)> screenshotHook;
  // Run after every frame the driver steps (a window presents and pumps its events here).
  std::function<void()> afterFrame;

 private:
  struct PointerState {
    bool down = false;
    engine::Vector2 position{0, 0};
  };

  void Step();
  void FeedInput();

  GameHost& host_;
  bool quit_ = false;
  std::vector<engine::Key> keysToPress_;    // go down in the next stepped frame
  std::vector<engine::Key> keysToRelease_;  // went down in the last one
  std::deque<PointerState> pointerQueue_;

  friend class DriverCommands;
};

// Reads commands until end of input or a quit, answering each line and flushing after it. Returns the
// process exit code (0).
int RunDriverLoop(GameHost& host, std::istream& in, std::ostream& out);
// The same loop with a driver the caller configured (screenshot hook, per-frame hook).
int RunDriverLoop(Driver& driver, std::istream& in, std::ostream& out);

}  // namespace content
