#pragma once
// Small owning wrappers and helpers around the SQLite C API, shared by the store's opener and writer.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace engine::prefs_detail {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string ErrorOf(sqlite3* db, int rc);
Statement Prepare(sqlite3* db, const char* sql, std::string* error);
// A statement kept for the connection's life.
Statement PreparePersistent(sqlite3* db, const char* sql, std::string* error);
// Runs a statement returning one integer (a pragma or count).
bool QueryInt(sqlite3* db, const char* sql, sqlite3_int64* out, std::string* error);
bool Exec(sqlite3* db, const char* sql, std::string* error);
std::string ColumnText(sqlite3_stmt* stmt, int col);
bool SameWord(std::string_view a, std::string_view b);
// Reasons and keys go into a single log line: control bytes are shown escaped, leading breaks dropped.
std::string OneLine(std::string_view text);

}  // namespace engine::prefs_detail
