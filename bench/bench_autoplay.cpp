// The shipped yard played by the built-in player, headless, from a fresh save: ten (or thirty) game
// minutes per iteration, each frame timed on its own.
//
//   BM_Autoplay/minutes:M   wall time of the whole session (manual time: the sum of the frames).
//
// Counters: frame_mean_ms / frame_p99_ms (one whole frame: the bot's input feed and the engine's
// tick), bot_mean_ms (the feed alone, which reads the scene and decides), tick_p99_ms, and
// game_x_realtime (game seconds per wall second), first_game_frame_ms (the frames up to and including
// the yard's first, where its mesh is baked) and frame_max_after_start_ms (the longest frame after it).
// Start-up before the first frame (save dir, data assets) is outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/support/fresh_game.h"
#include "content/autoplay.h"
#include "content/game_host.h"
#include "engine/core/sample_stats.h"
#include "engine/input/input.h"

namespace {


void BM_Autoplay(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int64_t kFrames = state.range(0) * 60 * 60;
  std::vector<double> frameMs, botMs, tickMs;
  frameMs.reserve(kFrames);
  botMs.reserve(kFrames);
  tickMs.reserve(kFrames);
  int pressed = 0;
  int64_t startFrames = -1;  // frames through the game scene's first
  size_t bought = 0;
  for (auto _ : state) {
    bench_support::FreshGame game("autoplay");
    if (!game.Start(state)) return;
    content::GameHost& host = game.host();
    content::Autoplay bot(host);
    frameMs.clear();
    botMs.clear();
    tickMs.clear();
    double total = 0;
    // One pointer captured, so the feed fits std::function's own buffer and the timing allocates nothing.
    struct Feed {
      content::Autoplay* bot;
      std::vector<double>* botMs;
      Clock::time_point fed;
    } feed{&bot, &botMs, {}};
    startFrames = -1;
    for (int64_t f = 0; f < kFrames; ++f) {
      const auto start = Clock::now();
      host.StepFrame([c = &feed] {
        const auto t0 = Clock::now();
        c->bot->FeedInput();
        c->fed = Clock::now();
        c->botMs->push_back(std::chrono::duration<double, std::milli>(c->fed - t0).count());
      });
      const Clock::time_point fed = feed.fed;
      const auto end = Clock::now();
      const double ms = std::chrono::duration<double, std::milli>(end - start).count();
      frameMs.push_back(ms);
      if (startFrames < 0 && host.engine().activeScene() && host.engine().activeScene()->buildIndex() == 1)
        startFrames = f + 1;
      tickMs.push_back(std::chrono::duration<double, std::milli>(end - fed).count());
      total += ms;
    }
    state.SetIterationTime(total / 1000.0);
    pressed = bot.stats().itemsPressed;
    bought = bot.stats().purchases.size();
  }
  const double wallSeconds = engine::Mean(frameMs) * static_cast<double>(frameMs.size()) / 1000.0;
  state.counters["frame_mean_ms"] = engine::Mean(frameMs);
  state.counters["frame_p99_ms"] = engine::Percentile(frameMs, 0.99);
  state.counters["frame_max_ms"] = engine::Percentile(frameMs, 1.0);
  if (startFrames > 0 && startFrames < static_cast<int64_t>(frameMs.size())) {
    const auto split = frameMs.begin() + startFrames;
    double first = 0;
    for (auto it = frameMs.begin(); it != split; ++it) first += *it;
    state.counters["first_game_frame_ms"] = first;
    state.counters["frame_max_after_start_ms"] = *std::max_element(split, frameMs.end());
  }
  state.counters["bot_mean_ms"] = engine::Mean(botMs);
  state.counters["tick_p99_ms"] = engine::Percentile(tickMs, 0.99);
  state.counters["game_x_realtime"] = wallSeconds > 0 ? (kFrames / 60.0) / wallSeconds : 0;
  state.counters["pressed"] = pressed;
  state.counters["machines"] = static_cast<double>(bought);
}
BENCHMARK(BM_Autoplay)->ArgName("minutes")->Arg(10)->Arg(30)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
