// The garage in a real window under a virtual X server, driven line by line the way an automation
// client would (answers read before the next command): the tyre gauge with its three bands and its
// needle while a tyre is pumped, and a car painted red over half of the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "picture.h"
#include "run_binary.h"

namespace {

using json = nlohmann::json;

using e2e::Near;
using e2e::Picture;

// The windowed game reading its commands from a named pipe; each answer is read before the next line.
class WindowSession {
 public:
  WindowSession(const e2e::TempDir& dir, const std::string& saveDir, const std::string& assets) {
    std::signal(SIGPIPE, SIG_IGN);  // a game that died answers with an error, not by killing the test
    const std::string fifo = (dir.path() / "commands").string();
    if (::mkfifo(fifo.c_str(), 0600) != 0) return;
    const std::string cmd = "vblank_mode=0 SCRAPYARD_ASSETS=" + assets + " " + std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" xvfb-run -a -s \"-screen 0 1280x1024x24\" ") +
                            SCRAPYARD_BINARY + " --drive --window 360x640 --save-dir " + saveDir + " <" + fifo + " 2>/dev/null";
    out_ = popen(cmd.c_str(), "r");
    if (out_) in_ = std::fopen(fifo.c_str(), "w");  // opens once the shell opened the pipe for the game
  }
  ~WindowSession() {
    if (in_) {
      Send(R"({"cmd":"quit"})");
      std::fclose(in_);
    }
    if (out_) pclose(out_);
  }
  bool running() const { return in_ && out_; }

  json Send(const std::string& line) {
    if (!running()) return json{{"ok", false}, {"error", "no game"}};
    std::fputs((line + "\n").c_str(), in_);
    std::fflush(in_);
    char buf[8192];
    while (std::fgets(buf, sizeof buf, out_)) {
      json a = json::parse(buf, nullptr, false);
      if (a.is_object() && a.contains("ok")) return a;
    }
    return json{{"ok", false}, {"error", "the game ended"}};
  }
  void Step(int frames) { Send(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }
  bool Tap(const std::string& name) {
    const bool ok = Send(R"({"cmd":"tap","name":")" + name + "\"}").value("ok", false);
    Step(40);
    return ok;
  }
  bool Active(const std::string& name) {
    json a = Send(R"({"cmd":"find","name":")" + name + "\"}");
    return a.contains("objects") && !a["objects"].empty() && a["objects"][0].value("active", false);
  }
  void Pointer(const char* action, int x, int y) {
    Send(std::string(R"({"cmd":"pointer","action":")") + action + R"(","x":)" + std::to_string(x) + R"(,"y":)" +
         std::to_string(y) + "}");
  }
  Picture Shot(const e2e::TempDir& dir, const std::string& file) {
    const std::string png = (dir.path() / file).string();
    EXPECT_TRUE(Send(R"({"cmd":"screenshot","file":")" + png + "\"}").value("ok", false)) << file;
    return e2e::Load(png);
  }

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
};

class GarageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "xvfb-run not found: install xvfb and xauth (scripts/install-deps.sh) to run";
  }
  // The shipped data with a quick pump and short popups, so a window session pumps a tyre in a second,
  // not twenty (frames are slow under a software renderer).
  static std::string QuickPumpAssets(const e2e::TempDir& dir) {
    const std::filesystem::path to = dir.path() / "assets";
    std::filesystem::copy(std::string(SCRAPYARD_SOURCE_DIR) + "/assets", to, std::filesystem::copy_options::recursive);
    const std::filesystem::path stages = to / "Garage" / "GarageStages.json";
    json data = json::parse(e2e::ReadFile(stages));
    data["strokeSeconds"] = 0.1;
    data["popupPhaseSeconds"] = 0.1;
    std::ofstream(stages) << data.dump(2);
    return to.string();
  }
  // A save with one parked car, the red paint unlocked and money for its use.
  static void SeedSave(const std::string& saveDir) {
    std::string error;
    auto store = engine::PreferenceStore::Open(saveDir, &error);
    ASSERT_TRUE(store) << error;
    store->SetInt("CarsInParkingCount", 1);
    store->SetInt("CarsInParking0", 0);
    store->SetInt("CarMaterialDetailKey1", 1);
    store->SetInt("CountMoney", 1000);
    ASSERT_TRUE(store->Flush());
  }
};

