// One frame of the item logic at yard scale and beyond: take areas, each with ten piles in reach and five
// items in the air at any time, all of it built like the yard (shipped layers and item templates, stack
// viewers with slots, hops, count labels, vibration). 100 areas are 1 000 givers and 500 flights; 1 000
// areas are ten times that, 10 areas a tenth, and 30, 300 and 500 fill in the curve.
//
// The scene is steady: nothing is created or destroyed while it runs. Each area's arrivals are handed
// back to its piles (a pile takes them in at once), so areas keep taking, items keep flying and slots
// keep re-stacking forever with a fixed set of items. Creating an item is measured on its own.
//
//   BM_ItemsFrame/areas/itemLayer   engine.Tick(1/60) of the whole scene, after 600 frames of warm-up.
//                                   itemLayer 1 puts the items on the "Item" layer, which zones ignore by
//                                   the shipped matrix; 0 keeps the templates' own layer (Default), as
//                                   they ship today.
//   BM_ItemCreation                 one part from the items factory into a pile and out of the world.
//
// Counters: allocs/frame (operator new calls inside Tick; the goal is 0); physics_us, update_us, late_us
// (the frame split at the engine's system hooks: fixed steps with physics, then Update and routines,
// then the rest); in_flight (mean items in the air), routines (mean live routines: flights and slot
// glides), takes/frame, givers (listed, all areas),
// narrow/step and trigger_pairs (the physics work of the last step, averaged over frames) and colliders,
// to tell work that grows from time that grows. The work per area is flat; the time per area rises once
// the scene (about 90 KB of heap per area) no longer fits the last-level cache, near 300 areas on a 32 MB
// one, as every frame touches every collider, item and flight. SCRAPYARD_ALLOC_TRACE=N prints the call stacks
// of the first N allocations made inside the measured frames.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/alloc_count.h"
#include "content/content.h"
#include "content/items_content.h"
#include "content/physics_content.h"
#include "engine/core/curve.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/data_assets.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/items/create/items_factory.h"
#include "game/items/feedback/collection_change_vibrator.h"
#include "game/items/feedback/items_collection_monitor.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/items/movers/ballistic_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/transfer/item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/items/transfer/trigger_observer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/stack_item_collection_viewer.h"


namespace {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Givers::ItemGiver;
using Core::CollectableItems::Items::Movers::BallisticLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using Core::CollectableItems::Items::UI::CollectionChangeVibrator;
using Core::CollectableItems::Items::UI::ItemsCollectionMonitor;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::StackItemCollectionViewer;
using engine::Vector3;

constexpr float kFrame = 1.f / 60.f;
constexpr int kPilesPerArea = 10;
constexpr int kItemsPerPile = 2;
constexpr int kPileSize = 4;
constexpr int kStackSize = 10;
// A take every 6 frames (5.5 frames of cooldown) and 30 frames in the air (29.5): five items flying per area.
constexpr float kTakeCoolDown = 0.1f - 0.5f * kFrame;
constexpr float kFlight = 0.5f - 0.5f * kFrame;
constexpr float kAreaSpacing = 16.f;
constexpr int kWarmUpFrames = 600;

// Hands every item that lands in its stack back to the next of its piles that has room, so the area
// takes it again later: a closed loop with no item created or destroyed.
class Recycler final : public engine::Component {
 public:
  engine::Ref<ItemsCollection> stack;
  std::vector<engine::Ref<ItemsCollection>> piles;

  void Awake() override {
    if (ItemsCollection* s = stack.get()) _added = s->ItemAddedEvent.Connect([this](Item* i) { Return(i); });
  }
  void OnDestroy() override { _added.Reset(); }

 private:
  void Return(Item* item) {
    stack->RemoveItem(item);
    for (size_t k = 0; k < piles.size(); ++k) {
      ItemsCollection* pile = piles[(_next + k) % piles.size()].get();
      if (pile && pile->TryRegisterItem(item, true)) {
        pile->TryAddItem(item);  // the pile's viewer has placed it already; this confirms it if not
        break;
      }
    }
    _next = (_next + 1) % piles.size();
  }

