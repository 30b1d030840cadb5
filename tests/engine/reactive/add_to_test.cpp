/*
 * Checks when a subscription bound with AddTo ends, and that it ends before its owner's memory is
 * released. The fixture owns one Subject and one Engine; tests bind handlers to a component, a
 * GameObject or a set, destroy or deactivate something, tick the engine and then look at the
 * Subject's observer count. Listener is the probe: static state shared by its instances lets a
 * handler detect that its object is already gone, and TearDown turns such a delivery into a
 * failure. Destruction is queued by Destroy and carried out within a Tick, so a test has to run a
 * frame between the request and its assertions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/reactive/reactive.h"

namespace {

using engine::Component;
using engine::Disposable;
using engine::DisposeOnDestroy;
using engine::Engine;
using engine::GameObject;
using engine::Subject;

constexpr float kFrame = 1.f / 60.f;

// Records, as it is freed, how many observers its subject still had: a subscription bound to it must
// already be gone by then.
struct Listener : Component {
  // Addresses of the listeners that exist now, kept up to date by the constructor and destructor.
  // It is static so a handler can consult it even after its own Listener is freed.
  static inline std::vector<const Listener*> live;
  static inline int deliveriesToFreed = 0;

  Subject<int>* subject = nullptr;
  int received = 0;
  int* observersWhenFreedOut = nullptr;
  Listener() { live.push_back(this); }
  // May be called more than once; each call adds another subscription bound to this same
  // component.
  void Listen() {
    subject
        ->Subscribe([this](const int&) {
          // Compares the address only, before any member is touched. Incrementing received first
          // would write into freed memory if the subscription had outlived the listener.
          if (std::find(live.begin(), live.end(), this) == live.end()) {
            ++deliveriesToFreed;
            return;
          }
          ++received;
        })
        .AddTo(this);
  }
  // Leaves the live list first, so a delivery from here on counts as one to a freed listener. The
  // observer count read next is 0 only if this listener's subscription, and any others on the
  // subject, have already ended.
  ~Listener() override {
    std::erase(live, this);
    if (subject && observersWhenFreedOut) *observersWhenFreedOut = static_cast<int>(subject->ObserverCount());
  }
};

struct Bystander : Component {};

// Runs an action from its OnDestroy.
struct OnDestroyHook : Component {
  std::function<void()> action;
  void OnDestroy() override {
    if (action) action();
  }
};

class AddTo : public ::testing::Test {
 protected:
  // The counter is static and would otherwise carry over from one test to the next.
  void SetUp() override { Listener::deliveriesToFreed = 0; }
  void TearDown() override { EXPECT_EQ(Listener::deliveriesToFreed, 0) << "a freed listener was called"; }
  Subject<int> subject;  // outlives the engine: listeners read it as they are freed
  // The start value -1 means no listener has written yet, which keeps it distinct from the
  // expected 0.
  int observersWhenFreed = -1;  // likewise: a listener still alive at the end writes it as it is freed
  Engine engine;
  void Run(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Tick(kFrame);
  }
  // The subject must be set before Listen, which dereferences it. Leaving out observersWhenFreed
  // just means the count is not recorded.
  Listener* MakeListener(GameObject* go, int* observersWhenFreed = nullptr) {
    auto* l = go->AddComponent<Listener>();
    l->subject = &subject;
    l->observersWhenFreedOut = observersWhenFreed;
    l->Listen();
    return l;
  }
};

// A listener L on object C (child of P, next to a Bystander B); what ends L's bound subscription?
struct EndCase {
  const char* name;
  std::function<void(Engine&, GameObject* parent, GameObject* child, Listener* l, Bystander* b)> act;
  bool ends;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class AddToEnds : public AddTo, public ::testing::WithParamInterface<EndCase> {};

// One frame runs before the action and one after it, so a queued destruction has been carried out
// when the value is published. DestroyASibling, for example, leaves 1 observer and received at 1,
// while DestroyObject leaves 0 observers and a recorded count of 0. The pointer l may be read only
// in the branch where the owner survived.
TEST_P(AddToEnds, OnlyWithItsOwner) {
  const EndCase& tc = GetParam();
  GameObject* parent = engine.CreateGameObject("parent");
  GameObject* child = engine.CreateGameObject("child", &parent->transform());
  auto* bystander = child->AddComponent<Bystander>();
  Listener* l = MakeListener(child, &observersWhenFreed);
  Run();
  tc.act(engine, parent, child, l, bystander);
  Run();
  subject.OnNext(1);
  EXPECT_EQ(subject.ObserverCount(), tc.ends ? 0u : 1u);
  if (tc.ends) {
    EXPECT_EQ(observersWhenFreed, 0) << "the subscription must end before its owner is freed";
  } else {
    EXPECT_EQ(l->received, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddToEnds,
    ::testing::Values(
        EndCase{"DestroyObject",
                [](Engine& e, GameObject*, GameObject* c, Listener*, Bystander*) { e.Destroy(c); }, true},
        EndCase{"DestroyParent",
                [](Engine& e, GameObject* p, GameObject*, Listener*, Bystander*) { e.Destroy(p); }, true},
        EndCase{"DestroyTheComponentAlone",
                [](Engine& e, GameObject*, GameObject*, Listener* l, Bystander*) { e.Destroy(l); }, true},
        EndCase{"DestroyTheComponentOfAnInactiveObject",
                [](Engine& e, GameObject*, GameObject* c, Listener* l, Bystander*) {
                  // The object is inactive when its component is destroyed, so ending the
                  // subscription cannot depend on the object being active.
                  c->SetActive(false);
                  e.Destroy(l);
                },
                true},
        EndCase{"DestroyTheComponentOfADisabledListener",
                [](Engine& e, GameObject*, GameObject*, Listener* l, Bystander*) {
                  l->SetEnabled(false);
                  e.Destroy(l);
                },
                true},
        EndCase{"DestroyTheComponentAloneAfterQuietFrames",
                [](Engine& e, GameObject*, GameObject*, Listener* l, Bystander*) {
                  // Five frames pass with nothing to do, which shows that the binding is still
                  // honoured well after it was made.
                  for (int i = 0; i < 5; ++i) e.Tick(kFrame);
                  e.Destroy(l);
                },
                true},
        EndCase{"BindAgainAfterTheComponentIsQueued",
                [](Engine& e, GameObject*, GameObject*, Listener* l, Bystander*) {
                  // The component is only queued here, so l is still valid for the next call. That
                  // call adds a second subscription to an owner already on its way out, and the
                  // expected count of 0 covers both.
                  e.Destroy(l);
                  l->Listen();
                },
                true},
        EndCase{"DestroyASibling",
                [](Engine& e, GameObject*, GameObject*, Listener*, Bystander* b) { e.Destroy(b); }, false},
        EndCase{"DeactivateObject",
                [](Engine&, GameObject*, GameObject* c, Listener*, Bystander*) { c->SetActive(false); },
                false},
        EndCase{"DeactivateParent",
                [](Engine&, GameObject* p, GameObject*, Listener*, Bystander*) { p->SetActive(false); },
                false},
        EndCase{"DisableComponent",
                [](Engine&, GameObject*, GameObject*, Listener* l, Bystander*) { l->SetEnabled(false); },
                false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(AddTo, ObjectBoundSubscriptionEndsWithTheObject) {
  GameObject* go = engine.CreateGameObject("owner");
  int got = 0;
  engine::AddTo(subject.Subscribe([&](const int&) { ++got; }), go);
  // Only this stream raises got while frames run, since the subject is silent until the end: 1
  // after the first frame, 2 after the destroying one, then no more.
  engine::AddTo(engine::EveryUpdate().Subscribe([&](const int64_t&) { ++got; }), go);
  Run();
  EXPECT_EQ(got, 1);
  engine.Destroy(go);
  Run();  // the destroying frame still ticks
  EXPECT_EQ(got, 2);
  Run(3);
  subject.OnNext(1);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST_F(AddTo, OneHiddenHolderPerObject) {
  GameObject* go = engine.CreateGameObject("owner");
  auto* a = MakeListener(go);
  auto* b = MakeListener(go);
  engine::AddTo(subject.Subscribe([](const int&) {}), go);
  size_t holders = 0;
  // The cast gives null for other component types, so this counts holders alone. Three bindings,
  // two by component and one by object, must share one holder.
  for (auto& c : go->components()) holders += dynamic_cast<DisposeOnDestroy*>(c.get()) ? 1 : 0;
  EXPECT_EQ(holders, 1u);
  ASSERT_NE(DisposeOnDestroy::Find(go), nullptr);
  EXPECT_EQ(DisposeOnDestroy::Find(go)->Count(), 3u);
  engine.Destroy(a);
  Run();
  EXPECT_EQ(DisposeOnDestroy::Find(go)->Count(), 2u) << "only the destroyed component's subscription ended";
  subject.OnNext(1);
  EXPECT_EQ(b->received, 1);
}

TEST_F(AddTo, NullOwnerEndsTheSubscriptionAtOnce) {
  // The casts say which kind of owner is missing, so both the object form and the component form
  // are exercised.
  engine::AddTo(subject.Subscribe([](const int&) {}), static_cast<GameObject*>(nullptr));
  engine::AddTo(subject.Subscribe([](const int&) {}), static_cast<Component*>(nullptr));
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST_F(AddTo, ObjectThatNeverBecameActiveStillEndsItsSubscriptions) {
  // Components of an object that never became active get no OnDestroy; the holder's own end covers it.
  GameObject* hidden = engine.CreateGameObject("hidden");
  // Deactivated before the child is created beneath it, so the child is not active at any point.
  hidden->SetActive(false);
  GameObject* child = engine.CreateGameObject("child", &hidden->transform());
  int observersWhenFreed = -1;
  MakeListener(child, &observersWhenFreed);
  engine::AddTo(subject.Subscribe([](const int&) {}), child);
  EXPECT_EQ(subject.ObserverCount(), 2u);
  // Destroying the parent takes the child along, which must end both the component-bound and the
  // object-bound subscription.
  engine.Destroy(hidden);
  Run();
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST_F(AddTo, ObjectDestroyedEarlierInTheSamePassHearsNothingFromLaterOnDestroys) {
  // X is freed before Y's OnDestroy publishes; X's handler would touch freed memory if still subscribed.
  GameObject* x = engine.CreateGameObject("x");
  Listener* lx = MakeListener(x);
  GameObject* y = engine.CreateGameObject("y");
  y->AddComponent<OnDestroyHook>()->action = [this] { subject.OnNext(1); };
  (void)lx;
  Run();
  // The order of these two calls is the point of the test: x has to be queued ahead of y so that
  // y's hook publishes after x is gone. TearDown reports a delivery to the freed listener.
  engine.Destroy(x);
  engine.Destroy(y);
  Run();
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST_F(AddTo, ComponentDestroyedFromInsideTheDestructionPassIsEndedByTheEndOfTheFrame) {
  GameObject* keeper = engine.CreateGameObject("keeper");
  int observersWhenFreed = -1;
  Listener* l = MakeListener(keeper, &observersWhenFreed);
  GameObject* trigger = engine.CreateGameObject("trigger");
  // The request arrives while the engine is already destroying trigger. The object keeper stays
  // alive, so only the component l is removed.
  trigger->AddComponent<OnDestroyHook>()->action = [this, l] { engine.Destroy(l); };
  Run();
  engine.Destroy(trigger);
  Run();
  EXPECT_EQ(subject.ObserverCount(), 0u);
  Run();
  // Nothing is asserted here directly; if the freed listener were still reached, the check in
  // TearDown would fail.
  subject.OnNext(1);
}

TEST_F(AddTo, BindingDuringOnDestroyEndsWithTheObject) {
  GameObject* go = engine.CreateGameObject("late");
  auto* hook = go->AddComponent<OnDestroyHook>();
  // The raw hook pointer is valid because the action runs inside the hook's own OnDestroy. The
  // subscription is therefore bound to an owner whose end has already begun.
  hook->action = [this, hook] { subject.Subscribe([](const int&) {}).AddTo(hook); };
  Run();
  engine.Destroy(go);
  Run();
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST_F(AddTo, FluentFormIntoASet) {
  engine::CompositeDisposable set;
  // Here the set decides the lifetime instead of an engine object, so no frame has to run before
  // the subscription ends.
  subject.Subscribe([](const int&) {}).AddTo(set);
  EXPECT_EQ(set.Count(), 1u);
  set.Dispose();
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

}  // namespace
