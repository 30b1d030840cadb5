// The per-frame walks call only the components that run (started, enabled, on an active object, not
// queued for destruction), always in attach order, and a switch made during a walk takes effect where
// the walk has not been yet. Also the switch stamp a watcher of a few components reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::GameObject;
using ::testing::ElementsAreArray;

using WalkOrderTest = EngineTest;

struct MidWalkCase {
  const char* what;
  // Before the frame, on three started components A, B, C, each on its own object.
  std::function<void(Recorder*, Recorder*, Recorder*)> before;
  // Run by B's Update, once.
  std::function<void(engine::Engine&, Recorder*, Recorder*, Recorder*)> inB;
  Log thisFrame, nextFrame;  // the Update lines
};

TEST_F(WalkOrderTest, ASwitchDuringTheWalkCountsWhereTheWalkHasNotBeenYet) {
  using E = engine::Engine;
  using R = Recorder;
  auto none = [](R*, R*, R*) {};
  const std::vector<MidWalkCase> cases{
      {"a later one disabled", none, [](E&, R*, R*, R* c) { c->SetEnabled(false); }, {"Update A", "Update B"}, {"Update A", "Update B"}},
      {"an earlier one disabled", none, [](E&, R* a, R*, R*) { a->SetEnabled(false); },
       {"Update A", "Update B", "Update C"}, {"Update B", "Update C"}},
      {"a later one enabled", [](R*, R*, R* c) { c->SetEnabled(false); }, [](E&, R*, R*, R* c) { c->SetEnabled(true); },
       {"Update A", "Update B", "Update C"}, {"Update A", "Update B", "Update C"}},
      {"an earlier one enabled", [](R* a, R*, R*) { a->SetEnabled(false); }, [](E&, R* a, R*, R*) { a->SetEnabled(true); },
       {"Update B", "Update C"}, {"Update A", "Update B", "Update C"}},
      {"both ends enabled", [](R* a, R*, R* c) { a->SetEnabled(false), c->SetEnabled(false); },
       [](E&, R* a, R*, R* c) { a->SetEnabled(true), c->SetEnabled(true); }, {"Update B", "Update C"},
       {"Update A", "Update B", "Update C"}},
      {"a later object deactivated", none, [](E&, R*, R*, R* c) { c->gameObject()->SetActive(false); },
       {"Update A", "Update B"}, {"Update A", "Update B"}},
      {"a later object activated", [](R*, R*, R* c) { c->gameObject()->SetActive(false); },
       [](E&, R*, R*, R* c) { c->gameObject()->SetActive(true); }, {"Update A", "Update B", "Update C"},
       {"Update A", "Update B", "Update C"}},
      {"an earlier object activated", [](R* a, R*, R*) { a->gameObject()->SetActive(false); },
       [](E&, R* a, R*, R*) { a->gameObject()->SetActive(true); }, {"Update B", "Update C"},
       {"Update A", "Update B", "Update C"}},
      {"a later one destroyed alone", none, [](E& e, R*, R*, R* c) { e.Destroy(c); }, {"Update A", "Update B"}, {"Update A", "Update B"}},
      {"a later object destroyed: it runs until the frame ends", none, [](E& e, R*, R*, R* c) { e.Destroy(c->gameObject()); },
       {"Update A", "Update B", "Update C"}, {"Update A", "Update B"}},
      {"itself off and on again", none, [](E&, R*, R* b, R*) { b->SetEnabled(false), b->SetEnabled(true); },
       {"Update A", "Update B", "Update C"}, {"Update A", "Update B", "Update C"}},
      {"a later one off and on again", none, [](E&, R*, R*, R* c) { c->SetEnabled(false), c->SetEnabled(true); },
       {"Update A", "Update B", "Update C"}, {"Update A", "Update B", "Update C"}},
      {"an earlier one on, off and on again", [](R* a, R*, R*) { a->SetEnabled(false); },
       [](E&, R* a, R*, R*) { a->SetEnabled(true), a->SetEnabled(false), a->SetEnabled(true); }, {"Update B", "Update C"},
       {"Update A", "Update B", "Update C"}},
  };
  for (const MidWalkCase& c : cases) {
    Log out;  // first: the engine's shutdown still writes to it
    engine::Engine e;
    Recorder* r[3];
    for (int i = 0; i < 3; ++i) r[i] = e.CreateGameObject("go")->AddComponent<Recorder>(&out, std::string(1, char('A' + i)));
    e.Tick(kFrame);  // Start
    c.before(r[0], r[1], r[2]);
    bool done = false;
    r[1]->onUpdate = [&] {
      if (!std::exchange(done, true)) c.inB(e, r[0], r[1], r[2]);
    };
    out.clear();
    e.Tick(kFrame);
    EXPECT_THAT(Only(out, {"Update"}), ElementsAreArray(c.thisFrame)) << c.what << ": the frame of the switch";
    out.clear();
    e.Tick(kFrame);
    EXPECT_THAT(Only(out, {"Update"}), ElementsAreArray(c.nextFrame)) << c.what << ": the next frame";
  }
}

