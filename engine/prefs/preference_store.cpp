/*
 * Holds the preferences in memory and hands changes in batches to a writer that saves them to
 * prefs.db. Opening loads the file into slots_, which serves every read from then on. Setters and
 * DeleteKey mark slots through Touch, and Submit turns the marked ones into one batch. Flush waits
 * for the result, while RequestFlush returns at once and leaves it to PollWrites to report a
 * failure or recovery. A store without a writer, such as a read-only one or the fallback, saves
 * nothing.
 */
#include "engine/prefs/preference_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/core/log.h"
#include "engine/prefs/store_file.h"
#include "engine/prefs/store_writer.h"

namespace engine {

namespace fs = std::filesystem;
using prefs_detail::Verdict;

namespace {
constexpr const char* kFileName = "prefs.db";
}  // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& dir, std::string* error) {
  return OpenFile(dir, false, error);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenReadOnly(const std::string& dir, std::string* error) {
  return OpenFile(dir, true, error);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFile(const std::string& dir, bool readOnly,
                                                           std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = "Cannot use save directory " + dir + ": " + reason;
    return std::unique_ptr<PreferenceStore>();
  };
  std::error_code ec;
  if (!readOnly) fs::create_directories(dir, ec);
  if (ec) return fail(ec.message());
  if (!fs::is_directory(dir, ec)) return fail(readOnly && !fs::exists(dir, ec) ? "no such directory" : "not a directory");
  // Creating or renaming a file needs write and search permission on the directory itself, so this
  // is tested before the file is touched.
  if (!readOnly && ::access(dir.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));

  const std::string path = (fs::path(dir) / kFileName).string();
  if (std::string special = prefs_detail::SpecialFileReason(path); !special.empty()) return fail(special);

  std::unique_ptr<PreferenceStore> store(new PreferenceStore());
  store->path_ = path;
  store->read_only_ = readOnly;
  if (readOnly) {
    if (!prefs_detail::PathExists(path)) return store;  // nothing stored yet
    prefs_detail::OpenAttempt attempt = prefs_detail::TryOpen(path, true, true);
    // Read-only mode makes no repair: an unreadable file is reported and stays where it is.
    if (attempt.verdict != Verdict::Ok) return fail(path + " could not be read: " + attempt.reason);
    for (PrefEntry& e : attempt.entries) {
      Slot& slot = store->slots_[std::move(e.key)];
      slot = Slot{e.type, true, false, e.intValue, e.floatValue, std::move(e.stringValue)};
    }
    return store;
  }

  prefs_detail::OpenAttempt attempt = prefs_detail::TryOpen(path, prefs_detail::PathExists(path), false);
  std::string notice;
  // Only a Bad verdict leads to moving the file and trying a backup. Any other failure falls
  // through to the check below with the file left in place.
  if (attempt.verdict == Verdict::Bad) {
    attempt.db.reset();  // the file must be closed before it is renamed
    std::string moved, move_error;
    if (!prefs_detail::MoveAside(path, &moved, &move_error)) {
      return fail(path + " could not be read (" + attempt.reason + ") and could not be moved aside: " + move_error);
    }
    std::string backup, age;
    const bool restored = prefs_detail::RestoreNewestBackup(path, &backup, &age);
    notice = "Preference store " + path + " could not be read (" + attempt.reason + "); kept it as " + moved +
             (restored ? " and started from the backup " + backup + " of " + age + " ago" : " and started fresh");
    Log(notice);
    attempt = prefs_detail::TryOpen(path, restored, false);
    if (restored && attempt.verdict == Verdict::Bad) {
      // The copy went bad between its check and now; it is kept aside too, and the game starts fresh.
      attempt.db.reset();
      prefs_detail::MoveAside(path, &moved, &move_error);
      attempt = prefs_detail::TryOpen(path, false, false);
    }
  }
  if (attempt.verdict != Verdict::Ok) {
    if (prefs_detail::PathExists(path)) return fail("cannot open " + path + ": " + attempt.reason);
    return fail("cannot create " + path + ": " + attempt.reason);
  }

  store->notice_ = std::move(notice);
  for (PrefEntry& e : attempt.entries) {
    Slot& slot = store->slots_[std::move(e.key)];
    slot = Slot{e.type, true, false, e.intValue, e.floatValue, std::move(e.stringValue)};
  }
  std::string start_error;
  // The writer takes over the open database; later saves go through it alone.
  store->writer_ = prefs_detail::StoreWriter::Create(std::move(attempt.db), path, &start_error);
  if (!store->writer_) return fail(path + ": " + start_error);
  return store;
}

// A deleted key keeps its slot, with present false, until the deletion is handed over, so finding
// it in the map is not enough.
const PreferenceStore::Slot* PreferenceStore::Find(std::string_view key) const {
  auto it = slots_.find(key);
  return it != slots_.end() && it->second.present ? &it->second : nullptr;
}

// Gets or creates the slot and queues it once, however often it changes before the next flush.
// pending_ holds map iterators, which stay valid while other keys come and go. The slot comes back
// marked present, which DeleteKey then undoes.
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
  // The other types' fields are reset, so a key that changes type carries no old value into the
  // batch or Entries.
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
  // A key of another type reads as missing: for a stored float 2.5 this returns def, not 2.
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
  // The slot stays in the map as a marker, so the next batch can carry the deletion.
  slot.present = false;
  slot.stringValue.clear();
}

