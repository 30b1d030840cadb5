/*
 * Keeps the current and previous state of the pointer, keys and named buttons, and derives presses
 * and releases by comparing the two. Setters change the current side, and BeginFrame copies it to
 * the previous side, so it must run before a frame's setters; run after them, it would wipe out
 * the edges they made. Named axes have a current value only. The screen size is held by Screen,
 * and this code passes it through.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/screen.h"

namespace engine {

Input& Input::Instance() { return Engine::Current().Module<Input>(); }

void Input::BeginFrame() {
  prevPointer_ = pointer_;
  prevPointerPos_ = pointerPos_;
  prevKeys_ = keys_;
  for (auto& [name, b] : buttons_) b.prev = b.down;
}

void Input::SetPointer(bool down, const Vector2& position) {
  // Whatever a platform or a client sends, the game only sees a point within one screen size of the
  // screen: a position off it stays off it (it hits no UI), but is near enough that every sum made of it
  // stays finite. A coordinate that is not a number keeps the last one.
  auto onScreen = [](float v, float last, int size) {
    if (std::isnan(v)) return last;
    // A size of zero or less counts as 1, which keeps the lower bound below the upper one, as
    // std::clamp requires.
    const float s = static_cast<float>(std::max(size, 1));
    // On a screen 800 wide, x is held between -800 and 1600, and an infinite value ends at one of
    // those limits.
    return std::clamp(v, -s, 2.f * s);
  };
  const Vector2 p{onScreen(position.x, pointerPos_.x, Screen::width()), onScreen(position.y, pointerPos_.y, Screen::height())};
  // A press that starts this frame has no movement of its own.
  if (down && !pointer_) prevPointerPos_ = p;
  // Set after the test above, which needs the old value to tell a new press from a held one.
  // Otherwise a touch at x 500 after one at x 100 would report a movement of 400.
  pointer_ = down;
  pointerPos_ = p;
}

void Input::SetKey(Key key, bool down) {
  // Count is the array's length, so as an index it would lie one past the end. The slot for None
  // stays false.
  if (key != Key::None && key != Key::Count) keys_[Idx(key)] = down;
}

void Input::SetVirtualAxis(std::string_view name, float value) {
  // std::clamp lets a NaN through, so it is turned into rest first.
  if (std::isnan(value)) value = 0.f;
  auto it = axes_.find(name);
  if (it == axes_.end())
    axes_.emplace(std::string(name), std::clamp(value, -1.f, 1.f));
  else
    it->second = std::clamp(value, -1.f, 1.f);
}

void Input::SetVirtualButton(std::string_view name, bool down) {
  auto it = buttons_.find(name);
  // A button first seen while down starts with prev false, so it reports a press in this same
  // frame.
  if (it == buttons_.end())
    buttons_.emplace(std::string(name), Button{down, false});
  else
    it->second.down = down;
}

void Input::SetScreenSize(int width, int height) {
  Screen::SetSize(width, height);
}

int Input::screenWidth() const { return Screen::width(); }
int Input::screenHeight() const { return Screen::height(); }

// Clears both sides, because clearing just the current one would report a release for whatever was
// held. Names already published stay in the maps.
void Input::Reset() {
  pointer_ = prevPointer_ = false;
  pointerPos_ = prevPointerPos_ = {0, 0};
  keys_.fill(false);
  prevKeys_.fill(false);
  for (auto& [n, v] : axes_) v = 0;
  for (auto& [n, b] : buttons_) b = {};
}

float Input::GetAxisRaw(std::string_view name) const {
  auto k = [this](Key a) { return keys_[Idx(a)] ? 1.f : 0.f; };
  float v = 0;
  // Taking the larger of two keys means D and Right together give 1, not 2, and opposite
  // directions cancel to 0. Other names give 0.
  if (name == "Horizontal")
    v = std::max(k(Key::D), k(Key::Right)) - std::max(k(Key::A), k(Key::Left));
  else if (name == "Vertical")
    v = std::max(k(Key::W), k(Key::Up)) - std::max(k(Key::S), k(Key::Down));
  return v;
}

float Input::GetVirtualAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.f : it->second;
}

bool Input::GetVirtualButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down;
}
// A name that was never published counts as not pressed.
bool Input::GetVirtualButtonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down && !it->second.prev;
}
bool Input::GetVirtualButtonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && !it->second.down && it->second.prev;
}

Key KeyFromName(std::string_view n) {
  if (n.size() == 1) {
    char c = n[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Relies on the letters being consecutive in Key: 'm' becomes 'M', which is 12 places after A.
    // The digits work the same way from Alpha0.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
  }
  // These longer names must match in case, unlike single letters; "Enter" and "Return" give the
  // same key.
  static const std::pair<std::string_view, Key> named[] = {
      {"Left", Key::Left},     {"Right", Key::Right},   {"Up", Key::Up},         {"Down", Key::Down},
      {"Space", Key::Space},   {"Escape", Key::Escape}, {"Return", Key::Return}, {"Enter", Key::Return},
      {"Backspace", Key::Backspace}, {"Tab", Key::Tab}};
  for (auto& [name, key] : named)
    if (n == name) return key;
  return Key::None;
}

}  // namespace engine
