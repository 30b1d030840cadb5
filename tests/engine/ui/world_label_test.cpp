// Labels laid out for a frame: none covers another, the nearer keeps its place, only heights change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/world_label.h"

namespace {

using engine::LabelBox;

bool Overlap(const LabelBox& a, const LabelBox& b) {
  return std::abs(a.centre.x - b.centre.x) * 2 < a.size.x + b.size.x &&
         std::abs(a.centre.y - b.centre.y) * 2 < a.size.y + b.size.y;
}

TEST(DeclutterLabels, NoneCoversAnotherTheNearestStaysAndOnlyHeightsChange) {
  struct Case {
    const char* what;
    std::vector<LabelBox> boxes;  // nearest first
    std::vector<float> expectedY;
  } cases[] = {
      {"apart", {{{100, 100}, {80, 20}, 1}, {{300, 100}, {80, 20}, 2}}, {100, 100}},
      {"one on another", {{{100, 100}, {80, 20}, 1}, {{110, 105}, {80, 20}, 2}}, {100, 100 + 20 + 2}},
      // The third clears the first, then lands on the second and clears that too.
      {"a pile of three", {{{100, 100}, {80, 20}, 1}, {{100, 122}, {80, 20}, 2}, {{100, 101}, {80, 20}, 3}},
       {100, 122, 122 + 20 + 2}},
      {"a label already above stays", {{{100, 100}, {80, 20}, 1}, {{100, 150}, {80, 20}, 2}}, {100, 150}},
      {"touching sides do not move", {{{100, 100}, {80, 20}, 1}, {{180, 100}, {80, 20}, 2}}, {100, 100}},
      // A keep-out (the cars on the worker's back) nearer than a label lifts it clear of them.
      {"behind a keep-out", {{{100, 100}, {200, 200}, 1, true}, {{100, 120}, {80, 20}, 2}}, {100, 100 + 110 + 2}},
      // One farther than a label neither moves it nor moves itself.
      {"in front of a keep-out", {{{100, 120}, {80, 20}, 1}, {{100, 100}, {200, 200}, 2, true}}, {120, 100}},
      {"a keep-out among labels", {{{100, 40}, {80, 20}, 1}, {{100, 100}, {200, 100}, 2, true}, {{100, 45}, {80, 20}, 3}},
       {40, 100, 150 + 10 + 2}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LabelBox> before = c.boxes;
    engine::DeclutterLabels(c.boxes);
    ASSERT_EQ(c.boxes.size(), c.expectedY.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_NEAR(c.boxes[i].centre.y, c.expectedY[i], 1e-3f) << "label " << i;
      EXPECT_EQ(c.boxes[i].centre.x, before[i].centre.x);
      // A keep-out may stand behind nearer labels: they draw in front of what it holds.
      if (!c.boxes[i].fixed) {
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(c.boxes[i], c.boxes[j])) << i << " covers " << j;
      }
    }
  }
}

TEST(KeepOutOnScreen, OutlinesTheBoxAsSeenWithItsNearestDepthAndRefusesWhatCannotBeOutlined) {
  // An eye 10 m back from the origin, looking at it, on a 1000 x 2000 screen.
  const engine::Matrix4 viewProj = glm::perspective(glm::radians(60.f), 0.5f, 0.1f, 100.f) *
                                   glm::lookAt(engine::Vector3{0, 0, -10}, engine::Vector3{0, 0, 0}, engine::Vector3{0, 1, 0});
  struct Case {
    const char* what;
    engine::Vector3 centre, size;
    bool shown;
  } cases[] = {
      {"a box at the centre", {0, 0, 0}, {2, 2, 2}, true},
      {"a box up and aside", {1, 3, 2}, {1, 2, 1}, true},
      {"empty", {0, 0, 0}, {0, 0, 0}, false},
      {"flat", {0, 0, 0}, {2, 0, 2}, false},
      {"around the eye", {0, 0, -10}, {2, 2, 2}, false},
      {"behind the eye", {0, 0, -20}, {2, 2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LabelKeepOut keepOut;
    keepOut.centre = c.centre;
    keepOut.size = c.size;
    LabelBox box;
    ASSERT_EQ(engine::KeepOutOnScreen(keepOut, viewProj, 1000, 2000, box), c.shown);
    if (!c.shown) continue;
    EXPECT_TRUE(box.fixed);
    // The near face's distance, and every corner inside the outline.
    EXPECT_NEAR(box.depth, 10.f + c.centre.z - c.size.z * 0.5f, 1e-3f);
    for (int i = 0; i < 8; ++i) {
      const engine::Vector3 h = c.size * 0.5f;
      const engine::Vector3 corner = c.centre + engine::Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
      const engine::Vector4 clip = viewProj * engine::Vector4(corner, 1.f);
      const float x = (clip.x / clip.w * 0.5f + 0.5f) * 1000, y = (clip.y / clip.w * 0.5f + 0.5f) * 2000;
      EXPECT_LE(std::abs(x - box.centre.x), box.size.x * 0.5f + 1e-2f);
      EXPECT_LE(std::abs(y - box.centre.y), box.size.y * 0.5f + 1e-2f);
    }
  }
}

}  // namespace
