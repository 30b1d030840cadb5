// Labels laid out for a frame: none covers another, the nearer keeps its place, only heights change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LabelBox> before = c.boxes;
    engine::DeclutterLabels(c.boxes);
    ASSERT_EQ(c.boxes.size(), c.expectedY.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_NEAR(c.boxes[i].centre.y, c.expectedY[i], 1e-3f) << "label " << i;
      EXPECT_EQ(c.boxes[i].centre.x, before[i].centre.x);
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(c.boxes[i], c.boxes[j])) << i << " covers " << j;
    }
  }
}

}  // namespace
