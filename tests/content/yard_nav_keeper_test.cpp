// The keeper of the yard's navigation mesh rebakes in the frame an obstacle appears or goes, however it
// goes (its object switched off, the obstacle disabled or destroyed), and never for a switch of
// something else or in a frame in which nothing switched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/yard_parts.h"
#include "engine/navigation/navigation.h"
#include "game/fixture.h"

namespace {

class Idle : public engine::Component {};

class NavKeeperTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world->BeginBuild();
    auto* floor = world->CreateGameObject("Floor")->AddComponent<engine::NavWalkable>();
    floor->SetSize({16, 1, 16});
    floor->transform().SetPosition({0, -0.5f, 0});
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* go = world->CreateGameObject("Obstacle" + std::to_string(i));
      go->transform().SetPosition({i * 6.f - 3.f, 0.5f, 0});
      obstacles.push_back(go->AddComponent<engine::NavObstacle>());
    }
    other = world->CreateGameObject("Other")->AddComponent<Idle>();
    keeper = world->CreateGameObject("NavMeshKeeper")->AddComponent<content::NavMeshKeeper>();
    keeper->_settings.cellSize = 0.25f;
    keeper->_settings.cellHeight = 0.1f;
    world->EndBuild();
  }

  std::vector<engine::NavObstacle*> obstacles;
  Idle* other = nullptr;
  content::NavMeshKeeper* keeper = nullptr;
};

TEST_F(NavKeeperTest, RebakesInTheFrameOfEachObstacleSwitchAndOnlyThen) {
  Step();
  ASSERT_EQ(keeper->BuildCount(), 1) << "the first frame bakes the whole yard";
  Step(5);
  EXPECT_EQ(keeper->BuildCount(), 1) << "nothing switched";

  struct Case {
    const char* what;
    std::function<void()> act;
    int rebakes;  // in the next frame
  };
  engine::NavObstacle* a = obstacles[0];
  engine::NavObstacle* b = obstacles[1];
  const std::vector<Case> cases{
      {"something else disabled", [&] { other->SetEnabled(false); }, 0},
      {"something else's object switched off", [&] { other->gameObject()->SetActive(false); }, 0},
      {"an obstacle's object switched off", [&] { a->gameObject()->SetActive(false); }, 1},
      {"and on again", [&] { a->gameObject()->SetActive(true); }, 1},
      {"an obstacle disabled", [&] { b->SetEnabled(false); }, 1},
      {"disabled and enabled again before the frame", [&] { a->SetEnabled(false), a->SetEnabled(true); }, 0},
      {"an obstacle enabled", [&] { b->SetEnabled(true); }, 1},
      {"an obstacle destroyed on its own", [&] { world->Destroy(b); }, 1},
  };
  for (const Case& c : cases) {
    const int before = keeper->BuildCount();
    c.act();
    Step();
    EXPECT_EQ(keeper->BuildCount() - before, c.rebakes) << c.what;
    Step(3);
    EXPECT_EQ(keeper->BuildCount() - before, c.rebakes) << c.what << ": then nothing more";
  }
  // An object destroyed whole is there until its frame ends; the next frame sees it gone.
  const int before = keeper->BuildCount();
  world->Destroy(a->gameObject());
  Step();
  EXPECT_EQ(keeper->BuildCount(), before) << "still standing in the frame it was destroyed";
  Step();
  EXPECT_EQ(keeper->BuildCount(), before + 1) << "gone by the next";
}

}  // namespace
