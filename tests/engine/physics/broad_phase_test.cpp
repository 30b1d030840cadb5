// The broad phase finds every overlapping pair while testing only nearby ones, and a steady world
// steps without touching the heap.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "physics_test_support.h"
#include "support/allocation_counter.h"

namespace engine::physics_test {
namespace {

// Counts enters and exits without allocating, for the allocation test.
class Tally : public Component {
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
  void OnTriggerExit(Collider*) override { ++exits; }
};

struct Spread {
  const char* name;
  int count;
  float side;      // spread over side x side metres
  float cellSize;  // broad-phase cell
};
void PrintTo(const Spread& s, std::ostream* os) { *os << s.name; }

class BroadPhase : public PhysicsTest, public ::testing::WithParamInterface<Spread> {};

TEST_P(BroadPhase, FindsEveryOverlapWhileTestingOnlyNearbyPairs) {
  const Spread& sp = GetParam();
  Physics::SetGridCellSize(sp.cellSize);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> place(-sp.side / 2, sp.side / 2), size(0.3f, 1.5f), height(0, 3);
  struct Placed {
    Vector3 p;
    float r;
  };
  std::vector<Placed> placed;
  std::vector<Tally*> tallies;
  for (int i = 0; i < sp.count; ++i) {
    Placed s{{place(rng), height(rng), place(rng)}, size(rng)};
    GameObject* go = Object("s" + std::to_string(i), s.p);
    AddSphere(go, s.r, i % 2 == 0);  // every other one a trigger
    tallies.push_back(go->AddComponent<Tally>());
    placed.push_back(s);
  }
  UntilFixedStep();

  // Every pair the brute force finds, and nothing else.
  size_t expectedPairs = 0;
  std::vector<int> expectedEnters(sp.count, 0);
  for (int i = 0; i < sp.count; ++i)
    for (int j = i + 1; j < sp.count; ++j) {
      if (i % 2 == 1 && j % 2 == 1) continue;  // two solid ones do not report
      if (Distance(placed[i].p, placed[j].p) < placed[i].r + placed[j].r) {
        ++expectedPairs;
        ++expectedEnters[i];
        ++expectedEnters[j];
      }
    }
  const auto& stats = world().stats();
  EXPECT_EQ(stats.triggerPairs, expectedPairs);
  for (int i = 0; i < sp.count; ++i) ASSERT_EQ(tallies[i]->enters, expectedEnters[i]) << i;
  ASSERT_GT(expectedPairs, 0u);

  // Pairs looked at stay a small multiple of the real ones (whatever the cell size), far from every
  // pair of colliders; exact tests only for bounds that meet.
  const double allPairs = sp.count * (sp.count - 1) / 2.0;
  EXPECT_LT(stats.candidatePairs, allPairs / 200);
  EXPECT_LE(stats.narrowPhaseChecks, stats.candidatePairs);
  EXPECT_LT(stats.narrowPhaseChecks, 4 * expectedPairs + 50);
}

INSTANTIATE_TEST_SUITE_P(Physics, BroadPhase,
                         ::testing::Values(Spread{"Yard", 2000, 400, 4}, Spread{"SmallCells", 2000, 400, 1},
                                           Spread{"BigCells", 2000, 400, 16}, Spread{"Dense", 2000, 150, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, CellSizeChangeWhileOverlappingKeepsPairsWithoutNewEvents) {
  Sphere("zone", Vector3(0), 1, true);
  Sphere("item", Vector3(0.5f, 0, 0), 0.25f, false);
  Frames(6);
  ASSERT_EQ(Count("enter"), 2);
  Physics::SetGridCellSize(0.5f);
  Frames(6);
  Physics::SetGridCellSize(10);
  Frames(6);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(world().stats().triggerPairs, 1u);
}

// Triggers spread over a yard, takers walking circles through them, loot asleep on the ground.
TEST_F(PhysicsTest, SteadyFixedStepsDoNotAllocate) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  std::vector<Tally*> tallies;
  for (int x = 0; x < 15; ++x)
    for (int z = 0; z < 15; ++z) {
      GameObject* go = Object("zone", Vector3(x * 4.f - 28, 0.5f, z * 4.f - 28));
      AddBox(go, Vector3(1.5f), true);
      tallies.push_back(go->AddComponent<Tally>());
    }
  struct Walker : Component {
    float phase = 0, radius = 10;
    void Update() override {
      phase += 2 * 3.14159265f / 240;  // a lap every 4 s
      transform().SetPosition(Vector3(radius * std::cos(phase), 0.5f, radius * std::sin(phase)));
    }
  };
  for (int i = 0; i < 20; ++i) {
    GameObject* go = Object("taker", Vector3(0, 0.5f, 0));
    AddSphere(go, 0.4f, true);
    auto* w = go->AddComponent<Walker>();
    w->phase = i * 0.3f;
    w->radius = 4.f + i;
    tallies.push_back(go->AddComponent<Tally>());
  }
  for (int i = 0; i < 10; ++i) {
    GameObject* go = Object("loot", Vector3(i * 0.7f - 30, 0.2f, -30));
    AddSphere(go, 0.2f, false);
    go->AddComponent<Rigidbody>();
  }
  GameObject* falling = Object("faller", Vector3(-30, 0.2f, 30));
  AddBox(falling, Vector3(0.4f), false);
  auto* bouncer = falling->AddComponent<Rigidbody>();

  auto lap = [&] {
    for (int f = 0; f < 240; ++f) {
      if (f % 60 == 0) bouncer->AddImpulse(Vector3(0, 3, 0));  // keeps a contact coming and going
      engine.Tick(1.f / 60.f);
    }
  };
  lap();  // every cell a walker visits is made now
  int entersBefore = 0;
  for (Tally* t : tallies) entersBefore += t->enters;
  test_support::StartCountingAllocations();
  lap();
  const long allocations = test_support::StopCountingAllocations();
  int enters = 0;
  for (Tally* t : tallies) enters += t->enters;
  EXPECT_GT(enters - entersBefore, 100) << "the takers should be entering zones all along";
  EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace engine::physics_test
