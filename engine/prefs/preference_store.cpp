#include "engine/prefs/preference_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
// Stamped into the file header so a stranger's SQLite file is never taken for ours.
constexpr int kApplicationId = 0x53435950;  // "SCYP"
constexpr int kSchemaVersion = 1;

// fval is ANY in a STRICT table: REAL affinity would store integral reals as integers and turn -0.0
// into 0.0. STRICT also makes SQLite refuse any value of the wrong storage class on write.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, "
    "fval ANY, sval TEXT) STRICT";

struct Column {
  const char* name;
  const char* type;
};
constexpr Column kColumns[] = {
    {"key", "TEXT"}, {"type", "INTEGER"}, {"ival", "INTEGER"}, {"fval", "ANY"}, {"sval", "TEXT"}};

// A companion SQLite keeps beside the database; it belongs to the file and moves with it.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// Long enough to ride out another connection's brief lock, short enough not to stall a frame.
constexpr int kBusyTimeoutMs = 25;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct RawStatementDeleter {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, RawStatementDeleter>;

std::string ErrorOf(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  return msg && *msg ? msg : sqlite3_errstr(rc);
}

RawStatement Prepare(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db, rc);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return RawStatement(stmt);
}

// Runs a statement returning one integer (a pragma or count).
bool QueryInt(sqlite3* db, const char* sql, sqlite3_int64* out, std::string* error) {
  RawStatement stmt = Prepare(db, sql, error);
  if (!stmt) return false;
  int rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) {
    *error = rc == SQLITE_DONE ? std::string("no result from ") + sql : ErrorOf(db, rc);
    return false;
  }
  *out = sqlite3_column_int64(stmt.get(), 0);
  return true;
}

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  *error = msg ? msg : ErrorOf(db, rc);
  sqlite3_free(msg);
  return false;
}