  size_t _next = 0;
  engine::ScopedConnection _added;
};

struct Area {
  TakeItemArea* area = nullptr;
  BallisticLerpItemMover* mover = nullptr;
};

// The shipped layers, once per process.
// The settings belong to each Engine: the files are loaded once, and applied to every new Engine.
void ApplyShippedPhysics() {
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    engine::DataAssets::SetRoot(SCRAPYARD_ASSET_DIR);
    content::LoadDataAssets();
  }
  content::ApplyPhysicsLayers();
}

engine::AnimationCurve Arc() { return engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }

ItemsCollection* MakePile(engine::Engine& e, const Vector3& at) {
  engine::GameObject* root = e.CreateGameObject("Pile");
  root->transform().SetPosition(at);
  root->SetLayer(engine::PhysicsLayers::NameToLayer("ItemGiver"));
  auto* collection = root->AddComponent<ItemsCollection>();
  collection->_size = kPileSize;
  auto* mover = root->AddComponent<ItemMover>();
  mover->_itemsCollection = collection;
  auto* viewer = root->AddComponent<StackItemCollectionViewer>();
  viewer->_itemsCollection = collection;
  viewer->_itemMover = mover;
  viewer->_refreshPositionsDuration = 0.1f;
  for (int i = 0; i < kPileSize; ++i)
    viewer->_slots.push_back(e.CreateGameObject("Slot", &root->transform())->AddComponent<ItemSlot>());
  auto* giver = root->AddComponent<ItemGiver>();
  giver->_itemsCollection = collection;
  auto* reach = root->AddComponent<engine::SphereCollider>();
  reach->SetRadius(0.5f);
  reach->SetTrigger(true);
  return collection;
}

// Outside a build scope: items are whole objects before they join a collection.
void FillPile(engine::Engine& e, ItemsCollection* pile, int count, int itemLayer) {
  const Vector3 at = pile->transform().position();
  for (int i = 0; i < count; ++i) {
    Item* item = e.Instantiate("Items/Details/Detail", at, engine::QuatIdentity())->GetComponent<Item>();
    if (itemLayer >= 0) item->gameObject()->SetLayer(itemLayer);
    pile->TryRegisterItem(item, true);
    pile->TryAddItem(item);
  }
}

Area MakeArea(engine::Engine& e, const Vector3& at, std::vector<ItemsCollection*>& allPiles) {
  std::vector<engine::Ref<ItemsCollection>> piles;
  for (int p = 0; p < kPilesPerArea; ++p) {
    const float a = 6.2831853f * static_cast<float>(p) / kPilesPerArea;
    allPiles.push_back(MakePile(e, at + Vector3(2.f * std::cos(a), 0.f, 2.f * std::sin(a))));
    piles.emplace_back(allPiles.back());
  }
  Area out;
  engine::GameObject* root = e.CreateGameObject("Carrier");
  root->transform().SetPosition(at);
  root->SetLayer(engine::PhysicsLayers::NameToLayer("Zone"));
  auto* observer = root->AddComponent<Internal::Utils::TriggerObserver>();
  auto* zone = root->AddComponent<engine::SphereCollider>();
  zone->SetRadius(3.f);
  zone->SetTrigger(true);
  auto* stack = root->AddComponent<ItemsCollection>();
  stack->_size = kStackSize;
  auto* taker = root->AddComponent<ItemTaker>();
  taker->_itemCollection = stack;
  taker->_takeItemCoolDown = kTakeCoolDown;
  taker->_isTailAdd = true;
  out.area = root->AddComponent<TakeItemArea>();
  out.area->_triggerObserver = observer;
  out.area->_itemTaker = taker;
  out.mover = root->AddComponent<BallisticLerpItemMover>();
  out.mover->_itemsCollection = stack;
  out.mover->_moveDuration = kFlight;
  out.mover->_high = 1.5f;
  out.mover->_hightCurve = Arc();
  auto* viewer = root->AddComponent<StackItemCollectionViewer>();
  viewer->_itemsCollection = stack;
  viewer->_itemMover = out.mover;
  viewer->_refreshPositionsDuration = 0.1f;
  engine::GameObject* back = e.CreateGameObject("Back", &root->transform());
  back->transform().SetLocalPosition({0.f, 1.2f, -0.5f});
  for (int i = 0; i < kStackSize; ++i)
    viewer->_slots.push_back(e.CreateGameObject("Slot", &back->transform())->AddComponent<ItemSlot>());
  auto* recycler = root->AddComponent<Recycler>();
  recycler->stack = stack;
  recycler->piles = std::move(piles);
  auto* label = engine::CreateUIObject(e, "Label", &root->transform())->AddComponent<engine::Text>();
  auto* monitor = root->AddComponent<ItemsCollectionMonitor>();
  monitor->itemsCollection = stack;
  monitor->_monitorTextField = label;
  root->AddComponent<CollectionChangeVibrator>()->itemsCollection = stack;
  return out;
}

