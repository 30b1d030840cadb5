#pragma once
// The engine's one log call. Lines have no levels; the game's quoted lines are behaviour, so sinks get
// exactly the text they were given.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
};

// Writes every line to a file, flushed per line so a crash loses nothing already logged.
class FileLogSink final : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  bool ok() const { return file_ != nullptr; }
  void Write(std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
};

class StderrLogSink final : public LogSink {
 public:
  void Write(std::string_view line) override;
};

// Keeps every line; tests and the automation driver read it back.
class MemoryLogSink final : public LogSink {
 public:
  void Write(std::string_view line) override { lines_.emplace_back(line); }
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view line) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

// Sinks are not owned; whoever adds one removes it before it dies.
void AddLogSink(LogSink* sink);
void RemoveLogSink(LogSink* sink);

void Log(std::string_view line);

}  // namespace engine
