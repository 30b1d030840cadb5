#pragma once
// The player's preferences: ints, floats and strings by key, one value per key.
//
// Reads are served from memory. A Set or Delete only changes memory and marks the key; nothing reaches
// the file until Flush, which writes every marked change in one SQLite transaction, so a crash loses at
// most the changes made since the last successful Flush and never half of one.
//
// Not thread-safe: the game touches its store from the main thread only.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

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
  static std::unique_ptr<PreferenceStore> Open(const std::string& dir, std::string* error);

  // Does NOT flush: changes not flushed are dropped. The app flushes on a clean exit and when it goes to
  // the background; a store dying without that behaves like a crash.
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

  // Writes every pending change in one transaction. On failure returns false, logs one line and keeps
  // every pending change (memory is untouched), so a later Flush can still write them.
  bool Flush();

  // Keys whose change awaits a Flush, plus one while a DeleteAll does.
  size_t PendingCount() const;

  // Every stored key, sorted by key in byte order.
  std::vector<PrefEntry> Entries() const;

  // Empty for an in-memory store.
  const std::string& path() const { return path_; }
  // The moved-aside line, when Open had to move a bad file; empty otherwise.
  const std::string& notice() const { return notice_; }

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

  struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  const Slot* Find(std::string_view key) const;
  Slot& Touch(std::string_view key);
  bool WritePending();
  void ForgetPending();
  void Close();

  SlotMap slots_;
  std::vector<SlotMap::iterator> pending_;  // in first-change order; each slot at most once
  bool clear_all_pending_ = false;  // a DeleteAll not yet written; applied before pending_

  std::string path_;
  std::string notice_;
  sqlite3* db_ = nullptr;  // null for an in-memory store; statements below are finalized before close
  Statement begin_;
  Statement commit_;
  Statement rollback_;
  Statement upsert_;
  Statement delete_one_;
  Statement delete_all_;

  friend class PreferenceStoreOpener;
};

}  // namespace engine
