// The garage in the shipped game with 30 parked cars, headless.
//
//   BM_GarageOpenFrame     the frame in which the garage opens (the enter press is handled in it):
//                          the selection puts the current car on the turntable and the canvases and
//                          cameras switch. Goal: no frame over 16 ms.
//   BM_GarageTurnFrame     one frame of game logic while a held drag turns the car on the turntable.
//   BM_GaragePumpFrame     one frame of game logic while a finger holds the pump down on a flat tyre:
//                          the stroke cycle squeezes the pump, strokes raise the pressure, the needle
//                          moves; with heap allocations counted per frame.
//   BM_GarageVisitByAutoplay  whole frames (the bot's feed and the tick) while the built-in player takes
//                          parked cars through every stage (repairs, options, painting) and sells them,
//                          with heap allocations counted per frame.
//
// Start-up (save dir, data assets, the yard, restoring the 30 cars) is outside the timing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/autoplay.h"
#include "content/game_host.h"
#include "game/persistence/money_service.h"
#include "support/alloc_count.h"
#include "engine/core/sample_stats.h"
#include "engine/input/input.h"
#include "game/garage/garage.h"
#include "game/garage/stages/pumping_wheel_tuning.h"
#include "game/garage/tuning_state_machine.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kParkedCars = 30;

struct Session {
  std::filesystem::path dir;
  content::GameHost host;
  Assets::Core::Infrastructure::Garage* garage = nullptr;

