// A new player's first minute in the shipped yard, in process through the game host: steered only by
// the joystick axes, the character walks to the start money and picks it up, the HUD counts up, the
// first purchase zone shows "$" and what is missing, the money goes in in steps, the machine is built
// and stored, and the next start of the game (same save dir) replays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/game_host.h"
#include "content/yard.h"
#include "content/yard_parts.h"
#include "game/tutorial/border_arrow.h"
#include "content/yard_settings.h"
#include "engine/core/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/virtual_camera.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/world_label.h"
#include "game/characters/player.h"
#include "game/machines/machine.h"
#include "game/machines/machine_activator.h"
#include "game/machines/spend_money_area.h"
#include "game/machines/start_money.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/persistence/money_service.h"
#include "run_binary.h"
#include "walk_to.h"

namespace {

namespace names = content::yard_names;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using IdleByTovrin::GameLogic::Machine;
using IdleByTovrin::GameLogic::MachineActivator;
using IdleByTovrin::GameLogic::SpendMoneyArea;
using IdleByTovrin::GameLogic::PressLootSpawner;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Create::LootSpawner;
using Core::CollectableItems::Items::Properties::ScrapCarProperty;

constexpr int kLoadFrames = 600;  // the bootstrap, the curtain and the yard's load take well under this

class FirstMinute : public ::testing::Test {
 protected:
  void TearDown() override { host.Shutdown(); }

  // `before` runs on the store before the yard loads, as a saved game would have left it.
  void Start(const std::function<void(engine::PreferenceStore&)>& before = nullptr) {
    content::HostConfig cfg;
    cfg.saveDir = dir.str();
    cfg.seed = 7;
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    if (before) before(host.prefs());
    for (int i = 0; i < kLoadFrames && !Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(Find(names::kPlayer), nullptr) << "the yard did not load";
    host.StepFrames(5);
  }
  void Restart() {
    host.Shutdown();
    Start();
  }

  engine::GameObject* Find(const std::string& name) { return host.engine().Find(name); }
  engine::Vector3 PlayerAt() { return Find(names::kPlayer)->transform().position(); }
  MoneyService& money() { return *AllServices::Instance().Single<MoneyService>(); }
  const std::string& HudMoney() {
    engine::GameObject* go = Find("MoneyCounterText");
    EXPECT_NE(go, nullptr);
    static const std::string none;
    return go ? go->GetComponent<engine::Text>()->text : none;
  }
  Machine* MachineNamed(const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<Machine>() : nullptr;
  }

  int WalkTo(const engine::Vector3& target, float within, int maxFrames,
             const std::function<void()>& each = nullptr) {
    return e2e_support::WalkTo(host, target, within, maxFrames, each);
  }
  int StepUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each = nullptr) {
    for (int f = 1; f <= maxFrames; ++f) {
      host.StepFrame();
      if (each) each();
      if (done()) return f;
    }
    return -1;
  }

  e2e::TempDir dir{"first-minute"};
  content::GameHost host;
};

TEST_F(FirstMinute, StartMoneyBuysTheFirstMachineWhichTheNextStartReplays) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Copies: the next start loads the files again.
  const content::YardChainSettings chain = content::YardChain();
  const content::YardChainEntry& first = chain.machines.front();
  int startTotal = 0;
  for (int v : chain.startBundles) startTotal += v;
  ASSERT_GE(startTotal, first.cost) << "the start money pays for the first machine";

  Machine* machine = MachineNamed(first.name);
  ASSERT_NE(machine, nullptr);
  EXPECT_FALSE(machine->IsOpen()) << "hidden until the start money is picked up";
  EXPECT_EQ(Find(names::kBuyZonePrefix + first.name), nullptr);
  EXPECT_EQ(HudMoney(), "0");
  for (const char* unused : {"DetailsCounter", "WheelsCounter", "SpoilersCounter"}) {
    engine::GameObject* pill = host.engine().Find(unused);  // inactive ones too
    EXPECT_TRUE(pill == nullptr || !pill->activeInHierarchy()) << unused << " shown with nothing to spend it on";
  }
  auto arrowTarget = [&]() -> std::string {
    auto* next = host.engine().FindObjectOfType<content::NextZoneArrow>();
    BorderArrows::BorderArrow* arrow = next ? next->Arrow() : nullptr;
    if (!arrow || !arrow->gameObject()->activeInHierarchy() || !arrow->Target()) return "none";
    return arrow->Target()->gameObject()->name();
  };
  EXPECT_EQ(arrowTarget(), "StartMoneyPile") << "a border arrow leads to the start money";
  ASSERT_NE(Find("MoveHint"), nullptr) << "a fresh save says how to move";
  EXPECT_EQ(Find("MoveHint")->GetComponent<engine::Text>()->text, "Drag to move");

