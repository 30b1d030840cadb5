// A progress ring rides over the worker on the screen. It is placed in drawn frames only: headless, nobody
// sees it and nothing taps it.
#include "content/yard_parts.h"
#include "engine/core/camera.h"
#include "engine/render/render_scene.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "yard/yard_fixture.h"

namespace yard_view_testing {
namespace {

TEST_F(YardSight, TheWorkersRingIsPlacedOverHimOnlyInFramesThatAreDrawn) {
  Load();
  engine::GameObject* root = Find("WorkerTakeProgress");
  ASSERT_NE(root, nullptr);
  auto* follow = root->GetComponent<content::ScreenFollower>();
  ASSERT_TRUE(follow && follow->_rect);
  engine::RectTransform* ring = follow->_rect.get();
  host.StepFrames(30);
  EXPECT_EQ(ring->anchoredPosition, engine::Vector2(0, 0)) << "placed in frames nobody drew";

  engine::RenderScene::Of(host.engine()).UpdateVisibility(engine::Camera::main());
  host.StepFrame();
  const auto centre = engine::EventSystem::ScreenCenterOf(ring->gameObject());
  ASSERT_TRUE(centre.has_value());
  const engine::Vector3 want = OnScreen(follow->_target->position() + follow->_offset);
  ASSERT_GT(want.z, 0.f) << "the worker is in front of the camera";
  EXPECT_NEAR(centre->x, want.x, 2.f);
  EXPECT_NEAR(centre->y, want.y, 2.f);
}

}  // namespace
}  // namespace yard_view_testing
