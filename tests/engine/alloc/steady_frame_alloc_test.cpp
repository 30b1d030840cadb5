// A steady frame of a busy scene touches no heap: 10,000 updating components and 1,000 live routines,
// counted through the test programs' replacement of every form of the global operator new.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/time.h"
#include "support/allocation_counter.h"

namespace {

using engine::Routine;

// Trivial per-frame work, so the frame cost is the engine's dispatch.
class Spinner : public engine::Component {
 public:
  void Update() override { angle += rate * engine::Time::deltaTime(); }
  float angle = 0, rate = 1;
};

// Covers the fixed and late lists, a transform write and an event raise per frame.
class Mover : public engine::Component {
 public:
  void FixedUpdate() override { speed += 0.01f; }
  void Update() override { moved.Raise(speed); }
  void LateUpdate() override { transform().SetLocalPosition({speed, 0, 0}); }
  float speed = 0;
  engine::Event<float> moved;
};

Routine EveryFrame(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

Routine EverySeconds(float seconds, int* ticks) {
  for (;;) {
    co_await engine::WaitSeconds(seconds);
    ++*ticks;
  }
}

TEST(SteadyFrameAllocationTest, BusySceneFrameAllocatesNothing) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  engine::Engine engine;
  constexpr int kObjects = 1000, kSpinnersPerObject = 10, kRoutines = 1000;
  int frameTicks = 0, timedTicks = 0;
  float heard = 0;
  std::vector<engine::Component*> owners;
  for (int i = 0; i < kObjects; ++i) {
    engine::GameObject* go = engine.CreateGameObject("obj" + std::to_string(i));
    for (int k = 0; k < kSpinnersPerObject; ++k) owners.push_back(go->AddComponent<Spinner>());
  }
  std::vector<engine::ScopedConnection> connections;
  for (int i = 0; i < 50; ++i) {
    engine::GameObject* go = engine.CreateGameObject("mover" + std::to_string(i), &owners[i * 7]->transform());
    connections.push_back(go->AddComponent<Mover>()->moved.Connect([&heard](float s) { heard += s; }));
  }
  for (int i = 0; i < kRoutines; ++i) {
    engine::Component* owner = owners[(i * 13) % owners.size()];
    if (i % 2 == 0)
      owner->StartRoutine(EveryFrame(&frameTicks));
    else
      owner->StartRoutine(EverySeconds(0.05f + 0.01f * (i % 40), &timedTicks));
  }
  ASSERT_EQ(engine.routines().LiveCount(), static_cast<size_t>(kRoutines));
  ASSERT_EQ(engine.updateCount(), static_cast<size_t>(kObjects * kSpinnersPerObject + 50));

  for (int i = 0; i < 120; ++i) engine.Tick(1.f / 60);  // Start, list growth, every wait cycled once

  // The counter is live: making an object is seen.
  test_support::StartCountingAllocations();
  engine.CreateGameObject("probe");
  ASSERT_GT(test_support::StopCountingAllocations(), 0) << "the replaced operator new is not the one in use";

  const int ticksBefore = frameTicks + timedTicks;
  test_support::StartCountingAllocations();
  for (int i = 0; i < 300; ++i) engine.Tick(1.f / 60);
  const long allocations = test_support::StopCountingAllocations();

  EXPECT_EQ(allocations, 0) << "heap allocations in 300 steady frames";
  // The frames did the work being measured.
  EXPECT_GT(frameTicks + timedTicks - ticksBefore, 300 * (kRoutines / 2));
  EXPECT_GT(static_cast<Spinner*>(owners.back())->angle, 6.f);
  EXPECT_GT(heard, 0.f);
  EXPECT_EQ(engine.routines().LiveCount(), static_cast<size_t>(kRoutines));
}

}  // namespace
