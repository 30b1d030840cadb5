#include "engine/ui/world_label.h"

#include <cmath>

namespace engine {

void DeclutterLabels(std::vector<LabelBox>& boxes) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    LabelBox& p = boxes[i];
    const float gap = p.size.y * 0.1f;
    // Moving past one placed label may land on another above it; each pass only moves up, and at most
    // every placed label can be passed once, so i + 1 passes always end clear.
    for (size_t pass = 0; pass <= i; ++pass) {
      bool moved = false;
      for (size_t j = 0; j < i; ++j) {
        const LabelBox& q = boxes[j];
        const bool overlapX = std::abs(p.centre.x - q.centre.x) * 2 < p.size.x + q.size.x;
        const bool overlapY = std::abs(p.centre.y - q.centre.y) * 2 < p.size.y + q.size.y + 2 * gap;
        if (!overlapX || !overlapY) continue;
        const float above = q.centre.y + (p.size.y + q.size.y) * 0.5f + gap;
        if (above > p.centre.y) {
          p.centre.y = above;
          moved = true;
        }
      }
      if (!moved) break;
    }
  }
}

}  // namespace engine
