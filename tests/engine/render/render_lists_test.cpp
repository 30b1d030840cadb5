// The render scene's lists of renderers: enable order is kept however renderers come and go, and the
// renderers whose visibility the game reads keep getting fresh answers while others leave around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"

namespace {

using namespace engine;

TEST(RenderLists, EnableOrderAndWatchedAnswersSurviveRandomComings) {
  Screen::SetSize(1000, 1000);
  Engine engine;
  GameObject* cam = engine.CreateGameObject("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 60;
  camera->farClipPlane = 100;
  struct Box {
    MeshRenderer* r;
    bool enabled = true, watched = false, alive = true, ahead = true;  // ahead: in front of the camera
  };
  std::vector<Box> boxes;
  std::vector<MeshRenderer*> order;  // what the scene should list, in enable order
  auto place = [](Box& b) { b.r->transform().SetPosition({0, 0, b.ahead ? 10.f : -10.f}); };
  for (int i = 0; i < 40; ++i) {
    GameObject* go = engine.CreateGameObject("Box");
    boxes.push_back({go->AddComponent<MeshRenderer>(MeshBuilder::Box({1, 1, 1}), nullptr)});
    place(boxes.back());
    order.push_back(boxes.back().r);
  }
  engine.Tick(1 / 60.f);
  RenderScene* scene = RenderScene::Find(engine);
  ASSERT_NE(scene, nullptr);

  std::mt19937 rng(77);
  for (int step = 0; step < 600; ++step) {
    Box& b = boxes[rng() % boxes.size()];
    if (!b.alive) continue;
    switch (rng() % 6) {
      case 0:
      case 1:
        b.enabled = !b.enabled;
        b.r->SetEnabled(b.enabled);
        if (b.enabled)
          order.push_back(b.r);
        else
          std::erase(order, b.r);
        break;
      case 2:
        if (!b.watched) b.r->isVisible();  // reading it once keeps it answered at every frame end
        b.watched = true;
        break;
      case 3:
        if (step % 20 == 0) {
          engine.Destroy(b.r->gameObject());
          b.alive = false;
          if (b.enabled) std::erase(order, b.r);
        }
        break;
      default:
        b.ahead = !b.ahead;
        place(b);
        break;
    }
    if (step % 7 == 0) engine.Tick(1 / 60.f);  // destroys complete, watched answers refresh
    std::vector<MeshRenderer*> live;
    for (MeshRenderer* r : order)
      if (std::any_of(boxes.begin(), boxes.end(), [&](const Box& x) { return x.r == r && x.alive; })) live.push_back(r);
    ASSERT_EQ(scene->renderers(), live) << "step " << step;
  }
  engine.Tick(1 / 60.f);
  size_t watchedEnabled = 0;
  for (const Box& b : boxes) {
    if (!b.alive || !b.watched || !b.enabled) continue;
    ++watchedEnabled;
    EXPECT_EQ(b.r->isVisible(), b.ahead);
  }
  EXPECT_EQ(scene->watchedCount(), watchedEnabled);
  EXPECT_GT(watchedEnabled, 3u);
  Screen::SetSize(540, 960);
}

}  // namespace
