/*
 * Opens the desktop window with its GL context and turns SDL events into engine input, screen size
 * and the flags in WindowEvents. PollEvents first delivers the releases held back from the
 * previous poll, then drains the queue through Handle, which passes buttons, fingers and keys on
 * to Press and Key. Those two share flags with PollEvents that decide whether a release goes out
 * now or a poll later. Pointer positions pass through FromWindow, which depends on the sizes last
 * stored by RefreshSize. Open must succeed before events are polled or frames swapped.
 */
#include "app/window.h"

#include "app/sdl_api.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/screen.h"
#include "engine/input/input.h"

namespace app {

// Key and PollEvents use the enum's value as an index into these arrays.
static_assert(static_cast<size_t>(engine::Key::Count) <= 64, "the key arrays in Window hold 64 keys");

namespace {

// Keys without a mapping become None, which Window::Key drops.
engine::Key MapKey(SDL_Keycode k) {
  using engine::Key;
  // Letters and digits map by offset, so SDLK_c gives Key::A + 2. This needs A to Z and Alpha0 to
  // Alpha9 to stay consecutive and in order in engine::Key.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    default: return Key::None;
  }
}

}  // namespace

Window::~Window() { Close(); }

bool Window::DisplayNamed(std::string* why) {
#if defined(__linux__) && !defined(__ANDROID__)
  // Without these SDL could still pick a console driver; a desktop build wants a desktop.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as missing. Any one of the three is enough, so naming
  // a driver explicitly works without a desktop.
  if (!(x11 && *x11) && !(wayland && *wayland) && !(driver && *driver)) {
    *why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
#endif
  (void)why;
  return true;
}

bool Window::DisplayAvailable(std::string* why) {
  if (!DisplayNamed(why) || !sdl::Load(why)) return false;
  // Touch is the pointer; SDL's mouse events made up from touches would press it twice.
  sdl::SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The opposite direction: a mouse click must not also arrive as a finger.
  sdl::SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  sdl::SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (sdl::InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *why = std::string("no display (") + sdl::GetError() + ")";
    return false;
  }
  // SDL counts the starts of a subsystem, so this undoes only the probe's own start and Open makes
  // a new one.
  sdl::QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

// Call it on a closed Window. On failure everything acquired so far is released, so another
// attempt can follow.
bool Window::Open(int width, int height, std::string* error) {
  if (!sdl::Load(error)) return false;
  sdl::SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  sdl::SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (sdl::InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot start the video system: ") + sdl::GetError();
    return false;
  }
  // Set as soon as the start succeeds, so that Close balances it on the failure path below too.
  videoInit_ = true;
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  // 4x multisampling smooths the low-poly edges; without it if the driver refuses.
  for (int samples : {4, 0}) {
    // SDL reads these attributes when it creates the window, so the attempt without multisampling
    // needs a new window and not just a new context.
    sdl::GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    sdl::GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    sdl::GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    sdl::GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl::GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    sdl::GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
    sdl::GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window_ = sdl::CreateWindow("Scrapyard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) continue;
    context_ = sdl::GL_CreateContext(window_);
    if (context_) break;
    sdl::DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_ || !context_) {
    *error = std::string("cannot open an OpenGL 3.3 window: ") + sdl::GetError();
    // Comes after the error text is read, since further SDL calls may replace it.
    Close();
    return false;
  }
  sdl::GL_MakeCurrent(window_, context_);
  sdl::GL_SetSwapInterval(1);
  RefreshSize();
  return true;
}

// Works on a window that never opened or is already closed, as each handle is tested and then
// cleared. The context goes before the window it was made for.
void Window::Close() {
  if (context_) sdl::GL_DeleteContext(context_);
  if (window_) sdl::DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
  if (videoInit_) sdl::QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

void Window::RefreshSize() {
  sdl::GetWindowSize(window_, &windowW_, &windowH_);
  sdl::GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
  // FromWindow divides by the window size, so a reported 0 must not get through.
  windowW_ = std::max(windowW_, 1);
  windowH_ = std::max(windowH_, 1);
  drawableW_ = std::max(drawableW_, 1);
  drawableH_ = std::max(drawableH_, 1);
  // The window may open before there is an Engine, so the size goes straight to the screen.
  engine::Screen::SetSize(drawableW_, drawableH_);
}

// Scales to drawable pixels and flips y. With an 800 x 600 window and a 1600 x 1200 drawable, the
// point (100, 50) becomes (200, 1100).
engine::Vector2 Window::FromWindow(float x, float y) const {
  const float sx = static_cast<float>(drawableW_) / static_cast<float>(windowW_);
  const float sy = static_cast<float>(drawableH_) / static_cast<float>(windowH_);
  return {x * sx, (static_cast<float>(windowH_) - y) * sy};
}

// A release in the same poll as its press is only queued: pointerDown_ stays true and the engine
// still sees the pointer held, at the release position. The next PollEvents lifts it.
void Window::Press(bool down, engine::Vector2 at) {
  pointerPos_ = at;
  if (down) {
    pointerDown_ = true;
    pressedThisPoll_ = true;
    // Down, up, down within one poll ends held; a release left in the queue would lift the pointer
    // in the next poll.
    releaseQueued_ = false;
  } else if (pressedThisPoll_) {
    releaseQueued_ = true;  // the game sees the press this frame and the release the next
  } else {
    pointerDown_ = false;
  }
  engine::Input::Instance().SetPointer(pointerDown_, pointerPos_);
}

// Holds back releases as Press does, but separately for each key.
void Window::Key(int sym, bool down) {
  const engine::Key k = MapKey(sym);
  if (k == engine::Key::None) return;
  const size_t i = static_cast<size_t>(k);
  if (i >= keyPressedThisPoll_.size()) return;
  if (down) {
    keyPressedThisPoll_[i] = true;
    keyReleaseQueued_[i] = false;
    engine::Input::Instance().SetKey(k, true);
  } else if (keyPressedThisPoll_[i]) {
    keyReleaseQueued_[i] = true;
  } else {
    engine::Input::Instance().SetKey(k, false);
  }
}

void Window::Handle(const SDL_Event& e, WindowEvents& out) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      out.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      // Reported only when the state really flips, since minimising and going to the background
      // share paused_.
      if (!paused_) out.pauseChanged = true;
      paused_ = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (paused_) out.pauseChanged = true;
      paused_ = false;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) RefreshSize();
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !paused_) {
        paused_ = true;
        out.pauseChanged = true;
      }
      // SHOWN also arrives for a newly opened window; the test of paused_ keeps that from counting
      // as a return.
      if ((e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) && paused_) {
        paused_ = false;
        out.pauseChanged = true;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        out.quit = true;
        break;
      }
      // Auto-repeat is dropped, so a held key counts as one press.
      if (!e.key.repeat) Key(e.key.keysym.sym, true);
      break;
    case SDL_KEYUP:
      Key(e.key.keysym.sym, false);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The mouse is ignored while a finger owns the pointer.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_ >= 0) break;
      Press(e.type == SDL_MOUSEBUTTONDOWN, FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
      pointerPos_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      engine::Input::Instance().SetPointer(pointerDown_, pointerPos_);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions are fractions of the window.
      const engine::Vector2 at = FromWindow(e.tfinger.x * static_cast<float>(windowW_), e.tfinger.y * static_cast<float>(windowH_));
      if (e.type == SDL_FINGERDOWN) {
        if (finger_ >= 0 || pointerDown_) break;  // a second finger does not move the pointer
        finger_ = e.tfinger.fingerId;
        Press(true, at);
      } else if (e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERUP) {
          // Ownership ends at once, even if Press holds the release back until the next poll.
          finger_ = -1;
          Press(false, at);
        } else {
          pointerPos_ = at;
          engine::Input::Instance().SetPointer(pointerDown_, pointerPos_);
        }
      }
      break;
    }
    default:
      break;
  }
}