// Components switched in and out during the walks of many frames, by a fixed pseudo-random plan,
// against a model of the flags: each walk is attach order filtered by whether the component runs at
// the moment the walk reaches it.
TEST_F(WalkOrderTest, ManySwitchesKeepAttachOrderAndMatchAModelOfTheFlags) {
  constexpr int kObjects = 6, kPerObject = 3, kCount = kObjects * kPerObject;
  GameObject* objects[kObjects];
  int parentOf[kObjects];
  for (int o = 0; o < kObjects; ++o) {
    parentOf[o] = o >= 4 ? o - 4 : -1;  // two children, so a parent's switch reaches a subtree
    objects[o] = Make("o" + std::to_string(o), parentOf[o] >= 0 ? &objects[parentOf[o]]->transform() : nullptr);
  }
  // Attached round the objects, so attach order is not object order.
  Recorder* comps[kCount];
  int ownerOf[kCount];
  for (int i = 0; i < kCount; ++i) {
    ownerOf[i] = (i * 5) % kObjects;
    comps[i] = Rec(objects[ownerOf[i]], std::to_string(i));
  }
  bool enabled[kCount], activeSelf[kObjects];
  for (bool& b : enabled) b = true;
  for (bool& b : activeSelf) b = true;
  auto active = [&](int o) { return activeSelf[o] && (parentOf[o] < 0 || activeSelf[parentOf[o]]); };
  auto runs = [&](int i) { return enabled[i] && active(ownerOf[i]); };

  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  // One switch: a component's enabled flag or an object's active flag, flipped in the engine and the model.
  auto flip = [&](uint32_t pick) {
    if (pick < kCount) {
      enabled[pick] = !enabled[pick];
      comps[pick]->SetEnabled(enabled[pick]);
    } else {
      const uint32_t o = pick - kCount;
      activeSelf[o] = !activeSelf[o];
      objects[o]->SetActive(activeSelf[o]);
    }
  };
  Frame();  // Start for all
  Log expected;
  for (int i = 0; i < kCount; ++i) {
    comps[i]->onUpdate = [&] {
      // Every third call switches something, mostly others, sometimes itself.
      if (next(3) != 0) return;
      flip(next(kCount + kObjects));
    };
  }
  for (int frame = 0; frame < 200; ++frame) {
    for (int k = next(3); k > 0; --k) flip(next(kCount + kObjects));
    Take();
    // The model walks with the same plan: the engine's walk consumes the generator in the same order
    // only if it calls the same components, so the model replays it on a copy of the generator.
    const uint32_t seedAtWalk = seed;
    bool enabledAt[kCount], activeAt[kObjects];
    std::copy(std::begin(enabled), std::end(enabled), enabledAt);
    std::copy(std::begin(activeSelf), std::end(activeSelf), activeAt);
    expected.clear();
    for (int i = 0; i < kCount; ++i) {
      if (!runs(i)) continue;
      expected.push_back("Update " + std::to_string(i));
      if (next(3) != 0) continue;
      const uint32_t pick = next(kCount + kObjects);
      if (pick < kCount)
        enabled[pick] = !enabled[pick];
      else
        activeSelf[pick - kCount] = !activeSelf[pick - kCount];
    }
    // Back to the state before the walk; the engine's walk makes the same flips through `flip`.
    seed = seedAtWalk;
    std::copy(std::begin(enabledAt), std::end(enabledAt), enabled);
    std::copy(std::begin(activeAt), std::end(activeAt), activeSelf);
    Frame();
    ASSERT_THAT(Only(Take(), {"Update"}), ElementsAreArray(expected)) << "frame " << frame;
    size_t running = 0;
    for (int i = 0; i < kCount; ++i) running += runs(i) ? 3 : 0;  // each overrides all three callbacks
    ASSERT_EQ(engine.runningCount(), running) << "frame " << frame;
  }
}

