#pragma once
// Child processes for tests of what survives a crash or another process: run a function in a forked
// child (optionally as an unprivileged user, so permission checks bite even when tests run as root),
// and a temporary directory that goes with its scope.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

// The user a root test drops to.
constexpr uid_t kNobody = 65534;

// Runs `body` in a forked child and returns its exit status (its return value), or 128 + signal when it
// was killed. The child never returns into the test program.
inline int RunInChild(const std::function<int()>& body, bool asNobody = false) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (asNobody && ::geteuid() == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(125);
    }
    const int code = body();
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

class TempDir {
 public:
  explicit TempDir(const std::string& tag = "scrapyard") {
    std::string tmpl = ::testing::TempDir() + tag + "-XXXXXX";
    char* made = ::mkdtemp(tmpl.data());
    EXPECT_NE(made, nullptr);
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& str() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace test_support
