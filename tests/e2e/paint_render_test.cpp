// Paint laid on a mesh by touch shows on it in a real frame: the preview program strokes the rear half
// of a car body's near side with its pointer under a virtual X server, and the picture shows red there
// and the body's own colour on the front half.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "run_binary.h"

namespace {

TEST(PaintRender, AStrokeOverHalfTheCarShowsRedOnThatHalfOnly) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run not found";
  e2e::TempDir dir("paint-render");
  const std::string png = (dir.path() / "paint.png").string();
  auto r = e2e::RunProgram(SCRAPYARD_PAINT_PREVIEW, "--window 540x960 --screenshot " + png,
                           "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" xvfb-run -a -s \"-screen 0 1280x1024x24\"");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  float coverage = -1;
  const size_t at = r.out.find("body coverage ");
  ASSERT_NE(at, std::string::npos) << r.out;
  coverage = std::stof(r.out.substr(at + 14));
  EXPECT_GT(coverage, 0.05f) << "a quarter of the body's sides, the paint sub-mesh only";
  EXPECT_LT(coverage, 0.3f);

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_TRUE(px) << png;
  // The car stands in the middle of the picture, its rear to the left.
  long red[2] = {0, 0}, body[2] = {0, 0};
  int redTop = h, redBottom = -1, bodyTop = h, bodyBottom = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
      const int half = x < w / 2 ? 0 : 1;
      if (p[0] > 150 && p[1] < 70 && p[2] < 70) {
        ++red[half];
        redTop = std::min(redTop, y);
        redBottom = std::max(redBottom, y);
      } else if (p[0] > 170 && std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 16) {
        ++body[half];
        bodyTop = std::min(bodyTop, y);
        bodyBottom = std::max(bodyBottom, y);
      }
    }
  stbi_image_free(px);
  const long all = static_cast<long>(w) * h;
  EXPECT_GT(red[0], all / 50) << "the painted rear half";
  EXPECT_LT(red[1], red[0] / 20) << "almost nothing red on the front half";
  EXPECT_GT(body[1], all / 50) << "the front half keeps the body's colour";
  EXPECT_GE(redTop, bodyTop) << "the red is on the body";
  EXPECT_LE(redBottom, bodyBottom);
}

}  // namespace
