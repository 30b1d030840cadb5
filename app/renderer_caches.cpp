// The renderer's caches: meshes uploaded to the GPU (and their deformed copies), textures made on first
// use, and the sprite batches.
#include <algorithm>
#include <cmath>

#include "app/procedural_art.h"
#include "app/renderer_impl.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"

namespace app {

namespace render_internal {

// Creates a 2D texture and leaves it bound to whichever texture unit is active. GL_RED pixels are
// stored as one 8-bit channel, any other format as RGBA8. The caller owns the returned name.
GLuint MakeTexture(int w, int h, GLenum format, const uint8_t* pixels, bool repeat, bool mipmaps) {
  GLuint t;
  gl::GenTextures(1, &t);
  gl::BindTexture(GL_TEXTURE_2D, t);
  // Rows are tightly packed. With GL's default alignment of 4, a one-channel image 5 pixels wide
  // would be read as 8 bytes per row and come out skewed.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLint internal = format == GL_RED ? GL_R8 : GL_RGBA8;
  gl::TexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Has to follow TexImage2D, because the smaller levels are built from level 0. The mipmapped min
  // filter needs the whole chain to sample at all.
  if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
  return t;
}

// Needs the target vertex array and array buffer bound, since each pointer records both. Sizes
// count floats: {3, 2} gives a stride of 20 bytes, with attribute 0 at byte 0 and attribute 1 at
// byte 12.
void SetLayout(std::initializer_list<int> sizes) {
  int stride = 0;
  for (int s : sizes) stride += s;
  int offset = 0, index = 0;
  for (int s : sizes) {
    gl::EnableVertexAttribArray(static_cast<GLuint>(index));
    gl::VertexAttribPointer(static_cast<GLuint>(index), s, GL_FLOAT, GL_FALSE, stride * 4,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(offset * 4)));
    offset += s;
    ++index;
  }
}

}  // namespace render_internal

// --- Meshes --------------------------------------------------------------------------------------------

void Renderer::Impl::Upload(GpuMesh& g, const engine::Mesh& m, const std::vector<Vector3>* positions,
                            const std::vector<Vector3>* normals, bool indices) {
  // Deformed positions and normals replace the mesh's own when given; colours, uvs and indices
  // still come from the mesh.
  const std::vector<Vector3>& pos = positions ? *positions : m.positions;
  const std::vector<Vector3>& nrm = normals ? *normals : m.normals;
  const size_t n = pos.size();
  // A change of weights alone reuses the smoothed normals already in g, so welding runs only for a
  // new vertex count or when the indices are sent again.
  if (g.smooth.size() != n || indices) {
    // Averaged over every face that meets at a position, so the shell has no cracks at hard edges.
    weld.clear();
    std::vector<Vector3> sum;
    std::vector<uint32_t> id(n);
    for (size_t v = 0; v < n; ++v) {
      const Vector3& p = m.positions[v];
      // Rounds to 1/10000 of a unit and keeps 21 bits, so three axes fit one 64-bit key. 0.5
      // becomes 5000, and -0.5 becomes 2097152 - 5000 = 2092152.
      auto q = [](float f) { return static_cast<uint64_t>(static_cast<int64_t>(std::lround(f * 1e4f)) & 0x1FFFFF); };
      uint64_t key = (q(p.x) << 42) | (q(p.y) << 21) | q(p.z);
      auto [it, fresh] = weld.emplace(key, static_cast<uint32_t>(sum.size()));
      if (fresh) sum.emplace_back(0);
      id[v] = it->second;
      if (v < m.normals.size()) sum[it->second] += m.normals[v];
    }
    g.smooth.resize(n);
    for (size_t v = 0; v < n; ++v) g.smooth[v] = engine::Normalized(sum[id[v]]);
  }
  scratch.resize(n * kMeshFloats);
  for (size_t v = 0; v < n; ++v) {
    float* o = scratch.data() + v * kMeshFloats;
    const Vector3 p = pos[v];
    // Attributes the mesh lacks get neutral values: normal up, white, zero uvs.
    const Vector3 nn = v < nrm.size() ? nrm[v] : Vector3(0, 1, 0);
    const Vector4 c = v < m.colors.size() ? m.colors[v] : Vector4(1);
    const Vector2 uv = v < m.uvs.size() ? m.uvs[v] : Vector2(0);
    const Vector3 s = g.smooth[v];
    const Vector2 uv2 = v < m.uv2.size() ? m.uv2[v] : Vector2(0);
    // The order must match the SetLayout call below, and the count kMeshFloats.
    const float vals[kMeshFloats] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, c.r, c.g, c.b, c.a, uv.x, uv.y, s.x, s.y, s.z,
                                     uv2.x, uv2.y};
    std::copy(vals, vals + kMeshFloats, o);
  }
  // The vertex array is set up once per entry. It remembers the element buffer binding, so that
  // buffer is bound while the array is.
  if (!g.vao) {
    gl::GenVertexArrays(1, &g.vao);
    gl::GenBuffers(1, &g.vbo);
    gl::GenBuffers(1, &g.ibo);
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetLayout({3, 3, 4, 2, 3, 2});
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BindVertexArray(0);
    // A new index buffer has no storage yet, so the indices must be sent whatever the caller asked
    // for.
    indices = true;
  }
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const size_t bytes = scratch.size() * sizeof(float);
  // Shapes animated every frame rewrite the same storage instead of asking the driver for more.
  if (bytes == g.vertexBytes && !indices) {
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), scratch.data());
  } else {
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), scratch.data(),
                   positions ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    g.vertexBytes = bytes;
  }
  if (indices) {
    // The element buffer binding belongs to the bound vertex array; without this line the upload
    // would rebind the indices of another one.
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                   m.indices.data(), GL_STATIC_DRAW);
    gl::BindVertexArray(0);
  }
}

