// The windowed game under a virtual X server: screenshots of real frames, read back and checked for
// what the renderer must have drawn. Also the window-related command line, with and without a display.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <set>

#include "run_binary.h"

namespace {

using e2e::RunGame;
using e2e::TempDir;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The game under a fresh virtual screen larger than the window. Under the sanitizers the leak check is
// off for these runs only: the X, D-Bus and Mesa libraries keep allocations past exit (some from
// drivers already unloaded, so no suppression can name them); our own code is leak-checked headless.
const char* kXvfb = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" xvfb-run -a -s \"-screen 0 1280x1024x24\"";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
  // Share of the pixels in rows [y0, y1) (fractions of the height, from the top) that pass.
  template <class Pred>
  double Share(double y0, double y1, Pred pred) const {
    long hit = 0, all = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
      for (int x = 0; x < width; ++x, ++all) hit += pred(at(x, y));
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
  }
  size_t DistinctColours() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
};

Picture Load(const std::string& path) {
  Picture p;
  int n = 0;
  if (unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &n, 3)) {
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
  }
  return p;
}

Picture Screenshot(const TempDir& dir, const std::string& when, const std::string& file) {
  const std::string png = (dir.path() / file).string();
  auto r = RunGame("--window 540x960 " + when + " --screenshot " + png + " --save-dir " + (dir.path() / "save").string(),
                   kXvfb);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("wrote " + png), std::string::npos) << r.out;
  return Load(png);
}

bool Near(const uint8_t* p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install xvfb and xauth (scripts/install-deps.sh) to run";
  }
};

TEST_F(Screenshots, TheYardAfterThreeSecondsShowsTheLitGroundAndTheSameFrameEveryTime) {
  TempDir dir("shot-yard");
  Picture p = Screenshot(dir, "--seconds 3", "yard.png");
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);
  // A textured, lit, fogged ground has thousands of shades; a blank or flat frame has a handful.
  EXPECT_GT(p.DistinctColours(), 300u);
  // The curtain has faded: no backdrop left anywhere.
  EXPECT_LT(p.Share(0, 1, [](const uint8_t* c) { return Near(c, 38, 43, 51, 6); }), 0.01);
  // The camera looks down on the yard: the lower half is warm concrete, not the blue sky behind it.
  EXPECT_GT(p.Share(0.5, 1, [](const uint8_t* c) { return c[0] >= c[2] && c[0] > 60 && c[0] < 250; }), 0.95);
  // The same seed and fixed steps give the same picture.
  Picture again = Screenshot(dir, "--seconds 3", "again.png");
  EXPECT_TRUE(again.rgb == p.rgb) << "two screenshots of frame 180 differ";
}

TEST_F(Screenshots, TheFirstFramesShowTheLoadingCurtainWithItsTitleInTheMiddle) {
  TempDir dir("shot-curtain");
  Picture p = Screenshot(dir, "--frames 2", "curtain.png");
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);
  // The backdrop covers the screen; the title's gold and the light grey label sit near the centre.
  EXPECT_GT(p.Share(0, 1, [](const uint8_t* c) { return Near(c, 38, 43, 51, 8); }), 0.85);
  auto gold = [](const uint8_t* c) { return c[0] > 200 && c[1] > 150 && c[1] < 230 && c[2] < 110; };
  EXPECT_GT(p.Share(0.38, 0.5, gold), 0.05) << "no title";
  EXPECT_EQ(p.Share(0, 0.3, gold), 0) << "title drawn outside its place";
  EXPECT_EQ(p.Share(0.7, 1, gold), 0) << "title drawn outside its place";
  auto label = [](const uint8_t* c) { return c[0] > 170 && std::abs(c[0] - c[2]) < 20; };
  EXPECT_GT(p.Share(0.5, 0.58, label), 0.005) << "no \"Loading...\" label";
}

TEST(WindowCommandLine, BadWindowRequestsAreRefusedWithOneClearLine) {
  TempDir dir("window-args");
  struct Case {
    std::string args, needle;
  } cases[] = {
      {"--window 540", "--window expects WIDTHxHEIGHT"},
      {"--window 0x960", "--window expects WIDTHxHEIGHT"},
      {"--window axb", "--window expects WIDTHxHEIGHT"},
      {"--screenshot", "--screenshot needs a value"},
      {"--headless --seconds 1 --screenshot x.png", "--headless has no window"},
      {"--headless --seconds 1 --window 540x960", "--headless has no window"},
  };
  for (const Case& c : cases) {
    auto r = RunGame("--save-dir " + dir.str() + " " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.needle), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(WindowCommandLine, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
  TempDir dir("no-display");
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  auto r = RunGame("--seconds 2 --save-dir " + dir.str(), noDisplay);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  auto lines = e2e::Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("no display"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ran 120 frames"), std::string::npos) << r.out;

  // A screenshot cannot be had without one: a clear line and a failure code, not a headless run.
  auto shot = RunGame("--screenshot " + (dir.path() / "x.png").string() + " --save-dir " + dir.str(), noDisplay);
  EXPECT_EQ(shot.exitCode, 1) << shot.out;
  EXPECT_NE(shot.out.find("--screenshot needs one"), std::string::npos) << shot.out;
  EXPECT_EQ(shot.out.find("ran "), std::string::npos) << shot.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.png"));
}

}  // namespace
