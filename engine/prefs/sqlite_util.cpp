/*
 * Wraps SQLite calls so that failure comes back as a null statement or false, with the reason in
 * *error, which must not be null. Text helpers turn column values and messages into strings the
 * opener can compare or log.
 */
#include "engine/prefs/sqlite_util.h"

#include <cstdio>

namespace engine::prefs_detail {

std::string ErrorOf(sqlite3* db, int rc) {
  // Reads the connection's latest error, so call it before another SQLite call on `db` replaces
  // that; a null `db` or empty message falls back to the generic text for `rc`.
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  return msg && *msg ? msg : sqlite3_errstr(rc);
}

Statement Prepare(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db, rc);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return Statement(stmt);
}

Statement PreparePersistent(sqlite3* db, const char* sql, std::string* error) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    *error = ErrorOf(db, rc);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return Statement(stmt);
}

bool QueryInt(sqlite3* db, const char* sql, sqlite3_int64* out, std::string* error) {
  Statement stmt = Prepare(db, sql, error);
  if (!stmt) return false;
  int rc = sqlite3_step(stmt.get());
  // SQLITE_DONE means zero rows, not a failure, so the connection has no useful message for it.
  if (rc != SQLITE_ROW) {
    *error = rc == SQLITE_DONE ? std::string("no result from ") + sql : ErrorOf(db, rc);
    return false;
  }
  *out = sqlite3_column_int64(stmt.get(), 0);
  return true;
}

// Stops at the first failing statement; a BEGIN that already ran may stay open, hence TryOpen's
// ROLLBACK.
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
  // The length comes from SQLite, so embedded NULs survive; SQL NULL becomes an empty string.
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

std::string OneLine(std::string_view text) {
  while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
  std::string out;
  for (char c : text) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and get
    // escaped; a tab becomes \x09.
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

}  // namespace engine::prefs_detail
