// The upgrades of the shipped yard, everything bought and money to spare: standing in an upgrade
// zone opens its popup, a tap on a button by its name buys the next level at the price in the Yard
// files, the level is stored and takes effect at once (press capacity and speed, the worker's bag and
// pace), leaving the zone closes the popup; the tap board opens one more loot spot per tap on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/game_host.h"
#include "content/yard.h"
#include "content/yard_settings.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/ui/event_system.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/characters/player.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/machines/machine_upgrader.h"
#include "game/machines/press/conveyor_stage.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/persistence/money_service.h"
#include "game/persistence/saveable_variable.h"

namespace yard_testing {
namespace {

namespace fs = std::filesystem;
namespace names = content::yard_names;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Core::CollectableItems::ItemsCollection;
using IdleByTovrin::GameLogic::ConveyorStage;
using IdleByTovrin::GameLogic::MachineUpgrader;
using IdleByTovrin::GameLogic::SaveableVariable;

constexpr int kScreenW = 1080, kScreenH = 1920;
constexpr int kMoney = 100000;

class YardUpgrades : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg.saveDir = (fs::temp_directory_path() / ("scrapyard-yard-upgrades-" + std::to_string(::getpid()))).string();
    fs::remove_all(cfg.saveDir);
    Load();
  }
  void TearDown() override {
    host.Shutdown();
    std::error_code ec;
    fs::remove_all(cfg.saveDir, ec);
  }
  // Every machine bought and plenty of money, as a save late in the game would be.
  void Load() {
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    engine::Input::Instance().SetScreenSize(kScreenW, kScreenH);
    for (const content::YardChainEntry& m : content::YardChain().machines) {
      host.prefs().SetInt("Machine_" + m.name + "IsOpen", 1);
      host.prefs().SetInt("Machine_" + m.name + "IsCreated", 1);
    }
    host.prefs().SetInt("CountMoney", kMoney);
    for (int i = 0; i < 600 && !host.engine().Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(host.engine().Find(names::kPlayer), nullptr);
    host.StepFrames(60);
    ASSERT_EQ(Money(), kMoney);
  }

  engine::GameObject* Find(const std::string& name) { return host.engine().Find(name); }
  int Money() { return AllServices::Instance().Single<MoneyService>()->CountMoney.Value(); }
  int Level(const std::string& variable) {
    engine::GameObject* go = Find(variable);
    return go ? go->GetComponent<SaveableVariable>()->Value() : -1;
  }
  // Puts the character down at a place (as if it had walked there) and lets the triggers and the
  // camera catch up.
  void Stand(const engine::Vector3& at, int frames = 90) {
    auto* agent = Find(names::kPlayer)->GetComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent->Warp(at));
    host.StepFrames(frames);
  }
  void Press(const engine::Vector2& p) {
    host.StepFrame([&] { engine::Input::Instance().SetPointer(true, p); });
    host.StepFrame([&] { engine::Input::Instance().SetPointer(false, p); });
    host.StepFrames(2);
  }
  // A tap on a shown UI element by its name; false when none is shown.
  bool Tap(const std::string& name) {
    engine::GameObject* go = Find(name);
    if (!go || !go->activeInHierarchy()) return false;
    const std::optional<engine::Vector2> p = engine::EventSystem::ScreenCenterOf(go);
    if (!p) return false;
    Press(*p);
    return true;
  }

  content::HostConfig cfg;
  content::GameHost host;
};

