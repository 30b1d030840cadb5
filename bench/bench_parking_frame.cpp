// A frame of the shipped yard with the parking lot bought, 20 cars waiting in the lot (restored from
// the store at start, as after a restart) and 10 whole cars lying loose in the yard, headless, the
// worker standing still. The loot spots, the crane and the HUD's garage button are all live.
//
//   BM_ParkingYardFrame   GameHost::StepFrame (input edges and engine.Tick(1/60)) after 600 frames of
//                         warm-up; 1 200 frames, each timed on its own.
//
// Counters: mean_us, p50_us, p99_us, max_us; allocs/frame (operator new calls inside the measured
// frames, goal 0); parked and loose (the cars the frame carries, to show they are there).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/alloc_count.h"
#include "bench/support/fresh_game.h"
#include "content/game_host.h"
#include "content/yard.h"
#include "engine/core/sample_stats.h"
#include "game/cars/car_properties.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/items_factory.h"
#include "game/items/create/loot_item.h"
#include "game/items/item.h"
#include "game/parking/parking.h"

namespace {

using Assets::Core::Cars::Parking;
using Assets::Core::Infrastructure::Services::AllServices;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IItemsFactory;

constexpr int kParked = 20;
constexpr int kLoose = 10;
constexpr int kWarmUpFrames = 600;
constexpr int kMeasuredFrames = 1200;

void BM_ParkingYardFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> us;
  us.reserve(kMeasuredFrames);
  long long allocs = 0;
  int parked = 0, loose = 0;
  for (auto _ : state) {
    bench_support::FreshGame game("parking");
    if (!game.Start(state)) return;
    content::GameHost& host = game.host();
    engine::PreferenceStore& prefs = host.prefs();
    for (const char* m : {"Press", "ScrapLot2", "Parking"}) {
      prefs.SetInt(std::string("Machine_") + m + "IsOpen", 1);
      prefs.SetInt(std::string("Machine_") + m + "IsCreated", 1);
    }
    prefs.SetInt("CarsInParkingCount", kParked);
    for (int i = 0; i < kParked; ++i) prefs.SetInt("CarsInParking" + std::to_string(i), i % 3);
    for (int f = 0; f < 600 && !host.engine().Find(content::yard_names::kPlayer); ++f) host.StepFrame();
    // Loose cars lie in two rows across the open yard, as loot that nobody has picked up.
    auto* factory = AllServices::Instance().Single<IItemsFactory>();
    for (int i = 0; i < kLoose; ++i) {
      const engine::Vector3 at{-12.f + 6.f * static_cast<float>(i % 5), 1.f, i < 5 ? -9.f : 21.f};
      if (Item* car = factory->CreateCarItem(at)) {
        car->gameObject()->AddComponent<Core::CollectableItems::Create::LootItem>();
        ++loose;
      }
    }
    host.StepFrames(kWarmUpFrames);
    parked = AllServices::Instance().Single<Parking>()->CountCars();
    us.clear();
    bench_support::allocations = 0;
    for (int f = 0; f < kMeasuredFrames; ++f) {
      const auto start = Clock::now();
      bench_support::counting = true;
      host.StepFrame();
      bench_support::counting = false;
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    allocs = bench_support::allocations;
    double total = 0;
    for (double u : us) total += u;
    state.SetIterationTime(total / 1e6);
  }
  state.counters["mean_us"] = engine::Mean(us);
  state.counters["p50_us"] = engine::Percentile(us, 0.5);
  state.counters["p99_us"] = engine::Percentile(us, 0.99);
  state.counters["max_us"] = engine::Percentile(us, 1.0);
  state.counters["allocs/frame"] = static_cast<double>(allocs) / kMeasuredFrames;
  state.counters["parked"] = parked;
  state.counters["loose"] = loose;
}
BENCHMARK(BM_ParkingYardFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