void Window::PollEvents(WindowEvents& out) {
  out = {};
  out.paused = paused_;
  // Releases held back from the last poll land first, so this frame sees them.
  pressedThisPoll_ = false;
  if (releaseQueued_) {
    releaseQueued_ = false;
    pointerDown_ = false;
    engine::Input::Instance().SetPointer(false, pointerPos_);
  }
  for (size_t i = 0; i < keyReleaseQueued_.size(); ++i) {
    // Cleared before new events are read, so a key held since an earlier poll is released without
    // delay.
    keyPressedThisPoll_[i] = false;
    if (keyReleaseQueued_[i]) {
      keyReleaseQueued_[i] = false;
      engine::Input::Instance().SetKey(static_cast<engine::Key>(i), false);
    }
  }
  SDL_Event e;
  while (sdl::PollEvent(&e)) Handle(e, out);
  // Read again because the events just handled may have changed it.
  out.paused = paused_;
  // Keep the screen size fresh even when a resize event was missed.
  int dw = 0, dh = 0;
  sdl::GL_GetDrawableSize(window_, &dw, &dh);
  if (dw != drawableW_ || dh != drawableH_) RefreshSize();
}

// With a null event SDL leaves what arrived in the queue, so the next PollEvents still gets it.
void Window::WaitEvents(int timeoutMs) { sdl::WaitEventTimeout(nullptr, timeoutMs); }

void Window::Swap() { sdl::GL_SwapWindow(window_); }

}  // namespace app
