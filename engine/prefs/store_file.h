#pragma once
// The store's file: the checks a file must pass before it is used, moving a bad one aside, and the
// rotating backups a damaged store is recovered from.
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/sqlite_util.h"

namespace engine::prefs_detail {

enum class Verdict {
  Ok,
  Bad,         // not a store we can read: kept aside, and the game starts from a backup or fresh
  Unwritable,  // a sound file, or none, that this process may not use: nothing is moved
};

struct OpenAttempt {
  Verdict verdict = Verdict::Ok;
  std::string reason;
  Db db;
  std::vector<PrefEntry> entries;
};

// Opening is a sequence of checks that only read; nothing is written to a file until it has passed all
// of them, so a file that fails is moved aside exactly as it was found. `readOnly` never writes at all.
OpenAttempt TryOpen(const std::string& path, bool existed, bool readOnly);

bool PathExists(const std::string& path);
// One line when `path` or a companion of it exists and is not a regular file (a FIFO, a socket, a
// device, but not a directory): opening one could block for ever or read what is not ours. Empty
// otherwise.
std::string SpecialFileReason(const std::string& path);
// Renames `path` and its companions to the first free "<path>.bad-<stamp>[-N]".
bool MoveAside(const std::string& path, std::string* moved, std::string* error);

// The backups beside `path`, newest first: "<path>.backup-1", -2, ...
std::vector<std::string> BackupsOf(const std::string& path);
// Copies the newest backup that opens and passes every check to `path` (which must be free). Returns
// false when none does; otherwise *used names it and *age says how old it is ("3 min").
bool RestoreNewestBackup(const std::string& path, std::string* used, std::string* age);

}  // namespace engine::prefs_detail
