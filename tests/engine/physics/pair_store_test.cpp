// The trigger pairs the world keeps from step to step, checked against a brute-force model: after every
// batch of changes (moves, disables, deactivations, destroys, new colliders, layer and trigger changes) the
// events heard, in their order, and the pairs the world reports touching are exactly what comparing every
// collider with every other says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr int kZone = 8;
constexpr int kItem = 9;  // does not meet kZone

// One sphere on its own object, on the x axis; what the model knows of it.
struct Actor {
  std::string name;
  GameObject* go = nullptr;
  SphereCollider* collider = nullptr;
  float x = 0, radius = 0.5f;
  bool trigger = true;
  int layer = 0;
  bool enabled = true, active = true, alive = true;
  int joined = 0;  // order it last joined the world in; pairs are keyed and delivered by it
  bool present() const { return alive && enabled && active; }
};

enum class Op { kMove, kDisable, kEnable, kDeactivate, kActivate, kDestroy, kSpawn, kLayer, kTrigger };

struct Change {
  Op op;
  int who = 0;  // actor index; ignored by kSpawn
  float value = 0;  // x for kMove and kSpawn, layer for kLayer, 0/1 for kTrigger
};

class PairModel : public PhysicsTest {
 public:
  void SetUp() override { Physics::SetLayersCollide(kZone, kItem, false); }

  void Spawn(float x, float radius, bool trigger) {
    Actor a;
    a.name = "a" + std::to_string(actors.size());
    a.x = x;
    a.radius = radius;
    a.trigger = trigger;
    a.go = Object(a.name, Vector3(x, 0.5f, 0));
    a.collider = AddSphere(a.go, radius, trigger);
    a.go->AddComponent<Recorder>(&log);
    a.joined = ++joins_;
    actors.push_back(a);
  }

  // Applies one change to the scene and to the model; what the world delivers at once goes to expected.
  void Apply(const Change& c) {
    if (c.op == Op::kSpawn) {
      Spawn(c.value, 0.6f, true);
      return;
    }
    Actor& a = actors[static_cast<size_t>(c.who)];
    if (!a.alive) return;
    switch (c.op) {
      case Op::kMove:
        a.x = c.value;
        a.go->transform().SetPosition(Vector3(a.x, 0.5f, 0));
        break;
      case Op::kDisable:
        if (!a.enabled) return;
        a.collider->SetEnabled(false);
        Leave(a);
        a.enabled = false;
        break;
      case Op::kEnable:
        if (a.enabled) return;
        a.collider->SetEnabled(true);
        a.enabled = true;
        if (a.active) a.joined = ++joins_;
        break;
      case Op::kDeactivate:
        if (!a.active) return;
        a.go->SetActive(false);
        Leave(a);
        a.active = false;
        break;
      case Op::kActivate:
        if (a.active) return;
        a.go->SetActive(true);
        a.active = true;
        if (a.enabled) a.joined = ++joins_;
        break;
      case Op::kDestroy:
        // Gone for the world at the next fixed step or at the end of the frame, whichever comes first;
        // a batch with a destroy holds nothing else, so either way its exits are the same.
        engine.Destroy(a.go);
        Leave(a);
        a.alive = false;
        break;
      case Op::kLayer:
        a.layer = static_cast<int>(c.value);
        a.go->SetLayer(a.layer);
        break;
      case Op::kTrigger:
        a.trigger = c.value != 0;
        a.collider->SetTrigger(a.trigger);
        break;
      case Op::kSpawn:
        break;
    }
  }

