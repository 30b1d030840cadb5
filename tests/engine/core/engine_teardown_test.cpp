// What a system hears when its Engine is destroyed: once, after the objects' destroy callbacks and
// before routines stop, and safely when systems leave, go or join during that hook. Each test makes its
// own Engine, as one Engine runs at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::Engine;
using ::testing::ElementsAre;

class TeardownSystem : public engine::System {
 public:
  TeardownSystem(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  std::function<void(Engine&)> then;
  Engine* heardFrom = nullptr;

  void OnEngineDestroyed(Engine& engine) override {
    log_->push_back("EngineDestroyed " + tag_);
    heardFrom = &engine;
    if (then) then(engine);
  }

 private:
  Log* log_;
  std::string tag_;
};

// Frees itself from inside the hook: the Engine must not touch it afterwards (ASan builds catch that).
class SelfDeletingSystem : public engine::System {
 public:
  explicit SelfDeletingSystem(Log* log) : log_(log) {}
  void OnEngineDestroyed(Engine& engine) override {
    log_->push_back("EngineDestroyed self-deleting");
    engine.RemoveSystem(this);
    delete this;
  }

 private:
  Log* log_;
};

// Writes when the routine frame holding it is freed.
struct FrameGuard {
  Log* log;
  explicit FrameGuard(Log* l) : log(l) {}
  FrameGuard(FrameGuard&& o) noexcept : log(std::exchange(o.log, nullptr)) {}
  ~FrameGuard() {
    if (log) log->push_back("routine freed");
  }
};

engine::Routine Forever(FrameGuard guard) {
  (void)guard;
  for (;;) co_await engine::NextFrame{};
}

TEST(EngineTeardownTest, EachSystemHearsOnceAfterTheObjectsDestroyCallbacksAndBeforeRoutinesStop) {
  Log log;
  TeardownSystem a(&log, "A"), b(&log, "B");
  std::optional<Engine> engine;
  engine.emplace();
  Engine* dying = &*engine;
  engine->AddSystem(&a);
  engine->AddSystem(&b);
  engine->AddSystem(&a);  // listed once
  auto* owner = engine->CreateGameObject("owner")->AddComponent<Quiet>(&log, "R");
  owner->StartRoutine(Forever(FrameGuard(&log)));
  engine::RoutineHandle unowned = engine->routines().StartNow(Forever(FrameGuard(&log)), nullptr);
  bool routineAliveInHook = false;
  a.then = [&](Engine& e) { routineAliveInHook = e.routines().IsRunning(unowned); };
  engine->Tick(0.02f);
  log.clear();

  engine.reset();
  // The owned routine stops with its object; the unowned one outlives the hook.
  EXPECT_THAT(log, ElementsAre("OnDisable R", "routine freed", "OnDestroy R", "EngineDestroyed A",
                               "EngineDestroyed B", "routine freed"));
  EXPECT_TRUE(routineAliveInHook);
  EXPECT_EQ(a.heardFrom, dying);
  EXPECT_EQ(b.heardFrom, dying);
}

TEST(EngineTeardownTest, ARemovedSystemHearsNothing) {
  Log log;
  TeardownSystem gone(&log, "gone"), kept(&log, "kept");
  {
    Engine engine;
    engine.AddSystem(&gone);
    engine.AddSystem(&kept);
    engine.RemoveSystem(&gone);
  }
  EXPECT_THAT(log, ElementsAre("EngineDestroyed kept"));
}

// What the first system's hook does to the list the Engine is walking: `first` and `second` are
// registered in that order, `third` is not.
struct HookCase {
  const char* name;
  std::function<void(Engine&, TeardownSystem& first, TeardownSystem& second, TeardownSystem& third)> act;
  std::vector<std::string> heard;
};

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class HookChanges : public ::testing::TestWithParam<HookCase> {};

TEST_P(HookChanges, LeaveTheWalkIntact) {
  const HookCase& c = GetParam();
  Log log;
  TeardownSystem first(&log, "first"), second(&log, "second"), third(&log, "third");
  {
    Engine engine;
    engine.AddSystem(&first);
    engine.AddSystem(&second);
    first.then = [&](Engine& e) { c.act(e, first, second, third); };
  }
  EXPECT_EQ(log, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HookChanges,
    ::testing::Values(HookCase{"RemovesItself",
                               [](Engine& e, TeardownSystem& self, TeardownSystem&, TeardownSystem&) {
                                 e.RemoveSystem(&self);
                               },
                               {"EngineDestroyed first", "EngineDestroyed second"}},
                      HookCase{"RemovesTheNextOne",
                               [](Engine& e, TeardownSystem&, TeardownSystem& next, TeardownSystem&) {
                                 e.RemoveSystem(&next);
                               },
                               {"EngineDestroyed first"}},
                      HookCase{"AddsAThirdOne",
                               [](Engine& e, TeardownSystem&, TeardownSystem&, TeardownSystem& third) {
                                 e.AddSystem(&third);
                               },
                               {"EngineDestroyed first", "EngineDestroyed second", "EngineDestroyed third"}},
                      HookCase{"ReAddsItself",
                               [](Engine& e, TeardownSystem& self, TeardownSystem&, TeardownSystem&) {
                                 e.AddSystem(&self);
                               },
                               {"EngineDestroyed first", "EngineDestroyed second"}}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

TEST(EngineTeardownTest, ASystemMayDeleteItselfInItsHook) {
  Log log;
  TeardownSystem after(&log, "after");
  {
    Engine engine;
    engine.AddSystem(new SelfDeletingSystem(&log));
    engine.AddSystem(&after);
  }
  EXPECT_THAT(log, ElementsAre("EngineDestroyed self-deleting", "EngineDestroyed after"));
}

// A system that registers while the routines are being freed (from a frame's destructor) is told too,
// so no module is left believing in a dead Engine.
TEST(EngineTeardownTest, ASystemJoiningWhileRoutinesAreFreedIsToldToo) {
  Log log;
  TeardownSystem late(&log, "late");
  struct JoinOnFree {
    Engine* engine;
    TeardownSystem* system;
    JoinOnFree(Engine* e, TeardownSystem* s) : engine(e), system(s) {}
    JoinOnFree(JoinOnFree&& o) noexcept : engine(std::exchange(o.engine, nullptr)), system(o.system) {}
    ~JoinOnFree() {
      if (engine) engine->AddSystem(system);
    }
  };
  {
    Engine engine;
    engine.routines().StartNow(
        [](JoinOnFree j) -> engine::Routine {
          (void)j;
          for (;;) co_await engine::NextFrame{};
        }(JoinOnFree(&engine, &late)),
        nullptr);
  }
  EXPECT_THAT(log, ElementsAre("EngineDestroyed late"));
}

TEST(EngineIdTest, IdsAreUniqueAndNeverReusedEvenAtTheSameAddress) {
  alignas(Engine) unsigned char storage[sizeof(Engine)];
  std::set<uint64_t> ids;
  for (int i = 0; i < 3; ++i) {
    Engine* e = new (storage) Engine();
    EXPECT_TRUE(ids.insert(e->id()).second) << "engine " << i;
    e->~Engine();
  }
  Engine a, b;
  EXPECT_TRUE(ids.insert(a.id()).second);
  EXPECT_TRUE(ids.insert(b.id()).second);
}

}  // namespace
}  // namespace core_test
