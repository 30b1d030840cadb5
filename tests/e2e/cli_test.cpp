/*
 * Runs the game as a separate process and checks what a user or script would see of it: exit
 * codes, printed text, game.log and the saved preferences. Tests that save use a TempDir of their
 * own, so state carries over from one run to the next just where a test passes the same directory
 * again. To see what a run saved, a test starts the game once more through DumpPrefs and compares
 * the parsed result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "run_binary.h"

namespace fs = std::filesystem;
using e2e::Lines;
using e2e::ReadFile;
using e2e::RunGame;
using e2e::TempDir;

namespace {

// Splits a dumped line at its first and last tab into key, type and value, then joins the last
// two: CountDetails, int and 3 become prefs["CountDetails"] = "int:3". A bad exit code marks the
// test failed but does not stop it.
std::map<std::string, std::string> DumpPrefs(const TempDir& dir) {
  auto r = RunGame("--save-dir " + dir.str() + " --dump-prefs");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::map<std::string, std::string> prefs;
  for (const auto& line : Lines(r.out)) {
    auto t1 = line.find('\t'), t2 = line.rfind('\t');
    // With no tab there is no key, and with a single tab both searches give the same position;
    // either way the line is no preference and is passed over.
    if (t1 == std::string::npos || t1 == t2) continue;
    prefs[line.substr(0, t1)] = line.substr(t1 + 1, t2 - t1 - 1) + ":" + line.substr(t2 + 1);
  }
  return prefs;
}

// Each needle must appear after the previous one.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& needles) {
  auto it = lines.begin();
  for (const auto& n : needles) {
    // The search starts just past the previous match, so a line that also occurred earlier does
    // not count. ASSERT returns from this helper, not from the calling test, and does so before
    // ++it could move past the end.
    it = std::find(it, lines.end(), n);
    ASSERT_NE(it, lines.end()) << "\"" << n << "\" missing or out of order";
    ++it;
  }
}

TEST(Cli, AMinuteOfPlaySavesTheCountersAndASecondRunKeepsThem) {
  TempDir dir("minute");
  auto r = RunGame("--headless --seconds 65 --save-dir " + dir.str());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  auto log = Lines(ReadFile(dir.path() / "game.log"));
  ExpectInOrder(log, {"LOADING....", "Resources load", "Game state start", "SAVING....", "Resources save"});
  auto prefs = DumpPrefs(dir);
  // operator[] adds an empty string for a key that was not dumped, so a missing counter fails the
  // comparison instead of crashing.
  EXPECT_EQ(prefs["CountDetails"], "int:3");
  EXPECT_EQ(prefs["CountMoney"], "int:0");
  EXPECT_EQ(prefs["CountSpoilers"], "int:0");
  EXPECT_EQ(prefs["CountWheels"], "int:0");
  EXPECT_EQ(prefs["Level"], "int:1");

  // Two seconds are too few for the autosave, so the save on leaving is what could spoil the
  // store. Comparing whole maps also catches keys that were added or lost.
  auto again = RunGame("--headless --seconds 2 --save-dir " + dir.str());
  ASSERT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(DumpPrefs(dir), prefs);
}

// Before the one-minute autosave nothing is saved while playing; leaving the game saves once.
TEST(Cli, ShortRunSavesOnlyAsItEnds) {
  TempDir dir("short");
  ASSERT_EQ(RunGame("--headless --seconds 5 --save-dir " + dir.str()).exitCode, 0);
  auto log = Lines(ReadFile(dir.path() / "game.log"));
  auto start = std::find(log.begin(), log.end(), "Game state start");
  ASSERT_NE(start, log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), "SAVING...."), 1);
  EXPECT_GT(std::find(log.begin(), log.end(), "SAVING...."), start);
}

TEST(Cli, DumpPrefsIsSortedAndTyped) {
  TempDir dir("dump");
  ASSERT_EQ(RunGame("--headless --seconds 61 --save-dir " + dir.str()).exitCode, 0);
  auto r = RunGame("--save-dir " + dir.str() + " --dump-prefs");
  auto lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  for (const auto& l : lines) EXPECT_NE(l.find("\tint\t"), std::string::npos) << l;
}

TEST(Cli, UnreadableStoreIsKeptAsideAndTheGameStartsFresh) {
  TempDir dir("corrupt");
  ASSERT_EQ(RunGame("--headless --seconds 61 --save-dir " + dir.str()).exitCode, 0);
  // A fixed formula gives the same bytes in each run: 13 for i = 0, (7919 + 13) % 251 = 151 for i
  // = 1. The file kept aside can then be compared with them byte for byte.
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) % 251));
  { std::ofstream(dir.path() / "prefs.db", std::ios::binary | std::ios::trunc) << garbage; }

  auto r = RunGame("--headless --seconds 61 --save-dir " + dir.str());
  ASSERT_EQ(r.exitCode, 0) << r.out;
  bool kept = false;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("prefs.db.bad-", 0) == 0) kept = ReadFile(e.path()) == garbage;
  EXPECT_TRUE(kept) << "the unreadable file is kept byte for byte";
  EXPECT_NE(r.out.find("could not be read"), std::string::npos) << "the player is told on stderr: " << r.out;
  EXPECT_NE(ReadFile(dir.path() / "game.log").find("could not be read"), std::string::npos);
  EXPECT_EQ(DumpPrefs(dir)["CountDetails"], "int:3") << "a fresh store was saved";
}

TEST(Cli, BadInputGetsExitCodeTwoAndOneClearLine) {
  TempDir dir("bad");
  { std::ofstream(dir.path() / "file") << "x"; }
  // The third case builds a path below "file", which is a regular file, so no directory can be
  // made there.
  struct Case {
    std::string args, env, expect;
  } cases[] = {
      {"--bogus", "", "unknown option \"--bogus\""},
      {"--headless --seconds abc --save-dir " + dir.str(), "", "--seconds expects"},
      {"--headless --seconds 1 --save-dir " + (dir.path() / "file" / "sub").string(), "", "Cannot use save directory"},
      {"--headless --save-dir " + dir.str(), "", "needs --seconds"},
  };
  for (const auto& c : cases) {
    auto r = RunGame(c.args, c.env);
    EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(Cli, BadDataAssetStopsStartUpNamingFileAndField) {
  TempDir dir("asset");
  TempDir assets("assets");
  // Works on a copy of the assets, so the source tree stays as it is. In the one replaced file
  // curtainDuration is a string where a number is expected.
  fs::copy(fs::path(SCRAPYARD_SOURCE_DIR) / "assets", assets.path(), fs::copy_options::recursive);
  { std::ofstream(assets.path() / "Config" / "Bootstrap.json", std::ios::trunc) << R"({"curtainDuration": "slow", "sceneId": 1})"; }
  auto r = RunGame("--headless --seconds 1 --save-dir " + dir.str(), "SCRAPYARD_ASSETS=" + assets.str());
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.out.find("Bootstrap.json"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("curtainDuration"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("expected a number"), std::string::npos) << r.out;
}

TEST(Cli, HelpDocumentsEveryFlag) {
  auto r = RunGame("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* flag : {"--headless", "--seconds", "--frames", "--seed", "--save-dir", "--log-stderr", "--dump-prefs",
                           "--ab-bucket", "--help"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(Cli, LogStderrMirrorsTheLog) {
  TempDir dir("stderr");
  auto r = RunGame("--headless --seconds 1 --log-stderr --save-dir " + dir.str());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Game state start"), std::string::npos);
}

}  // namespace
