// The camera keeps its matrices between asks; every change that moves the picture must still show in
// the very next answer, and the answer must be the one worked out from scratch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/camera.h"
#include "engine/core/screen.h"

namespace core_test {
namespace {

using engine::Vector3;

// The matrices written out again from the camera's settings and pose, with nothing kept.
engine::Matrix4 ProjectionFromScratch(const engine::Camera& cam) {
  const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  return glm::perspective(cam.fieldOfView * engine::kDeg2Rad, aspect, cam.nearClipPlane, cam.farClipPlane) *
         glm::scale(engine::Matrix4(1), Vector3(1, 1, -1));
}
engine::Matrix4 ViewFromScratch(const engine::Camera& cam) {
  const engine::Transform& t = cam.transform();
  return glm::inverse(glm::translate(engine::Matrix4(1), t.position()) * glm::mat4_cast(t.rotation()));
}
Vector3 FromScratch(const engine::Camera& cam, const Vector3& w) {
  const engine::Vector4 v = ViewFromScratch(cam) * engine::Vector4(w, 1);
  const engine::Vector4 clip = ProjectionFromScratch(cam) * v;
  Vector3 ndc = Vector3(clip) / clip.w;
  if (clip.w < 0) ndc = -ndc;
  return {(ndc.x + 1) * 0.5f * engine::Screen::width(), (ndc.y + 1) * 0.5f * engine::Screen::height(), v.z};
}

class CameraTest : public EngineTest {
 protected:
  void TearDown() override { engine::Screen::SetSize(540, 960); }
};

TEST_F(CameraTest, EveryChangeShowsInTheNextAnswer) {
  engine::GameObject* rig = Make("Rig");
  engine::GameObject* go = Make("Cam", &rig->transform());
  auto* cam = go->AddComponent<engine::Camera>();
  go->transform().SetLocalPosition({0, 5, -10});
  go->transform().SetLocalEulerAngles({20, 0, 0});
  const std::vector<Vector3> points = {{0, 0, 0}, {3, 1, 4}, {-2, 0.5f, 8}};

  struct Change {
    std::string what;
    std::function<void()> apply;
    bool movesPoints;  // the clip planes change depth only, not where a point lands on screen
  };
  const std::vector<Change> changes = {
      {"nothing", [] {}, false},
      {"moved", [&] { go->transform().SetLocalPosition({1, 6, -9}); }, true},
      {"turned", [&] { go->transform().SetLocalEulerAngles({25, 10, 0}); }, true},
      {"parent moved", [&] { rig->transform().SetPosition({4, 0, 2}); }, true},
      {"parent turned", [&] { rig->transform().SetEulerAngles({0, 30, 0}); }, true},
      {"field of view", [&] { cam->fieldOfView = 35; }, true},
      {"near plane", [&] { cam->nearClipPlane = 1; }, false},
      {"far plane", [&] { cam->farClipPlane = 40; }, false},
      {"screen size", [] { engine::Screen::SetSize(1080, 1080); }, true},
  };
  Vector3 before = cam->WorldToScreenPoint(points[1]);
  for (const Change& c : changes) {
    c.apply();
    EXPECT_EQ(cam->projectionMatrix(), ProjectionFromScratch(*cam)) << c.what;
    EXPECT_EQ(cam->worldToCameraMatrix(), ViewFromScratch(*cam)) << c.what;
    for (const Vector3& p : points) {
      const Vector3 want = FromScratch(*cam, p);
      const Vector3 got = cam->WorldToScreenPoint(p);
      EXPECT_EQ(got, want) << c.what;
    }
    const Vector3 now = cam->WorldToScreenPoint(points[1]);
    if (c.movesPoints) EXPECT_NE(now, before) << c.what << " moved nothing";
    before = now;
  }
}

}  // namespace
}  // namespace core_test
