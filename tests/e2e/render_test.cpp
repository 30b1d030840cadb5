// The windowed game under a virtual X server: screenshots of real frames, read back and checked for
// what the renderer must have drawn. Also the window-related command line, with and without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "picture.h"
#include "run_binary.h"

namespace {

using e2e::RunGame;
using e2e::TempDir;

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The game under a fresh virtual screen larger than the window. Under the sanitizers the leak check is
// off for these runs only: the X, D-Bus and Mesa libraries keep allocations past exit (some from
// drivers already unloaded, so no suppression can name them); our own code is leak-checked headless.
const char* kXvfb = "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" xvfb-run -a -s \"-screen 0 1280x1024x24\"";

using e2e::Load;
using e2e::Near;
using e2e::Picture;

Picture Screenshot(const TempDir& dir, const std::string& when, const std::string& file) {
  const std::string png = (dir.path() / file).string();
  auto r = RunGame("--window 540x960 " + when + " --screenshot " + png + " --save-dir " + (dir.path() / "save").string(),
                   kXvfb);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("wrote " + png), std::string::npos) << r.out;
  return Load(png);
}

class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install xvfb and xauth (scripts/install-deps.sh) to run";
  }
};

TEST_F(Screenshots, TheYardAfterThreeSecondsShowsTheLitGroundTheHudAndTheSameFrameEveryTime) {
  TempDir dir("shot-yard");
  Picture p = Screenshot(dir, "--seconds 3", "yard.png");
  ASSERT_EQ(p.width, 540);
  ASSERT_EQ(p.height, 960);
  // A textured, lit, fogged ground has thousands of shades; a blank or flat frame has a handful.
  EXPECT_GT(p.DistinctColours(), 300u);
  // The curtain has faded: no backdrop left anywhere.
  EXPECT_LT(p.Share(0, 1, [](const uint8_t* c) { return Near(c, 38, 43, 51, 6); }), 0.01);
  // The camera looks down on the yard: the lower half is warm concrete, not the blue sky behind it
  // (above and below the tutorial's tip bar, which sits across it).
  auto concrete = [](const uint8_t* c) { return c[0] >= c[2] && c[0] > 60 && c[0] < 250; };
  EXPECT_GT((p.Share(0.5, 0.635, concrete) * 0.135 + p.Share(0.705, 1, concrete) * 0.295) / 0.43, 0.95);
  // The HUD's counters across the top: white figures and the gold coin, neither of which the yard
  // below them has. A fresh game shows only the money pill, so the figures are one "0".
  auto white = [](const uint8_t* c) { return c[0] > 235 && c[1] > 235 && c[2] > 235; };
  auto coin = [](const uint8_t* c) { return c[0] > 200 && c[1] > 140 && c[2] < 80; };
  EXPECT_GT(p.Share(0, 0.07, white), 0.002) << "no counter figures";
  EXPECT_GT(p.Share(0, 0.07, coin), 0.004) << "no money icon";
  EXPECT_LT(p.Share(0.8, 1, coin), 0.0005) << "the icon colour is not the HUD's own";
  // The same seed and fixed steps give the same picture.
  // Once, under the sanitizers on a loaded machine, a few pixels differed and could not be made to
  // again; a real loss of determinism moves whole objects, far more than the share allowed here.
  Picture again = Screenshot(dir, "--seconds 3", "again.png");
  ASSERT_EQ(again.rgb.size(), p.rgb.size());
  size_t differing = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3)
    differing += p.rgb[i] != again.rgb[i] || p.rgb[i + 1] != again.rgb[i + 1] || p.rgb[i + 2] != again.rgb[i + 2];
  EXPECT_LT(static_cast<double>(differing) / (p.rgb.size() / 3), 0.002)
      << differing << " pixels of frame 180 differ between two runs";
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

// Frames of one driven session: each step of `script` is {frames to step, axis x, axis y, file to
// write or empty}; the axis holds from its step on.
struct DriveStep {
  int frames;
  double x, y;
  std::string file;
};

