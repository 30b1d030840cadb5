// Item collections at stack, pile and warehouse sizes. End operations (register at either end, arrive,
// remove, GetItem from either end) must cost the same at every size; a filtered GetItem whose only match
// sits at the far end is the one walk that grows, shown for contrast.
// allocs/op counts operator new calls inside the timed loop: the steady state must not allocate.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/support/alloc_count.h"
#include "engine/core/engine.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"

namespace {
// Every allocation of the program counts; the benches read differences around their loops.
const bool kCountEverything = (bench_support::counting = true);
}

namespace {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Properties::DetailType;
using Core::CollectableItems::Items::Properties::DetailTypeProperty;
using Core::CollectableItems::Items::Properties::MoneyProperty;

struct World {
  engine::Engine engine;
  ItemsCollection* collection = nullptr;
  ItemFilter* moneyFilter = nullptr;
  std::vector<Item*> items;
  Item* probe = nullptr;
  long long heard = 0;

  // n arrived items, money unless onlyLastIsMoney (then parts with one money item at the tail).
  World(int n, bool onlyLastIsMoney = false) {
    collection = engine.CreateGameObject("Stack")->AddComponent<ItemsCollection>();
    collection->_size = n + 1;
    // A listener on every event, as a viewer and a feedback component would be.
    collection->ChangeItemsCountEvent.Subscribe([this] { ++heard; });
    collection->ItemRegisteredEvent.Subscribe([this](Item*) { ++heard; });
    collection->ItemAddedEvent.Subscribe([this](Item*) { ++heard; });
    collection->ItemRemoveEvent.Subscribe([this](Item*) { ++heard; });
    auto* templates = engine.CreateGameObject("Templates");
    moneyFilter = engine.CreateGameObject("Filter")->AddComponent<ItemFilter>();
    moneyFilter->_containingProps = {templates->AddComponent<MoneyProperty>()};
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
      bool money = !onlyLastIsMoney || i == n - 1;
      Item* item = MakeItem(money);
      collection->TryRegisterItem(item, true);
      collection->TryAddItem(item);
      items.push_back(item);
    }
    probe = MakeItem(true);
    // Warm-up: first-time growth of the probe's bookkeeping happens here, not in the timed loop.
    collection->TryRegisterItem(probe, true);
    collection->TryAddItem(probe);
    collection->RemoveItem(probe);
  }
  Item* MakeItem(bool money) {
    engine::GameObject* go = engine.CreateGameObject("Item");
    if (money)
      go->AddComponent<MoneyProperty>()->Cost = 1;
    else
      go->AddComponent<DetailTypeProperty>()->_type = DetailType::WHEEL;
    return go->AddComponent<Item>();
  }
};

void Finish(benchmark::State& state, long long allocsBefore, int opsPerIteration) {
  const double ops = static_cast<double>(state.iterations()) * opsPerIteration;
  state.counters["allocs/op"] = benchmark::Counter(static_cast<double>(bench_support::allocations - allocsBefore) / ops);
  state.SetItemsProcessed(static_cast<int64_t>(ops));
}

// One full visit of an item: reserve its place at an end, arrive, leave. 3 operations.
void BM_RegisterAddRemove(benchmark::State& state, bool toTail) {
  World w(static_cast<int>(state.range(0)));
  const long long before = bench_support::allocations;
  for (auto _ : state) {
    w.collection->TryRegisterItem(w.probe, toTail);
    w.collection->TryAddItem(w.probe);
    w.collection->RemoveItem(w.probe);
  }
  Finish(state, before, 3);
  benchmark::DoNotOptimize(w.heard);
}
void BM_RegisterAddRemove_Tail(benchmark::State& s) { BM_RegisterAddRemove(s, true); }
void BM_RegisterAddRemove_Head(benchmark::State& s) { BM_RegisterAddRemove(s, false); }

