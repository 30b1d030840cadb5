// A steady frame of a busy scene touches no heap: 10,000 updating components and 1,000 live routines,
// counted by replacing every form of the global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/time.h"

#if defined(__SANITIZE_ADDRESS__)
#define ALLOC_TEST_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ALLOC_TEST_COUNTING 0
#endif
#endif
#ifndef ALLOC_TEST_COUNTING
#define ALLOC_TEST_COUNTING 1
#endif

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

#if ALLOC_TEST_COUNTING
namespace {
void* Allocate(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t al) {
  if (g_counting) ++g_allocations;
  const std::size_t a = static_cast<std::size_t>(al);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* AllocateNoThrow(std::size_t size) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* AllocateAlignedNoThrow(std::size_t size, std::align_val_t al) noexcept {
  if (g_counting) ++g_allocations;
  const std::size_t a = static_cast<std::size_t>(al);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t al) { return AllocateAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return AllocateAligned(size, al); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateAlignedNoThrow(size, al);
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return AllocateAlignedNoThrow(size, al);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#endif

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
  if (!ALLOC_TEST_COUNTING) GTEST_SKIP() << "AddressSanitizer owns operator new here";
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
  g_allocations = 0;
  g_counting = true;
  engine.CreateGameObject("probe");
  g_counting = false;
  ASSERT_GT(g_allocations, 0) << "the replaced operator new is not the one in use";

  const int ticksBefore = frameTicks + timedTicks;
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 300; ++i) engine.Tick(1.f / 60);
  g_counting = false;

  EXPECT_EQ(g_allocations, 0) << "heap allocations in 300 steady frames";
  // The frames did the work being measured.
  EXPECT_GT(frameTicks + timedTicks - ticksBefore, 300 * (kRoutines / 2));
  EXPECT_GT(static_cast<Spinner*>(owners.back())->angle, 6.f);
  EXPECT_GT(heard, 0.f);
  EXPECT_EQ(engine.routines().LiveCount(), static_cast<size_t>(kRoutines));
}

}  // namespace
