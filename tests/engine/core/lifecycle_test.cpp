// Lifecycle order of components: creation, build scopes, activation, Start, the per-frame order and
// the enabled flag.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/time.h"

namespace core_test {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = EngineTest;

// With no build scope open, a component wakes inside the call that adds it, so A has finished both
// callbacks before B exists.
TEST_F(LifecycleTest, CreationRunsAwakeThenOnEnableForEachComponentInTurn) {
  GameObject* go = Make("go");
  Rec(go, "A");
  Rec(go, "B");
  EXPECT_THAT(Take(), ElementsAre("Awake A", "OnEnable A", "Awake B", "OnEnable B"));
}

TEST_F(LifecycleTest, StartRunsOnceBeforeTheFirstUpdateOfTheNextFrame) {
  GameObject* go = Make("go");
  Rec(go, "A");
  Rec(go, "B");
  // Drops the creation callbacks, so that the next list holds the frame alone.
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("Start A", "Start B", "FixedUpdate A", "FixedUpdate B", "Update A", "Update B",
                                  "LateUpdate A", "LateUpdate B"));
  Frame();
  EXPECT_THAT(Only(Take(), {"Start"}), IsEmpty());
}

TEST_F(LifecycleTest, FrameOrderIsFixedUpdateUpdateRoutinesLateUpdateThenDestruction) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  // The recorder is passed as a parameter, not captured: parameters are copied into the coroutine
  // frame, while captures stay in the lambda object, which dies at the end of this statement.
  a->StartRoutine([](Recorder* r) -> engine::Routine {
    for (;;) {
      co_await engine::NextFrame{};
      r->Write("Routine");
    }
  }(a));
  // Destroy only queues the object. Its routine and LateUpdate still run in this frame, and
  // OnDisable and OnDestroy follow at the end.
  a->onUpdate = [&] { engine.Destroy(go); };
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("Start A", "FixedUpdate A", "Update A", "Routine A", "LateUpdate A", "OnDisable A",
                                  "OnDestroy A"));
}

TEST_F(LifecycleTest, StartIsNotRepeatedWhenTheComponentIsReEnabled) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Frame();
  // Both ways of switching off are tried, the component's own flag and then the object's. Neither
  // may reset the record that Start has run.
  a->SetEnabled(false);
  a->SetEnabled(true);
  go->SetActive(false);
  go->SetActive(true);
  Frame(2);
  EXPECT_THAT(Only(Take(), {"Start", "Awake"}), ElementsAre("Awake A", "Start A"));
}

TEST_F(LifecycleTest, StartWaitsUntilTheComponentIsFirstEnabled) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  // Switched off before any frame has run, so Start is still owed. It stays owed through three
  // frames and is paid in the first frame after enabling, still ahead of FixedUpdate.
  a->SetEnabled(false);
  Frame(3);
  EXPECT_THAT(Only(Take(), {"Start", "Update", "FixedUpdate", "LateUpdate"}), IsEmpty());
  a->SetEnabled(true);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("OnEnable A", "Start A", "FixedUpdate A", "Update A", "LateUpdate A"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  bool added = false;
  // The hook runs every frame, so the flag limits it to one new component.
  a->onUpdate = [&] {
    if (added) return;
    added = true;
    Rec(go, "B");
  };
  Frame();
  // Drops the frame in which B was added. "Start B" in the next list shows that B had not started
  // in that frame.
  Take();
  Frame();
  EXPECT_THAT(Take(), ElementsAre("Start B", "FixedUpdate A", "FixedUpdate B", "Update A", "Update B",
                                  "LateUpdate A", "LateUpdate B"));
}

TEST_F(LifecycleTest, StartReadsFrameTimeNotTheFixedStep) {
  // Start may run inside the first fixed step of a frame; it still sees the frame's own delta.
  struct Probe : engine::Component {
    // No real delta is negative, so -1 would show that a callback never ran.
    float dtInStart = -1, dtInFixed = -1;
    void Start() override { dtInStart = engine::Time::deltaTime(); }
    void FixedUpdate() override { dtInFixed = engine::Time::deltaTime(); }
  };
  Probe* p = Make("p")->AddComponent<Probe>();
  // The frame is longer than the 0.02 fixed step, so both callbacks run and their two readings
  // differ: 0.05 in Start, 0.02 in FixedUpdate.
  Frame(1, 0.05f);
  EXPECT_FLOAT_EQ(p->dtInStart, 0.05f);
  EXPECT_FLOAT_EQ(p->dtInFixed, 0.02f);
}