// Returns the up-to-date GPU copy, or null when there is nothing to draw. The pointer stays good
// while other entries are added, but not once SweepCaches erases this one.
GpuMesh* Renderer::Impl::MeshFor(const engine::MeshRenderer& r) {
  const engine::MeshPtr& mesh = r.mesh;
  if (!mesh || mesh->indices.empty()) return nullptr;
  const bool deformed = mesh->blendShapeCount() > 0 && !r.blendShapeWeights().empty();
  if (deformed) {
    // Each renderer has its own weights, so deformed copies can't be shared by mesh. Index 5 with
    // generation 2 gives the key 0x500000002.
    const uint64_t key = (static_cast<uint64_t>(r.handle().index) << 32) | r.handle().generation;
    GpuMesh& g = blended[key];
    const bool sameMesh = !g.source.expired() && g.source.lock() == mesh;
    if (!sameMesh || g.meshVersion != mesh->version() || g.weightsVersion != r.blendShapeVersion()) {
      mesh->EvaluateBlendShapes(r.blendShapeWeights(), blendPositions, blendNormals);
      // When only the weights moved, the last argument is false: vertices are rewritten in place
      // and the index buffer is left alone.
      Upload(g, *mesh, &blendPositions, &blendNormals, !sameMesh || g.meshVersion != mesh->version());
      g.source = mesh;
      g.meshVersion = mesh->version();
      g.weightsVersion = r.blendShapeVersion();
    }
    g.lastUsed = frame;
    return &g;
  }
  // Undeformed meshes are shared by all renderers that use them. A new mesh may land on a freed
  // address, so the key alone doesn't prove a match.
  GpuMesh& g = meshes[reinterpret_cast<uintptr_t>(mesh.get())];
  const bool sameMesh = !g.source.expired() && g.source.lock() == mesh;
  if (!sameMesh || g.meshVersion != mesh->version()) {
    Upload(g, *mesh, nullptr, nullptr, true);
    g.source = mesh;
    g.meshVersion = mesh->version();
  }
  g.lastUsed = frame;
  return &g;
}

void Renderer::Impl::SweepCaches() {
  // Every few seconds: buffers of meshes and renderers that are gone or unused for a while.
  if (frame % 300 != 0) return;
  paint.Sweep(frame);
  for (auto* m : {&meshes, &blended}) {
    for (auto it = m->begin(); it != m->end();) {
      // An entry last used at frame 10 survives the sweep at 600 (590 frames idle) and goes at
      // 900. A mesh still alive is simply uploaded again when next asked for.
      if (it->second.source.expired() || frame - it->second.lastUsed > 600) {
        gl::DeleteBuffers(1, &it->second.vbo);
        gl::DeleteBuffers(1, &it->second.ibo);
        gl::DeleteVertexArrays(1, &it->second.vao);
        it = m->erase(it);
      } else {
        ++it;
      }
    }
  }
}

// Returns 0 for an empty name or one GenerateArt can't make. Failures are remembered too, so a bad
// name costs one attempt rather than one per draw.
GLuint Renderer::Impl::TextureFor(const std::string& name) {
  if (name.empty()) return 0;
  if (auto it = worldTextures.find(name); it != worldTextures.end()) return it->second;
  if (unknownTextures.count(name)) return 0;
  constexpr int kSize = 512;
  std::vector<uint8_t> px;
  if (!GenerateArt(name, kSize, px)) {
    unknownTextures[name] = true;
    return 0;
  }
  GLuint t = MakeTexture(kSize, kSize, GL_RGBA, px.data(), true, true);
  worldTextures[name] = t;
  return t;
}

