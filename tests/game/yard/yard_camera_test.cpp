// The yard's view while it flies to a bought machine and back: the worker who paid stays in sight.
#include <algorithm>
#include <string>
#include <vector>

#include "content/yard_settings.h"
#include "engine/render/virtual_camera.h"
#include "yard/yard_fixture.h"

namespace yard_view_testing {
namespace {

TEST_F(YardSight, TheWorkerWhoPaysStaysInViewThroughThePreviewOfEachMachineAndTheBlendBack) {
  Load();
  const std::vector<content::YardChainEntry> chain = content::YardChain().machines;
  for (size_t i = 0; i < chain.size(); ++i) {
    const content::YardChainEntry& m = chain[i];
    SCOPED_TRACE(m.name);
    host.Shutdown();
    std::filesystem::remove_all(cfg.saveDir);
    Load([&] {
      for (size_t k = 0; k < i; ++k) Buy(chain[k].name);
      host.prefs().SetInt("Machine_" + m.name + "IsOpen", 1);
      host.prefs().SetInt("CountMoney", m.cost + 10);
    });
    host.StepFrames(200);  // past the start, when a machine made is a purchase
    Stand(m.zone, 1);
    engine::CameraBrain* brain = engine::CameraBrain::Find(host.engine());
    ASSERT_NE(brain, nullptr);
    bool previewed = false, back = false;
    float worst = 1;  // least margin of the worker's head and feet to the frame's edges, as a share of it
    for (int f = 0; f < 900 && !back; ++f) {
      host.StepFrame();
      const bool onRig = brain->liveCamera() && brain->liveCamera()->gameObject()->name() == names::kCameraRig;
      previewed = previewed || !onRig;
      back = previewed && onRig && !brain->isBlending();
      if (!previewed) continue;
      for (float h : {0.f, 1.8f}) {
        const engine::Vector3 v = engine::Camera::main()->WorldToViewportPoint(Worker().position() + engine::Vector3{0, h, 0});
        worst = std::min({worst, v.x, 1 - v.x, v.y, 1 - v.y});
      }
    }
    EXPECT_TRUE(previewed) << "no look at the new machine";
    EXPECT_TRUE(back) << "the view never came back to the worker";
    EXPECT_GT(worst, 0.03f);
  }
}

}  // namespace
}  // namespace yard_view_testing