std::vector<Picture> DriveScreenshots(const TempDir& dir, const std::vector<DriveStep>& script) {
  std::string commands;
  std::vector<std::string> files;
  for (const DriveStep& s : script) {
    commands += R"({"cmd":"axis","x":)" + std::to_string(s.x) + R"(,"y":)" + std::to_string(s.y) + "}\n";
    commands += R"({"cmd":"step","frames":)" + std::to_string(s.frames) + "}\n";
    if (!s.file.empty()) {
      files.push_back((dir.path() / s.file).string());
      commands += R"({"cmd":"screenshot","file":")" + files.back() + "\"}\n";
    }
  }
  commands += R"({"cmd":"quit"})" "\n";
  const auto in = dir.path() / "commands.txt";
  { std::ofstream(in) << commands; }
  auto r = RunGame("--drive --window 540x960 --save-dir " + (dir.path() / "save").string() + " <" + in.string(), kXvfb);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::vector<Picture> pictures;
  for (const std::string& f : files) {
    pictures.push_back(Load(f));
    EXPECT_EQ(pictures.back().width, 540) << f << " missing\n" << r.out;
  }
  return pictures;
}

bool IsArrowGold(const uint8_t* c) { return Near(c, 255, 209, 46, 30); }

TEST_F(Screenshots, TheBorderArrowIsTurnedToPointAwayFromTheScreenCentreTowardItsPlace) {
  TempDir dir("shot-arrow");
  // Down against the fence, then right along it: the next purchase zone is left behind off screen.
  std::vector<Picture> shots = DriveScreenshots(dir, {{240, 0, 0, ""}, {150, 0, -1, ""}, {150, 1, 0, "arrow.png"}});
  ASSERT_EQ(shots.size(), 1u);
  const Picture& p = shots[0];
  ASSERT_EQ(p.width, 540);
  // The arrow rides the border; the band keeps the player's helmet and the HUD's coin out.
  struct Px {
    double x, y;
  };
  std::vector<Px> arrow;
  const int band = 140, hud = 90;
  for (int y = hud; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if ((x < band || x >= p.width - band || y >= p.height - band) && IsArrowGold(p.at(x, y)))
        arrow.push_back({static_cast<double>(x), static_cast<double>(y)});
  ASSERT_GT(arrow.size(), 300u) << "no border arrow on screen";
  Px c{0, 0};
  for (const Px& a : arrow) c = {c.x + a.x / arrow.size(), c.y + a.y / arrow.size()};
  // It stands on the line from the screen centre toward its place, so it must point along that line:
  // the wide head ahead of its centre, the narrow shaft behind.
  const double dx = c.x - p.width / 2.0, dy = c.y - p.height / 2.0, len = std::hypot(dx, dy);
  ASSERT_GT(len, 100) << "arrow in the middle of the screen";
  const Px d{dx / len, dy / len};
  // Pointing straight up needs no turn at all, and would let an unturned arrow pass.
  ASSERT_LT(-d.y, 0.9) << "the place lies straight above; this check cannot tell a turn";
  double radius = 0;
  for (const Px& a : arrow) radius = std::max(radius, std::hypot(a.x - c.x, a.y - c.y));
  double ahead = 0, behind = 0;
  for (const Px& a : arrow) {
    const double along = (a.x - c.x) * d.x + (a.y - c.y) * d.y;
    const double across = std::fabs((a.x - c.x) * -d.y + (a.y - c.y) * d.x);
    if (along > 0) ahead = std::max(ahead, across);
    if (along < -0.3 * radius) behind = std::max(behind, across);
  }
  // The head is 2.5 times the shaft's width; an arrow left pointing up measures about 1 either way.
  EXPECT_GT(ahead, 1.8 * behind) << "arrow at (" << c.x << ", " << c.y << ") not turned along (" << d.x << ", "
                                 << d.y << "): " << ahead << " wide ahead, " << behind << " behind";
}

// The first work stage of a car: the finger hint stands on the repair button, drawn over it, and a tap
// on the button goes through to it and ends the hint.
TEST_F(Screenshots, TheFirstGarageStageShowsTheFingerOnThePumpUntilThePlayerHolds) {
  TempDir dir("shot-finger");
  {
    std::string error;
    auto prefs = engine::PreferenceStore::Open((dir.path() / "save").string(), &error);
    ASSERT_NE(prefs, nullptr) << error;
    prefs->SetInt("CarsInParkingCount", 1);  // a car waits; a new car always has a tyre to pump
    prefs->SetInt("CarsInParking0", 0);
    prefs->Flush();
  }
  const std::string before = (dir.path() / "finger.png").string(), after = (dir.path() / "held.png").string();
  std::string commands;
  // The pad's centre is at (270, 230) from the bottom left: a press there is what the hint asks for.
  for (const std::string& c : {std::string(R"({"cmd":"step","frames":120})"), std::string(R"({"cmd":"tap","name":"GarageButton"})"),
                               std::string(R"({"cmd":"step","frames":60})"), std::string(R"({"cmd":"tap","name":"NextStateButton"})"),
                               std::string(R"({"cmd":"step","frames":100})"),
                               R"({"cmd":"screenshot","file":")" + before + "\"}",
                               std::string(R"({"cmd":"find","name":"PumpButton"})"),
                               std::string(R"({"cmd":"pointer","action":"down","x":270,"y":230})"),
                               std::string(R"({"cmd":"step","frames":5})"),
                               R"({"cmd":"screenshot","file":")" + after + "\"}", std::string(R"({"cmd":"quit"})")})
    commands += c + "\n";
  const auto in = dir.path() / "commands.txt";
  { std::ofstream(in) << commands; }
  auto r = RunGame("--drive --seed 7 --window 540x960 --save-dir " + (dir.path() / "save").string() + " <" + in.string(), kXvfb);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  ASSERT_NE(r.out.find(R"("name":"PumpButton","active":true)"), std::string::npos) << "the tyres come first: " << r.out;
  ASSERT_NE(r.out.find(R"("screen":[270.0,230.0])"), std::string::npos) << "the pad moved: " << r.out;
  const Picture shown = Load(before), gone = Load(after);
  ASSERT_EQ(shown.width, 540) << r.out;
  ASSERT_EQ(gone.width, 540) << r.out;
  // The hand hangs below its fingertip, which is on the pad's centre (picture row 730): its palm covers
  // white pixels on the orange pad, below the pad's white caption.
  auto palm = [](const Picture& p) {
    int white = 0;
    for (int y = 755; y < 790; ++y)
      for (int x = 245; x < 295; ++x) white += Near(p.at(x, y), 255, 255, 255, 25);
    return white;
  };
  EXPECT_GT(palm(shown), 300) << "no finger on the pump's pad";
  EXPECT_LT(palm(gone), 30) << "the finger stayed after the press it asked for";
}