  // To the pile with the stick; the money counts up on the HUD as the bundles land.
  std::vector<std::string> shown;
  auto watchHud = [&] {
    if (shown.empty() || shown.back() != HudMoney()) shown.push_back(HudMoney());
  };
  ASSERT_GT(WalkTo(chain.startMoney, 0.6f, 60 * 10, watchHud), 0) << "walked to the start money";
  EXPECT_EQ(Find("MoveHint"), nullptr) << "gone once the worker moved";
  ASSERT_GT(StepUntil([&] { return money().CountMoney.Value() == startTotal && HudMoney() == std::to_string(startTotal); },
                      60 * 5, watchHud),
            0)
      << "collected " << money().CountMoney.Value() << " of " << startTotal << ", HUD " << HudMoney();
  EXPECT_GT(shown.size(), 2u) << "the HUD counts up through values in between";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(a) < std::stoi(b);
  }));
  EXPECT_TRUE(machine->IsOpen()) << "picking up the start money opens the first machine";

  // The zone shows "$" and what is missing, on its world label too.
  engine::GameObject* zone = nullptr;
  ASSERT_GT(StepUntil([&] { return (zone = Find(names::kBuyZonePrefix + first.name)) != nullptr; }, 60), 0);
  auto* activator = zone->GetComponent<MachineActivator>();
  ASSERT_NE(activator, nullptr);
  EXPECT_EQ(activator->Cost(), first.cost) << "the price is the one in Yard/Chain.json";
  engine::GameObject* priceGo = zone->transform().Find("PriceLabel")->gameObject();
  const std::string full = "$" + std::to_string(first.cost);
  ASSERT_GT(StepUntil([&] { return priceGo->GetComponent<engine::WorldLabel>()->text == full; }, 30), 0)
      << priceGo->GetComponent<engine::WorldLabel>()->text;
  EXPECT_EQ(priceGo->GetComponent<engine::Text>()->text, full);
  EXPECT_EQ(arrowTarget(), names::kBuyZonePrefix + first.name) << "then to the zone to pay into";

  // Standing in the zone pays in steps of a sixth, each shown on the label, and builds the machine.
  std::vector<int> sums;
  engine::ScopedConnection paid = activator->CurrentSumChangedEvent.Connect([&](int s) { sums.push_back(s); });
  std::vector<std::string> labels;
  auto watchLabel = [&] {
    engine::GameObject* go = Find(names::kBuyZonePrefix + first.name);
    if (!go) return;
    const std::string& t = go->transform().Find("PriceLabel")->gameObject()->GetComponent<engine::WorldLabel>()->text;
    if (labels.empty() || labels.back() != t) labels.push_back(t);
  };
  ASSERT_GT(WalkTo(first.zone, 0.5f, 60 * 15, watchLabel), 0) << "walked into the purchase zone";
  ASSERT_GT(StepUntil([&] { return machine->IsCreated(); }, 60 * 5, watchLabel), 0) << "the machine was bought";
  const int step = SpendMoneyArea::StepFor(first.cost, 0, startTotal);
  ASSERT_GE(sums.size(), 2u) << "paid in steps";
  for (size_t i = 0; i < sums.size(); ++i)
    EXPECT_EQ(sums[i], std::min(first.cost, step * static_cast<int>(i + 1))) << "step " << i;
  EXPECT_EQ(sums.back(), first.cost);
  EXPECT_EQ(money().CountMoney.Value(), startTotal - first.cost);
  ASSERT_GE(labels.size(), 3u) << "the label counted down";
  EXPECT_EQ(labels.front(), full);
  for (size_t i = 1; i < labels.size(); ++i)
    EXPECT_LT(std::stoi(labels[i].substr(1)), std::stoi(labels[i - 1].substr(1))) << labels[i];

  // Every bundle paid lands in the zone and is gone with it; none is left hanging over the place.
  auto looseBundles = [&] {
    std::vector<Core::CollectableItems::Items::Properties::MoneyProperty*> all;
    host.engine().FindObjectsOfType(all, true);
    int n = 0;
    for (auto* m : all)
      if (m->gameObject()->name().rfind("Money", 0) == 0 && !m->gameObject()->isDestroying() &&
          glm::length(m->transform().position() - first.zone) < 4.f)
        ++n;
    return n;
  };
  host.StepFrames(120);
  EXPECT_EQ(looseBundles(), 0) << "paid bundles left in the air over the zone";
  // Meanwhile the view has blended over to the new machine; it comes back to the worker after.
  auto liveView = [&]() -> std::string {
    const engine::CameraBrain* brain = engine::CameraBrain::Find(host.engine());
    return brain && brain->liveCamera() ? brain->liveCamera()->gameObject()->name() : "none";
  };
  EXPECT_EQ(liveView(), "View_" + first.name) << "a look at the machine just bought";
  ASSERT_GT(StepUntil([&] { return liveView() == names::kCameraRig; }, 60 * 3), 0) << "back to the worker, not " << liveView();

  // Built: its parts appear, its flags are stored, and the next machine of the chain opens.
  ASSERT_GT(StepUntil([&] { return Find(names::kPressInput) != nullptr; }, 60), 0) << "the press line appeared";
  EXPECT_EQ(Find(names::kBuyZonePrefix + first.name), nullptr) << "its purchase zone is gone";
  host.StepFrames(2);
  engine::NavMeshHit hit;
  EXPECT_FALSE(engine::Navigation::SamplePosition(host.engine(), first.site + engine::Vector3{0, 0, 1}, 0.05f, hit))
      << "the new machine is baked into the navigation mesh: nobody walks through it";
  EXPECT_EQ(host.prefs().GetInt("Machine_" + first.name + "IsOpen"), 1);
  EXPECT_EQ(host.prefs().GetInt("Machine_" + first.name + "IsCreated"), 1);
  const content::YardChainEntry& second = chain.machines.at(1);
  ASSERT_NE(MachineNamed(second.name), nullptr);
  EXPECT_TRUE(MachineNamed(second.name)->IsOpen());
  EXPECT_EQ(host.prefs().GetInt("Machine_" + second.name + "IsOpen"), 1);
  EXPECT_EQ(host.prefs().GetInt("Machine_" + second.name + "IsCreated"), 0);
  // What is left does not pay for the next machine: the guide leads to a scrap car for the press, and
  // to the next zone only once the money for it is there.
  ASSERT_LT(money().CountMoney.Value(), second.cost);
  ASSERT_GT(StepUntil([&] { return arrowTarget() == "ScrapCar"; }, 60), 0) << "to a scrap car, not " << arrowTarget();
  money().CountMoney.SetValue(second.cost);
  ASSERT_GT(StepUntil([&] { return arrowTarget() == names::kBuyZonePrefix + second.name; }, 60), 0)
      << "then on to the next machine's zone, not " << arrowTarget();
  money().CountMoney.SetValue(startTotal - first.cost);

  // The next start: the built machine and the open one come back without paying again.
  ASSERT_NO_FATAL_FAILURE(Restart());
  ASSERT_GT(StepUntil([&] { return Find(names::kPressInput) != nullptr; }, 60), 0) << "the press is rebuilt at start";
  EXPECT_TRUE(MachineNamed(first.name)->IsCreated());
  EXPECT_EQ(Find(names::kBuyZonePrefix + first.name), nullptr);
  ASSERT_GT(StepUntil([&] { return Find(names::kBuyZonePrefix + second.name) != nullptr; }, 60), 0)
      << "the second machine's zone is open again";
  EXPECT_FALSE(MachineNamed(second.name)->IsCreated());
  EXPECT_NE(Find(names::kStartMoney), nullptr) << "the start money is laid out at every start";
  host.StepFrames(2);
  EXPECT_NE(arrowTarget(), "StartMoneyPile") << "once the first machine is open the start money is only a repeat";
  EXPECT_EQ(Find("MoveHint"), nullptr) << "not on a save that was played";
}

