#pragma once
// GL textures of the paint masks of paintable meshes (engine/painting): made when a painted object is
// first drawn, then only the rectangle that changed since the last frame is uploaded.
#include <cstdint>
#include <unordered_map>

#include "app/gl_api.h"
#include "engine/core/object.h"

namespace engine {
class MeshRenderer;
class PaintableMesh;
}  // namespace engine

namespace app {

class PaintTextures {
 public:
  // The mask texture to mix into sub-mesh `subMesh` of r, brought up to date; 0 when that sub-mesh
  // takes no paint (no PaintableMesh on r's object, not prepared, or r draws another mesh).
  GLuint For(const engine::MeshRenderer& r, uint32_t subMesh, int64_t frame);
  // Frees the textures of paintable meshes that are gone or have not been drawn for a while.
  void Sweep(int64_t frame);
  void Destroy();

 private:
  struct Entry {
    GLuint texture = 0;
    int resolution = 0;
    int64_t lastUsed = 0;
    engine::Ref<engine::PaintableMesh> owner;
  };
  std::unordered_map<uint64_t, Entry> textures_;  // by the paintable mesh's handle
};

}  // namespace app