// --- Disabled components and inactive objects --------------------------------------------------------

TEST_F(LifecycleTest, DisabledComponentGetsNoPerFrameCallbacksUntilReEnabled) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Rec(go, "B");
  Frame();
  a->SetEnabled(false);
  // The log still holds the whole first frame, hence Contains and not an exact list.
  EXPECT_THAT(Take(), testing::Contains("OnDisable A"));
  Frame(3);
  EXPECT_THAT(Only(Take(), {"FixedUpdate", "Update", "LateUpdate"}),
              ElementsAre("FixedUpdate B", "Update B", "LateUpdate B", "FixedUpdate B", "Update B", "LateUpdate B",
                          "FixedUpdate B", "Update B", "LateUpdate B"));
  a->SetEnabled(true);
  EXPECT_THAT(Take(), ElementsAre("OnEnable A"));
  Frame();
  // No "Start A" here: A started in the first frame, and being disabled does not undo that.
  EXPECT_THAT(Take(), ElementsAre("FixedUpdate A", "FixedUpdate B", "Update A", "Update B", "LateUpdate A",
                                  "LateUpdate B"));
}

TEST_F(LifecycleTest, SettingTheEnabledFlagToItsValueRunsNothing) {
  Recorder* a = Rec(Make("go"), "A");
  Take();
  // The component is already enabled, so this may not repeat OnEnable. Of the two calls with false
  // below, only the first is a change.
  a->SetEnabled(true);
  a->SetEnabled(false);
  a->SetEnabled(false);
  EXPECT_THAT(Take(), ElementsAre("OnDisable A"));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveRunsAwakeAndOnEnableOnFirstActivation) {
  GameObject* go = Make("go");
  // Set before the components are added, so that adding them wakes nothing. Their Awake is held
  // back through the two frames until the activation below.
  go->SetActive(false);
  Rec(go, "A");
  Rec(go, "B");
  Frame(2);
  EXPECT_THAT(Take(), IsEmpty());
  go->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("Awake A", "OnEnable A", "Awake B", "OnEnable B"));
  Frame();
  EXPECT_THAT(Only(Take(), {"Start"}), ElementsAre("Start A", "Start B"));
}

TEST_F(LifecycleTest, ChildOfInactiveParentWakesWhenTheParentActivates) {
  GameObject* parent = Make("parent");
  parent->SetActive(false);
  GameObject* child = Make("child", &parent->transform());
  Rec(child, "C");
  // The child's own flag is on, but the parent's is off. Waking goes by the combined state, not by
  // the child's flag.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_THAT(Take(), IsEmpty());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("Awake C", "OnEnable C"));
}

TEST_F(LifecycleTest, DeactivatingCallsOnDisableOnEnabledComponentsOfTheWholeSubtree) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", &parent->transform());
  Rec(parent, "P");
  Recorder* off = Rec(parent, "Off");
  Rec(child, "C");
  // Its OnDisable is dropped with the first frame below. Deactivating the parent must not send it
  // again, and reactivating must leave this component off.
  off->SetEnabled(false);
  Frame();
  Take();
  parent->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("OnDisable P", "OnDisable C"));
  EXPECT_FALSE(child->activeInHierarchy());
  Frame(2);
  EXPECT_THAT(Take(), IsEmpty());
  parent->SetActive(true);
  // Awake is not repeated; the disabled component stays quiet.
  EXPECT_THAT(Take(), ElementsAre("OnEnable P", "OnEnable C"));
}

TEST_F(LifecycleTest, InactiveChildStaysInactiveWhenItsParentActivates) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", &parent->transform());
  Rec(child, "C");
  // The child's own flag goes off first, so toggling the parent changes nothing for it. C was
  // awake before, so the last activation brings OnEnable without a second Awake.
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_FALSE(child->activeInHierarchy());
  Take();
  child->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("OnEnable C"));
}

struct HierarchyCase {
  bool parentActive, childActive, expectChild;
};
// EngineTest is not itself a parameterised fixture, so the parameter comes in through
// WithParamInterface.
class ActiveInHierarchyTest : public EngineTest, public testing::WithParamInterface<HierarchyCase> {};

