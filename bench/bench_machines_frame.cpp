// One frame of the yard's machines at work, built the way the scene builds them: the press line (three
// stages, scrap cars fed into its input, each pressed car paid into the money counter with the payout
// effect), three purchase zones taking money from the player (each payment a bundle that flies into the
// zone's pile, where a sink consumes it), and the player walking over the navigation mesh with the
// joystick, back and forth through the three zones, with the shipped physics layers.
//
// The scene is steady: a car is fed whenever the input has room, every bundle and car ends in a sink,
// money is topped up and every purchase is rewound before it completes, so the same work repeats forever.
//
//   BM_MachinesFrame   engine.Tick(1/60) of the whole scene, after 600 frames of warm-up; 1 200 frames.
//
// Counters: mean_us, p50_us, p99_us, max_us (each frame timed on its own with a steady clock);
// allocs/frame (operator new calls inside Tick), allocs/made (the same per car fed or bundle paid) and
// allocs/quiet (per frame in which nothing was made: the steady work itself); cars/s (pressed and paid),
// bundles/s (payments into the zones) and walk_m/s (the player's pace), to show the work is there;
// physics_us (the fixed steps, from the engine's hooks). SCRAPYARD_ALLOC_TRACE=N prints the call stacks
// of the first N allocations made inside the measured frames.
#include <benchmark/benchmark.h>
#include <execinfo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/alloc_count.h"
#include "engine/core/sample_stats.h"
#include "content/content.h"
#include "content/items_content.h"
#include "content/physics_content.h"
#include "engine/core/animator.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/data/data_assets.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "game/characters/agent_mover.h"
#include "game/characters/item_mover_animation_controller.h"
#include "game/characters/player.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/input/input_service.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/money_factory.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/items/movers/direction_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/one_point_item_collection_viewer.h"
#include "game/machines/activatable_zone.h"
#include "game/machines/machine.h"
#include "game/machines/machine_activator.h"
#include "game/machines/machine_activator_viewer.h"
#include "game/machines/press/car_press_conveyor.h"
#include "game/machines/press/conveyor_stage.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/machines/spend_money_area.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/ui/popup.h"


namespace {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IMoneyFactory;
using Core::CollectableItems::Items::Factorys::MoneyFactory;
using Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer;
using Core::CollectableItems::Items::Movers::DirectionLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::OnePointItemCollectionViewer;
using engine::Vector3;
using IdleByTovrin::GameLogic::ActivatableZone;
using IdleByTovrin::GameLogic::AgentMover;
using IdleByTovrin::GameLogic::CarPressConveyor;
using IdleByTovrin::GameLogic::ConveyorStage;
using IdleByTovrin::GameLogic::ItemMoverAnimationController;
using IdleByTovrin::GameLogic::Machine;
using IdleByTovrin::GameLogic::MachineActivator;
using IdleByTovrin::GameLogic::MachineActivatorViewer;
using IdleByTovrin::GameLogic::Player;
using IdleByTovrin::GameLogic::PressLootSpawner;
using IdleByTovrin::GameLogic::SpendMoneyArea;
using Internal::Infrastructure::Services::Input::IInputService;
using Internal::Infrastructure::Services::Input::InputService;
using Internal::Infrastructure::Services::Input::MobileInputService;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
using Internal::Utils::AnimatedActivator;

constexpr float kFrame = 1.f / 60.f;
constexpr int kWarmUpFrames = 600;
constexpr int kMeasuredFrames = 1200;
constexpr const char* kScrapCar = "Items/Cars/ScrapCar";
constexpr int kMachineCost = 600;    // a payment step is a sixth: 100 per bundle
constexpr int kMoneyFloor = 100000;  // money is topped up below this
constexpr float kFloorHalf = 20.f;   // the walkable floor is 40 x 40
constexpr float kWalkTurn = 10.f;    // the player turns back beyond |x| = this
constexpr float kZoneSpacing = 6.f;  // zones at x = -6, 0, 6 on z = 0
constexpr float kPressZ = 12.f;      // the press line runs along +z from here, off the walk

// Feeds a scrap car into the line's input whenever it has room, as carriers keep the press busy.
class CarFeeder final : public engine::Component {
 public:
  engine::Ref<ItemsCollection> input;
  IAssetProvider* assets = nullptr;
  long long fed = 0;

  void Update() override {
    ItemsCollection* in = input.get();
    if (!in || in->IsFool() || !assets) return;
    Item* car = assets->Instantiate<Item>(kScrapCar, transform().position());
    if (car && in->TryRegisterItem(car, true)) ++fed;
  }
};

// Keeps the purchases going: money never runs out and no purchase completes, so the zones keep taking
// payments for as long as the player stands in them.
class PurchaseRewinder final : public engine::Component {
 public:
  std::vector<engine::Ref<MachineActivator>> activators;
  MoneyService* money = nullptr;

