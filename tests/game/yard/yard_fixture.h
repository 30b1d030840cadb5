// A whole yard in a host, on a fresh save of its own, with a phone-sized portrait screen: for the tests
// of what the player sees (camera, labels, motion, tips).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "content/game_host.h"
#include "content/yard.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/money_service.h"

namespace yard_view_testing {

namespace names = content::yard_names;

class YardSight : public ::testing::Test {
 protected:
  static constexpr int kScreenW = 1080, kScreenH = 1920;

  void SetUp() override {
    cfg.saveDir = (std::filesystem::temp_directory_path() /
                   ("scrapyard-yard-view-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                      .string();
    std::filesystem::remove_all(cfg.saveDir);
  }
  void TearDown() override {
    host.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(cfg.saveDir, ec);
  }
  // Starts the game; `before` writes to the store before the yard loads (machines bought, money).
  void Load(const std::function<void()>& before = nullptr) {
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    engine::Input::Instance().SetScreenSize(kScreenW, kScreenH);
    if (before) before();
    for (int i = 0; i < 600 && !Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(Find(names::kPlayer), nullptr);
    host.StepFrames(60);
  }
  void Buy(const std::string& machine) {
    host.prefs().SetInt("Machine_" + machine + "IsOpen", 1);
    host.prefs().SetInt("Machine_" + machine + "IsCreated", 1);
  }
  void SetMoney(int money) {
    Assets::Core::Infrastructure::Services::AllServices::Instance()
        .Single<Assets::Core::Infrastructure::Services::MoneyService>()
        ->CountMoney.SetValue(money);
  }
  engine::GameObject* Find(const std::string& name) { return host.engine().Find(name); }
  // The first object of that name under t, inactive ones included.
  static engine::GameObject* FindUnder(engine::Transform& t, const std::string& name) {
    for (size_t i = 0; i < t.childCount(); ++i) {
      engine::Transform* c = t.GetChild(i);
      if (c->gameObject()->name() == name) return c->gameObject();
      if (engine::GameObject* deeper = FindUnder(*c, name)) return deeper;
    }
    return nullptr;
  }
  engine::Transform& Worker() { return Find(names::kPlayer)->transform(); }
  void Stand(const engine::Vector3& at, int frames) {
    ASSERT_TRUE(Find(names::kPlayer)->GetComponent<engine::NavMeshAgent>()->Warp(at));
    host.StepFrames(frames);
  }
  // Where a world point shows on the screen this frame: x, y in pixels (y up), z the depth.
  static engine::Vector3 OnScreen(const engine::Vector3& world) { return engine::Camera::main()->WorldToScreenPoint(world); }

  content::HostConfig cfg;
  content::GameHost host;
};

}  // namespace yard_view_testing
