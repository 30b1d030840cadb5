// Three game hours of the built-in player: what a long session leaves behind must stay bounded. Counts,
// not times, are asserted (the frame cost of the same run is printed for the report, and measured in
// bench/); memory is the live objects, bodies and colliders the engine holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "content/autoplay.h"
#include "content/game_host.h"
#include "engine/physics/physics_system.h"
#include "game/items/create/loot_item.h"
#include "game/items/item.h"
#include "support/process.h"

namespace {

struct Sample {
  double minute;
  size_t objects, bodies, colliders, loot;
  double frameMicros;  // mean over the sample's window, for the report only
};

size_t LooseLoot(engine::Engine& e) {
  size_t n = 0;
  for (const auto& go : e.objects())
    if (go && !go->isDestroying() && go->GetComponent<Core::CollectableItems::Create::LootItem>()) ++n;
  return n;
}

TEST(Soak, ThreeGameHoursOfPlayKeepObjectsBodiesAndLooseItemsBounded) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRAPYARD_SOAK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SCRAPYARD_SOAK_SANITIZED)
  // A sanitized build runs a frame several times slower: twenty minutes in five-minute windows.
  constexpr double kDefaultHours = 1.0 / 3.0;
  constexpr int64_t window = 5 * 60 * 60;
#else
  constexpr double kDefaultHours = 3.0;
  constexpr int64_t window = 10 * 60 * 60;  // ten game minutes
#endif
  const char* asked = std::getenv("SCRAPYARD_SOAK_HOURS");
  const double hours = asked ? std::atof(asked) : kDefaultHours;
  test_support::TempDir dir("soak");
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  std::string error;
  ASSERT_TRUE(host.Start(cfg, &error)) << error;
  content::Autoplay bot(host);
  const int64_t windows = std::max<int64_t>(2, std::llround(hours * 3600 * 60 / window));
  std::vector<Sample> samples;
  for (int64_t w = 0; w < windows; ++w) {
    const auto start = std::chrono::steady_clock::now();
    bot.RunFrames(window);
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / window;
    engine::Engine& e = host.engine();
    engine::PhysicsSystem& physics = engine::PhysicsSystem::Of(e);
    samples.push_back({static_cast<double>((w + 1) * window) / 3600.0, e.objects().size(), physics.bodyCount(), physics.colliderCount(), LooseLoot(e),
                       micros});
    const Sample& s = samples.back();
    std::printf("soak: %5.0f min  objects %zu  bodies %zu  colliders %zu  loose loot %zu  frame %.1f us\n", s.minute,
                s.objects, s.bodies, s.colliders, s.loot, s.frameMicros);
  }
  ASSERT_GE(samples.size(), 2u);
  // The yard is built up in the first hour; from then on a session only recycles what it has.
  const Sample& settled = samples[std::min<size_t>(samples.size() - 1, 2)];
  const Sample& last = samples.back();
  EXPECT_LE(last.bodies, settled.bodies + 20) << "physics bodies keep piling up";
  // A whole car is some thirty objects, so a stack that carries a few more of them moves the count by
  // hundreds; growth without end is what this catches.
  EXPECT_LE(last.objects, settled.objects + settled.objects / 4) << "live objects keep growing";
  EXPECT_LE(last.loot, 40u) << "loose loot is capped";
  host.Shutdown();
}

}  // namespace
