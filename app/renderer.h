#pragma once
// The OpenGL 3.3 core renderer: reads the engine's rendering model and UI after each tick and draws
// them (lit meshes, blob shadows, outlines, particles, world labels, then every root canvas). It owns
// every GL object it makes; the game never sees GL.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

struct RenderStats {
  // The last Render call: CPU time of the calling thread (building and submitting the frame), and
  // the wall time, which also counts waits on the GL driver.
  double cpuMs = 0;
  double wallMs = 0;
  int drawCalls = 0;
  int triangles = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GL 3.3 core context; loads the GL entry points, fonts and built-in art.
  // false with one clear line in *error.
  bool Init(std::string* error);
  // One frame of the engine's model into the default framebuffer of width x height pixels.
  void Render(engine::Engine& engine, int width, int height);
  // The frame just drawn (call before the buffer swap): RGB rows, top row first.
  void ReadPixels(int width, int height, std::vector<uint8_t>& rgb);
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// false with a reason in *error.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error);

}  // namespace app
