/*
 * Boots the game from its real data assets and registered content, then checks what start-up
 * produced: the order of log lines, the curtain, the active scene, the services and the active
 * state. The fixture only prepares the data and asks for scene 0; frames pass when a test calls
 * Step, so a test first chooses how far start-up may get. After that the tests push the same world
 * on with published messages or by entering a state directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "content/content.h"
#include "game/bootstrap/game.h"
#include "game/bootstrap/states.h"
#include "game/garage/garage.h"
#include "game/garage/model/detail_service.h"
#include "game/garage/model/garage_service.h"
#include "engine/data/data_assets.h"
#include "engine/reactive/reactive.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/infrastructure/hud.h"
#include "game/infrastructure/message.h"
#include "game/infrastructure/services/ui_service.h"
#include "game/persistence/money_service.h"

using namespace Assets::Core::Infrastructure;
using namespace Assets::Core::Infrastructure::States;
using Services::IUIService;
using Services::MoneyService;

namespace {

class BootstrapTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    // Cleared after the root is set and before the load, so that assets cached under an earlier
    // root are not served to this test.
    engine::DataAssets::ClearCache();
    content::LoadDataAssets();
    content::RegisterContent(*world);
    world->LoadSceneAsync(0);
  }
  LoadingCurtain* Curtain() const { return world->FindObjectOfType<LoadingCurtain>(true); }
  // Dereferences the bootstrapper without a null check, so at least one Step must have built the
  // bootstrap scene first.
  GameStateMachine* Machine() const {
    return world->FindObjectOfType<GameBootstrapper>(true)->game()->gameStateMachine.get();
  }
  // Gives the index of the first line that equals the text exactly. A missing line yields SIZE_MAX
  // and so compares as later than any logged one, which makes EXPECT_LT fail when its left-hand
  // line was not logged.
  size_t LogIndex(const std::string& line) const {
    auto it = std::find(log.lines().begin(), log.lines().end(), line);
    return it == log.lines().end() ? SIZE_MAX : static_cast<size_t>(it - log.lines().begin());
  }
};

TEST_F(BootstrapTest, StartUpLoadsProgressThenTheGameSceneBehindTheCurtain) {
  Step();  // the bootstrap scene is built; the bootstrapper enters the first states
  ASSERT_NE(Curtain(), nullptr);
  EXPECT_LT(LogIndex("LOADING...."), LogIndex("Resources load"));
  EXPECT_EQ(services().Single<MoneyService>()->CountDetails.Value(), 3);
  EXPECT_TRUE(Curtain()->gameObject()->activeSelf());
  EXPECT_EQ(Curtain()->_curtain->alpha, 1.f);
  EXPECT_EQ(LogIndex("Game state start"), SIZE_MAX);

  Step(3);  // the loader's first step asks for the scene, a later frame completes it
  ASSERT_NE(LogIndex("Game state start"), SIZE_MAX);
  ASSERT_NE(world->activeScene(), nullptr);
  EXPECT_EQ(world->activeScene()->buildIndex(), 1);
  EXPECT_NE(world->Find("Main Camera"), nullptr);
  EXPECT_NE(world->Find("GameBootstrapper"), nullptr) << "survives the scene change";
  HUD* hud = services().Single<IUIService>()->GetHUD();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->gameObject()->name(), "Hud");
  EXPECT_EQ(Machine()->ActiveState(), Machine()->GetState<GameStartState>());
}

TEST_F(BootstrapTest, CurtainFadesLinearlyOverItsDurationThenHides) {
  Step(4);
  ASSERT_NE(LogIndex("Game state start"), SIZE_MAX);
  LoadingCurtain* c = Curtain();
  std::vector<float> alphas;
  int frames = 0;
  // The cap of 200 frames ends the loop if the curtain fails to hide. The frame that hides it is
  // counted but its alpha is not sampled, so the list holds visible steps only.
  while (c->gameObject()->activeSelf() && frames < 200) {
    Step();
    ++frames;
    if (c->gameObject()->activeSelf()) alphas.push_back(c->_curtain->alpha);
  }
  ASSERT_GT(alphas.size(), 10u);
  for (size_t i = 1; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i - 1] - alphas[i], 1.f / 60.f, 1e-4f) << i;
  EXPECT_NEAR(frames, 60, 2) << "one second at the default duration";
  EXPECT_FALSE(c->gameObject()->activeSelf());
}

TEST_F(BootstrapTest, TheGameStaysInItsStartStateUntilStartGameIsPublished) {
  Step(10 * 60);
  EXPECT_EQ(Machine()->ActiveState(), Machine()->GetState<GameStartState>());
  engine::MessageBroker::Default().Publish(Message(nullptr, MessageType::NEXT_STATE));
  EXPECT_EQ(Machine()->ActiveState(), Machine()->GetState<GameStartState>());
  engine::MessageBroker::Default().Publish(Message(nullptr, MessageType::START_GAME));
  EXPECT_EQ(Machine()->ActiveState(), Machine()->GetState<GameLoopState>());
  // Emptied so that the check below sees only lines caused by the second START_GAME, not those of
  // the first.
  log.Clear();
  engine::MessageBroker::Default().Publish(Message(nullptr, MessageType::START_GAME));
  EXPECT_FALSE(log.Contains("SAVING....")) << "the start-state subscription ended";
}

TEST_F(BootstrapTest, RequestedSceneAtOrPastTheCountIsReplacedByAnExistingOne) {
  Step(4);
  struct Case {
    int extraScenes;
    int lowest, highest;
  } cases[] = {{0, 1, 1}, {4, 3, 5}};  // 2 scenes: the last one; 6 scenes: random from 3 to 5
  for (const auto& c : cases) {
    // Scenes 0 and 1 exist already, so new ones are numbered from 2. They stay registered, which
    // is why the case without extra scenes must come first.
    for (int i = 0; i < c.extraScenes; ++i) world->RegisterScene(2 + i, "Extra", [](engine::Engine& e) { e.CreateGameObject("Extra"); });
    // The replacement can be random, so several rounds are run. Asking for sceneCount() requests
    // the first index that does not exist.
    for (int round = 0; round < 8; ++round) {
      Machine()->Enter<LoadLevelState>(world->sceneCount());
      Step(4);
      ASSERT_NE(world->activeScene(), nullptr);
      EXPECT_GE(world->activeScene()->buildIndex(), c.lowest);
      EXPECT_LE(world->activeScene()->buildIndex(), c.highest);
    }
  }
}

}  // namespace

namespace {

TEST_F(BootstrapTest, TheGarageServicesJoinAfterTheParkingAndTheGarageStandsInTheGameScene) {
  Step();
  auto* details = services().Single<Assets::Core::Cars::DetailService>();
  ASSERT_NE(details, nullptr);
  EXPECT_NE(services().Single<Assets::Core::Cars::GarageService>(), nullptr);
  EXPECT_FALSE(details->Wheels().empty()) << "the catalogue is loaded at start-up";
  // The garage service is the last save participant: its load line comes after the progress loads.
  EXPECT_NE(LogIndex("Load garage service"), SIZE_MAX);
  // Holds because the curtain's line is logged before the services load their progress.
  EXPECT_LT(LogIndex("LOADING...."), LogIndex("Load garage service"));
  Step(3);
  auto* garage = world->FindObjectOfType<Assets::Core::Infrastructure::Garage>(true);
  ASSERT_NE(garage, nullptr);
  EXPECT_FALSE(garage->IsOpen());
  EXPECT_NE(world->Find("ShowroomCar"), nullptr);
}

}  // namespace