void PreferenceStore::DeleteAll() {
  // Covers every key the file holds, so the per-key changes and deletions before it are moot.
  pending_.clear();
  slots_.clear();
  // Keys set after this are queued as usual and travel in the same batch as the clear.
  clear_all_pending_ = true;
}

size_t PreferenceStore::PendingCount() const {
  // A DeleteAll counts as one change: followed by three new keys it gives 4, plus whatever the
  // writer has not written yet.
  return pending_.size() + (clear_all_pending_ ? 1 : 0) + (writer_ ? writer_->Unwritten() : 0);
}

void PreferenceStore::ForgetPending() {
  for (SlotMap::iterator it : pending_) {
    if (it->second.present) {
      it->second.pending = false;
    } else {
      // Erasing from the map invalidates this iterator only, and Touch queues each slot once, so
      // the rest of the loop is unaffected.
      slots_.erase(it);
    }
  }
  pending_.clear();
  clear_all_pending_ = false;
}

uint64_t PreferenceStore::AddFlushHook(std::function<void()> hook) {
  flush_hooks_.emplace_back(++next_hook_id_, std::move(hook));
  return next_hook_id_;
}

void PreferenceStore::RemoveFlushHook(uint64_t id) {
  std::erase_if(flush_hooks_, [id](const auto& h) { return h.first == id; });
}

// Runs the hooks first, so the values they set join this batch, then hands over the changes
// without waiting. The result is the ticket to wait for, or 0 when there is none.
uint64_t PreferenceStore::Submit() {
  // By index: a hook may add or remove hooks.
  for (size_t i = 0; i < flush_hooks_.size(); ++i) {
    // A copy, because a hook that adds or removes hooks could move or destroy the stored function
    // while it runs.
    auto hook = flush_hooks_[i].second;
    hook();
  }
  if (!writer_) {
    // With no writer the values just stay in memory; clearing the marks keeps the queue from
    // growing.
    ForgetPending();
    return 0;
  }
  if (pending_.empty() && !clear_all_pending_) {
    const uint64_t ticket = writer_->Resubmit();
    // A 0 must not replace the last real ticket, which WaitForWrites still needs.
    if (ticket) last_ticket_ = ticket;
    return ticket;
  }
  prefs_detail::PrefBatch batch;
  batch.clearAll = clear_all_pending_;
  for (SlotMap::iterator it : pending_) {
    const Slot& s = it->second;
    batch.changes.insert_or_assign(it->first,
                                   prefs_detail::PrefChange{s.present, s.type, s.intValue, s.floatValue, s.stringValue});
  }
  // Must follow the copying above, since it erases the deleted slots.
  ForgetPending();
  return last_ticket_ = writer_->Submit(std::move(batch));
}

