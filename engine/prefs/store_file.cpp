#include "engine/prefs/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

namespace engine::prefs_detail {
namespace {

namespace fs = std::filesystem;

// Stamped into the file header so a stranger's SQLite file is never taken for ours.
constexpr int kApplicationId = 0x53435950;  // "SCYP"
constexpr int kSchemaVersion = 1;
// Backups looked at on recovery, whatever the current setting keeps.
constexpr int kMaxBackupsScanned = 16;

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

bool Denied(int err) { return err == EACCES || err == EPERM; }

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

enum class Header { Sqlite, Empty, Foreign, Denied, Error };

// SQLite runs its crash recovery on any journal or WAL beside a file it opens, even one whose own
// header is junk, and may delete them; a file that is not SQLite at all is turned away before that so
// its companions are moved aside untouched.
Header ReadHeader(const std::string& path, std::string* reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    *reason = std::strerror(err);
    return Denied(err) ? Header::Denied : Header::Error;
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
      return Header::Error;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (got == 0) return Header::Empty;  // zero length: SQLite takes it as an empty database
  if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    *reason = "file is not a database";
    return Header::Foreign;
  }
  return Header::Sqlite;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

OpenAttempt Fail(OpenAttempt a, Verdict verdict, std::string reason) {
  a.verdict = verdict;
  a.reason = std::move(reason);
  a.entries.clear();
  return a;
}

bool CheckIntegrity(sqlite3* db, std::string* error) {
  Statement stmt = Prepare(db, "PRAGMA integrity_check(1)", error);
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

bool CheckColumns(sqlite3* db, std::string* error) {
  Statement stmt = Prepare(db, "PRAGMA table_info(prefs)", error);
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

bool Load(sqlite3* db, std::vector<PrefEntry>* entries, std::string* error) {
  Statement stmt = Prepare(db, "SELECT key, type, ival, fval, sval FROM prefs", error);
  if (!stmt) return false;
  sqlite3_stmt* s = stmt.get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    PrefEntry e;
    e.key = ColumnText(s, 0);
    const sqlite3_int64 type = sqlite3_column_int64(s, 1);
    bool ok = sqlite3_column_type(s, 0) == SQLITE_TEXT && sqlite3_column_type(s, 1) == SQLITE_INTEGER;
    if (ok && type == static_cast<int>(PrefType::Int)) {
      const sqlite3_int64 v = sqlite3_column_int64(s, 2);
      ok = sqlite3_column_type(s, 2) == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
           v <= std::numeric_limits<int>::max();
      e.type = PrefType::Int;
      e.intValue = static_cast<int>(v);
    } else if (ok && type == static_cast<int>(PrefType::Float)) {
      // NaN has no SQLite REAL; it is written as NULL.
      const int col = sqlite3_column_type(s, 3);
      ok = col == SQLITE_FLOAT || col == SQLITE_NULL;
      e.type = PrefType::Float;
      e.floatValue = col == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                        : static_cast<float>(sqlite3_column_double(s, 3));
    } else if (ok && type == static_cast<int>(PrefType::String)) {
      ok = sqlite3_column_type(s, 4) == SQLITE_TEXT;
      e.type = PrefType::String;
      e.stringValue = ColumnText(s, 4);
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "unexpected value for key \"" + OneLine(e.key) + "\"";
      return false;
    }
    entries->push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) {
    *error = ErrorOf(db, rc);
    return false;
  }
  return true;
}

sqlite3* OpenReadOnlyConnection(const std::string& path, int* rc) {
  sqlite3* raw = nullptr;
  *rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  if (*rc == SQLITE_OK) {
    // A WAL file in a directory we may not write cannot get its shared-memory file; nobody can write
    // such a store either, so it is read as it stands.
    sqlite3_int64 probe = 0;
    std::string ignored;
    if (QueryInt(raw, "SELECT count(*) FROM sqlite_schema", &probe, &ignored)) return raw;
    sqlite3_close_v2(raw);
    raw = nullptr;
    char* uri = sqlite3_mprintf("file:%s?immutable=1", path.c_str());
    *rc = sqlite3_open_v2(uri, &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_free(uri);
  }
  return raw;
}

}  // namespace

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string SpecialFileReason(const std::string& path) {
  auto check = [](const std::string& p) -> std::string {
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0) return {};  // missing (or a dangling link): nothing to block on
    // A directory cannot block a read; it is moved aside like any other file that is not a store.
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return {};
    const char* kind = S_ISFIFO(st.st_mode) ? "a FIFO" : S_ISSOCK(st.st_mode) ? "a socket" : "a device";
    return p + " is " + std::string(kind) + ", not a regular file";
  };
  if (std::string r = check(path); !r.empty()) return r;
  for (const char* suffix : kCompanions)
    if (std::string r = check(path + suffix); !r.empty()) return r;
  return {};
}

OpenAttempt TryOpen(const std::string& path, bool existed, bool readOnly) {
  OpenAttempt a;
  std::string error;
  if (existed) {
    switch (ReadHeader(path, &error)) {
      case Header::Sqlite:
      case Header::Empty: break;
      case Header::Denied: return Fail(std::move(a), Verdict::Unwritable, error);
      case Header::Foreign:
      case Header::Error: return Fail(std::move(a), Verdict::Bad, error);
    }
  }
  sqlite3* raw = nullptr;
  int rc = SQLITE_OK;
  if (readOnly) {
    raw = OpenReadOnlyConnection(path, &rc);
  } else {
    rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  a.db.reset(raw);
  if (rc != SQLITE_OK) {
    const bool denied = ::access(path.c_str(), R_OK | W_OK) != 0 && Denied(errno);
    return Fail(std::move(a), existed && !denied && !readOnly ? Verdict::Bad : Verdict::Unwritable, ErrorOf(raw, rc));
  }
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Closing the last connection to a WAL database checkpoints it, which would rewrite a file we are
  // about to move aside; keep it off until the file has passed.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1)
    return Fail(std::move(a), Verdict::Unwritable, "the file is read-only");

  sqlite3_int64 app_id = 0, version = 0, objects = 0;
  if (!QueryInt(db, "PRAGMA application_id", &app_id, &error) ||
      !QueryInt(db, "PRAGMA user_version", &version, &error) ||
      !QueryInt(db, "SELECT count(*) FROM sqlite_schema", &objects, &error)) {
    return Fail(std::move(a), Verdict::Bad, error);
  }

  if (app_id == 0 && version == 0 && objects == 0) {
    if (readOnly) return a;  // a never-used file holds nothing
    // A zero-length or never-used file: make it ours, in WAL from the start. Neither the switch nor
    // the schema is synced: they give a file that holds nothing. A crash that tears the header leaves a
    // file that is moved aside and made again at the next start; one that loses the schema's append
    // (WAL frames are checksummed in a chain, so it is lost whole) leaves a never-used file that is
    // simply made again. The first flush syncs the WAL, the schema's frames with its own, before it
    // returns, so nothing a flush reported written depends on this append.
    if (!Exec(db, "PRAGMA synchronous = OFF", &error) || !Exec(db, "PRAGMA journal_mode = WAL", &error))
      return Fail(std::move(a), Verdict::Unwritable, error);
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
      return Fail(std::move(a), Verdict::Bad, "not a preference store: application_id is " + std::to_string(app_id));
    }
    if (version != kSchemaVersion) {
      return Fail(std::move(a), Verdict::Bad,
                  "schema version " + std::to_string(version) + ", this build reads " + std::to_string(kSchemaVersion));
    }
    if (!CheckIntegrity(db, &error) || !CheckColumns(db, &error)) return Fail(std::move(a), Verdict::Bad, error);
    if (!Load(db, &a.entries, &error)) return Fail(std::move(a), Verdict::Bad, error);
  }
  if (readOnly) return a;

  // WAL: a flush appends to one file and syncs it once, and another connection reading the file (a
  // tool, a test) never blocks it. synchronous=FULL syncs that append before COMMIT returns, so a
  // flush that returned true survives a power cut as well as a crash.
  if (!Exec(db, "PRAGMA journal_mode = WAL", &error) || !Exec(db, "PRAGMA synchronous = FULL", &error)) {
    return Fail(std::move(a), Verdict::Unwritable, error);
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return a;
}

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

std::vector<std::string> BackupsOf(const std::string& path) {
  std::vector<std::string> out;
  for (int n = 1; n <= kMaxBackupsScanned; ++n) {
    std::string name = path + ".backup-" + std::to_string(n);
    if (PathExists(name)) out.push_back(std::move(name));
  }
  return out;
}

bool RestoreNewestBackup(const std::string& path, std::string* used, std::string* age) {
  for (const std::string& backup : BackupsOf(path)) {
    if (!SpecialFileReason(backup).empty()) continue;
    {
      OpenAttempt check = TryOpen(backup, true, true);
      if (check.verdict != Verdict::Ok) continue;
    }
    const std::string tmp = path + ".restoring";
    std::error_code ec;
    fs::remove(tmp, ec);
    if (!fs::copy_file(backup, tmp, ec) || ec) continue;
    fs::rename(tmp, path, ec);
    if (ec) {
      fs::remove(tmp, ec);
      continue;
    }
    *used = backup;
    struct stat st{};
    long seconds = 0;
    if (::stat(backup.c_str(), &st) == 0) seconds = std::max<long>(0, static_cast<long>(std::time(nullptr) - st.st_mtime));
    *age = seconds < 120 ? std::to_string(seconds) + " s"
           : seconds < 2 * 3600 ? std::to_string(seconds / 60) + " min"
                                : std::to_string(seconds / 3600) + " h";
    return true;
  }
  return false;
}

}  // namespace engine::prefs_detail