  void LateUpdate() override {
    if (money && money->CountMoney.Value() < kMoneyFloor) money->CountMoney.SetValue(10 * kMoneyFloor);
    for (const auto& ref : activators)
      if (MachineActivator* a = ref.get(); a && a->CurrentSum() >= kMachineCost / 2) a->SetCurrentSum(0);
  }
};

// A collection with a one-point viewer and a flying mover, as the press's spots and the money piles have.
ItemsCollection* MakeSpot(engine::Engine& e, const std::string& name, int size, float travel,
                          engine::Transform* parent, const Vector3& at) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetLocalPosition(at);
  auto* c = go->AddComponent<ItemsCollection>();
  c->_size = size;
  auto* mover = go->AddComponent<DirectionLerpItemMover>();
  mover->_moveDuration = travel;
  mover->_itemsCollection = c;
  auto* slot = e.CreateGameObject(name + "Slot", &go->transform())->AddComponent<ItemSlot>();
  auto* viewer = go->AddComponent<OnePointItemCollectionViewer>();
  viewer->_itemsCollection = c;
  viewer->_itemMover = mover;
  viewer->_slot = slot;
  return c;
}

struct Press {
  ItemsCollection* input = nullptr;
  ItemsDestroyer* sink = nullptr;
  CarFeeder* feeder = nullptr;
};

Press MakePress(engine::Engine& e, IAssetProvider* assets) {
  Press p;
  engine::GameObject* root = e.CreateGameObject("Press");
  root->transform().SetPosition({0, 0, kPressZ});
  p.input = MakeSpot(e, "Input", 4, 0.2f, &root->transform(), {0, 0, 0});
  auto* conveyor = root->AddComponent<CarPressConveyor>();
  conveyor->_inputCollection = p.input;
  ItemsCollection* lastOut = nullptr;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    engine::GameObject* go = e.CreateGameObject("Stage" + n, &root->transform());
    go->transform().SetLocalPosition({0, 0, 3.f * (i + 1)});
    auto* stage = go->AddComponent<ConveyorStage>();
    stage->_inCollection = MakeSpot(e, "Slot" + n, 1, 0.2f, &go->transform(), {0, 0, 0});
    lastOut = MakeSpot(e, "Out" + n, 1, 0.2f, &go->transform(), {0, 0, 1.5f});
    stage->_outCollection = lastOut;
    stage->_workTime = 1.f;
    conveyor->_stages.push_back(stage);
  }
  p.sink = lastOut->gameObject()->AddComponent<ItemsDestroyer>();
  p.sink->_itemsCollection = lastOut;
  auto* fx = e.CreateGameObject("PayFx", &root->transform())->AddComponent<engine::ParticleSystem>();
  fx->playOnEnable = false;
  fx->loop = false;
  auto* payer = root->AddComponent<PressLootSpawner>();
  payer->_itemsDestroyer = p.sink;
  payer->_fx = fx;
  payer->SetEnableMoneyFx(true);
  p.feeder = e.CreateGameObject("Feeder")->AddComponent<CarFeeder>();
  p.feeder->transform().SetPosition({0, 1, kPressZ - 4.f});
  p.feeder->input = p.input;
  p.feeder->assets = assets;
  return p;
}

struct Zone {
  MachineActivator* activator = nullptr;
  ItemsCollection* pile = nullptr;
};