TEST_F(YardUpgrades, EachPopupButtonBuysItsLevelAtTheTunedPriceAndItTakesEffect) {
  const content::YardPressSettings& press = content::YardPress();
  const content::YardPlayerSettings& player = content::YardPlayer();
  auto* input = Find("PressInputPile")->GetComponent<ItemsCollection>();
  auto* stack = Find(names::kPlayerStack)->GetComponent<ItemsCollection>();
  auto* agent = Find(names::kPlayer)->GetComponent<engine::NavMeshAgent>();
  auto* stage = Find("PressStage0")->GetComponent<ConveyorStage>();
  auto* pay = Find("PressLine")->GetComponent<IdleByTovrin::GameLogic::PressLootSpawner>();
  ASSERT_NE(pay, nullptr);
  ASSERT_EQ(pay->_costPerItem, press.moneyPerCarByPower[0]);
  ASSERT_EQ(input->Size(), press.inputCapacityByPower[0]);
  ASSERT_EQ(stack->Size(), player.capacityByLevel[0]);

  struct Case {
    const char* zone;
    const char* button;
    const char* variable;
    int price;
    std::function<void()> took;  // checks the level-1 effect
  };
  const Case cases[] = {
      {names::kPressUpgradeZone, names::kUpgradePowerButton, "PressPower", press.powerCosts[0],
       [&] {
         EXPECT_EQ(input->Size(), press.inputCapacityByPower[1]) << "the press takes more cars";
         EXPECT_EQ(pay->_costPerItem, press.moneyPerCarByPower[1]) << "and pays more for each";
       }},
      {names::kPressUpgradeZone, names::kUpgradeSpeedButton, "PressSpeed", press.speedCosts[0],
       [&] { EXPECT_FLOAT_EQ(stage->WorkTime(), press.workTimeBySpeed[1]) << "the presses work faster"; }},
      {names::kPlayerUpgradeZone, names::kBuyPlayerUpgradeButton, "PlayerLevel", player.upgradeCosts[0],
       [&] {
         EXPECT_EQ(stack->Size(), player.capacityByLevel[1]) << "the worker carries more";
         EXPECT_FLOAT_EQ(agent->speed(), player.speedByLevel[1]) << "and walks faster";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    engine::GameObject* zone = Find(c.zone);
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(Tap(c.button)) << "no button before the popup opens";
    ASSERT_NO_FATAL_FAILURE(Stand(zone->transform().position()));
    const int before = Money();
    ASSERT_EQ(Level(c.variable), 0);
    ASSERT_TRUE(Tap(c.button)) << "the popup opened with its button";
    EXPECT_EQ(Level(c.variable), 1);
    EXPECT_EQ(Money(), before - c.price) << "at the price in the Yard file";
    EXPECT_EQ(host.prefs().GetInt(c.variable), 1) << "stored";
    c.took();
    // Walking away closes it.
    ASSERT_NO_FATAL_FAILURE(Stand(content::YardPlayer().start));
    EXPECT_FALSE(Tap(c.button)) << "leaving the zone closed the popup";
  }
}

// The worker's carrier frame and where the stack rides follow the level, as the Player file says.
TEST_F(YardUpgrades, TheWorkersFrameAndStackPlaceFollowTheLevel) {
  const content::YardPlayerSettings& player = content::YardPlayer();
  auto* level = Find("PlayerLevel")->GetComponent<SaveableVariable>();
  engine::Transform* model = Find(names::kPlayer)->transform().Find("Model");
  ASSERT_NE(model, nullptr);
  engine::Transform* frames[2] = {model->Find("FrameSmall"), model->Find("FrameBig")};
  ASSERT_TRUE(frames[0] && frames[1]);
  engine::Transform* stack = &Find(names::kPlayerStack)->transform();
  bool sawBoth[2] = {false, false};
  for (int l = 0; l < static_cast<int>(player.frameByLevel.size()); ++l) {
    SCOPED_TRACE("level " + std::to_string(l));
    level->SetValue(l);
    host.StepFrame();
    const int shown = player.frameByLevel[static_cast<size_t>(l)];
    sawBoth[shown] = true;
    EXPECT_TRUE(frames[shown]->gameObject()->activeSelf());
    EXPECT_FALSE(frames[1 - shown]->gameObject()->activeSelf());
    const engine::Vector3 want = player.stackPositions[static_cast<size_t>(player.stackPositionByLevel[static_cast<size_t>(l)])];
    EXPECT_LT(glm::length(stack->localPosition() - want), 1e-4f);
  }
  EXPECT_TRUE(sawBoth[0] && sawBoth[1]) << "the shipped levels show both frames";
}

// The press's rows say what the level gives now and next, then "max" on a grey button at the top.
TEST_F(YardUpgrades, PressRowsShowTheLevelWhatItGivesAndWhatTheNextGives) {
  const content::YardPressSettings& press = content::YardPress();
  ASSERT_NO_FATAL_FAILURE(Stand(Find(names::kPressUpgradeZone)->transform().position()));
  auto text = [&](const std::string& name) {
    engine::GameObject* go = Find(name);
    return go ? go->GetComponent<engine::Text>()->text : std::string("(hidden)");
  };
  const int levels = static_cast<int>(press.inputCapacityByPower.size());
  for (int level = 0; level < levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string now = std::to_string(press.inputCapacityByPower[level]);
    EXPECT_EQ(text("CapacityLevel"), "Lv " + std::to_string(level + 1));
    if (level + 1 < levels) {
      EXPECT_EQ(text("CapacityCaption"), "Capacity " + now + " \u2192 " + std::to_string(press.inputCapacityByPower[level + 1]));
      EXPECT_TRUE(Find(names::kUpgradePowerButton)->GetComponent<engine::Button>()->interactable);
      ASSERT_TRUE(Tap(names::kUpgradePowerButton));
    } else {
      EXPECT_EQ(text("CapacityCaption"), "Capacity " + now + " \u2022 max");
      EXPECT_EQ(text(std::string(names::kUpgradePowerButton) + "Text"), "max");
      EXPECT_FALSE(Find(names::kUpgradePowerButton)->GetComponent<engine::Button>()->interactable);
    }
  }
  EXPECT_EQ(text("CycleCaption"), "Cycle 1.6s \u2192 1.2s") << "the other row is untouched";
}

// With a popup open, a drag that starts on its panel away from the buttons still walks the worker (the
// panels sit where the thumb rests); a press on a button does not.
TEST_F(YardUpgrades, ADragThatStartsOnAnOpenPanelBesideTheButtonsWalksTheWorker) {
  struct Case {
    const char* zone;
    const char* popup;
  } cases[] = {{names::kPressUpgradeZone, "PressUpgradePopup"}, {names::kPlayerUpgradeZone, "PlayerUpgradePopup"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.popup);
    ASSERT_NO_FATAL_FAILURE(Stand(Find(c.zone)->transform().position()));
    engine::Transform* panel = Find(c.popup)->transform().Find("Body")->Find("Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->gameObject()->activeInHierarchy()) << "the popup opened";
    const std::optional<engine::Vector2> centre = engine::EventSystem::ScreenCenterOf(panel->gameObject());
    ASSERT_TRUE(centre);
    // Just above the panel's bottom edge, on its background, left of the middle.
    const engine::RectTransform* rect = panel->gameObject()->GetComponent<engine::RectTransform>();
    const engine::Vector2 start{centre->x - 120.f, centre->y - rect->size().y * 0.5f + 20.f};
    const engine::Vector3 before = Find(names::kPlayer)->transform().position();
    host.StepFrame([&] { engine::Input::Instance().SetPointer(true, start); });
    for (int f = 1; f <= 30; ++f)
      host.StepFrame([&] { engine::Input::Instance().SetPointer(true, start + engine::Vector2{0, 8.f * static_cast<float>(std::min(f, 25))}); });
    host.StepFrame([&] { engine::Input::Instance().SetPointer(false, start + engine::Vector2{0, 200}); });
    const engine::Vector3 moved = Find(names::kPlayer)->transform().position() - before;
    EXPECT_GT(glm::length(engine::Vector3{moved.x, 0, moved.z}), 1.f) << "the drag on the panel did not walk the worker";
    ASSERT_NO_FATAL_FAILURE(Stand(content::YardPlayer().start));
  }
}

TEST_F(YardUpgrades, TappingTheBoardOpensOneMoreLootSpotPerLevel) {
  const content::YardChainEntry* board = nullptr;
  for (const content::YardChainEntry& m : content::YardChain().machines)
    if (m.kind == content::YardMachineKind::kTapBoard) board = &m;
  ASSERT_NE(board, nullptr);
  auto spotShown = [&](size_t i) {
    engine::GameObject* go = Find("TapLootSpot" + std::to_string(i));
    return go && go->activeInHierarchy();
  };
  for (size_t i = 0; i < board->spots.size(); ++i) EXPECT_FALSE(spotShown(i)) << "spot " << i << " before any tap";

  // In front of the board, so the camera has it on screen.
  ASSERT_NO_FATAL_FAILURE(Stand(board->site + engine::Vector3{0, 0, -3.5f}, 120));
  auto* upgrader = host.engine().FindObjectOfType<MachineUpgrader>();
  ASSERT_NE(upgrader, nullptr);
  ASSERT_TRUE(upgrader->IsOn());
  const engine::Vector3 face = upgrader->transform().position() + engine::Vector3{0, 2.2f, -0.3f};
  const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(face);
  ASSERT_GT(s.z, 0) << "the board is in front of the camera";
  ASSERT_TRUE(s.x > 0 && s.x < kScreenW && s.y > 0 && s.y < kScreenH) << "the board is on screen";
  for (size_t level = 1; level <= board->levelCosts.size(); ++level) {
    SCOPED_TRACE(level);
    const int before = Money();
    Press({s.x, s.y});
    EXPECT_EQ(Level("LotLevel"), static_cast<int>(level));
    EXPECT_EQ(Money(), before - board->levelCosts[level - 1]);
    for (size_t i = 0; i < board->spots.size(); ++i) EXPECT_EQ(spotShown(i), i < level) << "spot " << i;
  }
  EXPECT_FALSE(upgrader->gameObject()->activeInHierarchy()) << "at the top level the board goes";
  EXPECT_EQ(host.prefs().GetInt("LotLevel"), static_cast<int>(board->levelCosts.size()));
}

}  // namespace
}  // namespace yard_testing
