// The whole game state after a seeded bot session, as one hash of every transform and every stored
// preference, against the value kept in tests/e2e/golden_state.txt. Two runs agreeing (the bot's report
// test) says the game is deterministic; this says it still plays exactly as it did when the value was
// taken, so any change to how the game plays shows up here and has to be accepted on purpose.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "content/autoplay.h"
#include "content/game_host.h"
#include "engine/prefs/preference_store.h"
#include "run_binary.h"

namespace {

using e2e::TempDir;

constexpr int64_t kFrames = 3 * 60 * 60;  // three game minutes: the first machines are bought
constexpr uint64_t kSeed = 7;
const char* const kGoldenFile = SCRAPYARD_SOURCE_DIR "/tests/e2e/golden_state.txt";

// FNV-1a over the exact bytes: any last-bit change in any value changes the hash.
class Hasher {
 public:
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 1099511628211ull;
  }
  void Text(std::string_view s) {
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Float(float f) {
    // One pattern for every zero and every NaN, so only values count, not their spelling.
    uint32_t bits = f == 0.f ? 0u : (f != f ? 0x7fc00000u : std::bit_cast<uint32_t>(f));
    Bytes(&bits, sizeof bits);
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

std::string Hex(uint64_t v) {
  std::ostringstream s;
  s << std::hex << v;
  return s.str();
}

// Every object in creation order (name, whether active, world pose, local scale), then every stored
// key with its type and value in key order.
uint64_t HashOf(engine::Engine& world, const engine::PreferenceStore& prefs) {
  Hasher h;
  for (const auto& go : world.objects()) {
    if (!go || go->isDestroying()) continue;
    h.Text(go->name());
    h.Int(go->activeInHierarchy() ? 1 : 0);
    const engine::Transform& t = go->transform();
    const engine::Vector3 p = t.position();
    const engine::Quaternion r = t.rotation();
    const engine::Vector3 s = t.localScale();
    for (float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) h.Float(f);
  }
  for (const engine::PrefEntry& e : prefs.Entries()) {
    h.Text(e.key);
    h.Int(static_cast<int64_t>(e.type));
    h.Int(e.intValue);
    h.Float(e.floatValue);
    h.Text(e.stringValue);
  }
  return h.value();
}

std::string ReadGolden() {
  std::ifstream in(kGoldenFile);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') return line.substr(0, line.find_first_of(" \t\r"));
  return {};
}

TEST(GoldenState, ASeededSessionEndsInTheStateKeptInTheRepository) {
  TempDir dir("golden-state");
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  cfg.seed = kSeed;
  std::string error;
  ASSERT_TRUE(host.Start(cfg, &error)) << error;
  content::Autoplay bot(host);
  bot.RunFrames(kFrames);
  const uint64_t hash = HashOf(host.engine(), host.prefs());
  const std::string report = bot.Report();
  host.Shutdown();

  ASSERT_FALSE(bot.stats().purchases.empty()) << "the session must reach play worth hashing:\n" << report;
  const std::string golden = ReadGolden();
  EXPECT_EQ(Hex(hash), golden)
      << "The game no longer ends this seeded session as it did when the kept value was taken.\n"
      << "If the change in play is intended, put the new value in tests/e2e/golden_state.txt:\n"
      << "  " << Hex(hash) << "\n"
      << "and say in the commit why the game plays differently. The bot's report of this run:\n"
      << report;
}

}  // namespace