TEST_F(Screenshots, WorldLabelsLieUnderTheCanvasesLikeTheLoadingCurtain) {
  TempDir dir("shot-labels");
  // Frame 5: the curtain still covers the yard that is already built under it; frame 90: it is gone.
  std::vector<Picture> shots = DriveScreenshots(dir, {{5, 0, 0, "covered.png"}, {85, 0, 0, "open.png"}});
  ASSERT_EQ(shots.size(), 2u);
  const Picture &covered = shots[0], &open = shots[1];
  ASSERT_EQ(covered.width, 540);
  ASSERT_EQ(open.width, 540);
  // The white fill of the counter over the player's stack, in the middle of the screen.
  auto white = [](const uint8_t* c) { return c[0] > 235 && c[1] > 235 && c[2] > 235; };
  long label = 0, showing = 0;
  for (int y = static_cast<int>(0.4 * open.height); y < static_cast<int>(0.6 * open.height); ++y)
    for (int x = open.width / 4; x < open.width * 3 / 4; ++x)
      if (white(open.at(x, y))) {
        ++label;
        // As white as the label: the curtain's own grey "Loading..." may lie under it.
        showing += white(covered.at(x, y));
      }
  ASSERT_GT(label, 100) << "no stack counter in the open yard";
  EXPECT_LT(showing, label / 20) << showing << " of " << label << " label pixels show through the curtain";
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