// The loop the rest of the game repeats: a scrap car from the lot rides on the character's back to
// the press, goes through it, and comes out as money on a stack by the exit, which the character
// picks up into the HUD's counter.
TEST_F(FirstMinute, AScrapCarCarriedToThePressComesBackAsMoney) {
  ASSERT_NO_FATAL_FAILURE(Start([&](engine::PreferenceStore& prefs) {
    const std::string press = content::YardChain().machines.front().name;  // loaded by now
    prefs.SetInt("Machine_" + press + "IsOpen", 1);
    prefs.SetInt("Machine_" + press + "IsCreated", 1);
  }));
  const content::YardPressSettings& tuning = content::YardPress();
  const content::YardPlayerSettings& player = content::YardPlayer();
  auto* stack = Find(names::kPlayerStack)->GetComponent<ItemsCollection>();
  ASSERT_NE(stack, nullptr);

  // The nearest loot of the free lot, once it has dropped.
  LootSpawner* spot = nullptr;
  ASSERT_GT(StepUntil(
                [&] {
                  std::vector<LootSpawner*> all;
                  host.engine().FindObjectsOfType(all);
                  for (LootSpawner* s : all)
                    if (s->CurrentLoot() && (!spot || glm::length(s->SpawnPos() - PlayerAt()) < glm::length(spot->SpawnPos() - PlayerAt())))
                      spot = s;
                  return spot != nullptr;
                },
                60 * 4),
            0);
  const engine::Vector3 lootAt = spot->CurrentLoot()->transform().position();
  // A ring over the worker fills while a car is being taken, and over the press's zone while it takes.
  bool workerRing = false, pressRing = false;
  auto watchRings = [&] {
    for (auto [name, seen] : {std::pair{"WorkerTakeProgressRing", &workerRing}, std::pair{"PressTakeProgressRing", &pressRing}})
      if (engine::GameObject* ring = Find(name))
        if (auto* fill = ring->transform().Find(std::string(name).replace(std::string(name).size() - 4, 4, "Fill")))
          if (auto* image = fill->gameObject()->GetComponent<engine::Image>(); image && image->fillAmount() > 0.f &&
                                                                                 image->fillAmount() < 1.f)
            *seen = true;
  };
  ASSERT_GT(WalkTo(lootAt, 0.8f, 60 * 10, watchRings), 0) << "walked to the scrap car";
  ASSERT_GT(StepUntil([&] { return stack->ContainedCount() >= 1; }, 60 * 3, watchRings), 0)
      << "picked it up; " << (spot->CurrentLoot() ? "it still lies there" : "collected") << ", stack " << stack->Count();
  host.StepFrames(60);  // whatever else was in reach lands too
  const int cars = stack->Count();
  ASSERT_EQ(stack->ContainedCount(), cars);
  for (auto* item : stack->GetEnumerator(false))
    EXPECT_NE(item->GetProperty<ScrapCarProperty>(), nullptr) << "only cars ride on the back";
  {
    // The count stands over the top car, not inside the stack, once a frame is drawn.
    engine::RenderScene::Of(host.engine()).UpdateVisibility(engine::Camera::main());
    host.StepFrame();
    float top = stack->transform().position().y;
    for (auto* item : stack->GetEnumerator(false)) top += item->Size();
    EXPECT_GT(Find("StackLabel")->GetComponent<engine::WorldLabel>()->worldPosition().y, top);
  }
  EXPECT_EQ(Find("StackLabel")->GetComponent<engine::WorldLabel>()->text,
            std::to_string(cars) + "/" + std::to_string(player.capacityByLevel.front()));

  // Into the press's take zone: the car leaves the back for the line.
  engine::GameObject* input = Find(names::kPressInput);
  ASSERT_NE(input, nullptr);
  ASSERT_GT(WalkTo(input->transform().position(), 0.5f, 60 * 15, watchRings), 0) << "walked to the press";
  ASSERT_GT(StepUntil([&] { return stack->IsEmpty(); }, 60 * 3, watchRings), 0) << "the press took the car";
  EXPECT_TRUE(workerRing) << "no ring filled over the worker while it took the car";
  EXPECT_TRUE(pressRing) << "no ring filled over the press's zone while it took the car";

  // Through three presses and out as one bundle per car on the stacks by the exit.
  std::vector<PressLootSpawner*> pay;
  host.engine().FindObjectsOfType(pay);
  ASSERT_EQ(pay.size(), 1u);
  auto bundles = [&] {
    int n = 0;
    for (const auto& c : pay[0]->_moneyStacks) n += c ? c->ContainedCount() : 0;
    return n;
  };
  const int pressFrames = static_cast<int>(60 * (3 * tuning.workTimeBySpeed.front() * cars + 5));
  ASSERT_GT(StepUntil([&] { return bundles() == cars; }, pressFrames), 0) << "bundles out: " << bundles() << " of " << cars;

  {
    auto* guide = host.engine().FindObjectOfType<content::NextZoneArrow>();
    ASSERT_NE(guide, nullptr);
    ASSERT_NE(guide->Target(), nullptr);
    EXPECT_EQ(guide->Target()->gameObject()->name().rfind("MoneyStack", 0), 0u)
        << "the guide leads to the money to collect, not " << guide->Target()->gameObject()->name();
  }

  // Picked up from the stacks, they reach the counter and the HUD.
  const int expected = money().CountMoney.Value() + cars * tuning.moneyPerCarByPower.front();
  for (const auto& c : pay[0]->_moneyStacks) {
    if (c->IsEmpty()) continue;
    ASSERT_GT(WalkTo(c->transform().position(), 0.5f, 60 * 15), 0) << "walked to " << c->gameObject()->name();
    ASSERT_GT(StepUntil([&] { return c->IsEmpty(); }, 60 * 3), 0) << "took the money of " << c->gameObject()->name();
  }
  ASSERT_GT(StepUntil([&] { return money().CountMoney.Value() == expected; }, 60 * 2), 0)
      << "money " << money().CountMoney.Value() << ", expected " << expected;
  ASSERT_GT(StepUntil([&] { return HudMoney() == std::to_string(expected); }, 60), 0) << HudMoney();
  EXPECT_TRUE(stack->IsEmpty()) << "money never rides on the back";
}