TEST_P(ActiveInHierarchyTest, IsOwnFlagAndEveryAncestors) {
  const HierarchyCase& c = GetParam();
  GameObject* root = Make("root");
  GameObject* mid = Make("mid", &root->transform());
  GameObject* leaf = Make("leaf", &mid->transform());
  // The parent in a case is `mid`; root starts active. For {false, true, false} the leaf's own
  // flag is on, yet it is inactive because mid is off.
  mid->SetActive(c.parentActive);
  leaf->SetActive(c.childActive);
  EXPECT_TRUE(root->activeInHierarchy());
  EXPECT_EQ(mid->activeInHierarchy(), c.parentActive);
  EXPECT_EQ(leaf->activeInHierarchy(), c.expectChild);
  // Switching the root off hides the leaf in each case. Switching it on must bring back the
  // earlier answer, which works only if the flags below were left alone.
  root->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  root->SetActive(true);
  EXPECT_EQ(leaf->activeInHierarchy(), c.expectChild);
}

INSTANTIATE_TEST_SUITE_P(Flags, ActiveInHierarchyTest,
                         testing::Values(HierarchyCase{true, true, true}, HierarchyCase{true, false, false},
                                         HierarchyCase{false, true, false}, HierarchyCase{false, false, false}));

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDisablesAndBackEnables) {
  GameObject* off = Make("off");
  off->SetActive(false);
  GameObject* go = Make("go");
  Rec(go, "A");
  Take();
  // The object's own flag stays on throughout; only its ancestors change. The callbacks run inside
  // SetParent, without waiting for a frame, and null makes the object a root again.
  go->transform().SetParent(&off->transform());
  EXPECT_FALSE(go->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("OnDisable A"));
  go->transform().SetParent(nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("OnEnable A"));
}

// --- Build scopes ------------------------------------------------------------------------------------

// Reads its field in Awake, the way a configured component does.
struct Configured : engine::Component {
  int speed = 0;
  // Starts at a value that differs from the default speed, so an Awake that never ran (-1) can be
  // told from one that ran too early (0).
  int speedSeenInAwake = -1;
  bool enabledSeenInAwake = false;
  int awakes = 0;
  void Awake() override {
    ++awakes;
    speedSeenInAwake = speed;
  }
};

TEST_F(LifecycleTest, BuildScopeDefersAwakeUntilFieldsAreSet) {
  // Without the scope, Awake would run inside AddComponent and see speed 0. The scope holds it
  // back until EndBuild, after the 7 is stored.
  engine.BeginBuild();
  GameObject* go = Make("go");
  auto* c = go->AddComponent<Configured>();
  Rec(go, "A");
  c->speed = 7;
  EXPECT_EQ(c->awakes, 0);
  EXPECT_THAT(log, IsEmpty());
  engine.EndBuild();
  EXPECT_EQ(c->awakes, 1);
  EXPECT_EQ(c->speedSeenInAwake, 7);
  EXPECT_THAT(Take(), ElementsAre("Awake A", "OnEnable A"));
}

TEST_F(LifecycleTest, NestedBuildScopesWakeOnlyAtTheOutermostEnd) {
  engine.BeginBuild();
  Rec(Make("outer"), "O");
  engine.BeginBuild();
  Rec(Make("inner"), "I");
  // Closes only the inner scope. Nothing wakes yet, not even the object made inside it.
  engine.EndBuild();
  EXPECT_THAT(log, IsEmpty());
  engine.EndBuild();
  // Creation order, not scope order.
  EXPECT_THAT(Take(), ElementsAre("Awake O", "OnEnable O", "Awake I", "OnEnable I"));
}

TEST_F(LifecycleTest, ComponentAddedToALiveObjectInsideABuildWaitsForTheBuild) {
  GameObject* go = Make("go");
  Rec(go, "A");
  Take();
  // The object is already live and A awake, so the scope has to hold back single components too,
  // not just new objects. A is not woken again at the end.
  engine.BeginBuild();
  auto* c = go->AddComponent<Configured>();
  c->speed = 3;
  Rec(go, "B");
  EXPECT_THAT(log, IsEmpty());
  engine.EndBuild();
  EXPECT_EQ(c->speedSeenInAwake, 3);
  EXPECT_THAT(Take(), ElementsAre("Awake B", "OnEnable B"));
}

TEST_F(LifecycleTest, ObjectDeactivatedInsideABuildWakesOnItsFirstActivation) {
  engine.BeginBuild();
  GameObject* go = Make("go");
  Rec(go, "A");
  // The end of the build passes over an inactive object, and its Awake stays owed until the
  // activation below.
  go->SetActive(false);
  engine.EndBuild();
  EXPECT_THAT(Take(), IsEmpty());
  go->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("Awake A", "OnEnable A"));
}