  // Runs a batch to the next fixed step and checks events and pairs against the model.
  void Batch(const std::vector<Change>& changes, const std::string& what) {
    log.clear();
    expected.clear();
    for (const Change& c : changes) Apply(c);
    UntilFixedStep();
    Step();
    std::vector<std::string> heard;
    for (const Heard& h : log) heard.push_back(h.kind + " " + h.self + " " + h.other);
    ASSERT_EQ(heard, expected) << what;
    for (size_t i = 0; i < actors.size(); ++i)
      for (size_t j = i + 1; j < actors.size(); ++j) {
        if (!actors[i].alive || !actors[j].alive) continue;
        const bool touching = world().AreTouching(actors[i].collider, actors[j].collider);
        ASSERT_EQ(touching, pairs_.count(Key(i, j)) == 1) << what << ": " << actors[i].name << "-" << actors[j].name;
        ASSERT_EQ(touching, world().AreTouching(actors[j].collider, actors[i].collider));
      }
    ASSERT_EQ(world().stats().triggerPairs, pairs_.size()) << what;
  }

  std::vector<Actor> actors;
  std::vector<std::string> expected;

 private:
  using PairKey = std::pair<size_t, size_t>;  // (earlier joined, later joined) actor indices

  PairKey Key(size_t i, size_t j) const {
    return actors[i].joined < actors[j].joined ? PairKey{i, j} : PairKey{j, i};
  }
  bool Overlap(size_t i, size_t j) const {
    const Actor& a = actors[i];
    const Actor& b = actors[j];
    if (!a.present() || !b.present() || (!a.trigger && !b.trigger)) return false;
    if ((a.layer == kZone && b.layer == kItem) || (a.layer == kItem && b.layer == kZone)) return false;
    return std::fabs(a.x - b.x) < a.radius + b.radius;
  }
  // In the world's order: by the earlier joined side, then the later one.
  std::vector<PairKey> Ordered(const std::set<PairKey>& keys) const {
    std::vector<PairKey> v(keys.begin(), keys.end());
    std::sort(v.begin(), v.end(), [&](const PairKey& p, const PairKey& q) {
      const int pa = actors[p.first].joined, qa = actors[q.first].joined;
      return pa != qa ? pa < qa : actors[p.second].joined < actors[q.second].joined;
    });
    return v;
  }
  void Expect(const char* kind, const PairKey& k) {
    expected.push_back(std::string(kind) + " " + actors[k.first].name + " " + actors[k.second].name);
    expected.push_back(std::string(kind) + " " + actors[k.second].name + " " + actors[k.first].name);
  }
  // A collider leaving ends its pairs at once.
  void Leave(const Actor& a) {
    const size_t self = static_cast<size_t>(&a - actors.data());
    std::set<PairKey> ending;
    for (const PairKey& k : pairs_)
      if (k.first == self || k.second == self) ending.insert(k);
    for (const PairKey& k : Ordered(ending)) {
      Expect("exit", k);
      pairs_.erase(k);
    }
  }
  // The fixed step: exits of the pairs apart now, then enters of the new ones.
  void Step() {
    std::set<PairKey> now;
    for (size_t i = 0; i < actors.size(); ++i)
      for (size_t j = i + 1; j < actors.size(); ++j)
        if (Overlap(i, j)) now.insert(Key(i, j));
    std::set<PairKey> gone, fresh;
    for (const PairKey& k : pairs_)
      if (!now.count(k)) gone.insert(k);
    for (const PairKey& k : now)
      if (!pairs_.count(k)) fresh.insert(k);
    for (const PairKey& k : Ordered(gone)) Expect("exit", k);
    for (const PairKey& k : Ordered(fresh)) Expect("enter", k);
    pairs_ = now;
  }

  std::set<PairKey> pairs_;
  int joins_ = 0;
};