// The keys the README promises steer the worker in the shipped game: each one walks it along the
// camera's right or forward on the ground; with the joystick deflected, the joystick wins.
TEST_F(FirstMinute, WasdAndTheArrowKeysSteerTheWorker) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    engine::Key key;
    float right, forward;  // expected direction in the camera's ground frame
  } cases[] = {
      {engine::Key::D, 1, 0},  {engine::Key::Right, 1, 0}, {engine::Key::A, -1, 0}, {engine::Key::Left, -1, 0},
      {engine::Key::W, 0, 1},  {engine::Key::Up, 0, 1},    {engine::Key::S, 0, -1}, {engine::Key::Down, 0, -1},
  };
  const engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  auto ground = [](engine::Vector3 v) {
    v.y = 0;
    return glm::normalize(v);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const engine::Vector3 right = ground(cam->transform().right()), forward = ground(cam->transform().forward());
    const engine::Vector3 before = PlayerAt();
    for (int f = 0; f < 20; ++f) host.StepFrame([&] { engine::Input::Instance().SetKey(c.key, true); });
    host.StepFrame([&] { engine::Input::Instance().SetKey(c.key, false); });
    const engine::Vector3 moved = PlayerAt() - before;
    ASSERT_GT(glm::length(moved), 0.5f) << "the key did not move the worker";
    const engine::Vector3 dir = ground(moved);
    EXPECT_NEAR(glm::dot(dir, right), c.right, 0.2f);
    EXPECT_NEAR(glm::dot(dir, forward), c.forward, 0.2f);
    // Walk back so the next case starts on open ground.
    for (int f = 0; f < 21; ++f)
      host.StepFrame([&] {
        engine::Input::Instance().SetVirtualAxis("Horizontal", -c.right);
        engine::Input::Instance().SetVirtualAxis("Vertical", -c.forward);
      });
    host.StepFrame([&] {
      engine::Input::Instance().SetVirtualAxis("Horizontal", 0);
      engine::Input::Instance().SetVirtualAxis("Vertical", 0);
    });
  }
  // Joystick held left while D is down: the joystick steers.
  const engine::Vector3 before = PlayerAt();
  const engine::Vector3 right = ground(cam->transform().right());
  for (int f = 0; f < 20; ++f)
    host.StepFrame([&] {
      engine::Input::Instance().SetKey(engine::Key::D, true);
      engine::Input::Instance().SetVirtualAxis("Horizontal", -1);
    });
  host.StepFrame([&] {
    engine::Input::Instance().SetKey(engine::Key::D, false);
    engine::Input::Instance().SetVirtualAxis("Horizontal", 0);
  });
  EXPECT_LT(glm::dot(PlayerAt() - before, right), -0.5f);
}

}  // namespace