// A machine whose purchase zone (a 4 x 2 x 4 trigger) stands at `at`, open from the start.
Zone MakeMachine(engine::Engine& e, const std::string& name, const Vector3& at) {
  const int zoneLayer = engine::PhysicsLayers::NameToLayer("Zone");
  engine::GameObject* root = e.CreateGameObject(name);
  auto* machine = root->AddComponent<Machine>();
  machine->_defaultOpen = true;
  auto form = [&](const char* formName) {
    engine::GameObject* go = e.CreateGameObject(formName, &root->transform());
    auto* activator = go->AddComponent<AnimatedActivator>();
    activator->_body = e.CreateGameObject("Body", &go->transform());
    activator->_animators = {e.CreateGameObject("Anim", &go->transform())->AddComponent<engine::Animator>()};
    activator->_openDelay = activator->_closeDelay = activator->_closeAnimDuration = 0.25f;
    return activator;
  };
  machine->_openForm = form("OpenForm");
  machine->_createForm = form("CreateForm");

  engine::GameObject* zoneObject = e.CreateGameObject("Zone", &machine->_openForm->transform());
  zoneObject->SetLayer(zoneLayer);
  zoneObject->transform().SetPosition(at);
  auto* box = zoneObject->AddComponent<engine::BoxCollider>();
  box->SetTrigger(true);
  box->SetSize({4, 2, 4});
  auto* zone = zoneObject->AddComponent<ActivatableZone>();
  zone->_zoneFx =
      e.CreateGameObject("Ring", &zoneObject->transform())->AddComponent<engine::ParticleSystem>();
  zone->_defaultColor = {1, 1, 1, 1};
  zone->_activeColor = {0, 1, 0, 1};
  Zone z;
  z.activator = zoneObject->AddComponent<MachineActivator>();
  z.activator->_machine = machine;
  z.activator->_cost = kMachineCost;
  // Bundles fly in and are consumed on arrival, so the pile never fills.
  z.pile = MakeSpot(e, "MoneyPile", 100, 0.3f, &zoneObject->transform(), {0, 0, 1.f});
  auto* sink = z.pile->gameObject()->AddComponent<ItemsDestroyer>();
  sink->_itemsCollection = z.pile;
  auto* area = zoneObject->AddComponent<SpendMoneyArea>();
  area->_machineActivator = z.activator;
  area->_moneyCollection = z.pile;
  area->_zone = zone;
  engine::GameObject* label = e.CreateGameObject("Label", &zoneObject->transform());
  auto* viewer = label->AddComponent<MachineActivatorViewer>();
  viewer->_machine = z.activator;
  viewer->_costTextField = label->AddComponent<engine::Text>();
  return z;
}

// The character as its prefab is: agent, mover, Player, animation controller, a back stack, and the
// solid sphere on the player layer that zones see.
engine::GameObject* MakePlayer(engine::Engine& e) {
  engine::GameObject* root = e.CreateGameObject("Player");
  root->SetLayer(engine::PhysicsLayers::NameToLayer("Player"));
  root->transform().SetPosition({-kWalkTurn, 0, 0});
  auto* agent = root->AddComponent<engine::NavMeshAgent>();
  agent->SetSpeed(3.5f);
  agent->SetAngularSpeed(720.f);
  agent->SetAcceleration(8.f);
  auto* mover = root->AddComponent<AgentMover>();
  root->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  auto* stack = e.CreateGameObject("Stack", &root->transform())->AddComponent<ItemsCollection>();
  stack->_size = 10;
  engine::GameObject* model = e.CreateGameObject("Model", &root->transform());
  model->AddComponent<engine::Animator>();
  root->AddComponent<Player>()->_mover = mover;
  auto* animation = model->AddComponent<ItemMoverAnimationController>();
  animation->_mover = mover;
  animation->_itemsCollection = stack;
  return root;
}

// The shipped data and layers, once per process.
void LoadShippedData() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::DataAssets::SetRoot(SCRAPYARD_ASSET_DIR);
  content::LoadDataAssets();
  content::ApplyPhysicsLayers();
}

struct Yard {
  engine::PreferenceStore store;  // in memory
  std::unique_ptr<engine::Engine> engine;
  engine::GameObject* player = nullptr;
  Press press;
  std::vector<Zone> zones;
  MoneyService* money = nullptr;

  Yard() {
    LoadShippedData();
    engine::PreferenceStore::SetCurrent(&store);
    engine = std::make_unique<engine::Engine>();
    engine::Engine& e = *engine;
    content::RegisterItemPrefabs(e);
    AllServices& services = AllServices::Instance();
    services.RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    auto* registry = services.RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services.RegisterSingle<MoneyService>(std::make_unique<MoneyService>(registry));
    auto* assets = services.RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    services.RegisterSingle<IMoneyFactory>(std::make_unique<MoneyFactory>(assets));
    services.RegisterSingle<IInputService>(std::make_unique<MobileInputService>());

    engine::GameObject* floor = e.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::NavWalkable>()->SetSize({2 * kFloorHalf, 1, 2 * kFloorHalf});
    const engine::NavBuildReport report = engine::Navigation::Build(e);
    if (!report.ok) {
      std::fprintf(stderr, "navigation mesh: %s\n", report.error.c_str());
      std::abort();
    }
    engine::GameObject* camera = e.CreateGameObject("Main Camera");
    camera->transform().SetPosition({0, 20, 0});
    camera->transform().SetEulerAngles({90, 0, 0});  // from above: the stick's x is the world's
    camera->AddComponent<engine::Camera>();

    e.BeginBuild();
    press = MakePress(e, assets);
    auto* rewinder = e.CreateGameObject("Rewinder")->AddComponent<PurchaseRewinder>();
    rewinder->money = money;
    for (int i = 0; i < 3; ++i) {
      zones.push_back(MakeMachine(e, "Machine" + std::to_string(i), {kZoneSpacing * (i - 1), 0, 0}));
      rewinder->activators.emplace_back(zones.back().activator);
    }
    player = MakePlayer(e);
    e.EndBuild();
    money->CountMoney.SetValue(10 * kMoneyFloor);
  }
  ~Yard() {
    engine.reset();
    engine::PreferenceStore::SetCurrent(nullptr);
  }

