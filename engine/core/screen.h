#pragma once
// Size of the game's drawable surface in pixels; the platform sets it (headless: a phone-sized default).
namespace engine {
class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static void SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }

 private:
  static inline int width_ = 540;
  static inline int height_ = 960;
};
}  // namespace engine
