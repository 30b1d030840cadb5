#pragma once
// A headless game world for one test: a fresh engine (with its own empty service registry and input),
// an in-memory preference store and a log that the test can read.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/preference_store.h"
#include "game/infrastructure/services/all_services.h"

namespace testing_support {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PreferenceStore::SetCurrent(&store);
    engine::AddLogSink(&log);
    world = std::make_unique<engine::Engine>();
  }
  void TearDown() override {
    world.reset();
    engine::RemoveLogSink(&log);
    engine::PreferenceStore::SetCurrent(nullptr);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::Input::Instance().BeginFrame();
      world->Tick(1.f / 60.f);
    }
  }
  Assets::Core::Infrastructure::Services::AllServices& services() {
    return Assets::Core::Infrastructure::Services::AllServices::Instance();
  }

  engine::PreferenceStore store;  // in memory
  engine::MemoryLogSink log;
  std::unique_ptr<engine::Engine> world;
};

}  // namespace testing_support