struct Yard {
  std::unique_ptr<engine::Engine> engine;
  std::vector<Area> areas;

  Yard(int areaCount, bool itemsOnItemLayer) {
    engine = std::make_unique<engine::Engine>();
    ApplyShippedPhysics();
    content::RegisterItemPrefabs(*engine);
    const int itemLayer = itemsOnItemLayer ? engine::PhysicsLayers::NameToLayer("Item") : -1;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(areaCount))));
    std::vector<ItemsCollection*> piles;
    engine->BeginBuild();
    for (int i = 0; i < areaCount; ++i)
      areas.push_back(
          MakeArea(*engine, Vector3((i % side) * kAreaSpacing, 0.f, (i / side) * kAreaSpacing), piles));
    engine->EndBuild();
    for (ItemsCollection* pile : piles) FillPile(*engine, pile, kItemsPerPile, itemLayer);
  }
  size_t InFlight() const {
    size_t n = 0;
    for (const Area& a : areas) n += a.mover->FlightCount();
    return n;
  }
  size_t Givers() const {
    size_t n = 0;
    for (const Area& a : areas) n += a.area->GiverCount();
    return n;
  }
};

// Splits each frame at the engine's system hooks: input to the last fixed step is physics (and the
// fixed updates, of which this scene has none); from there to the routine step's end is Update and
// routines (the areas, hops and slot glides); the rest is late update and destruction.
class PhaseClock final : public engine::System {
 public:
  using Clock = std::chrono::steady_clock;
  void OnInput() override { start_ = mark_ = Clock::now(); }
  void OnFixedStep() override {
    const auto now = Clock::now();
    physics += Seconds(mark_, now);
    mark_ = now;
  }
  void OnAfterUpdate() override {
    const auto now = Clock::now();
    update += Seconds(mark_, now);
    mark_ = now;
  }
  void OnEndOfFrame() override { rest += Seconds(mark_, Clock::now()); }
  double physics = 0, update = 0, rest = 0;

 private:
  static double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  }
  Clock::time_point start_, mark_;
};

// Counts the take lines of the area logic without keeping them.
class TakeCounter final : public engine::LogSink {
 public:
  void Write(std::string_view line) override { takes += line == "TakeItem true"; }
  long long takes = 0;
};

