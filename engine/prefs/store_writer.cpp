/*
 * Merges preference changes in memory and writes them to SQLite on a thread of its own. Submit
 * adds a batch to the single pending one and returns a ticket; Run takes that batch whole, writes
 * it in one transaction with the mutex released, then publishes the outcome that Wait and Last
 * read. A failed batch goes back under any newer changes and waits for the next Submit or
 * Resubmit. Backups run on the same thread when no write is due, so the two never overlap on the
 * connection.
 */
#include "engine/prefs/store_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine::prefs_detail {

namespace {

// 0 once the file's data is on the disk, else the errno.
int SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  while (::fdatasync(fd) != 0) {
    if (errno == EINTR) continue;
    err = errno;
    break;
  }
  ::close(fd);
  return err;
}

}  // namespace

// A later clear replaces this batch outright: {a=1} followed by clear plus {b=2} leaves clear plus
// {b=2}. Otherwise this batch's own clear flag survives and only repeated keys are overwritten.
void PrefBatch::Append(PrefBatch&& later) {
  if (later.clearAll) {
    *this = std::move(later);
    return;
  }
  for (auto& [key, change] : later.changes) changes.insert_or_assign(key, std::move(change));
}

StoreWriter::StoreWriter(Db db, std::string path) : db_(std::move(db)), path_(std::move(path)) {}

std::unique_ptr<StoreWriter> StoreWriter::Create(Db db, std::string path, std::string* error) {
  std::unique_ptr<StoreWriter> w(new StoreWriter(std::move(db), std::move(path)));
  struct {
    Statement* slot;
    const char* sql;
  } const statements[] = {
      {&w->begin_, "BEGIN IMMEDIATE"},
      {&w->commit_, "COMMIT"},
      {&w->rollback_, "ROLLBACK"},
      {&w->upsert_,
       "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
       "fval = excluded.fval, sval = excluded.sval"},
      {&w->delete_one_, "DELETE FROM prefs WHERE key = ?1"},
      {&w->delete_all_, "DELETE FROM prefs"},
  };
  for (const auto& s : statements) {
    *s.slot = PreparePersistent(w->db_.get(), s.sql, error);
    if (!*s.slot) return nullptr;
  }
  // Started last, so Run finds every statement prepared. After an earlier return there is no
  // thread, which is why the destructor tests joinable. The raw pointer stays valid because the
  // destructor joins before any member goes.
  w->thread_ = std::thread([raw = w.get()] { raw->Run(); });
  return w;
}

StoreWriter::~StoreWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Statements go before the connection they belong to.
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  upsert_.reset();
  delete_one_.reset();
  delete_all_.reset();
  db_.reset();
}

uint64_t StoreWriter::Submit(PrefBatch batch) {
  uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    unwritten_.Append(std::move(batch));
    // Tickets count requests, not attempts: if 4, 5 and 6 arrive while 3 is being written, one
    // attempt covers all three and sets attempted to 6.
    ticket = ++requested_;
  }
  wake_.notify_one();
  return ticket;
}

uint64_t StoreWriter::Resubmit() {
  uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    if (unwritten_.empty()) return 0;
    ticket = ++requested_;
  }
  wake_.notify_one();
  return ticket;
}

WriteOutcome StoreWriter::Wait(uint64_t ticket) {
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [&] { return outcome_.attempted >= ticket; });
  return outcome_;
}

WriteOutcome StoreWriter::Last() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

size_t StoreWriter::Unwritten() const {
  std::lock_guard lock(mutex_);
  return unwritten_.size() + in_flight_;
}

void StoreWriter::RequestBackup(int keep) {
  if (keep <= 0) return;
  {
    std::lock_guard lock(mutex_);
    backup_keep_ = keep;
    ++backups_requested_;
  }
  wake_.notify_one();
}

std::string StoreWriter::WaitForBackups() {
  std::unique_lock lock(mutex_);
  // The request count is read afresh at each wake, so a backup requested during the wait extends
  // it.
  ended_.wait(lock, [&] { return backups_done_ >= backups_requested_; });
  return backup_error_;
}

void StoreWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || requested_ > outcome_.attempted || backups_requested_ > backups_done_; });
    if (requested_ > outcome_.attempted) {
      const uint64_t ticket = requested_;
      PrefBatch work = std::move(unwritten_);
      unwritten_ = PrefBatch{};
      in_flight_ = work.size();
      // The disk work runs unlocked so that Submit can go on merging; in_flight_ keeps the taken
      // changes counted in Unwritten meanwhile.
      lock.unlock();
      std::string error;
      const bool ok = work.empty() || Write(work, &error);
      lock.lock();
      in_flight_ = 0;
      if (!ok) {
        // Kept for the next attempt, under whatever was handed over while this one ran.
        PrefBatch later = std::move(unwritten_);
        // If {a=1, b=2} fails while {b=3} arrives, the pending batch becomes {a=1, b=3}.
        unwritten_ = std::move(work);
        unwritten_.Append(std::move(later));
        ++outcome_.failures;
        outcome_.error = std::move(error);
      } else {
        outcome_.error.clear();
      }
      outcome_.ok = ok;
      // Advances after a failure too, so waiters are released and the loop sleeps instead of
      // retrying at once.
      outcome_.attempted = ticket;
      attempts_ended_.fetch_add(1, std::memory_order_release);
      ended_.notify_all();
      continue;
    }
    if (backups_requested_ > backups_done_) {
      const uint64_t asked = backups_requested_;
      const int keep = backup_keep_;
      lock.unlock();
      std::string error;
      Backup(keep, &error);
      lock.lock();
      backup_error_ = std::move(error);
      // Uses the count read before the copy: a request made during it may want newer data and gets
      // another run.
      backups_done_ = asked;
      ended_.notify_all();
      continue;
    }
    // Tested last, so requested writes and backups are attempted before the thread ends.
    if (stop_) return;
  }
}

