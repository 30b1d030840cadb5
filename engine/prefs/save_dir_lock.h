#pragma once
// One running game per save dir: an exclusive lock on "<dir>/prefs.lock", held for the process's life.
// The kernel drops the lock when its process dies however it dies, so a lock left by a crashed game is
// simply taken over; the file only carries the holder's pid for the message.
#include <memory>
#include <string>

namespace engine {

class SaveDirLock {
 public:
  // nullptr with one line in *error naming the dir (and the holder's pid) when another process holds it.
  static std::unique_ptr<SaveDirLock> Acquire(const std::string& dir, std::string* error);
  ~SaveDirLock();
  SaveDirLock(const SaveDirLock&) = delete;
  SaveDirLock& operator=(const SaveDirLock&) = delete;

 private:
  explicit SaveDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace engine
