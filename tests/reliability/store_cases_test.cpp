// The game binary against what a player's save dir may hold or become: damaged or strange store files,
// a second game on the same dir, and a disk that fills up while the game runs.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/prefs/preference_store.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test_support::TempDir;

// Runs the built binary as a separate process and judges it by its exit code, its printed text and
// what it leaves in the save dir. Game runs one command to its end and collects the output.
// DrivenGame keeps a child alive that takes JSON lines on its input, while its output goes to a
// file that WaitFor polls. Commands are answered in their own time, so a test sends, waits for the
// answer in the file, and only then relies on the state; Finish closes the input and reaps the
// child.
struct GameRun {
  int code = -1;
  std::string out;  // stdout and stderr together
};

// The shell runs the command, which lets prefix put another program in front of the binary. Input
// comes from /dev/null, so the game cannot wait on the test's terminal.
GameRun Game(const std::string& args, const std::string& prefix = "") {
  GameRun r;
  const std::string cmd = prefix + std::string(SCRAPYARD_BINARY) + " " + args + " 2>&1 </dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // The output is read to its end first; closing the pipe earlier could cut the game off in the
  // middle of a write.
  const int status = ::pclose(p);
  // Anything but a normal exit gives -1, which no real exit code can equal.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// A file that cannot be opened reads as empty, so WaitFor can poll an output file that the child
// has not created yet.
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A driven game: commands in through a pipe, answers and stderr into files.
class DrivenGame {
 public:
  // The child makes the pipe's read end its stdin and the file its stdout and stderr. It must
  // close its copy of the write end, or it would never see the end of its own input. Exit code 127
  // means the binary could not be started.
  DrivenGame(const std::string& dir, const std::string& outFile) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[0], 0);
      const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::close(fds[1]);
      ::execl(SCRAPYARD_BINARY, SCRAPYARD_BINARY, "--drive", "--save-dir", dir.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[0]);
    in_ = fds[1];
  }
  void Send(const std::string& line) {
    const std::string l = line + "\n";
    EXPECT_EQ(::write(in_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }
  // Ends the input and waits; the exit code.
  int Finish() {
    // Closing the write end is what the child sees as end of input; -1 then keeps the destructor
    // from waiting for the same child again.
    if (in_ >= 0) ::close(in_);
    in_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A failed ASSERT leaves the test early, and the child is still ended and reaped here.
  ~DrivenGame() {
    if (in_ >= 0) Finish();
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
};

// Until `file` holds `text`, at most ~20 s.
bool WaitFor(const std::string& file, const std::string& text) {
  for (int i = 0; i < 2000; ++i) {
    // The whole file is read afresh on each try, so text that arrived in two writes is still
    // found.
    if (Read(file).find(text) != std::string::npos) return true;
    ::usleep(10000);
  }
  return false;
}

TEST(SecondGame, OnTheSameSaveDirIsRefusedWithOneLineNamingTheDir) {
  TempDir dir("two");
  // Beside the save dir rather than in it, so it has to be removed by hand at the end.
  const std::string answers = dir.str() + "-first.out";
  DrivenGame first(dir.str(), answers);
  first.Send(R"({"cmd":"step","frames":10})");
  // An answered step shows that the first game is up and holds the dir before the second one
  // starts.
  ASSERT_TRUE(WaitFor(answers, "\"frame\"")) << Read(answers);
  const std::string logBefore = Read(dir / "game.log");

  GameRun second = Game("--headless --seconds 1 --save-dir " + dir.str());
  EXPECT_EQ(second.code, 2);
  EXPECT_THAT(second.out, HasSubstr("Save directory " + dir.str() + " is in use by another running game (pid "));
  EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;
  EXPECT_FALSE(fs::exists(dir / "game.log.prev")) << "the first game's log was left alone";
  // Only the beginning is compared, since the first game is still running and may add to its log.
  EXPECT_EQ(Read(dir / "game.log").substr(0, logBefore.size()), logBefore);

  first.Send(R"({"cmd":"quit"})");
  // Finish returns once the process is gone, so the next run cannot meet a game that is still
  // closing.
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(Game("--headless --seconds 1 --save-dir " + dir.str()).code, 0) << "free once the first has gone";
  fs::remove(answers);
}

TEST(DamagedStore, EachCaseGetsItsExitCodeOneLineAndKeepsTheOriginal) {
  struct Case {
    const char* what;
    // Puts the strange thing at the store's path before the game has ever run in that dir.
    std::function<void(const std::string& db)> make;
    int code;
    const char* line;
    bool movedAside;
  } cases[] = {
      {"bytes that are not a database", [](const std::string& db) { std::ofstream(db) << std::string(4096, 'x'); },
       0, "could not be read (file is not a database); kept it as ", true},
      {"a truncated header", [](const std::string& db) { std::ofstream(db) << "SQLite format 3"; }, 0,
       "could not be read (file is not a database)", true},
      {"a directory", [](const std::string& db) { fs::create_directory(db); }, 0, "could not be read", true},
      {"a FIFO", [](const std::string& db) { ::mkfifo(db.c_str(), 0644); }, 2, "is a FIFO, not a regular file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("damaged");
    const std::string db = dir / "prefs.db";
    c.make(db);
    // Only a regular file is read: opening a FIFO that has no writer would block the test.
    const std::string original = fs::is_regular_file(db) ? Read(db) : "";
    GameRun r = Game("--headless --seconds 0.5 --save-dir " + dir.str());
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.line));
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(dir.str())) {
      const std::string name = e.path().filename().string();
      // The -wal and -shm files are SQLite's companions to a database; comparing one of them with
      // the original would overwrite the result with false.
      if (name.rfind("prefs.db.bad-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        keptAside = fs::is_regular_file(e.path()) ? Read(e.path().string()) == original : true;
    }
    EXPECT_EQ(keptAside, c.movedAside) << "the original is kept as it was";
    // Looks at the path itself without opening it, which matters for the FIFO.
    if (!c.movedAside) EXPECT_TRUE(fs::exists(fs::symlink_status(db))) << "left in place";
  }
}

TEST(DamagedStore, AStoreThePlayerMayNotOpenIsNotDamagedAndStillDumps) {
  TempDir dir("denied");
  // A first normal run leaves a sound store to take the rights away from.
  ASSERT_EQ(Game("--headless --seconds 0.5 --save-dir " + dir.str()).code, 0);
  const std::string db = dir / "prefs.db";
  // The dir stays writable for everyone, so the store file's own mode is the one thing that denies
  // access, and moving it aside would have been possible.
  ASSERT_EQ(::chmod(dir.str().c_str(), 0777), 0);
  // Root passes over permission bits, so under root the game is run as an unprivileged user
  // without extra groups.
  const std::string nobody = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  ASSERT_EQ(::chmod(db.c_str(), 0), 0);
  GameRun denied = Game("--headless --seconds 0.5 --save-dir " + dir.str(), nobody);
  EXPECT_EQ(denied.code, 2) << denied.out;
  EXPECT_THAT(denied.out, HasSubstr("Permission denied"));
  EXPECT_TRUE(fs::exists(db));
  ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
  // With file and dir both read-only, the dump has to work without writing anything next to the
  // store.
  ASSERT_EQ(::chmod(dir.str().c_str(), 0555), 0);
  GameRun dump = Game("--dump-prefs --save-dir " + dir.str(), nobody);
  EXPECT_EQ(dump.code, 0) << dump.out;
  EXPECT_THAT(dump.out, HasSubstr("CountDetails\tint\t3"));
  // Gives the owner write access back, which removing the dir's contents needs.
  ASSERT_EQ(::chmod(dir.str().c_str(), 0755), 0);
  for (const auto& e : fs::directory_iterator(dir.str()))
    EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << "nothing was moved aside";
}

TEST(FullDisk, IsToldAtOnceProgressIsKeptInMemoryAndTheRunFails) {
  TempDir base("fulldisk");
  const std::string mnt = base / "mnt";
  fs::create_directory(mnt);
  // The user is checked first, so no mount is tried without root.
  if (::geteuid() != 0 || ::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=2m") != 0) {
    GTEST_SKIP() << "needs root and a tmpfs mount for a small filesystem; skipped";
  }
  // Unmounts on every way out of the test, and before base is destroyed, since locals go in
  // reverse order. MNT_DETACH works even while something still uses the mount.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};
  const std::string dir = mnt + "/save";
  // Kept off the small filesystem, so the game's messages are still recorded once that is full.
  const std::string answers = base / "answers.out";
  {
    // The inner scope ends the game before its output is judged and the store is reopened.
    DrivenGame game(dir, answers);
    game.Send(R"({"cmd":"step","frames":300})");
    ASSERT_TRUE(WaitFor(answers, "\"frame\":300")) << Read(answers);
    // Fill what is left.
    {
      std::ofstream filler(mnt + "/filler", std::ios::binary);
      const std::string block(4096, 'f');
      // Writes 4 KiB blocks until one fails, which puts the stream in a failed state and ends the
      // loop.
      while (filler.write(block.data(), block.size())) {
      }
    }
    game.Send(R"({"cmd":"key","key":"M"})");  // money to save
    // The write fails on the writer thread, so the game hears of it some wall time after the flush it
    // asked for: step a game second at a time until it says so (a headless second takes milliseconds).
    const std::string told = "scrapyard: cannot save progress to " + dir + "/prefs.db (";
    // The frame count the next answer must report: 360 after the first round, then 420. The comma
    // in the awaited text ends the number, so 360 cannot match inside 3600.
    int frame = 300;
    for (int i = 0; i < 60 && Read(answers).find(told) == std::string::npos; ++i) {
      frame += 60;
      game.Send(R"({"cmd":"step","frames":60})");
      ASSERT_TRUE(WaitFor(answers, "\"frame\":" + std::to_string(frame) + ",")) << Read(answers);
      // The writer thread needs wall time, not game time; 60 rounds give it at least 1.2 seconds.
      if (Read(answers).find(told) == std::string::npos) ::usleep(20000);
    }
    game.Send(R"({"cmd":"step","frames":1})");
    ASSERT_TRUE(WaitFor(answers, "\"frame\":" + std::to_string(frame + 1) + ",")) << Read(answers);
    game.Send(R"({"cmd":"text","name":"SaveNoticeText"})");
    game.Send(R"({"cmd":"quit"})");
    // 3 sets a run whose saving failed apart from the 2 of a start that was refused.
    EXPECT_EQ(game.Finish(), 3);
  }
  const std::string out = Read(answers);
  EXPECT_THAT(out, HasSubstr("scrapyard: cannot save progress to " + dir + "/prefs.db ("));
  EXPECT_THAT(out, HasSubstr("full"));
  EXPECT_THAT(out, HasSubstr("Progress is NOT being saved")) << "shown on screen";
  EXPECT_THAT(out, HasSubstr("quit: the preferences could not be written"));
  EXPECT_THAT(out, HasSubstr("the last save failed"));
  // Makes room again, so a failure to open would point at the store and not at the full disk.
  fs::remove(mnt + "/filler");
  std::string error;
  EXPECT_NE(engine::PreferenceStore::OpenReadOnly(dir, &error), nullptr) << "not damaged: " << error;
}

}  // namespace