TEST_F(GarageWindow, TheGaugeShowsItsBandsAndNeedleAndHalfAPaintJobShowsOnTheCar) {
  e2e::TempDir dir("garage-window");
  const std::string save = (dir.path() / "save").string();
  SeedSave(save);
  WindowSession game(dir, save, QuickPumpAssets(dir));
  ASSERT_TRUE(game.running());
  game.Step(100);
  ASSERT_TRUE(game.Tap("GarageButton"));
  ASSERT_TRUE(game.Tap("NextStateButton"));
  ASSERT_TRUE(game.Active("PumpPanel")) << "a fresh car has a flat tyre";
  game.Pointer("down", 180, 320);
  game.Step(20);  // two strokes: the needle has left its rest

  const Picture gauge = game.Shot(dir, "gauge.png");
  ASSERT_EQ(gauge.width, 360);
  EXPECT_GT(gauge.DistinctColours(), 300u) << "a blank or flat frame";
  // The dial under the title, in the middle of the width: its bands' yellow, green and red, the needle's
  // white; nowhere else on the screen is there as much of the bands' green.
  const int x0 = 100, x1 = 260, y0 = 120, y1 = 287;
  auto yellow = [](const unsigned char* c) { return Near(c, 255, 204, 51, 40); };
  auto green = [](const unsigned char* c) { return Near(c, 77, 230, 89, 40); };
  auto red = [](const unsigned char* c) { return Near(c, 242, 64, 51, 40); };
  auto white = [](const unsigned char* c) { return c[0] > 235 && c[1] > 235 && c[2] > 235; };
  EXPECT_GT(gauge.ShareIn(x0, y0, x1, y1, yellow), 0.04) << "no low band";
  EXPECT_GT(gauge.ShareIn(x0, y0, x1, y1, green), 0.004) << "no good band";
  EXPECT_GT(gauge.ShareIn(x0, y0, x1, y1, red), 0.02) << "no high band";
  EXPECT_GT(gauge.ShareIn(x0, y0, x1, y1, white), 0.005) << "no needle";
  EXPECT_LT(gauge.ShareIn(0, y1 + 30, 360, 640, green), 0.002) << "band colours below the gauge";

  // Every tyre up to the good band in turn, then on through the stages to the paint.
  for (int tyre = 0; tyre < 8 && game.Active("PumpPanel"); ++tyre) {
    game.Pointer("down", 180, 320);
    for (int wait = 0; wait < 40 && !game.Active("GaugeGoodLit"); ++wait) game.Step(3);
    game.Pointer("up", 180, 320);
    game.Step(40);
  }
  ASSERT_FALSE(game.Active("PumpPanel"));
  for (int stage = 0; stage < 8 && !game.Active("PaintPanel"); ++stage) {
    if (game.Active("FixHoodButton")) game.Tap("FixHoodButton");
    else if (game.Active("FixDoorButton")) game.Tap("FixDoorButton");
    else game.Tap("NextStateButton");
    game.Step(20);
  }
  ASSERT_TRUE(game.Active("PaintPanel"));
  ASSERT_TRUE(game.Tap("PaintCard1"));  // red
  // Strokes over the left half of the screen, row by row, until about half the job shows on the meter.
  int percent = 0;
  for (int row = 0; row < 9 && percent < 40; ++row) {
    for (int i = 0; i <= 10; ++i) game.Pointer(row + i == 0 ? "down" : "move", 20 + (row % 2 ? 10 - i : i) * 14, 250 + row * 16);
    game.Step(12);
    percent = std::atoi(game.Send(R"({"cmd":"text","name":"PaintPercent"})").value("text", "0").c_str());
  }
  game.Pointer("up", 90, 330);
  game.Step(30);
  EXPECT_GE(percent, 40);
  ASSERT_TRUE(game.Active("PaintPanel")) << "half a car does not finish the paint job";
  const Picture paint = game.Shot(dir, "paint.png");
  ASSERT_EQ(paint.width, 360);
  EXPECT_GT(paint.DistinctColours(), 300u) << "a blank or flat frame";
  // Red, lit or in shade, on the car between the meter and the cards.
  auto painted = [](const unsigned char* c) { return c[0] > 90 && c[0] > 2.5 * c[1] && c[0] > 2.5 * c[2]; };
  const double left = paint.ShareIn(0, 170, 180, 455, painted), right = paint.ShareIn(180, 170, 360, 455, painted);
  EXPECT_GT(left, 0.01) << "no red on the stroked half";
  EXPECT_LT(right, left / 4) << "the red reaches where no stroke went";
}

}  // namespace