  bool Start(benchmark::State& state) {
    dir = std::filesystem::temp_directory_path() / ("scrapyard-bench-garage-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    content::HostConfig cfg;
    cfg.saveDir = dir.string();
    std::string error;
    if (!host.Start(cfg, &error)) {
      state.SkipWithError(error.c_str());
      return false;
    }
    host.prefs().SetInt("CarsInParkingCount", kParkedCars);
    for (int i = 0; i < kParkedCars; ++i) host.prefs().SetInt("CarsInParking" + std::to_string(i), 0);
    host.StepFrames(180);
    garage = host.engine().FindObjectOfType<Assets::Core::Infrastructure::Garage>();
    auto* parking = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<Assets::Core::Cars::Parking>();
    if (!garage || !parking || parking->CountCars() != kParkedCars) {
      state.SkipWithError("no garage, or the cars were not restored");
      return false;
    }
    return true;
  }
  ~Session() {
    host.Shutdown();
    std::filesystem::remove_all(dir);
  }
};

void BM_GarageOpenFrame(benchmark::State& state) {
  Session s;
  if (!s.Start(state)) return;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    s.host.StepFrame([g = s.garage] { g->EnterGarage(); });
    const auto t1 = Clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    state.PauseTiming();
    s.garage->ExitGarage();
    s.host.StepFrames(60);  // the turntable is back at rest, the blend is over
    state.ResumeTiming();
  }
  // Sanity: the frame did open the garage with a car on the turntable.
  auto* parking = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<Assets::Core::Cars::Parking>();
  s.host.StepFrame([g = s.garage] { g->EnterGarage(); });
  state.counters["opened_with_car"] = s.garage->IsOpen() && parking->GetCurrentCar()->gameObject()->activeInHierarchy();
  state.counters["open_frame_mean_ms"] = engine::Mean(ms);
  state.counters["open_frame_max_ms"] = engine::Percentile(ms, 1.0);
}
BENCHMARK(BM_GarageOpenFrame)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_GarageTurnFrame(benchmark::State& state) {
  Session s;
  if (!s.Start(state)) return;
  s.garage->EnterGarage();
  s.host.StepFrames(60);
  engine::Input& in = engine::Input::Instance();
  const float w = static_cast<float>(in.screenWidth()), h = static_cast<float>(in.screenHeight());
  s.host.StepFrame([&] { in.SetPointer(true, {w * 0.3f, h * 0.5f}); });
  std::vector<double> ms;
  int64_t frame = 0;
  for (auto _ : state) {
    // The finger sweeps back and forth, so the turntable is always chasing it.
    const float x = w * (0.3f + 0.4f * static_cast<float>((frame++ / 30) % 2));
    const auto t0 = Clock::now();
    s.host.StepFrame([&] { in.SetPointer(true, {x, h * 0.5f}); });
    const auto t1 = Clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // Sanity: the drag did turn the turntable.
  engine::GameObject* point = s.host.engine().Find("CarPoint");
  state.counters["turned_deg"] = point ? glm::degrees(glm::angle(point->transform().rotation())) : -1;
  state.counters["turn_frame_mean_ms"] = engine::Mean(ms);
  state.counters["turn_frame_p99_ms"] = engine::Percentile(ms, 0.99);
}
BENCHMARK(BM_GarageTurnFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);

void BM_GaragePumpFrame(benchmark::State& state) {
  Session s;
  if (!s.Start(state)) return;
  s.garage->EnterGarage();
  s.host.StepFrames(30);
  s.host.StepFrame([g = s.garage] { g->NextState(); });  // the chosen car goes to the tyres
  s.host.StepFrames(30);
  auto* stage = dynamic_cast<Assets::Core::TuningState::PumpingWheelTuning*>(s.garage->Machine()->ActiveState());
  if (!stage) {
    state.SkipWithError("the tyre stage did not come first");
    return;
  }
  engine::Input& in = engine::Input::Instance();
  const float w = static_cast<float>(in.screenWidth()), h = static_cast<float>(in.screenHeight());
  // Made once: a closure this size made per frame would be the frame's only allocation.
  const std::function<void()> hold = [&] { in.SetPointer(true, {w * 0.5f, h * 0.3f}); };
  for (int i = 0; i < 5; ++i) s.host.StepFrame(hold);  // the cycle is under way
  const float startPressure = stage->CurrentWheel()->Pumping();
  std::vector<double> ms, allocs;
  ms.reserve(2400);
  allocs.reserve(2400);
  for (auto _ : state) {
    const long long before = bench_support::allocations;
    bench_support::counting = true;
    const auto t0 = Clock::now();
    s.host.StepFrame(hold);
    const auto t1 = Clock::now();
    bench_support::counting = false;
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    allocs.push_back(static_cast<double>(bench_support::allocations - before));
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  // Sanity: the hold did pump the tyre.
  state.counters["pressure_added"] = stage->CurrentWheel()->Pumping() - startPressure;
  state.counters["pump_frame_mean_ms"] = engine::Mean(ms);
  state.counters["pump_frame_p99_ms"] = engine::Percentile(ms, 0.99);
  state.counters["allocs_median"] = engine::Percentile(allocs, 0.5);
  state.counters["allocs_p99"] = engine::Percentile(allocs, 0.99);
  state.counters["allocs_mean"] = engine::Mean(allocs);
}
BENCHMARK(BM_GaragePumpFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMillisecond);

void BM_GarageVisitByAutoplay(benchmark::State& state) {
  constexpr int kCarsToSell = 4;
  Session s;
  if (!s.Start(state)) return;
  auto* money = Assets::Core::Infrastructure::Services::AllServices::Instance()
                    .Single<Assets::Core::Infrastructure::Services::MoneyService>();
  money->CountDetails.SetValue(40);
  money->CountMoney.SetValue(5000);
  content::Autoplay bot(s.host);
  std::vector<double> ms, allocs;
  ms.reserve(60 * 120);
  allocs.reserve(60 * 120);
  content::Autoplay* b = &bot;
  for (auto _ : state) {
    for (int f = 0; f < 60 * 900 && bot.stats().carsSold < kCarsToSell; ++f) {
      const long long before = bench_support::allocations;
      bench_support::counting = true;
      const auto t0 = Clock::now();
      s.host.StepFrame([b] { b->FeedInput(); });
      const auto t1 = Clock::now();
      bench_support::counting = false;
      if (!s.garage->IsOpen()) continue;  // only the frames at the garage
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      allocs.push_back(static_cast<double>(bench_support::allocations - before));
    }
    double total = 0;
    for (double m : ms) total += m;
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["cars_sold"] = bot.stats().carsSold;
  state.counters["garage_frames"] = static_cast<double>(ms.size());
  state.counters["frame_mean_ms"] = engine::Mean(ms);
  state.counters["frame_p99_ms"] = engine::Percentile(ms, 0.99);
  state.counters["frame_max_ms"] = engine::Percentile(ms, 1.0);
  state.counters["allocs_median"] = engine::Percentile(allocs, 0.5);
  state.counters["allocs_p90"] = engine::Percentile(allocs, 0.9);
  state.counters["allocs_mean"] = engine::Mean(allocs);
}
BENCHMARK(BM_GarageVisitByAutoplay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
