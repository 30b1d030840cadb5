// What the store refuses, recovers from and keeps: files that are not ours to open, the save dir lock,
// rotating backups, and writes handed to the writer thread.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/save_dir_lock.h"
#include "support/process.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using test_support::RunInChild;
using test_support::TempDir;

// A failed open is reported through EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller then still gets the null pointer, and the test goes on.
std::unique_ptr<PreferenceStore> OpenOk(const std::string& dir) {
  std::string error;
  auto store = PreferenceStore::Open(dir, &error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

// Directory iteration has no defined order, so the names are sorted to compare with literal lists.
// Whatever else lies in the directory shows up too, which is how the tests notice moved or
// leftover files.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// --- files that are not ours to open ------------------------------------------------------------

TEST(StoreRefuses, AFifoInPlaceOfTheFileWithOneLineAndLeavesItThere) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "prefs.db").c_str(), 0644), 0);
  // Should the store block on the FIFO, a writer turns up after a while, so the test ends and fails.
  std::atomic<bool> done{false};
  std::thread unblock([&] {
    // 300 steps of 10 ms are about 3 seconds, longer than the 2 second limit checked below, so an
    // open that had to be unblocked from here fails that check.
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading, so this
    // thread cannot hang itself and the join below returns.
    int fd = ::open((dir / "prefs.db").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  // The checks from here to the join are EXPECTs: a fatal one would leave the test with the thread
  // still joinable, and destroying it then ends the whole process.
  for (bool readOnly : {false, true}) {
    auto store = readOnly ? PreferenceStore::OpenReadOnly(dir.str(), &error) : PreferenceStore::Open(dir.str(), &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_THAT(error, HasSubstr(dir / "prefs.db is a FIFO, not a regular file"));
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "it waited on the FIFO";
  done = true;
  unblock.join();
  struct stat st{};
  // stat looks at the FIFO without opening it, so this check cannot block.
  ASSERT_EQ(::stat((dir / "prefs.db").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left where it was";
  EXPECT_EQ(Names(dir.str()), std::vector<std::string>{"prefs.db"});
}

TEST(StoreRefuses, AFileItMayNotReadWithoutCallingItDamaged) {
  TempDir dir;
  {
    // The store lives in its own scope so that it is closed before the file's mode changes.
    auto store = OpenOk(dir.str());
    store->SetInt("CountMoney", 77);
    ASSERT_TRUE(store->Flush());
  }
  ASSERT_EQ(::chmod((dir / "prefs.db").c_str(), 0), 0);
  // The directory is open to everybody, so a child that took the file for damaged could really
  // move it aside, and code 3 can happen.
  ASSERT_EQ(::chmod(dir.str().c_str(), 0777), 0);
  // 0: refused with the reason; 1: opened; 2: refused for another reason; 3: something was moved.
  const int code = RunInChild(
      [&] {
        std::string error;
        auto store = PreferenceStore::Open(dir.str(), &error);
        if (store) return 1;
        // This comes before the message is looked at, so a moved file counts as 3 even when the
        // reason given is the right one.
        if (Names(dir.str()) != std::vector<std::string>{"prefs.db"}) return 3;
        return error.find("Permission denied") != std::string::npos ? 0 : 2;
      },
      true);
  EXPECT_EQ(code, 0);
  // Readable again, the same file must still give 77, which neither a fresh store nor a replaced
  // one would.
  ASSERT_EQ(::chmod((dir / "prefs.db").c_str(), 0644), 0);
  EXPECT_EQ(OpenOk(dir.str())->GetInt("CountMoney"), 77) << "nothing was lost";
}

TEST(StoreReadsOnly, AStoreInADirectoryItMayNotWrite) {
  TempDir dir;
  {
    auto store = OpenOk(dir.str());
    store->SetInt("CountMoney", 5);
    store->SetString("name", "yard");
    ASSERT_TRUE(store->Flush());
  }
  ASSERT_EQ(::chmod((dir / "prefs.db").c_str(), 0444), 0);
  // Without write permission on the directory, no journal or other side file can be created next
  // to the database either.
  ASSERT_EQ(::chmod(dir.str().c_str(), 0555), 0);
  // 0: all as expected; 1: opened for writing; 2: read-only open refused; 3: a wrong value, or the
  // store does not say it is read-only.
  const int code = RunInChild(
      [&] {
        std::string error;
        if (PreferenceStore::Open(dir.str(), &error)) return 1;  // it must not take it for writable
        auto store = PreferenceStore::OpenReadOnly(dir.str(), &error);
        if (!store) return 2;
        return store->GetInt("CountMoney") == 5 && store->GetString("name") == "yard" && store->readOnly() ? 0 : 3;
      },
      true);
  EXPECT_EQ(code, 0);
}

// --- one game per save dir -----------------------------------------------------------------------

TEST(SaveDirLockTest, ASecondHolderIsRefusedWithTheDirAndThePidUntilTheFirstLetsGo) {
  TempDir dir;
  std::string error;
  auto first = SaveDirLock::Acquire(dir.str(), &error);
  ASSERT_NE(first, nullptr) << error;
  // The parent holds the lock while the child tries, so the pid in the message has to be the
  // child's getppid(). 1 means the child got the lock, 2 that the message differs.
  const int code = RunInChild([&] {
    std::string why;
    if (SaveDirLock::Acquire(dir.str(), &why)) return 1;
    return why == "Save directory " + dir.str() + " is in use by another running game (pid " +
                      std::to_string(::getppid()) + "); close that one first"
               ? 0
               : 2;
  });
  EXPECT_EQ(code, 0);
  first.reset();
  EXPECT_NE(SaveDirLock::Acquire(dir.str(), &error), nullptr) << error;
}

TEST(SaveDirLockTest, TheLockOfAKilledProcessIsTakenOver) {
  TempDir dir;
  // SIGKILL cannot be caught, so no destructor runs in the child and the lock is never released by
  // its holder's own code.
  const int code = RunInChild([&] {
    std::string why;
    auto lock = SaveDirLock::Acquire(dir.str(), &why);
    if (!lock) return 1;
    ::raise(SIGKILL);
    return 2;
  });
  // This shows the child died holding the lock; 1 would mean it never got it, and the takeover
  // below would prove nothing.
  ASSERT_EQ(code, 128 + SIGKILL);
  std::string error;
  EXPECT_NE(SaveDirLock::Acquire(dir.str(), &error), nullptr) << error;
}

// --- backups ---------------------------------------------------------------------------------------

void Damage(const std::string& file) {
  // Opening with in and out neither truncates nor creates the file: only its first bytes change,
  // where SQLite keeps the signature it knows its files by.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(0);
  f << "this is not a database any more, not at all";
}

TEST(StoreBackups, ADamagedStoreStartsFromTheNewestBackupThatPassesOrFresh) {
  struct Case {
    const char* what;
    bool damageFirst, damageSecond;
    int expected;  // CountMoney after the restart; -1: missing
    // Name of the backup the notice must mention; null when the store has to start fresh.
    const char* from;
  } cases[] = {
      {"newest backup good", false, false, 2, "prefs.db.backup-1"},
      {"newest backup damaged", true, false, 1, "prefs.db.backup-2"},
      {"every backup damaged", true, true, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      auto store = OpenOk(dir.str());
      // Backups follow 1 and 2 only, so backup-1 ends up with 2, the older backup-2 with 1, and
      // prefs.db alone with 3. The value read after the restart therefore tells which file was
      // used.
      for (int money : {1, 2, 3}) {
        store->SetInt("CountMoney", money);
        store->RequestFlush();
        if (money < 3) {
          store->RequestBackup(2);
          EXPECT_EQ(store->WaitForBackups(), "");  // backups asked for together are one
        }
      }
      ASSERT_TRUE(store->WaitForWrites());
    }
    ASSERT_TRUE(fs::exists(dir / "prefs.db.backup-1"));
    ASSERT_TRUE(fs::exists(dir / "prefs.db.backup-2"));
    Damage(dir / "prefs.db");
    if (c.damageFirst) Damage(dir / "prefs.db.backup-1");
    if (c.damageSecond) Damage(dir / "prefs.db.backup-2");
    auto store = OpenOk(dir.str());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->HasKey("CountMoney") ? store->GetInt("CountMoney") : -1, c.expected);
    if (c.from) {
      EXPECT_THAT(store->notice(), HasSubstr("started from the backup " + (dir / c.from) + " of "));
    } else {
      EXPECT_THAT(store->notice(), HasSubstr("started fresh"));
    }
    EXPECT_TRUE(fs::exists(dir / (c.from ? c.from : "prefs.db.backup-1"))) << "backups are kept";
  }
}

// A backup is one finished file that stands alone: in rollback mode (no WAL to go missing when it is
// copied or moved), nothing left beside it, and it opens as the store it copied.
TEST(StoreBackups, ABackupIsOneWholeFileInRollbackModeWithNothingBesideIt) {
  TempDir dir;
  {
    auto store = OpenOk(dir.str());
    // The letters repeat every 26 keys, so key299 holds 200 times 'n' (299 % 26 is 13).
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    store->SetInt("CountMoney", 42);
    store->RequestFlush();
    store->RequestBackup(3);
    ASSERT_EQ(store->WaitForBackups(), "");
    ASSERT_TRUE(store->WaitForWrites());
  }
  EXPECT_THAT(Names(dir.str()), ::testing::ElementsAre("prefs.db", "prefs.db.backup-1"));
  // Zeroed first, so a missing or short file leaves 0 in the version bytes and fails the checks.
  char header[20] = {};
  std::ifstream(dir / "prefs.db.backup-1", std::ios::binary).read(header, sizeof header);
  EXPECT_EQ(header[18], 1) << "write version: 1 is rollback, 2 is WAL";
  EXPECT_EQ(header[19], 1) << "read version";

  // Copied alone into an empty directory, the backup has to open without help from anything that
  // lay beside it.
  TempDir copy;
  fs::copy_file(dir / "prefs.db.backup-1", copy / "prefs.db");
  std::string error;
  auto restored = PreferenceStore::OpenReadOnly(copy.str(), &error);
  ASSERT_NE(restored, nullptr) << error;
  EXPECT_EQ(restored->GetInt("CountMoney"), 42);
  EXPECT_EQ(restored->GetString("key299"), std::string(200, 'a' + 299 % 26));
  // 300 strings and CountMoney.
  EXPECT_EQ(restored->Entries().size(), 301u);
}

// --- the writer thread -------------------------------------------------------------------------

TEST(StoreWriter, RequestedFlushesReachTheDiskInTheOrderAsked) {
  TempDir dir;
  {
    auto store = OpenOk(dir.str());
    for (int i = 1; i <= 200; ++i) {
      store->SetInt("n", i);
      // The last delete is at 196, and 197 to 200 set the key again. A delete applied out of order
      // would leave it missing, a stale write with a smaller number.
      if (i % 7 == 0) store->DeleteKey("gone");
      else store->SetInt("gone", i);
      store->RequestFlush();
    }
    ASSERT_TRUE(store->WaitForWrites());
    EXPECT_EQ(store->PendingCount(), 0u);
  }
  auto reopened = OpenOk(dir.str());
  EXPECT_EQ(reopened->GetInt("n"), 200);
  EXPECT_EQ(reopened->GetInt("gone"), 200) << "the last change of each key wins";
}

TEST(StoreWriter, FlushesInsideABatchAreOneRequestAtItsEnd) {
  TempDir dir;
  auto store = OpenOk(dir.str());
  int hookRuns = 0;
  // The hook both counts the flushes handed over and writes to the store while one is under way,
  // so its key shows which run wrote it.
  store->AddFlushHook([&] {
    ++hookRuns;
    store->SetInt("written-by-hook", hookRuns);
  });
  {
    PreferenceStore::FlushBatch outer(store.get());
    store->SetInt("a", 1);
    store->RequestFlush();
    {
      PreferenceStore::FlushBatch inner(store.get());
      store->SetInt("b", 2);
      store->RequestFlush();
    }
    // The inner batch has already ended here, so this also shows that only the end of the
    // outermost one hands anything over.
    EXPECT_EQ(hookRuns, 0) << "nothing was handed over inside the batch";
    // Just a and b: the hook has not run, so its key is not among them yet.
    EXPECT_EQ(store->PendingCount(), 2u);
  }
  EXPECT_EQ(hookRuns, 1);
  ASSERT_TRUE(store->WaitForWrites());
  // A second store on the same directory sees what reached the disk, not what the first still has
  // in memory.
  auto other = PreferenceStore::OpenReadOnly(dir.str(), nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetInt("a"), 1);
  EXPECT_EQ(other->GetInt("b"), 2);
  EXPECT_EQ(other->GetInt("written-by-hook"), 1) << "the hook's write went out with them";
}

TEST(StoreWriter, AFailingWriteIsReportedOnceKeptAndRetried) {
  TempDir dir;
  auto store = OpenOk(dir.str());
  MemoryLogSink log;
  AddLogSink(&log);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything, so writes from
  // other connections fail as locked until the rollback.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (int i = 0; i < 3; ++i) {
    store->SetInt("k", i);
    store->RequestFlush();
    // Waiting in each round keeps the three requests apart, giving three failures to count. The
    // result is ignored because the write is meant to fail.
    store->WaitForWrites();
    store->PollWrites();
  }
  EXPECT_TRUE(store->writeStatus().failing);
  EXPECT_THAT(store->writeStatus().error, HasSubstr("locked"));
  EXPECT_EQ(store->writeStatus().failures, 3u);
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.find("could not be saved") != std::string::npos; }),
            1)
      << "one line when saving starts failing";
  // The three rounds changed the same key, so one entry is pending, with the latest value.
  EXPECT_EQ(store->PendingCount(), 1u);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  store->RequestFlush();  // nothing new: a retry of what was kept
  ASSERT_TRUE(store->WaitForWrites());
  EXPECT_TRUE(store->PollWrites());
  EXPECT_FALSE(store->writeStatus().failing);
  EXPECT_TRUE(log.Contains("Preference store " + (dir / "prefs.db") + " saved again"));
  // The sink is a local registered by address, so it has to be removed before it goes out of
  // scope.
  RemoveLogSink(&log);
  // 2 is the value of the last failed round, so it was kept through the failures and written by
  // the retry.
  EXPECT_EQ(PreferenceStore::OpenReadOnly(dir.str(), nullptr)->GetInt("k"), 2);
}

}  // namespace
}  // namespace engine
