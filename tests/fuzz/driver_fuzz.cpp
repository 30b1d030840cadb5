// Fuzz target: driver command lines. Each input is split into lines and every line goes to one running
// game's driver; whatever comes in, each line must get an answer and nothing may crash. Long steps are
// cut short so a run explores commands, not frames.
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "content/driver.h"
#include "content/game_host.h"

namespace {

struct Game {
  Game() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "fuzz-driver-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data()) ? tmpl : std::filesystem::temp_directory_path().string() + "/fuzz-driver";
    content::HostConfig cfg;
    cfg.saveDir = dir;
    std::string error;
    if (!host.Start(cfg, &error)) std::abort();
    driver = std::make_unique<content::Driver>(host);
  }
  std::string dir;
  content::GameHost host;
  std::unique_ptr<content::Driver> driver;
};

std::string Tamed(const std::string& line) {
  auto cmd = nlohmann::json::parse(line, nullptr, false);
  if (cmd.is_object() && cmd.contains("frames") && cmd["frames"].is_number() && cmd["frames"].get<double>() > 5) {
    cmd["frames"] = 5;
    return cmd.dump();
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game* game = [] {
    static std::string dir;
    Game* g = new Game();  // one game for the whole run; it is never torn down
    dir = g->dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return g;
  }();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    if (line.find("\"quit\"") == std::string::npos) {  // a quit would end the one session
      const std::string answer = game->driver->Handle(Tamed(line));
      if (answer.empty() || answer.front() != '{') std::abort();
    }
    start = end + 1;
  }
  return 0;
}
