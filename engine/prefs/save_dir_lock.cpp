#include "engine/prefs/save_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

std::unique_ptr<SaveDirLock> SaveDirLock::Acquire(const std::string& dir, std::string* error) {
  const std::string path = (std::filesystem::path(dir) / "prefs.lock").string();
  // O_NOFOLLOW and no O_TRUNC: a link planted in its place is refused, and the pid of a live holder is
  // still there to be read.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    *error = "Cannot use save directory " + dir + ": cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    std::string holder;
    if (err == EWOULDBLOCK) {
      char buf[32] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) holder += buf[i];
    }
    ::close(fd);
    *error = err == EWOULDBLOCK
                 ? "Save directory " + dir + " is in use by another running game" +
                       (holder.empty() ? std::string() : " (pid " + holder + ")") + "; close that one first"
                 : "Cannot use save directory " + dir + ": cannot lock " + path + ": " + std::strerror(err);
    return nullptr;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds without the pid; only the message of a second game loses it.
  }
  return std::unique_ptr<SaveDirLock>(new SaveDirLock(fd));
}

SaveDirLock::~SaveDirLock() { ::close(fd_); }

}  // namespace engine
