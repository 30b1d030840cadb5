// `scrapyard --drive` through the binary, as a script would use it: command lines on stdin, one JSON
// answer per line on stdout and nothing else there, exit 0 at quit or at the end of the input.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "run_binary.h"

namespace {

using e2e::Lines;
using e2e::ReadFile;
using e2e::TempDir;
using json = nlohmann::json;

// exitCode stays -1 when the command could not be started or did not end by a normal exit, so it
// matches no expected code.
struct DriveResult {
  int exitCode = -1;
  std::string out;  // stdout only
  std::string err;
};

// The binary with `input` on its stdin; stdout and stderr kept apart.
DriveResult Drive(const TempDir& dir, const std::string& args, const std::string& input, const std::string& env = "") {
  const auto in = dir.path() / "commands.txt";
  const auto err = dir.path() / "stderr.txt";
  { std::ofstream(in, std::ios::binary) << input; }
  // The shell parses this string, so env may hold assignments or a wrapper such as xvfb-run in
  // front of the binary, and args several options. popen hands back stdout, which is why stderr is
  // sent to a file.
  std::string cmd = env + (env.empty() ? "" : " ") + std::string(SCRAPYARD_BINARY) + " --drive --save-dir " +
                    (dir.path() / "save").string() + " " + args + " <" + in.string() + " 2>" + err.string();
  DriveResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the command to end, so the stderr file is complete when it is read below.
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(err);
  return r;
}

// Parsing runs without exceptions: a bad line gives a discarded value, fails the check and is
// still added, so answer n stays on line n for the caller's indexes.
std::vector<json> Answers(const DriveResult& r) {
  std::vector<json> answers;
  for (const std::string& line : Lines(r.out)) {
    json a = json::parse(line, nullptr, false);
    EXPECT_TRUE(a.is_object() && a.contains("ok")) << "not an answer on stdout: " << line;
    answers.push_back(a);
  }
  return answers;
}

TEST(DriveCli, EachLineGetsOneAnswerOnStdoutAndQuitExitsZero) {
  TempDir dir("drive-session");
  // --log-stderr: the log is mirrored, and must still stay off stdout.
  DriveResult r = Drive(dir, "--log-stderr --seed 7",
                        R"({"cmd":"step","frames":90})"
                        "\n"
                        R"({"cmd":"counter","name":"CountMoney"})"
                        "\n"
                        "this is not json\n"
                        R"({"cmd":"log","since":0})"
                        "\n"
                        R"({"cmd":"step","frames":30})"
                        "\n"
                        R"({"cmd":"quit"})"
                        "\n"
                        R"({"cmd":"step","frames":1})"
                        "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> a = Answers(r);
  // Seven lines go in and six answers come out, since quit is the sixth. ASSERT keeps the indexes
  // below within bounds.
  ASSERT_EQ(a.size(), 6u) << "nothing is read after quit:\n" << r.out;
  EXPECT_EQ(a[0]["ok"], true);
  EXPECT_EQ(a[0]["frame"], 90);
  EXPECT_EQ(a[1]["ok"], true);
  EXPECT_TRUE(a[1]["value"].is_number_integer());
  EXPECT_EQ(a[2]["ok"], false);
  EXPECT_NE(a[2]["error"].get<std::string>().find("not JSON"), std::string::npos);
  ASSERT_EQ(a[3]["ok"], true);
  ASSERT_FALSE(a[3]["lines"].empty()) << "the game logs while it starts";
  // The first log line is used as a probe: it must turn up both on stderr and in game.log.
  const std::string first = a[3]["lines"][0].get<std::string>();
  // Every stdout line parsed as an answer above, so no log line went there on its own.
  EXPECT_NE(r.err.find(first + "\n"), std::string::npos) << "the log goes to stderr on request";
  EXPECT_EQ(a[4]["frame"], 120) << "frames count on from the earlier step";
  // Comparing the whole object means quit answers with ok and nothing else.
  EXPECT_EQ(a[5], json({{"ok", true}}));
  EXPECT_NE(ReadFile(dir.path() / "save" / "game.log").find(first), std::string::npos);
}

TEST(DriveCli, TheEndOfInputEndsTheSessionCleanly) {
  TempDir dir("drive-eof");
  // There is no quit here, and the second command ends without a newline; both steps still run, 5
  // + 5 = 10 frames.
  DriveResult r = Drive(dir, "", "{\"cmd\":\"step\",\"frames\":5}\n{\"cmd\":\"step\",\"frames\":5}");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> a = Answers(r);
  ASSERT_EQ(a.size(), 2u) << "a last line without its newline is still a command";
  EXPECT_EQ(a[1]["frame"], 10);
}

TEST(DriveCli, ScreenshotsNeedAWindow) {
  TempDir dir("drive-noshot");
  DriveResult r = Drive(dir, "", R"({"cmd":"screenshot","file":"x.png"})"
                                 "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> a = Answers(r);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0]["ok"], false);
  EXPECT_NE(a[0]["error"].get<std::string>().find("--window"), std::string::npos);
}

TEST(DriveCli, OptionsThatClashWithDrivingAreRefused) {
  TempDir dir("drive-clash");
  const struct {
    const char* args;
    const char* named;
  } cases[] = {
      {"--seconds 5", "--seconds"},
      {"--frames 5", "--frames"},
      {"--autoplay", "--autoplay"},
      {"--screenshot a.png", "--screenshot"},
      {"--headless --window 540x960", "--window"},
  };
  // The refusal has to come before any command is answered: quit is waiting on stdin, yet stdout
  // must be empty. The message on stderr names the option to drop.
  for (const auto& c : cases) {
    DriveResult r = Drive(dir, c.args, R"({"cmd":"quit"})"
                                       "\n");
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
    EXPECT_NE(r.err.find(std::string("drop ") + c.named), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(DriveCli, WithAWindowTheScreenshotCommandWritesTheFrame) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir("drive-window");
  const std::string png = (dir.path() / "frame.png").string();
  // The command runs under xvfb-run, which supplies a virtual display. Leak detection is switched
  // off on top of whatever ASAN_OPTIONS already holds, for this command alone.
  DriveResult r = Drive(dir, "--window 270x480",
                        R"({"cmd":"step","frames":120})"
                        "\n"
                        R"({"cmd":"screenshot","file":")" +
                            png +
                            R"("})"
                            "\n"
                            R"({"cmd":"quit"})"
                            "\n",
                        "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" xvfb-run -a -s \"-screen 0 1280x1024x24\"");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<json> a = Answers(r);
  ASSERT_EQ(a.size(), 3u) << r.out << r.err;
  EXPECT_EQ(a[1]["ok"], true) << a[1].dump();
  int w = 0, h = 0, n = 0;
  // The last argument asks for three bytes per pixel whatever the file holds, so the buffer is w *
  // h * 3 bytes and pixel k starts at 3k.
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr) << "no PNG at " << png;
  // The drawn frame, not an empty buffer: a picture of the game has more than one colour.
  bool varied = false;
  // Starts at the second pixel, compares red and green with those of the first pixel, and stops at
  // the first difference.
  for (int i = 3; i < w * h * 3 && !varied; i += 3) varied = data[i] != data[0] || data[i + 1] != data[1];
  stbi_image_free(data);
  EXPECT_EQ(w, 270);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(varied);
}

}  // namespace
