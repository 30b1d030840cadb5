// Preference store costs: a flush (one SQLite transaction, synced) with one or many changed keys on a
// store the size of a played-in save, the part of a requested flush the frame pays, and reads served
// from memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace {

constexpr int kStoredKeys = 200;

// A save dir of its own under the system temp dir, removed when done.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-prefs-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string KeyName(int i) { return "yard.machine." + std::to_string(i) + ".level"; }

// A store holding kStoredKeys keys of mixed types, all flushed.
std::unique_ptr<engine::PreferenceStore> FilledStore(const ScratchDir& dir, benchmark::State& state) {
  std::string error;
  auto store = engine::PreferenceStore::Open(dir.path(), &error);
  if (!store) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  for (int i = 0; i < kStoredKeys; ++i) {
    switch (i % 3) {
      case 0: store->SetInt(KeyName(i), i); break;
      case 1: store->SetFloat(KeyName(i), static_cast<float>(i) * 0.5f); break;
      case 2: store->SetString(KeyName(i), "value of key " + std::to_string(i)); break;
    }
  }
  if (!store->Flush()) state.SkipWithError("initial flush failed");
  return store;
}

void BM_FlushChangedKeys(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  ScratchDir dir;
  auto store = FilledStore(dir, state);
  if (!store) return;
  std::vector<std::string> keys;
  for (int i = 0; i < changed; ++i) keys.push_back(KeyName(i * kStoredKeys / changed));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (const std::string& key : keys) store->SetInt(key, round);
    state.ResumeTiming();
    if (!store->Flush()) {
      state.SkipWithError("flush failed");
      break;
    }
  }
  state.counters["keys"] = changed;
}
BENCHMARK(BM_FlushChangedKeys)
    ->Arg(1)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

// What the frame pays: handing the changes to the writer thread, which writes them while the frame goes
// on. The writer is drained (untimed) after each round, so every round hands over the same work.
void BM_RequestFlushOnTheMainThread(benchmark::State& state) {
  const int changed = static_cast<int>(state.range(0));
  ScratchDir dir;
  auto store = FilledStore(dir, state);
  if (!store) return;
  std::vector<std::string> keys;
  for (int i = 0; i < changed; ++i) keys.push_back(KeyName(i * kStoredKeys / changed));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (const std::string& key : keys) store->SetInt(key, round);
    state.ResumeTiming();
    store->RequestFlush();
    state.PauseTiming();
    if (!store->WaitForWrites()) {
      state.SkipWithError("write failed");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["keys"] = changed;
}
// A fixed count: the timed part is tiny next to the untimed wait, which would otherwise run for ever.
BENCHMARK(BM_RequestFlushOnTheMainThread)
    ->Arg(1)
    ->Arg(100)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

void BM_GetFromMemory(benchmark::State& state) {
  ScratchDir dir;
  auto store = FilledStore(dir, state);
  if (!store) return;
  std::vector<std::string> keys;
  for (int i = 0; i < kStoredKeys; ++i) keys.push_back(KeyName(i));
  size_t i = 0;
  for (auto _ : state) {
    const std::string& key = keys[i++ % keys.size()];
    int v = store->GetInt(key, -1);
    float f = store->GetFloat(key, -1.f);
    benchmark::DoNotOptimize(v);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_GetFromMemory)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SetKnownKey(benchmark::State& state) {
  engine::PreferenceStore store;
  const std::string key = KeyName(7);
  store.SetInt(key, 0);
  store.Flush();
  int v = 0;
  for (auto _ : state) {
    store.SetInt(key, ++v);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetKnownKey)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