std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col))) : std::string();
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Reasons and keys go into a single log line: control bytes are shown escaped, leading breaks dropped.
std::string OneLine(std::string_view text) {
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Never replaces an existing `to`: a moved-aside file must not land on an earlier one.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // Filesystems without RENAME_NOREPLACE: the caller checked `to` is free just before.
  if (PathExists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// SQLite runs its crash recovery on any journal or WAL beside a file it opens, even one whose own
// header is junk, and may delete them; a file that is not SQLite at all is turned away before that so
// its companions are moved aside untouched.
bool LooksLikeSqlite(const std::string& path, std::string* reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return false;
  }
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: the first 16 bytes of the file
  char header[100];
  size_t got = 0;
  while (got < sizeof header) {
    ssize_t n = ::read(fd, header + got, sizeof header - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got == 0) return true;  // zero length: SQLite takes it as an empty database
  if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    *reason = "file is not a database";
    return false;
  }
  return true;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Renames `path` and its companions to the first free "<path>.bad-<stamp>[-N]".
bool MoveAside(const std::string& path, std::string* moved, std::string* error) {
  const std::string base = path + ".bad-" + TimeStamp();
  for (int n = 1; n <= 1000; ++n) {
    std::string target = n == 1 ? base : base + "-" + std::to_string(n);
    bool taken = PathExists(target);
    for (const char* suffix : kCompanions) taken = taken || PathExists(target + suffix);
    if (taken) continue;
    int err = RenameNoReplace(path, target);
    if (err == EEXIST) continue;
    if (err != 0) {
      *error = std::strerror(err);
      return false;
    }
    for (const char* suffix : kCompanions) {
      if (!PathExists(path + suffix)) continue;
      err = RenameNoReplace(path + suffix, target + suffix);
      if (err != 0) {
        *error = "moved the file to " + target + " but not its " + suffix + " file: " + std::strerror(err);
        return false;
      }
    }
    *moved = std::move(target);
    return true;
  }
  *error = "no free name next to " + base;
  return false;
}

}  // namespace

// Opening is a sequence of checks that only read; nothing is written to a file until it has passed all
// of them, so a file that fails is moved aside exactly as it was found.
class PreferenceStoreOpener {
 public:
  enum class Verdict { Ok, Bad, Unwritable };

  struct Attempt {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    Db db;
    PreferenceStore::SlotMap slots;
  };

  static Attempt TryOpen(const std::string& path, bool existed) {
    Attempt a;
    std::string error;
    if (existed && !LooksLikeSqlite(path, &error)) return Fail(std::move(a), Verdict::Bad, error);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    a.db.reset(raw);
    if (rc != SQLITE_OK) return Fail(std::move(a), existed ? Verdict::Bad : Verdict::Unwritable, ErrorOf(raw, rc));
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing the last connection to a WAL database checkpoints it, which would rewrite a file we are
    // about to move aside; keep it off until the file has passed.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) return Fail(std::move(a), Verdict::Unwritable, "the file is read-only");

    sqlite3_int64 app_id = 0, version = 0, objects = 0;
    if (!QueryInt(db, "PRAGMA application_id", &app_id, &error) ||
        !QueryInt(db, "PRAGMA user_version", &version, &error) ||
        !QueryInt(db, "SELECT count(*) FROM sqlite_schema", &objects, &error)) {
      return Fail(std::move(a), Verdict::Bad, error);
    }

    if (app_id == 0 && version == 0 && objects == 0) {
      // A zero-length or never-used file: make it ours.
      std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateSchema + "; PRAGMA application_id = " +
                           std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                           std::to_string(kSchemaVersion) + "; COMMIT;";
      if (!Exec(db, create.c_str(), &error)) {
        std::string ignored;
        Exec(db, "ROLLBACK", &ignored);
        return Fail(std::move(a), Verdict::Unwritable, error);
      }
    } else {
      if (app_id != kApplicationId) {
        return Fail(std::move(a), Verdict::Bad,
                    "not a preference store: application_id is " + std::to_string(app_id));
      }
      if (version != kSchemaVersion) {
        return Fail(std::move(a), Verdict::Bad,
                    "schema version " + std::to_string(version) + ", this build reads " +
                        std::to_string(kSchemaVersion));
      }
      if (!CheckIntegrity(db, &error) || !CheckColumns(db, &error)) {
        return Fail(std::move(a), Verdict::Bad, error);
      }
      if (!Load(db, &a.slots, &error)) return Fail(std::move(a), Verdict::Bad, error);
    }

    // WAL: a flush appends to one file and syncs it once, and another connection reading the file (a
    // tool, a test) never blocks it. synchronous=FULL syncs that append before COMMIT returns, so a
    // flush that returned true survives a power cut as well as a crash.
    if (!Exec(db, "PRAGMA journal_mode = WAL", &error) || !Exec(db, "PRAGMA synchronous = FULL", &error)) {
      return Fail(std::move(a), Verdict::Unwritable, error);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return a;
  }

  static bool PrepareStatements(PreferenceStore& store, std::string* error) {
    struct {
      PreferenceStore::Statement* slot;
      const char* sql;
    } const statements[] = {
        {&store.begin_, "BEGIN IMMEDIATE"},
        {&store.commit_, "COMMIT"},
        {&store.rollback_, "ROLLBACK"},
        {&store.upsert_,
         "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
         "fval = excluded.fval, sval = excluded.sval"},
        {&store.delete_one_, "DELETE FROM prefs WHERE key = ?1"},
        {&store.delete_all_, "DELETE FROM prefs"},
    };
    for (const auto& s : statements) {
      sqlite3_stmt* stmt = nullptr;
      int rc = sqlite3_prepare_v3(store.db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
      if (rc != SQLITE_OK) {
        *error = ErrorOf(store.db_, rc);
        sqlite3_finalize(stmt);
        return false;
      }
      s.slot->reset(stmt);
    }
    return true;
  }

 private:
  static Attempt Fail(Attempt a, Verdict verdict, std::string reason) {
    a.verdict = verdict;
    a.reason = std::move(reason);
    a.slots.clear();
    return a;
  }

  static bool CheckIntegrity(sqlite3* db, std::string* error) {
    RawStatement stmt = Prepare(db, "PRAGMA integrity_check(1)", error);
    if (!stmt) return false;
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) {
      *error = ErrorOf(db, rc);
      return false;
    }
    std::string result = ColumnText(stmt.get(), 0);
    if (result == "ok") return true;
    // The report names the schema on a line of its own before the first problem.
    const std::string banner = "*** in database main ***";
    if (result.rfind(banner, 0) == 0) result.erase(0, banner.size());
    *error = "integrity check: " + OneLine(result);
    return false;
  }

  static bool CheckColumns(sqlite3* db, std::string* error) {
    RawStatement stmt = Prepare(db, "PRAGMA table_info(prefs)", error);
    if (!stmt) return false;
    std::string found;
    bool matches = true;
    size_t count = 0;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      std::string name = ColumnText(stmt.get(), 1);
      std::string type = ColumnText(stmt.get(), 2);
      bool pk = sqlite3_column_int(stmt.get(), 5) != 0;
      found += (found.empty() ? "" : ", ") + name;
      if (count >= std::size(kColumns) || !SameWord(name, kColumns[count].name) ||
          !SameWord(type, kColumns[count].type) || pk != (count == 0)) {
        matches = false;
      }
      ++count;
    }
    if (rc != SQLITE_DONE) {
      *error = ErrorOf(db, rc);
      return false;
    }
    if (count == 0) {
      *error = "no prefs table";
      return false;
    }
    if (!matches || count != std::size(kColumns)) {
      *error = "table prefs has columns (" + found + ")";
      return false;
    }
    return true;
  }

  static bool Load(sqlite3* db, PreferenceStore::SlotMap* slots, std::string* error) {
    RawStatement stmt = Prepare(db, "SELECT key, type, ival, fval, sval FROM prefs", error);
    if (!stmt) return false;
    sqlite3_stmt* s = stmt.get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      std::string key = ColumnText(s, 0);
      PreferenceStore::Slot slot;
      const sqlite3_int64 type = sqlite3_column_int64(s, 1);
      bool ok = sqlite3_column_type(s, 0) == SQLITE_TEXT && sqlite3_column_type(s, 1) == SQLITE_INTEGER;
      if (ok && type == static_cast<int>(PrefType::Int)) {
        const sqlite3_int64 v = sqlite3_column_int64(s, 2);
        ok = sqlite3_column_type(s, 2) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
             v <= std::numeric_limits<int>::max();
        slot.type = PrefType::Int;
        slot.intValue = static_cast<int>(v);
      } else if (ok && type == static_cast<int>(PrefType::Float)) {
        // NaN has no SQLite REAL; it is written as NULL.
        const int col = sqlite3_column_type(s, 3);
        ok = col == SQLITE_FLOAT || col == SQLITE_NULL;
        slot.type = PrefType::Float;
        slot.floatValue = col == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                             : static_cast<float>(sqlite3_column_double(s, 3));
      } else if (ok && type == static_cast<int>(PrefType::String)) {
        ok = sqlite3_column_type(s, 4) == SQLITE_TEXT;
        slot.type = PrefType::String;
        slot.stringValue = ColumnText(s, 4);
      } else {
        ok = false;
      }
      if (!ok) {
        *error = "unexpected value for key \"" + OneLine(key) + "\"";
        return false;
      }
      slots->emplace(std::move(key), std::move(slot));
    }
    if (rc != SQLITE_DONE) {
      *error = ErrorOf(db, rc);
      return false;
    }
    return true;
  }
};

