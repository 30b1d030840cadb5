#pragma once
// Input state for one frame: one pointer (mouse or first touch), keys, the keyboard's own axes, and the
// named axes and buttons an on-screen joystick publishes. The platform feeds it before each Engine tick
// and calls BeginFrame() first, which ends the "this frame" flags of the previous frame. Each Engine has
// its own (a module), so a new Engine starts with nothing held.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Engine;

enum class Key : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Left, Right, Up, Down, Space, Escape, Return, Backspace, Tab,
  Count
};

// Name as written in automation ("M", "Space", "Left"); Key::None when unknown.
Key KeyFromName(std::string_view name);

class Input {
 public:
  Input() = default;
  explicit Input(Engine&) {}
  // The current Engine's input.
  static Input& Instance();

  // --- platform side ---
  void BeginFrame();
  // Latest state; edges derived. Kept within one screen size of the screen; a NaN coordinate keeps
  // the last one.
  void SetPointer(bool down, const Vector2& screenPosition);
  void SetKey(Key key, bool down);
  // Axes published by an on-screen control (the floating joystick); kept until changed.
  void SetVirtualAxis(std::string_view name, float value);
  void SetVirtualButton(std::string_view name, bool down);
  void SetScreenSize(int width, int height);
  void Reset();  // everything up, axes at rest

  // --- game side ---
  bool GetPointerDown() const { return pointer_ && !prevPointer_; }
  bool GetPointer() const { return pointer_; }
  bool GetPointerUp() const { return !pointer_ && prevPointer_; }
  Vector2 pointerPosition() const { return pointerPos_; }
  Vector2 pointerDelta() const { return pointerPos_ - prevPointerPos_; }
  bool GetKeyDown(Key k) const { return keys_[Idx(k)] && !prevKeys_[Idx(k)]; }
  bool GetKey(Key k) const { return keys_[Idx(k)]; }
  bool GetKeyUp(Key k) const { return !keys_[Idx(k)] && prevKeys_[Idx(k)]; }
  // The keyboard's own axes: "Horizontal" (A/D, Left/Right) and "Vertical" (S/W, Down/Up), -1..1.
  float GetAxisRaw(std::string_view name) const;
  // The on-screen control's axes and buttons by name.
  float GetVirtualAxis(std::string_view name) const;
  bool GetVirtualButton(std::string_view name) const;
  bool GetVirtualButtonDown(std::string_view name) const;
  bool GetVirtualButtonUp(std::string_view name) const;
  // The platform's screen size (engine::Screen); one source for the camera and the UI.
  int screenWidth() const;
  int screenHeight() const;

 private:
  static size_t Idx(Key k) { return static_cast<size_t>(k); }
  struct Button {
    bool down = false, prev = false;
  };
  bool pointer_ = false, prevPointer_ = false;
  Vector2 pointerPos_{0, 0}, prevPointerPos_{0, 0};
  std::array<bool, static_cast<size_t>(Key::Count)> keys_{}, prevKeys_{};
  std::map<std::string, float, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
};

}  // namespace engine
