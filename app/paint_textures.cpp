/*
 * Keeps one GL texture per PaintableMesh handle in step with the mask held in main memory. For
 * uploads the whole mask when the entry is new or its resolution changed, and otherwise just the
 * dirty rectangle; either way it stamps the entry with the frame number. Sweep compares that stamp
 * with its own argument, so both have to be given the same counter.
 */
#include "app/paint_textures.h"

#include "engine/painting/painting.h"
#include "engine/render/mesh_renderer.h"

namespace app {

GLuint PaintTextures::For(const engine::MeshRenderer& r, uint32_t subMesh, int64_t frame) {
  engine::PaintableMesh* p = r.gameObject()->GetComponent<engine::PaintableMesh>();
  if (!p || !p->prepared() || !p->layout || r.mesh != p->layout->mesh() || !p->layout->paints(subMesh)) return 0;
  const engine::Handle h = p->handle();
  Entry& e = textures_[(static_cast<uint64_t>(h.index) << 32) | h.generation];
  const int res = p->layout->resolution();
  gl::ActiveTexture(GL_TEXTURE4);
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!e.texture || e.resolution != res) {
    if (!e.texture) gl::GenTextures(1, &e.texture);
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, res, res, 0, GL_RGBA, GL_UNSIGNED_BYTE, p->mask().data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    e.resolution = res;
    e.owner = p;
    // The full upload already holds these changes, so the pending rectangle is taken and dropped.
    p->TakeDirtyRect();
  } else if (const engine::PaintRect d = p->TakeDirtyRect(); !d.empty()) {
    gl::BindTexture(GL_TEXTURE_2D, e.texture);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, res);
    // The row length lets GL step through the full mask: with res 256 and a corner at (3, 2) the
    // first byte is (2 * 256 + 3) * 4 = 2060.
    const uint8_t* first = p->mask().data() + (static_cast<size_t>(d.y0) * static_cast<size_t>(res) + d.x0) * 4;
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, d.x0, d.y0, d.width(), d.height(), GL_RGBA, GL_UNSIGNED_BYTE, first);
    gl::PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  e.lastUsed = frame;
  return e.texture;
}

void PaintTextures::Sweep(int64_t frame) {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // An entry last drawn in frame 100 survives frame 700 and goes in 701.
    if (!it->second.owner || frame - it->second.lastUsed > 600) {
      gl::DeleteTextures(1, &it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void PaintTextures::Destroy() {
  for (auto& [key, e] : textures_) gl::DeleteTextures(1, &e.texture);
  textures_.clear();
}

}  // namespace app