void PreferenceStore::StatementDeleter::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() { Close(); }

void PreferenceStore::Close() {
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  upsert_.reset();
  delete_one_.reset();
  delete_all_.reset();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& dir, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot use save directory " + dir + ": " + reason;
    return std::unique_ptr<PreferenceStore>();
  };
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(ec.message());
  if (!fs::is_directory(dir, ec)) return fail("not a directory");
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));

  const std::string path = (fs::path(dir) / kFileName).string();
  using Opener = PreferenceStoreOpener;
  Opener::Attempt attempt = Opener::TryOpen(path, PathExists(path));
  std::string notice;
  if (attempt.verdict == Opener::Verdict::Bad) {
    attempt.db.reset();  // the file must be closed before it is renamed
    std::string moved, move_error;
    if (!MoveAside(path, &moved, &move_error)) {
      return fail(path + " could not be read (" + attempt.reason + ") and could not be moved aside: " +
                  move_error);
    }
    notice = "Preference store " + path + " could not be read (" + attempt.reason + "); kept it as " + moved +
             " and started fresh";
    Log(notice);
    attempt = Opener::TryOpen(path, false);
  }
  if (attempt.verdict != Opener::Verdict::Ok) return fail("cannot create " + path + ": " + attempt.reason);

  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = path;
  store->notice_ = std::move(notice);
  store->slots_ = std::move(attempt.slots);
  store->db_ = attempt.db.release();
  std::string prepare_error;
  if (!Opener::PrepareStatements(*store, &prepare_error)) return fail(path + ": " + prepare_error);
  return store;
}

const PreferenceStore::Slot* PreferenceStore::Find(std::string_view key) const {
  auto it = slots_.find(key);
  return it != slots_.end() && it->second.present ? &it->second : nullptr;
}

