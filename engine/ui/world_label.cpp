/*
 * Keeps labels on the screen clear of one another and of reserved boxes. KeepOutOnScreen reduces a
 * world box to a fixed LabelBox, and DeclutterLabels moves each box that isn't fixed up past the
 * boxes before it in the list, so list order is priority.
 */
#include "engine/ui/world_label.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DeclutterLabels(std::vector<LabelBox>& boxes) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    LabelBox& p = boxes[i];
    if (p.fixed) continue;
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
        // Lands exactly at the limit of the strict overlapY test, so a cleared label counts as
        // clear: two heights of 20 with a gap of 2 put it 22 above q.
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

bool KeepOutOnScreen(const LabelKeepOut& keepOut, const Matrix4& viewProjection, float width, float height, LabelBox& out) {
  if (keepOut.size.x <= 0 || keepOut.size.y <= 0 || keepOut.size.z <= 0) return false;
  const Vector3 h = keepOut.size * 0.5f;
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  float nearest = 1e30f;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: 5 is +x, -y, +z.
    const Vector3 corner = keepOut.centre + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    const Vector4 clip = viewProjection * Vector4(corner, 1.f);
    // Dividing by a w of zero or less would blow up or mirror the point, so one such corner
    // rejects the whole box.
    if (clip.w <= 1e-4f) return false;
    const Vector2 p{(clip.x / clip.w * 0.5f + 0.5f) * width, (clip.y / clip.w * 0.5f + 0.5f) * height};
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
    nearest = std::min(nearest, clip.w);
  }
  out = {(lo + hi) * 0.5f, hi - lo, nearest, true};
  return true;
}

}  // namespace engine
