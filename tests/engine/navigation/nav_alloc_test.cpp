// Steady frames of a walking yard touch no heap: agents following paths, one pushed every frame, new
// destinations and queries with reused results. Counted through the test programs' replaced global
// operators new and by handing Detour a counting allocator, since Detour allocates with malloc.
#include <gtest/gtest.h>
#include <recastnavigation/DetourAlloc.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nav_test_support.h"
#include "support/allocation_counter.h"

namespace {
bool g_countingDetour = false;
long g_detourAllocations = 0;

void* DetourAllocate(size_t size, dtAllocHint) {
  if (g_countingDetour) ++g_detourAllocations;
  return std::malloc(size);
}
void DetourFree(void* p) { std::free(p); }
}  // namespace

namespace engine::nav_test {
namespace {

class SteadyFrames : public NavTest {
 protected:
  void SetUp() override { dtAllocSetCustom(DetourAllocate, DetourFree); }
  void TearDown() override {
    g_countingDetour = false;
    dtAllocSetCustom(nullptr, nullptr);
  }
};

TEST_F(SteadyFrames, WalkingPushingAndQueryingAllocateNothing) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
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
  g_detourAllocations = 0;
  g_countingDetour = true;
  test_support::StartCountingAllocations();
  for (int f = 240; f < 240 + 600; ++f) frame(f);
  const long allocations = test_support::StopCountingAllocations() + g_detourAllocations;
  g_countingDetour = false;
  EXPECT_EQ(allocations, 0);
  int walked = 0;
  for (NavMeshAgent* w : walkers) walked += w->hasPath();
  EXPECT_EQ(walked, 8) << "the frames did walk";
  EXPECT_FALSE(path.corners.empty());
}

}  // namespace
}  // namespace engine::nav_test