TEST_F(LifecycleTest, ComponentDisabledInsideABuildGetsAwakeButNotOnEnable) {
  engine.BeginBuild();
  Recorder* a = Rec(Make("go"), "A");
  // Awake depends on the object being active, OnEnable also on this flag. With the flag off, the
  // frame that follows brings no Start or update either.
  a->SetEnabled(false);
  engine.EndBuild();
  EXPECT_THAT(Take(), ElementsAre("Awake A"));
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(LifecycleTest, ObjectDestroyedInsideABuildNeverWakes) {
  engine.BeginBuild();
  GameObject* go = Make("go");
  Rec(go, "A");
  // Destroyed before it ever woke, so the teardown is silent as well: no OnDisable or OnDestroy
  // without an earlier Awake.
  engine.Destroy(go);
  engine.EndBuild();
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(LifecycleTest, AwakeThatAddsAComponentWakesItOnce) {
  GameObject* go = Make("go");
  Recorder* a = nullptr;
  // The scope gives time to set the hook before A wakes.
  engine.BeginBuild();
  a = Rec(go, "A");
  a->onAwake = [&] { Rec(go, "B"); };
  engine.EndBuild();
  // B wakes on the spot, inside A's Awake, so its OnEnable comes before A's. The closing build
  // must not wake it a second time.
  EXPECT_THAT(Take(), ElementsAre("Awake A", "Awake B", "OnEnable B", "OnEnable A"));
}

TEST_F(LifecycleTest, AwakeThatDeactivatesItsObjectStopsTheRestFromEnabling) {
  GameObject* go = Make("go");
  // Here an inactive object, not a build scope, holds Awake back until the hook is set.
  go->SetActive(false);
  Recorder* a = Rec(go, "A");
  Rec(go, "B");
  a->onAwake = [&] { go->SetActive(false); };
  go->SetActive(true);
  EXPECT_FALSE(go->activeInHierarchy());
  // A's Awake switches the object off again, so the activation under way has to check the state
  // after each callback: A gets no OnEnable and B no Awake.
  EXPECT_THAT(Take(), ElementsAre("Awake A"));
}

// --- Systems -------------------------------------------------------------------------------------------

class RecordingSystem : public engine::System {
 public:
  // Entries carry no tag, so with two of these systems in one engine only the number of entries
  // tells whether both ran.
  explicit RecordingSystem(Log* log) : log_(log) {}
  void OnInput() override { log_->push_back("Input"); }
  void OnFixedStep() override { log_->push_back("FixedStep"); }
  void OnAfterUpdate() override { log_->push_back("AfterUpdate"); }
  void OnAfterLateUpdate() override { log_->push_back("AfterLateUpdate"); }
  void OnEndOfFrame() override {
    log_->push_back("EndOfFrame");
    // Runs after the entry is written, so a change made by the hook cannot hide this system's own
    // "EndOfFrame".
    if (then) then();
  }
  std::function<void()> then;

 private:
  Log* log_;
};

TEST_F(LifecycleTest, SystemsJoinTheFrameAtTheirPoints) {
  RecordingSystem sys(&log);
  engine.AddSystem(&sys);
  engine.AddSystem(&sys);  // once only
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  a->StartRoutine([](Recorder* r) -> engine::Routine {
    co_await engine::NextFrame{};
    r->Write("Routine");
  }(a));
  // The object is destroyed in the frame's last component callback, which shows that queued
  // objects are freed between AfterLateUpdate and EndOfFrame.
  a->onLateUpdate = [&] { engine.Destroy(go); };
  Take();
  Frame(1, 0.04f);  // two fixed steps
  // Start comes once, ahead of the first of the two steps, and in each step the components run
  // before the system.
  EXPECT_THAT(Take(), ElementsAre("Input", "Start A", "FixedUpdate A", "FixedStep", "FixedUpdate A", "FixedStep",
                                  "Update A", "Routine A", "AfterUpdate", "LateUpdate A", "AfterLateUpdate",
                                  "OnDisable A", "OnDestroy A", "EndOfFrame"));
  engine.RemoveSystem(&sys);
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(LifecycleTest, SystemRemovedDuringTheFrameStopsAtOnceAndOthersRunOn) {
  RecordingSystem first(&log), second(&log);
  engine.AddSystem(&first);
  engine.AddSystem(&second);
  // second has already heard the three earlier points when it is removed, so the first frame shows
  // pairs up to AfterLateUpdate and a single EndOfFrame.
  first.then = [&] { engine.RemoveSystem(&second); };
  Frame(1, 0.01f);  // no fixed step
  EXPECT_THAT(Take(), ElementsAre("Input", "Input", "AfterUpdate", "AfterUpdate", "AfterLateUpdate",
                                  "AfterLateUpdate", "EndOfFrame"));
  // Even if the first frame's 0.01 carries over, the sum of 0.015 is below the 0.02 step, so
  // FixedStep stays out of this list too.
  Frame(1, 0.005f);
  EXPECT_THAT(Take(), ElementsAre("Input", "AfterUpdate", "AfterLateUpdate", "EndOfFrame"));
  engine.RemoveSystem(&first);  // it lives on this stack, the engine longer
}

// A system of a final class is called at the points its class overrides, inherited overrides included,
// in registration order with the rest; one added during the frame joins the points still to come.
TEST_F(LifecycleTest, FinalSystemsJoinThePointsTheyOverride) {
  struct Steps final : engine::System {
    explicit Steps(Log* log) : log(log) {}
    void OnFixedStep() override { log->push_back("FixedStep steps"); }
    void OnEndOfFrame() override { log->push_back("EndOfFrame steps"); }
    Log* log;
  };
  // Declares no override of its own, so it is called only if inherited ones are recognised.
  struct Everything final : RecordingSystem {
    using RecordingSystem::RecordingSystem;
  };
  struct Late final : engine::System {
    explicit Late(Log* log) : log(log) {}
    void OnInput() override { log->push_back("Input late"); }
    void OnAfterUpdate() override { log->push_back("AfterUpdate late"); }
    Log* log;
  };
  Steps steps(&log);
  Everything all(&log);
  Late late(&log);
  engine.AddSystem(&steps);
  engine.AddSystem(&all);
  all.then = [&] { engine.RemoveSystem(&late); };
  struct Adder final : engine::System {
    // Must be set before the first frame, because calling an empty std::function throws.
    std::function<void()> onInput;
    void OnInput() override { onInput(); }
  } adder;
  // late joins at the end of the list while Input is being walked, and the same walk still reaches
  // it: "Input late" appears in this very frame.
  adder.onInput = [&] { engine.AddSystem(&late); };
  engine.AddSystem(&adder);
  // Exactly one fixed step. At each point the order is that of registration, so steps comes before
  // all, and late comes last.
  Frame(1, 0.02f);
  EXPECT_THAT(Take(), ElementsAre("Input", "Input late", "FixedStep steps", "FixedStep", "AfterUpdate", "AfterUpdate late",
                                  "AfterLateUpdate", "EndOfFrame steps", "EndOfFrame"));
  // Without this, late would be added again in the second frame.
  adder.onInput = [] {};
  Frame(1, 0.01f);
  EXPECT_THAT(Take(), ElementsAre("Input", "AfterUpdate", "AfterLateUpdate", "EndOfFrame steps", "EndOfFrame"))
      << "the late one was removed at the end of the last frame";
  // late has already left through the hook. The other three are locals that end before the
  // fixture's engine, which would otherwise call them when it is destroyed.
  engine.RemoveSystem(&steps);
  engine.RemoveSystem(&all);
  engine.RemoveSystem(&adder);
}

// --- Application pause --------------------------------------------------------------------------------

TEST_F(LifecycleTest, ApplicationPauseReachesAwokenComponentsOfActiveObjectsOnly) {
  struct Pausable : engine::Component {
    std::vector<bool> seen;
    void OnApplicationPause(bool p) override { seen.push_back(p); }
  };
  auto* live = Make("live")->AddComponent<Pausable>();
  GameObject* hidden = Make("hidden");
  // Switched off before the component is added, so that component never wakes and must hear
  // neither change.
  hidden->SetActive(false);
  auto* asleep = hidden->AddComponent<Pausable>();
  engine.SetApplicationPaused(true);
  engine.SetApplicationPaused(false);
  // Both changes arrive, in order and without a frame in between, so the call itself delivers
  // them.
  EXPECT_THAT(live->seen, ElementsAre(true, false));
  EXPECT_THAT(asleep->seen, IsEmpty());
}

}  // namespace
}  // namespace core_test