void BM_ItemsFrame(benchmark::State& state) {
  Yard yard(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (int i = 0; i < kWarmUpFrames; ++i) yard.engine->Tick(kFrame);
  TakeCounter takes;
  engine::AddLogSink(&takes);
  PhaseClock phases;
  yard.engine->AddSystem(&phases);
  if (const char* trace = std::getenv("SCRAPYARD_ALLOC_TRACE")) bench_support::traceLeft = std::atoi(trace);
  bench_support::allocations = 0;
  double inFlight = 0, routines = 0;
  double narrow = 0, triggerPairs = 0;
  const engine::PhysicsSystem& physics = engine::PhysicsSystem::Of(*yard.engine);
  for (auto _ : state) {
    bench_support::counting = true;
    yard.engine->Tick(kFrame);
    bench_support::counting = false;
    state.PauseTiming();
    inFlight += static_cast<double>(yard.InFlight());
    routines += static_cast<double>(yard.engine->routines().LiveCount());
    narrow += physics.stats().narrowPhaseChecks;
    triggerPairs += physics.stats().triggerPairs;
    state.ResumeTiming();
  }
  engine::RemoveLogSink(&takes);
  yard.engine->RemoveSystem(&phases);
  const double frames = static_cast<double>(state.iterations());
  state.counters["narrow/step"] = narrow / frames;
  state.counters["trigger_pairs"] = triggerPairs / frames;
  state.counters["physics_us"] = phases.physics * 1e6 / frames;
  state.counters["update_us"] = phases.update * 1e6 / frames;
  state.counters["late_us"] = phases.rest * 1e6 / frames;
  state.counters["allocs/frame"] = static_cast<double>(bench_support::allocations) / frames;
  state.counters["in_flight"] = inFlight / frames;
  state.counters["routines"] = routines / frames;
  state.counters["takes/frame"] = static_cast<double>(takes.takes) / frames;
  state.counters["givers"] = static_cast<double>(yard.Givers());
  state.counters["areas"] = static_cast<double>(yard.areas.size());
  state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_ItemsFrame)
    ->ArgNames({"areas", "itemLayer"})
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// What one new part costs: drawn and built by the items factory from its template, registered and
// arrived in a pile (placed in a slot), then taken out of the world at the end of its frame.
void BM_ItemCreation(benchmark::State& state) {
  engine::Engine e;
  ApplyShippedPhysics();
  content::RegisterItemPrefabs(e);
  Assets::Core::AssetManagament::AssetProvider assets;
  Core::CollectableItems::Items::Factorys::ItemsFactory factory(&assets);
  e.BeginBuild();
  ItemsCollection* pile = MakePile(e, {0, 0, 0});
  e.EndBuild();
  e.Tick(kFrame);
  std::vector<Item*> made(kPileSize);
  bench_support::allocations = 0;
  long long created = 0;
  for (auto _ : state) {
    bench_support::counting = true;
    int n = 0;
    while (!pile->IsFool()) {
      Item* item = factory.CreateResourceItem({0, 0, 0});
      pile->TryRegisterItem(item, true);
      pile->TryAddItem(item);
      made[static_cast<size_t>(n++)] = item;
    }
    for (int i = 0; i < n; ++i) made[static_cast<size_t>(i)]->Dispose();
    e.Tick(kFrame);
    bench_support::counting = false;
    created += n;
  }
  state.counters["allocs/item"] = static_cast<double>(bench_support::allocations) / static_cast<double>(created);
  state.counters["items"] = static_cast<double>(created);
  state.SetItemsProcessed(created);
}
BENCHMARK(BM_ItemCreation)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// SCRAPYARD_FRAME_AREAS=200,700,2000 adds those yard sizes (items on their shipped layer) to the curve.
void RegisterExtraSizes() {
  const char* list = std::getenv("SCRAPYARD_FRAME_AREAS");
  for (const char* p = list; p && *p;) {
    char* end = nullptr;
    const long areas = std::strtol(p, &end, 10);
    if (end == p) break;
    if (areas > 0)
      benchmark::RegisterBenchmark("BM_ItemsFrame", BM_ItemsFrame)
          ->ArgNames({"areas", "itemLayer"})
          ->Args({areas, 0})
          ->Iterations(600)
          ->Unit(benchmark::kMicrosecond);
    p = *end == ',' ? end + 1 : end;
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterExtraSizes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