bool StoreWriter::Write(const PrefBatch& batch, std::string* error) {
  sqlite3* db = db_.get();
  auto step = [&](sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    // Keeps the first error, so a failing rollback cannot hide the cause.
    if (rc != SQLITE_DONE && error->empty()) *error = ErrorOf(db, rc);
    sqlite3_reset(stmt);
    // Parameters left unbound are written as NULL; without this, an Int row could carry the text
    // of a String row written before it.
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
  };
  bool ok = step(begin_.get());
  if (ok && batch.clearAll) ok = step(delete_all_.get());
  for (auto it = batch.changes.begin(); ok && it != batch.changes.end(); ++it) {
    const std::string& key = it->first;
    const PrefChange& c = it->second;
    sqlite3_stmt* stmt = c.present ? upsert_.get() : delete_one_.get();
    // The key and value outlive the step, so SQLite need not copy them.
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (c.present) {
      sqlite3_bind_int(stmt, 2, static_cast<int>(c.type));
      switch (c.type) {
        case PrefType::Int:
          sqlite3_bind_int(stmt, 3, c.intValue);
          break;
        case PrefType::Float:
          // NaN has no SQLite REAL; it is written as NULL.
          if (!std::isnan(c.floatValue)) sqlite3_bind_double(stmt, 4, c.floatValue);
          break;
        case PrefType::String:
          sqlite3_bind_text64(stmt, 5, c.stringValue.data(), c.stringValue.size(), SQLITE_STATIC, SQLITE_UTF8);
          break;
      }
    }
    ok = step(stmt);
  }
  if (ok) ok = step(commit_.get());
  // Autocommit is on when BEGIN failed or SQLite has already rolled back by itself, as it may on a
  // full disk; ROLLBACK would then be an error of its own.
  if (!ok && !sqlite3_get_autocommit(db)) step(rollback_.get());
  return ok;
}

bool StoreWriter::Backup(int keep, std::string* error) {
  namespace fs = std::filesystem;
  const std::string tmp = path_ + ".backup-new";
  std::error_code ec;
  fs::remove(tmp, ec);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db dest(raw);
  if (rc != SQLITE_OK) {
    *error = ErrorOf(raw, rc);
    return false;
  }
  std::string ignored;
  // The copy is scratch until it is renamed into place, and a crash before that leaves only scratch
  // (removed by the next backup): a journal and syncs of its own would buy it nothing. It is synced
  // once, whole, before the rename instead, so a backup-N is always complete.
  Exec(dest.get(), "PRAGMA journal_mode = OFF", &ignored);
  Exec(dest.get(), "PRAGMA synchronous = OFF", &ignored);
  sqlite3_backup* b = sqlite3_backup_init(dest.get(), "main", db_.get(), "main");
  if (!b) {
    *error = ErrorOf(dest.get(), sqlite3_errcode(dest.get()));
    return false;
  }
  // -1 copies all pages in one call. Finish must follow whatever the step returned, since it frees
  // the backup object.
  rc = sqlite3_backup_step(b, -1);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errstr(rc);
    dest.reset();
    fs::remove(tmp, ec);
    return false;
  }
  // A copy is one self-contained file: no WAL beside it to lose when it is moved.
  Exec(dest.get(), "PRAGMA journal_mode = DELETE", &ignored);
  dest.reset();
  if (int err = SyncFile(tmp); err != 0) {
    *error = std::string("cannot sync ") + tmp + ": " + std::strerror(err);
    fs::remove(tmp, ec);
    return false;
  }
  auto name = [&](int n) { return path_ + ".backup-" + std::to_string(n); };
  fs::remove(name(keep), ec);
  // Highest number first, so each target has been vacated. With keep = 3, 3 is removed, 2 becomes
  // 3, 1 becomes 2 and the new copy takes 1. With keep = 1 the loop does not run.
  for (int n = keep - 1; n >= 1; --n) {
    if (fs::exists(name(n), ec)) fs::rename(name(n), name(n + 1), ec);
  }
  fs::rename(tmp, name(1), ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  return true;
}

}  // namespace engine::prefs_detail
