#pragma once
// An engine with an event system and a 1080 x 1920 screen, meshes made paintable on objects, and
// frames fed through Input the way the platform feeds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/painting/painting.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"

namespace painting_test {

using namespace engine;

// Sum of the triangle areas of the listed sub-meshes (all when empty).
inline double SurfaceArea(const Mesh& m, std::initializer_list<int> subMeshes = {}) {
  double a = 0;
  for (size_t s = 0; s < m.subMeshCount(); ++s) {
    if (subMeshes.size() && std::find(subMeshes.begin(), subMeshes.end(), static_cast<int>(s)) == subMeshes.end())
      continue;
    const SubMesh sm = m.subMesh(s);
    for (uint32_t i = sm.indexStart; i < sm.indexStart + sm.indexCount; i += 3) {
      const Vector3& p = m.positions[m.indices[i]];
      a += 0.5 * glm::length(glm::cross(m.positions[m.indices[i + 1]] - p, m.positions[m.indices[i + 2]] - p));
    }
  }
  return a;
}

class PaintingFixture : public ::testing::Test {
 protected:
  PaintingFixture() { Input::Instance().SetScreenSize(1080, 1920); }
  ~PaintingFixture() override { Screen::SetSize(540, 960); }

  // A paintable object drawing `mesh`, every sub-mesh painted unless told otherwise.
  PaintableMesh* AddPaintable(const std::string& name, MeshPtr mesh, const Vector3& position = {0, 0, 0},
                              int resolution = 128, std::vector<int> subMeshes = {}) {
    GameObject* go = engine.CreateGameObject(name);
    go->transform().SetPosition(position);
    go->AddComponent<MeshRenderer>(std::move(mesh), nullptr);
    auto* p = go->AddComponent<PaintableMesh>();
    p->resolution = resolution;
    p->paintedSubMeshes = std::move(subMeshes);
    EXPECT_TRUE(p->Prepare()) << name;
    return p;
  }

  // A camera `height` metres above the origin looking straight down; screen up is world +z.
  Camera* AddTopCamera(float height = 5) {
    GameObject* go = engine.CreateGameObject("Camera");
    go->transform().SetPosition({0, height, 0});
    go->transform().SetRotation(Euler(90, 0, 0));
    return go->AddComponent<Camera>();
  }

  void Frame(bool down, Vector2 p) {
    Input& in = Input::Instance();
    in.BeginFrame();
    in.SetPointer(down, p);
    engine.Tick(1 / 60.f);
  }

  Vector2 ScreenCenter() const { return {540, 960}; }

  Engine engine;
  EventSystem events{engine};
};

}  // namespace painting_test