TEST_F(WalkOrderTest, AComponentBackFromASwitchTakesItsOwnPlaceInEachWalk) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Recorder* b = Rec(Make("other"), "B");
  Recorder* c = Rec(go, "C");
  Frame();
  a->SetEnabled(false);
  c->SetEnabled(false);
  Frame();  // the holes are closed between frames
  c->SetEnabled(true);
  b->gameObject()->SetActive(false);
  b->gameObject()->SetActive(true);
  a->SetEnabled(true);
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAreArray(Log{"FixedUpdate A", "FixedUpdate B", "FixedUpdate C", "Update A", "Update B",
                                           "Update C", "LateUpdate A", "LateUpdate B", "LateUpdate C"}));
}

TEST_F(WalkOrderTest, TheSwitchStampMovesWithEveryKindOfSwitchAndStandsStillInASteadyFrame) {
  GameObject* go = Make("go");
  GameObject* child = Make("child", &go->transform());
  GameObject* gone = Make("gone");
  Recorder* a = Rec(go, "A");
  Recorder* b = Rec(child, "B");
  Rec(gone, "G");
  Frame();
  struct Case {
    const char* what;
    std::function<void()> prepare, act;
  };
  auto nothing = [] {};
  const std::vector<Case> cases{
      {"disabled", nothing, [&] { a->SetEnabled(false); }},
      {"enabled", nothing, [&] { a->SetEnabled(true); }},
      {"disabled under an inactive parent", [&] { go->SetActive(false); }, [&] { b->SetEnabled(false); }},
      {"its object activated", nothing, [&] { go->SetActive(true); }},
      {"its object deactivated", nothing, [&] { go->SetActive(false); }},
      {"attached", [&] { go->SetActive(true); }, [&] { Rec(go, "C"); }},
      {"destroyed alone", nothing, [&] { engine.Destroy(b); }},
      {"freed with its object at the frame end", [&] { Frame(); },  // b goes first
       [&] {
         engine.Destroy(gone);
         Frame();
       }},
  };
  for (const Case& c : cases) {
    c.prepare();
    const uint64_t before = engine.switches();
    c.act();
    EXPECT_GT(engine.switches(), before) << c.what;
  }
  Frame();
  const uint64_t steady = engine.switches();
  Frame(5);
  EXPECT_EQ(engine.switches(), steady) << "nothing switched";
  a->SetEnabled(true);  // already enabled
  EXPECT_EQ(engine.switches(), steady) << "a write of the same value is no switch";
}

TEST_F(WalkOrderTest, UpdateCountIsEveryAttachedUpdaterWhetherOrNotItRuns) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Rec(go, "B");
  go->AddComponent<Quiet>(&log, "Q");
  EXPECT_EQ(engine.updateCount(), 2u);
  EXPECT_EQ(engine.runningCount(), 0u) << "none has started";
  Frame();
  EXPECT_EQ(engine.runningCount(), 6u) << "two components, three walks each";
  a->SetEnabled(false);
  EXPECT_EQ(engine.updateCount(), 2u);
  EXPECT_EQ(engine.runningCount(), 3u);
  engine.Destroy(a);
  Frame();
  EXPECT_EQ(engine.updateCount(), 1u);
  EXPECT_EQ(engine.runningCount(), 3u);
}

}  // namespace
}  // namespace core_test