PreferenceStore::Slot& PreferenceStore::Touch(std::string_view key) {
  auto it = slots_.lower_bound(key);
  if (it == slots_.end() || it->first != key) it = slots_.emplace_hint(it, std::string(key), Slot{});
  if (!it->second.pending) {
    it->second.pending = true;
    pending_.push_back(it);
  }
  it->second.present = true;
  return it->second;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
  Slot& slot = Touch(key);
  slot.type = PrefType::Int;
  slot.intValue = value;
  slot.floatValue = 0.f;
  slot.stringValue.clear();
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  Slot& slot = Touch(key);
  slot.type = PrefType::Float;
  slot.intValue = 0;
  slot.floatValue = value;
  slot.stringValue.clear();
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Slot& slot = Touch(key);
  slot.type = PrefType::String;
  slot.intValue = 0;
  slot.floatValue = 0.f;
  slot.stringValue.assign(value);
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
  const Slot* slot = Find(key);
  return slot && slot->type == PrefType::Int ? slot->intValue : def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
  const Slot* slot = Find(key);
  return slot && slot->type == PrefType::Float ? slot->floatValue : def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
  const Slot* slot = Find(key);
  return slot && slot->type == PrefType::String ? slot->stringValue : std::string(def);
}

bool PreferenceStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<PrefType> PreferenceStore::TypeOf(std::string_view key) const {
  const Slot* slot = Find(key);
  if (!slot) return std::nullopt;
  return slot->type;
}

void PreferenceStore::DeleteKey(std::string_view key) {
  auto it = slots_.find(key);
  if (it == slots_.end() || !it->second.present) return;
  Slot& slot = Touch(key);
  slot.present = false;
  slot.stringValue.clear();
}

void PreferenceStore::DeleteAll() {
  // Covers every key the file holds, so the per-key changes and deletions before it are moot.
  pending_.clear();
  slots_.clear();
  clear_all_pending_ = true;
}

size_t PreferenceStore::PendingCount() const { return pending_.size() + (clear_all_pending_ ? 1 : 0); }

bool PreferenceStore::WritePending() {
  std::string reason;
  auto step = [&](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && reason.empty()) reason = ErrorOf(db_, rc);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  };

  bool ok = step(begin_.get());
  if (ok && clear_all_pending_) ok = step(delete_all_.get());
  for (size_t i = 0; ok && i < pending_.size(); ++i) {
    const std::string& key = pending_[i]->first;
    const Slot& slot = pending_[i]->second;
    sqlite3_stmt* stmt = slot.present ? upsert_.get() : delete_one_.get();
    // The key and value outlive the step, so SQLite need not copy them.
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (slot.present) {
      sqlite3_bind_int(stmt, 2, static_cast<int>(slot.type));
      switch (slot.type) {
        case PrefType::Int:
          sqlite3_bind_int(stmt, 3, slot.intValue);
          break;
        case PrefType::Float:
          if (!std::isnan(slot.floatValue)) sqlite3_bind_double(stmt, 4, slot.floatValue);
          break;
        case PrefType::String:
          sqlite3_bind_text64(stmt, 5, slot.stringValue.data(), slot.stringValue.size(), SQLITE_STATIC,
                              SQLITE_UTF8);
          break;
      }
    }
    ok = step(stmt);
  }
  if (ok) ok = step(commit_.get());
  if (!ok) {
    if (!sqlite3_get_autocommit(db_)) step(rollback_.get());
    Log("Preference store " + path_ + " could not be saved (" + reason + "); kept " +
        std::to_string(PendingCount()) + " pending changes for the next flush");
  }
  return ok;
}

void PreferenceStore::ForgetPending() {
  for (SlotMap::iterator it : pending_) {
    if (it->second.present) {
      it->second.pending = false;
    } else {
      slots_.erase(it);
    }
  }
  pending_.clear();
  clear_all_pending_ = false;
}

bool PreferenceStore::Flush() {
  if (pending_.empty() && !clear_all_pending_) return true;
  if (db_ && !WritePending()) return false;
  ForgetPending();
  return true;
}

std::vector<PrefEntry> PreferenceStore::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(slots_.size());
  for (const auto& [key, slot] : slots_) {
    if (!slot.present) continue;
    PrefEntry& e = out.emplace_back();
    e.key = key;
    e.type = slot.type;
    e.intValue = slot.intValue;
    e.floatValue = slot.floatValue;
    e.stringValue = slot.stringValue;
  }
  return out;
}

namespace {
PreferenceStore*& CurrentStore() {
  static PreferenceStore* current = nullptr;
  return current;
}
}  // namespace

PreferenceStore* PreferenceStore::Current() {
  static PreferenceStore fallback;
  PreferenceStore* current = CurrentStore();
  return current ? current : &fallback;
}

void PreferenceStore::SetCurrent(PreferenceStore* store) { CurrentStore() = store; }

}  // namespace engine