// Take from one end and put it back at the other, as a conveyor of collections does.
void BM_TakeFromEndAndRequeue(benchmark::State& state, bool back) {
  World w(static_cast<int>(state.range(0)));
  const long long before = bench_support::allocations;
  for (auto _ : state) {
    Item* item = w.collection->GetItem(*w.moneyFilter, back);
    w.collection->RemoveItem(item);
    w.collection->TryRegisterItem(item, back);  // re-enter at the end it came from: a stack
    w.collection->TryAddItem(item);
  }
  Finish(state, before, 4);
}
void BM_TakeFromEndAndRequeue_Front(benchmark::State& s) { BM_TakeFromEndAndRequeue(s, false); }
void BM_TakeFromEndAndRequeue_Back(benchmark::State& s) { BM_TakeFromEndAndRequeue(s, true); }

// Remove an item from anywhere (here: rotating through every position) and append it again.
void BM_RemoveAnywhereAndAppend(benchmark::State& state) {
  World w(static_cast<int>(state.range(0)));
  size_t k = 0;
  const long long before = bench_support::allocations;
  for (auto _ : state) {
    Item* item = w.items[k];
    k = (k + 1) % w.items.size();
    w.collection->RemoveItem(item);
    w.collection->TryRegisterItem(item, true);
    w.collection->TryAddItem(item);
  }
  Finish(state, before, 3);
}

void BM_GetItemFiltered(benchmark::State& state, bool back) {
  World w(static_cast<int>(state.range(0)));
  const long long before = bench_support::allocations;
  for (auto _ : state) benchmark::DoNotOptimize(w.collection->GetItem(*w.moneyFilter, back));
  Finish(state, before, 1);
}
void BM_GetItemFiltered_Front(benchmark::State& s) { BM_GetItemFiltered(s, false); }
void BM_GetItemFiltered_Back(benchmark::State& s) { BM_GetItemFiltered(s, true); }

void BM_GetItemUnfiltered(benchmark::State& state, bool back) {
  World w(static_cast<int>(state.range(0)));
  const long long before = bench_support::allocations;
  for (auto _ : state) benchmark::DoNotOptimize(w.collection->GetItem(back));
  Finish(state, before, 1);
}
void BM_GetItemUnfiltered_Front(benchmark::State& s) { BM_GetItemUnfiltered(s, false); }
void BM_GetItemUnfiltered_Back(benchmark::State& s) { BM_GetItemUnfiltered(s, true); }

// The only money item is at the tail: from the tail it is found at once, from the head after a full walk.
void BM_GetItemFilteredOnlyMatchAtTail(benchmark::State& state, bool back) {
  World w(static_cast<int>(state.range(0)), true);
  const long long before = bench_support::allocations;
  for (auto _ : state) benchmark::DoNotOptimize(w.collection->GetItem(*w.moneyFilter, back));
  Finish(state, before, 1);
}
void BM_GetItemFilteredOnlyMatchAtTail_FromTail(benchmark::State& s) { BM_GetItemFilteredOnlyMatchAtTail(s, true); }
void BM_GetItemFilteredOnlyMatchAtTail_FromHead(benchmark::State& s) { BM_GetItemFilteredOnlyMatchAtTail(s, false); }

#define SIZES ->Arg(10)->Arg(1000)->Arg(100000)
BENCHMARK(BM_RegisterAddRemove_Tail) SIZES;
BENCHMARK(BM_RegisterAddRemove_Head) SIZES;
BENCHMARK(BM_TakeFromEndAndRequeue_Front) SIZES;
BENCHMARK(BM_TakeFromEndAndRequeue_Back) SIZES;
BENCHMARK(BM_RemoveAnywhereAndAppend) SIZES;
BENCHMARK(BM_GetItemUnfiltered_Front) SIZES;
BENCHMARK(BM_GetItemUnfiltered_Back) SIZES;
BENCHMARK(BM_GetItemFiltered_Front) SIZES;
BENCHMARK(BM_GetItemFiltered_Back) SIZES;
BENCHMARK(BM_GetItemFilteredOnlyMatchAtTail_FromTail) SIZES;
BENCHMARK(BM_GetItemFilteredOnlyMatchAtTail_FromHead) SIZES;

}  // namespace

BENCHMARK_MAIN();
