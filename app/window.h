#pragma once
// The SDL2 window with its OpenGL 3.3 core context, and the platform side of input: mouse and touch
// as one pointer, keys, the drawable size, going to the background and coming back.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/math.h"

struct SDL_Window;
union SDL_Event;

namespace app {

struct WindowEvents {
  bool quit = false;          // window closed, Esc, or the platform ends the app
  bool pauseChanged = false;  // went to the background (minimised) or came back
  bool paused = false;        // the state after the change
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether the environment names a display at all; asks nothing of SDL, so a run without one never
  // loads it. false with the reason in *why (one line).
  static bool DisplayNamed(std::string* why);
  // Whether a display can be opened (loads SDL); false with the reason in *why (one line).
  static bool DisplayAvailable(std::string* why);

  // width x height in screen points; the drawable may hold more pixels on a high-DPI screen.
  bool Open(int width, int height, std::string* error);
  void Close();

  // Feeds this frame's input to engine::Input (call after Input::BeginFrame). A press and release
  // that arrive between two frames are spread over two, so no tap is lost.
  void PollEvents(WindowEvents& out);
  // Sleeps until an event arrives or timeoutMs passes (while in the background).
  void WaitEvents(int timeoutMs);
  void Swap();

  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }

 private:
  void Handle(const SDL_Event& e, WindowEvents& out);
  void RefreshSize();
  engine::Vector2 FromWindow(float x, float y) const;  // window points -> drawable pixels, y up
  void Press(bool down, engine::Vector2 at);
  void Key(int key, bool down);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool videoInit_ = false;
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
  bool paused_ = false;

  // Pointer: the first finger down owns it until it lifts; the mouse when no finger is down.
  int64_t finger_ = -1;
  bool pointerDown_ = false;
  engine::Vector2 pointerPos_{0, 0};
  bool pressedThisPoll_ = false;  // a press in this poll: a release in the same poll waits a frame
  bool releaseQueued_ = false;
  // Keys pressed and released within one poll are released in the next one.
  std::array<bool, 64> keyPressedThisPoll_{};
  std::array<bool, 64> keyReleaseQueued_{};
};

}  // namespace app
