#pragma once
// The store's disk side: one thread that owns the SQLite connection and writes what the main thread
// hands it, one transaction per attempt, in the order handed over. The main thread never waits for the
// disk unless it asks to (Wait), so a frame never blocks on a slow or full disk.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/sqlite_util.h"

namespace engine::prefs_detail {

struct PrefChange {
  bool present = true;  // false: delete the key
  PrefType type = PrefType::Int;
  int intValue = 0;
  float floatValue = 0.f;
  std::string stringValue;
};

// What the disk still lacks: a DeleteAll (applied first), then the latest change of each key.
struct PrefBatch {
  bool clearAll = false;
  std::map<std::string, PrefChange, std::less<>> changes;
  bool empty() const { return !clearAll && changes.empty(); }
  size_t size() const { return changes.size() + (clearAll ? 1 : 0); }
  // `later` happened after this batch: its changes win, and its DeleteAll wipes this one.
  void Append(PrefBatch&& later);
};

struct WriteOutcome {
  uint64_t attempted = 0;  // the last ticket an attempt covered
  bool ok = true;          // that attempt's result
  std::string error;       // why it failed
  uint64_t failures = 0;   // failed attempts so far
};

class StoreWriter {
 public:
  // Takes the connection; false (and *error) when its statements cannot be prepared.
  static std::unique_ptr<StoreWriter> Create(Db db, std::string path, std::string* error);
  // Makes one last attempt at whatever was handed over, then closes the connection.
  ~StoreWriter();

  // Hands changes over; returns the ticket an attempt will cover.
  uint64_t Submit(PrefBatch batch);
  // Asks for another attempt at what an earlier failure kept; 0 when the disk has everything.
  uint64_t Resubmit();
  // Blocks until an attempt covering `ticket` has ended.
  WriteOutcome Wait(uint64_t ticket);
  WriteOutcome Last() const;
  // Bumped by every ended attempt; cheap to poll.
  uint64_t attemptsEnded() const { return attempts_ended_.load(std::memory_order_acquire); }
  // Changes handed over and not yet known to be on disk.
  size_t Unwritten() const;

  // Copies the store (SQLite's online backup) into "<path>.backup-1", after moving the older copies
  // one number up and dropping the one past `keep`. Runs on the writer, after the writes asked before.
  void RequestBackup(int keep);
  // Blocks until every backup asked for has ended; the error of the last one, empty if it worked.
  std::string WaitForBackups();

 private:
  StoreWriter(Db db, std::string path);
  void Run();
  bool Write(const PrefBatch& batch, std::string* error);
  bool Backup(int keep, std::string* error);

  Db db_;
  std::string path_;
  Statement begin_, commit_, rollback_, upsert_, delete_one_, delete_all_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable ended_;
  PrefBatch unwritten_;
  size_t in_flight_ = 0;
  uint64_t requested_ = 0;
  WriteOutcome outcome_;
  int backup_keep_ = 0;  // > 0: a backup is wanted
  uint64_t backups_requested_ = 0, backups_done_ = 0;
  std::string backup_error_;
  bool stop_ = false;
  std::atomic<uint64_t> attempts_ended_{0};
  std::thread thread_;
};

}  // namespace engine::prefs_detail
