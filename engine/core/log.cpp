/*
 * Hands each logged line to every registered sink, in the order the sinks were added.
 */
#include "engine/core/log.h"

#include <algorithm>

namespace engine {
namespace {
// A function-local static is built on first use, so a sink added during static initialisation
// elsewhere still finds the list.
std::vector<LogSink*>& Sinks() {
  static std::vector<LogSink*> sinks;
  return sinks;
}
}  // namespace

FileLogSink::FileLogSink(const std::string& path) { file_ = std::fopen(path.c_str(), "a"); }

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

void FileLogSink::Write(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void StderrLogSink::Write(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

bool MemoryLogSink::Contains(std::string_view line) const {
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void AddLogSink(LogSink* sink) {
  auto& s = Sinks();
  // Adding a sink twice keeps one entry; otherwise each line would reach it twice, though one
  // RemoveLogSink drops all entries.
  if (std::find(s.begin(), s.end(), sink) == s.end()) s.push_back(sink);
}

void RemoveLogSink(LogSink* sink) {
  auto& s = Sinks();
  s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Log(std::string_view line) {
  for (LogSink* sink : Sinks()) sink->Write(line);
}

}  // namespace engine
