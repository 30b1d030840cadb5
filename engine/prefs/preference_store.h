#pragma once
// The player's preferences: ints, floats and strings by key, one value per key.
//
// Reads are served from memory. A Set or Delete only changes memory and marks the key; nothing reaches
// the file until a flush hands every marked change to the store's writer thread, which writes them in
// one SQLite transaction, so a crash loses at most the changes made since the last successful write and
// never half of one. RequestFlush returns at once (the frame never waits for the disk); Flush waits.
//
// Not thread-safe: the game touches its store from the main thread only; the writer thread sees only
// copies handed to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace prefs_detail {
class StoreWriter;
}

enum class PrefType { Int, Float, String };

struct PrefEntry {
  std::string key;
  PrefType type = PrefType::Int;
  // Only the field of `type` carries the value; the others stay zero / empty.
  int intValue = 0;
  float floatValue = 0.f;
  std::string stringValue;
};

class PreferenceStore {
 public:
  // In-memory store (no file): tests and headless runs without a save dir. Flush always succeeds.
  PreferenceStore();

  // Opens or creates "<dir>/prefs.db", creating `dir` (with parents) when missing. A file that cannot be
  // read as a preference store is renamed to "prefs.db.bad-YYYYMMDD-HHMMSS[-N]" (never overwritten or
  // deleted), one line saying so is logged and kept in notice(), and a fresh store takes its place.
  // Returns nullptr only when the directory cannot be created or written, or the file cannot be created
  // or written at all; *error (if given) then holds one line saying why.
  // Refused, with nothing moved, are a "prefs.db" (or companion) that is not a regular file and a file
  // this process may not read or write. A damaged file is recovered from the newest backup that passes
  // every check ("<dir>/prefs.db.backup-N", see RequestBackup), when there is one.
  static std::unique_ptr<PreferenceStore> Open(const std::string& dir, std::string* error);
  // Reads "<dir>/prefs.db" without writing anything, even a file or directory this process may not
  // write; a damaged file is an error here, never moved. Its changes cannot be flushed.
  static std::unique_ptr<PreferenceStore> OpenReadOnly(const std::string& dir, std::string* error);

  // Does NOT flush: changes not handed to the writer are dropped; what was handed over gets one last
  // attempt. The app flushes on a clean exit and when it goes to the background.
  ~PreferenceStore();

  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Each replaces whatever the key held, whatever its type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // `def` when the key is missing or holds another type.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = "") const;

  bool HasKey(std::string_view key) const;
  std::optional<PrefType> TypeOf(std::string_view key) const;

  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every pending change in one transaction and waits for it. On failure returns false, logs one
  // line and keeps every pending change (memory is untouched), so a later flush can still write them.
  bool Flush();
  // The same write without waiting: the changes are copied to the writer thread. Also retries what an
  // earlier failed write kept. Inside a FlushBatch, the one request is made when the batch ends.
  void RequestFlush();

  // Called at the start of every flush (Flush, RequestFlush, a FlushBatch's end), before the pending
  // changes are taken: a service that keeps its values in memory writes them here, so they reach the
  // disk in the same transaction as whatever asked for the flush. Returns an id for RemoveFlushHook.
  uint64_t AddFlushHook(std::function<void()> hook);
  void RemoveFlushHook(uint64_t id);

  // Waits until the writes already asked for have been attempted (asks for none itself); true when the
  // last one worked. For tests and tools; the game never waits.
  bool WaitForWrites();

  // Flushes requested while one is alive become one request at its end: changes that belong together
  // (a purchase and its payment) reach the disk in one transaction or not at all.
  class FlushBatch {
   public:
    explicit FlushBatch(PreferenceStore* store);
    ~FlushBatch();
    FlushBatch(const FlushBatch&) = delete;
    FlushBatch& operator=(const FlushBatch&) = delete;

   private:
    PreferenceStore* store_;
  };

  struct WriteStatus {
    bool failing = false;    // the last write failed; its changes are kept for the next one
    std::string error;       // why, while failing
    uint64_t failures = 0;   // failed writes so far
  };
  WriteStatus writeStatus() const;
  // Main thread, once a frame: logs when writing starts failing or works again. True on such a change.
  bool PollWrites();

  // Asks the writer for a backup of the store after the writes asked before it, keeping `keep` of them.
  void RequestBackup(int keep);
  // Waits for the backups asked for; the error of the last one, empty when it worked.
  std::string WaitForBackups();

  // Keys whose change awaits a write, plus one while a DeleteAll does.
  size_t PendingCount() const;

  // Every stored key, sorted by key in byte order.
  std::vector<PrefEntry> Entries() const;

  // Empty for an in-memory store.
  const std::string& path() const { return path_; }
  // The moved-aside line, when Open had to move a bad file; empty otherwise.
  const std::string& notice() const { return notice_; }
  bool readOnly() const { return read_only_; }

  // The store of the running game. Never owned here: whoever sets one clears it (SetCurrent(nullptr))
  // before it dies. Without one, a process-wide in-memory store stands in.
  static PreferenceStore* Current();
  static void SetCurrent(PreferenceStore* store);

 private:
  struct Slot {
    PrefType type = PrefType::Int;
    bool present = true;  // false: a DeleteKey waiting for Flush; the slot goes once that is written
    bool pending = false;  // already listed in pending_
    int intValue = 0;
    float floatValue = 0.f;
    std::string stringValue;
  };
  // std::less<> lets a string_view find a key without building a std::string; the ordering is the
  // byte order Entries promises. Map nodes never move, so pending_ can hold iterators.
  using SlotMap = std::map<std::string, Slot, std::less<>>;

  const Slot* Find(std::string_view key) const;
  Slot& Touch(std::string_view key);
  void ForgetPending();
  // Hands the pending changes to the writer; its ticket, or 0 when nothing needed writing.
  uint64_t Submit();
  void LogFailure(const std::string& reason);
  static std::unique_ptr<PreferenceStore> OpenFile(const std::string& dir, bool readOnly, std::string* error);

  SlotMap slots_;
  std::vector<SlotMap::iterator> pending_;  // in first-change order; each slot at most once
  bool clear_all_pending_ = false;  // a DeleteAll not yet written; applied before pending_

  std::string path_;
  std::string notice_;
  bool read_only_ = false;
  int batch_depth_ = 0;
  bool batch_wants_flush_ = false;
  uint64_t seen_failures_ = 0;  // failures PollWrites or Flush has reported
  bool reported_failing_ = false;
  uint64_t seen_attempts_ = 0;
  uint64_t last_ticket_ = 0;
  std::vector<std::pair<uint64_t, std::function<void()>>> flush_hooks_;
  uint64_t next_hook_id_ = 0;
  std::unique_ptr<prefs_detail::StoreWriter> writer_;  // null for an in-memory or read-only store
};

}  // namespace engine