  // The joystick, as the on-screen one publishes it: full right or full left, turning at the walk's ends.
  void Frame() {
    const float x = player->transform().position().x;
    if (x > kWalkTurn) direction_ = -1.f;
    if (x < -kWalkTurn) direction_ = 1.f;
    engine::Input::Instance().SetVirtualAxis(InputService::Horizontal, direction_);
    engine::Input::Instance().SetVirtualAxis(InputService::Vertical, 0.f);
    engine::Input::Instance().BeginFrame();
    engine->Tick(kFrame);
  }

 private:
  float direction_ = 1.f;
};

// Physics time: from the frame's input to the last fixed step (this scene has no FixedUpdate).
class PhysicsClock final : public engine::System {
 public:
  using Clock = std::chrono::steady_clock;
  void OnInput() override { mark_ = Clock::now(); }
  void OnFixedStep() override {
    const auto now = Clock::now();
    seconds += std::chrono::duration<double>(now - mark_).count();
    mark_ = now;
  }
  double seconds = 0;

 private:
  Clock::time_point mark_;
};

void BM_MachinesFrame(benchmark::State& state) {
  Yard yard;
  for (int i = 0; i < kWarmUpFrames; ++i) yard.Frame();

  long long cars = 0, bundles = 0;
  const long long fedBefore = yard.press.feeder->fed;
  engine::ScopedConnection pressed = yard.press.sink->ItemDestroyEvent.Connect([&] { ++cars; });
  std::vector<engine::ScopedConnection> paid;
  for (const Zone& z : yard.zones)
    paid.push_back(z.pile->ItemRegisteredEvent.Connect([&](Item*) { ++bundles; }));
  PhysicsClock physics;
  yard.engine->AddSystem(&physics);
  if (const char* trace = std::getenv("SCRAPYARD_ALLOC_TRACE")) bench_support::traceLeft = std::atoi(trace);
  std::vector<double> frameUs;
  frameUs.reserve(kMeasuredFrames);
  bench_support::allocations = 0;
  using Clock = std::chrono::steady_clock;
  long long quietAllocs = 0, quietFrames = 0;
  double walked = 0;
  for (auto _ : state) {
    const long long allocsBefore = bench_support::allocations, madeBefore = yard.press.feeder->fed + bundles;
    const Vector3 from = yard.player->transform().position();
    bench_support::counting = true;
    const auto start = Clock::now();
    yard.Frame();
    const auto end = Clock::now();
    bench_support::counting = false;
    frameUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    walked += engine::Magnitude(yard.player->transform().position() - from);
    if (yard.press.feeder->fed + bundles == madeBefore) {
      quietAllocs += bench_support::allocations - allocsBefore;
      ++quietFrames;
    }
  }
  yard.engine->RemoveSystem(&physics);
  pressed.Reset();
  paid.clear();

  const long long made = yard.press.feeder->fed - fedBefore + bundles;
  const double frames = static_cast<double>(frameUs.size());
  const double seconds = frames * kFrame;
  state.counters["mean_us"] = engine::Mean(frameUs);
  state.counters["p50_us"] = engine::Percentile(frameUs, 0.5);
  state.counters["p99_us"] = engine::Percentile(frameUs, 0.99);
  state.counters["max_us"] = engine::Percentile(frameUs, 1.0);
  state.counters["physics_us"] = physics.seconds * 1e6 / frames;
  state.counters["allocs/frame"] = static_cast<double>(bench_support::allocations) / frames;
  state.counters["allocs/made"] = made > 0 ? static_cast<double>(bench_support::allocations) / static_cast<double>(made) : 0.0;
  state.counters["allocs/quiet"] =
      quietFrames > 0 ? static_cast<double>(quietAllocs) / static_cast<double>(quietFrames) : 0.0;
  state.counters["cars/s"] = static_cast<double>(cars) / seconds;
  state.counters["bundles/s"] = static_cast<double>(bundles) / seconds;
  state.counters["walk_m/s"] = walked / seconds;
  state.counters["colliders"] = static_cast<double>(engine::PhysicsSystem::Of(*yard.engine).colliderCount());
}
BENCHMARK(BM_MachinesFrame)->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