// Radii and positions keep every distance at least 0.05 away from touching, so the model's plain
// comparison and the world's shape test never disagree on rounding.
TEST_F(PairModel, ScriptedChangesMatchTheModel) {
  Spawn(0, 0.6f, true);      // a0: zone
  Spawn(1, 0.6f, false);     // a1: solid, overlaps a0
  Spawn(5, 0.35f, true);     // a2: alone
  Spawn(0.5f, 0.35f, true);  // a3: overlaps a0 and a1
  Spawn(30, 20.1f, true);    // a4: covers many cells; reaches x = 9.9
  struct Row {
    const char* what;
    std::vector<Change> changes;
  };
  const std::vector<Row> script = {
      {"first step", {}},
      {"steady", {}},
      {"move apart and together", {{Op::kMove, 1, 2.25f}, {Op::kMove, 2, 0.75f}}},
      {"moving inside keeps pairs", {{Op::kMove, 2, 0.5f}}},
      {"disable ends at once", {{Op::kDisable, 0}}},
      {"enable rejoins later in order", {{Op::kEnable, 0}}},
      {"deactivate", {{Op::kDeactivate, 3}}},
      {"activate", {{Op::kActivate, 3}}},
      {"into the big zone", {{Op::kMove, 2, 9.5f}}},
      {"out of the big zone", {{Op::kMove, 2, 10.5f}}},
      {"layers stop meeting", {{Op::kLayer, 0, kZone}, {Op::kLayer, 3, kItem}}},
      {"layers meet again", {{Op::kLayer, 3, 0}}},
      {"solid pair does not report", {{Op::kTrigger, 3, 0}, {Op::kTrigger, 0, 0}, {Op::kMove, 1, 0.25f}}},
      {"trigger again", {{Op::kTrigger, 0, 1}}},
      {"new collider", {{Op::kSpawn, 0, 0.25f}}},
      {"destroy", {{Op::kDestroy, 0}}},
      {"after the destroy", {{Op::kMove, 5, 9.5f}}},
      {"disable and move others in the same batch", {{Op::kDisable, 5}, {Op::kMove, 1, 9.25f}, {Op::kMove, 3, 9.0f}}},
      {"enable into a crowd", {{Op::kEnable, 5}}},
  };
  for (const Row& row : script) ASSERT_NO_FATAL_FAILURE(Batch(row.changes, row.what));
  EXPECT_GT(world().stats().triggerPairs, 0u);
}

// Many colliders, a seeded stream of every kind of change; some batches change nothing, so pairs of
// still colliders are carried over untouched for a while.
TEST_F(PairModel, RandomChangesMatchTheModel) {
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto position = [&] { return 0.25f * static_cast<float>(pick(100)); };  // 0 .. 24.75, four cells and more
  const float radii[] = {0.35f, 0.6f, 0.85f, 1.1f};
  for (int i = 0; i < 24; ++i) Spawn(position(), radii[pick(4)], pick(3) != 0);
  Spawn(12, 20.1f, true);  // one oversized zone over most of them
  for (int batch = 0; batch < 400; ++batch) {
    std::vector<Change> changes;
    const int n = pick(4);
    bool destroyed = false;
    for (int k = 0; k < n && !destroyed; ++k) {
      const int who = pick(static_cast<int>(actors.size()));
      switch (pick(20)) {
        case 0: changes.push_back({Op::kDisable, who}); break;
        case 1: changes.push_back({Op::kEnable, who}); break;
        case 2: changes.push_back({Op::kDeactivate, who}); break;
        case 3: changes.push_back({Op::kActivate, who}); break;
        case 4: changes.push_back({Op::kLayer, who, static_cast<float>(pick(3) == 0 ? 0 : kZone + pick(2))}); break;
        case 5: changes.push_back({Op::kTrigger, who, static_cast<float>(pick(2))}); break;
        case 6:
          if (actors.size() < 40) changes.push_back({Op::kSpawn, 0, position()});
          break;
        case 7:
          if (k == 0 && batch % 10 == 0) {
            changes.push_back({Op::kDestroy, who});
            destroyed = true;
          }
          break;
        default: changes.push_back({Op::kMove, who, position()}); break;
      }
    }
    ASSERT_NO_FATAL_FAILURE(Batch(changes, "batch " + std::to_string(batch)));
  }
}

}  // namespace
}  // namespace engine::physics_test