// Waits for the last submitted batch only; changes made since then are neither sent nor covered by
// the result.
bool PreferenceStore::WaitForWrites() {
  if (!writer_) return true;
  return last_ticket_ == 0 || writer_->Wait(last_ticket_).ok;
}

void PreferenceStore::LogFailure(const std::string& reason) {
  Log("Preference store " + path_ + " could not be saved (" + reason + "); kept " + std::to_string(PendingCount()) +
      " pending changes for the next flush");
}

bool PreferenceStore::Flush() {
  // Nothing can be saved here, so success means there was nothing to save.
  if (read_only_) return pending_.empty() && !clear_all_pending_;
  const uint64_t ticket = Submit();
  if (!writer_ || ticket == 0) return true;
  prefs_detail::WriteOutcome outcome = writer_->Wait(ticket);
  // Marks the attempt as seen, so PollWrites does not report again what this call reports itself.
  seen_attempts_ = writer_->attemptsEnded();
  if (!outcome.ok) {
    LogFailure(outcome.error);
    seen_failures_ = outcome.failures;
    reported_failing_ = true;
    return false;
  }
  if (reported_failing_) Log("Preference store " + path_ + " saved again");
  reported_failing_ = false;
  return true;
}

void PreferenceStore::RequestFlush() {
  if (read_only_) return;
  if (batch_depth_ > 0) {
    batch_wants_flush_ = true;
    return;
  }
  Submit();
}

// While a batch is open, RequestFlush only leaves a note. Batches nest, and the end of the
// outermost one sends a single request: five requests inside two nested batches become one Submit.
// Flush is not held back.
PreferenceStore::FlushBatch::FlushBatch(PreferenceStore* store) : store_(store) {
  if (store_) ++store_->batch_depth_;
}

PreferenceStore::FlushBatch::~FlushBatch() {
  if (!store_ || --store_->batch_depth_ > 0) return;
  if (store_->batch_wants_flush_) {
    store_->batch_wants_flush_ = false;
    store_->RequestFlush();
  }
}

PreferenceStore::WriteStatus PreferenceStore::writeStatus() const {
  WriteStatus status;
  if (!writer_) return status;
  prefs_detail::WriteOutcome outcome = writer_->Last();
  status.failing = !outcome.ok;
  status.error = outcome.error;
  status.failures = outcome.failures;
  return status;
}

// True only when saving starts to fail or works again. Polled after each of the attempts fail,
// fail, ok, it returns true, false, true and logs twice.
bool PreferenceStore::PollWrites() {
  if (!writer_) return false;
  // Read before the outcome: an attempt that ends between the two raises the count again and is
  // looked at by the next poll.
  const uint64_t ended = writer_->attemptsEnded();
  if (ended == seen_attempts_) return false;
  seen_attempts_ = ended;
  prefs_detail::WriteOutcome outcome = writer_->Last();
  if (!outcome.ok && !reported_failing_) {
    LogFailure(outcome.error);
    reported_failing_ = true;
    seen_failures_ = outcome.failures;
    return true;
  }
  if (outcome.ok && reported_failing_) {
    Log("Preference store " + path_ + " saved again");
    reported_failing_ = false;
    return true;
  }
  return false;
}

void PreferenceStore::RequestBackup(int keep) {
  if (writer_) writer_->RequestBackup(keep);
}

std::string PreferenceStore::WaitForBackups() { return writer_ ? writer_->WaitForBackups() : std::string(); }

std::vector<PrefEntry> PreferenceStore::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(slots_.size());
  for (const auto& [key, slot] : slots_) {
    // Deleted keys that still await a flush are left out.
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
  // Has no path and no writer: values set before the app installs a store live in memory only and
  // are not carried over to it.
  static PreferenceStore fallback;
  PreferenceStore* current = CurrentStore();
  return current ? current : &fallback;
}

// Keeps only the pointer, so the store must outlive its time as current; nullptr brings the
// fallback back.
void PreferenceStore::SetCurrent(PreferenceStore* store) { CurrentStore() = store; }

}  // namespace engine