void Renderer::Impl::DrawMesh(const engine::MeshRenderer& r, const GpuMesh& g, uint32_t subMesh,
                              const engine::Material* m, float outlinePixels, const Vector4* flatColor) {
  // Uniforms go to the program in use, so the mesh program must be current before this call, and g
  // must be the copy MeshFor gave for r.
  const engine::SubMesh sm = r.mesh->subMesh(subMesh);
  if (sm.indexCount == 0) return;
  const Matrix4& model = r.localToWorld();
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale: scaling
  // x by 2 scales the normal's x by 0.5.
  const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
  gl::UniformMatrix4fv(mu.model, 1, GL_FALSE, &model[0][0]);
  gl::UniformMatrix3fv(mu.normalMat, 1, GL_FALSE, &normalMat[0][0]);
  gl::Uniform1f(mu.outline, outlinePixels);
  // A flat colour skips the material, so the lighting, texture and paint uniforms keep the values
  // of the previous draw.
  if (flatColor) {
    gl::Uniform4f(mu.color, flatColor->r, flatColor->g, flatColor->b, flatColor->a);
    gl::Uniform1f(mu.flat, 1);
  } else {
    const Vector4 c = m ? m->color : Vector4(1);
    gl::Uniform4f(mu.color, c.r, c.g, c.b, c.a);
    gl::Uniform1f(mu.flat, 0);
    gl::Uniform1f(mu.lit, !m || m->mode != engine::MaterialMode::Unlit ? 1.f : 0.f);
    // Looked up before unit 3 is selected, because a first use binds the new texture to the unit
    // active at that moment.
    GLuint tex = m ? TextureFor(m->texture) : 0;
    gl::Uniform1f(mu.useTex, tex ? 1.f : 0.f);
    gl::ActiveTexture(GL_TEXTURE3);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    const GLuint paintTex = paint.For(r, subMesh, frame);
    gl::Uniform1f(mu.usePaint, paintTex ? 1.f : 0.f);
    gl::ActiveTexture(GL_TEXTURE4);
    gl::BindTexture(GL_TEXTURE_2D, paintTex);
  }
  gl::BindVertexArray(g.vao);
  // With an element buffer bound, the pointer argument is a byte offset: indexStart 6 means byte
  // 24.
  gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(sm.indexStart) * sizeof(uint32_t)));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(sm.indexCount / 3);
}

// right and up are half extents, so the quad is twice as wide and high as they are long. It is
// written as two triangles, 6 vertices of 9 floats, without an index buffer.
void Renderer::Impl::AddSprite(std::vector<float>& out, const Vector3& c, const Vector3& right, const Vector3& up,
                               const Cell& cell, const Vector4& col) {
  const Vector3 p[4] = {c - right - up, c + right - up, c + right + up, c - right + up};
  const Vector2 uv[4] = {{cell.u0, cell.v1}, {cell.u1, cell.v1}, {cell.u1, cell.v0}, {cell.u0, cell.v0}};
  for (int k : {0, 1, 2, 0, 2, 3}) {
    const float v[9] = {p[k].x, p[k].y, p[k].z, uv[k].x, uv[k].y, col.r, col.g, col.b, col.a};
    out.insert(out.end(), v, v + 9);
  }
}

// Draws the whole batch in one call and leaves its blend function set. Blending itself must
// already be enabled.
void Renderer::Impl::DrawSprites(std::vector<float>& data, bool additive) {
  if (data.empty()) return;
  gl::UseProgram(spriteProgram);
  gl::UniformMatrix4fv(spriteViewProj, 1, GL_FALSE, &viewProj[0][0]);
  gl::Uniform1i(spriteAtlas, 0);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, atlasTex);
  // Additive sprites sum, so their order doesn't matter. Otherwise alpha is blended separately to
  // keep an opaque target opaque: 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where a source factor of
  // alpha would give 0.75.
  if (additive)
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
  else
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  spriteBuffer.Upload(data);
  gl::BindVertexArray(spriteBuffer.vao);
  // One sprite is 54 floats: 54 / 9 = 6 vertices here and 54 / 27 = 2 triangles in the stats.
  gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(data.size() / 9));
  ++stats.drawCalls;
  stats.triangles += static_cast<int>(data.size() / 27);
}

}  // namespace app
