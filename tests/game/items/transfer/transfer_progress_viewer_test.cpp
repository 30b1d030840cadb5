// The progress ring of a take area: fading in and out with the area's collecting state, and filling
// with its countdown.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/items/transfer/take_item_progress_viewer.h"
#include "transfer_fixture.h"

namespace transfer_testing {
namespace {

using Core::CollectableItems::Items::Takers::TakeItemProgressViewer;

class ProgressViewerTest : public TransferWorld {
 protected:
  void SetUp() override {
    TransferWorld::SetUp();
    // Twenty items outlast every test here, so collecting stops only when a test removes the giver
    // or destroys the area.
    giver = MakeGiver("G", 20);
    area = MakeArea(0.41f);
  }
  // Viewer on a holder, the ring (group + fill) below it, the ring switched off as a scene leaves it.
  void MakeViewer(float view, float hide, bool ringOnViewer = false) {
    world->BeginBuild();
    engine::GameObject* holder = world->CreateGameObject("Progress");
    // The ring is normally a child, so it can be switched off or destroyed while the viewer on the
    // holder keeps running. With ringOnViewer both share one object.
    ring = ringOnViewer ? holder : world->CreateGameObject("Ring", &holder->transform());
    group = ring->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.f;
    fill = world->CreateGameObject("Fill", &ring->transform())->AddComponent<engine::Image>();
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Radial360;
    fill->SetFillAmount(0.f);
    viewer = holder->AddComponent<TakeItemProgressViewer>();
    viewer->_takeItemArea = area.area;
    viewer->_canvasGroup = group;
    viewer->_fill = fill;
    viewer->_viewDuration = view;
    viewer->_hideDuration = hide;
    if (!ringOnViewer) ring->SetActive(false);
    world->EndBuild();
  }

  ItemGiver* giver = nullptr;
  Area area;
  engine::GameObject* ring = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::Image* fill = nullptr;
  TakeItemProgressViewer* viewer = nullptr;
};

TEST_F(ProgressViewerTest, FadesInOverTheViewDurationAndFillsWithTheCountdown) {
  MakeViewer(0.1f, 0.1f);
  Step(3);
  EXPECT_FALSE(ring->activeSelf()) << "nothing to show before collecting";
  area.area->AddGiver(giver);
  // The 0.1 s fade takes 6 frames: alpha is 0.5 at frame 3 and stays at 1 from frame 6. The fill
  // follows the 0.41 s countdown instead and has reached about 0.33 at frame 8, before the first
  // item is taken.
  for (int f = 1; f <= 8; ++f) {
    Step();
    SCOPED_TRACE(f);
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_TRUE(viewer->IsActive());
    EXPECT_NEAR(group->alpha, std::min(1.f, f / 6.f), 1e-4f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), area.area->TakeProgress());
    EXPECT_NEAR(fill->fillAmount(), f / 60.f / 0.41f, 1e-4f);
  }
  EXPECT_EQ(group->alpha, 1.f);
}

TEST_F(ProgressViewerTest, FadesOutFromFullOpacityWhateverItShowedAndSwitchesTheRingOff) {
  MakeViewer(1.f, 0.05f);  // a slow fade-in, cut short
  area.area->AddGiver(giver);
  Step(10);
  // Ten frames of a one second fade give about 0.17, far from the full opacity at which the
  // fade-out starts.
  ASSERT_NEAR(group->alpha, 10.f / 60.f, 1e-4f);
  const float fillWhenStopped = fill->fillAmount();
  area.area->RemoveGiver(giver);
  Step();
  EXPECT_FALSE(viewer->IsActive());
  // One frame is a third of the 0.05 s fade, so alpha jumps up to about 0.67 before it falls.
  EXPECT_NEAR(group->alpha, 1.f - (1.f / 60.f) / 0.05f, 1e-4f) << "from 1, not from what was shown";
  std::vector<float> alphas{group->alpha};
  // Two more frames should finish the fade; the limit of four keeps a ring that stays on from
  // looping forever. If the slow fade-in were still running, alpha would rise somewhere in this
  // list.
  for (int f = 0; f < 4 && ring->activeSelf(); ++f) {
    Step();
    alphas.push_back(group->alpha);
  }
  EXPECT_FALSE(ring->activeSelf());
  EXPECT_EQ(group->alpha, 0.f);
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LE(alphas[i], alphas[i - 1]) << "the fade-in was stopped";
  EXPECT_EQ(fill->fillAmount(), fillWhenStopped) << "the fill rests while hidden";

  area.area->AddGiver(giver);
  Step();
  EXPECT_TRUE(ring->activeSelf()) << "and comes back on the next collecting";
  EXPECT_GT(group->alpha, 0.f);
}

TEST_F(ProgressViewerTest, ARepeatedStatusWithoutAChangeDoesNotRestartTheFade) {
  MakeViewer(0.1f, 0.1f);
  area.area->AddGiver(giver);
  Step(3);
  const float before = group->alpha;
  // Raised by hand while the area is still collecting. A restarted fade would show 1/6 after the
  // next frame, not 4/6.
  area.area->CollectingStatusChangedEvent.Raise();
  EXPECT_EQ(group->alpha, before);
  Step();
  EXPECT_NEAR(group->alpha, 4.f / 6.f, 1e-4f);
}

TEST_F(ProgressViewerTest, ARingOnTheViewersOwnObjectOnlyFades) {
  // A 0.05 s fade lasts 3 frames, so each block of 5 steps runs it to its end.
  MakeViewer(0.05f, 0.05f, true);
  area.area->AddGiver(giver);
  Step(5);
  area.area->RemoveGiver(giver);
  Step(5);
  EXPECT_EQ(group->alpha, 0.f);
  EXPECT_TRUE(ring->activeSelf()) << "switching it off would stop the viewer for good";
  area.area->AddGiver(giver);
  Step(5);
  EXPECT_EQ(group->alpha, 1.f);
}

TEST_F(ProgressViewerTest, OutlivingItsAreaOrItsRingIsHarmless) {
  MakeViewer(0.1f, 0.1f);
  area.area->AddGiver(giver);
  Step(2);
  // This takes the canvas group and, as a child of the ring, the fill image as well, while the
  // viewer on the holder lives on with a fade and a countdown in progress.
  world->Destroy(ring);
  Step(3);
  EXPECT_TRUE(viewer->IsActive());
  world->Destroy(area.area->gameObject());
  Step(3);
  EXPECT_TRUE(viewer->IsActive()) << "no area left to report a change";
  world->Destroy(viewer->gameObject());
  Step();
}

}  // namespace
}  // namespace transfer_testing
