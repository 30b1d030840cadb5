// Steady frames of a walking yard touch no heap: agents following paths, one pushed every frame, new
// destinations and queries with reused results. Counted by replacing the global operator new and by
// handing Detour a counting allocator, since Detour allocates with malloc.
#include <gtest/gtest.h>
#include <recastnavigation/DetourAlloc.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "nav_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define NAV_ALLOC_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NAV_ALLOC_COUNTING 0
#endif
#endif
#ifndef NAV_ALLOC_COUNTING
#define NAV_ALLOC_COUNTING 1
#endif

namespace {
bool g_counting = false;
long g_allocations = 0;

void* DetourAllocate(size_t size, dtAllocHint) {
  if (g_counting) ++g_allocations;
  return std::malloc(size);
}
void DetourFree(void* p) { std::free(p); }
}  // namespace

#if NAV_ALLOC_COUNTING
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
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t al) { return AllocateAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return AllocateAligned(size, al); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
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
#endif

namespace engine::nav_test {
namespace {

class SteadyFrames : public NavTest {
 protected:
  void SetUp() override { dtAllocSetCustom(DetourAllocate, DetourFree); }
  void TearDown() override {
    g_counting = false;
    dtAllocSetCustom(nullptr, nullptr);
  }
};

TEST_F(SteadyFrames, WalkingPushingAndQueryingAllocateNothing) {
  if (!NAV_ALLOC_COUNTING) GTEST_SKIP() << "AddressSanitizer owns operator new here";
  BuildYard();
  std::vector<NavMeshAgent*> walkers;
  for (int i = 0; i < 8; ++i) walkers.push_back(Agent(Vector3(-8, 0, -7 + 2.f * i), "w" + std::to_string(i)));
  NavMeshAgent* player = Agent(Vector3(0, 0, -5), "player");
  NavMeshPath path;
  NavMeshHit hit;
  std::vector<Vector3> corners;
  auto frame = [&](int f) {
    for (size_t i = 0; i < walkers.size(); ++i)
      if (f % 90 == static_cast<int>(i)) {
        const float side = (f / 90) % 2 ? -8.f : 8.f;
        walkers[i]->SetDestination(Vector3(side, 0, -7 + 2.f * static_cast<float>(i)));
      }
    player->Move(Vector3(0.02f, 0, 0.05f) * (f % 240 < 120 ? 1.f : -1.f));  // into the machine and back
    Navigation::CalculatePath(engine, Vector3(-8, 0, 0), Vector3(8, 0, 0), path);
    Navigation::SamplePosition(engine, Vector3(3, 0, 3), 0.5f, hit);
    Navigation::Raycast(engine, Vector3(-8, 0, 1), Vector3(8, 0, 1), hit);
    walkers[0]->GetPathCorners(corners);
    engine.Tick(kDt);
  };
  for (int f = 0; f < 240; ++f) frame(f);  // every buffer reaches its size once
  g_counting = true;
  g_allocations = 0;
  for (int f = 240; f < 240 + 600; ++f) frame(f);
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  int walked = 0;
  for (NavMeshAgent* w : walkers) walked += w->hasPath();
  EXPECT_EQ(walked, 8) << "the frames did walk";
  EXPECT_FALSE(path.corners.empty());
}

}  // namespace
}  // namespace engine::nav_test
