/*
 * Exercises Subject, the operators chained on its Observable, and the Disposable and
 * CompositeDisposable that end subscriptions. Values are pushed in with OnNext, pass through any
 * operators and land in a vector or log that is compared with the expected sequence. Parameterised
 * tables cover re-entrant actions, operator chains and the two ways of emptying a set, while
 * single tests cover closure lifetime, early destruction and ownership. Disposables must stay in
 * scope for as long as a test wants values, since destroying one ends its subscription.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/reactive/reactive.h"

namespace {

using engine::CompositeDisposable;
using engine::Disposable;
using engine::Observable;
using engine::Subject;

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  // The separator depends on the text built so far, so there is no leading blank: {"A1", "B1"}
  // becomes "A1 B1".
  for (auto& p : parts) s += (s.empty() ? "" : " ") + p;
  return s;
}

// --- Delivery while delivering ---------------------------------------------------------------------------

// Three observers A, B, C in that order; `actor` runs `action` inside its callback for the first value,
// then the subject sends 1 and 2. Completion shows up as "Xc".
struct Reentry {
  Subject<int> subject;
  // The test fills a, b and c in subscription order, which is also the delivery order. d stays
  // empty unless a case's action subscribes a fourth observer.
  Disposable a, b, c, d;
  CompositeDisposable set;
  std::vector<std::string> log;

  // Builds a callback that captures this, so the Reentry must stay at one address and outlive its
  // subscriptions. The value is logged before onFirst runs, so "A1" precedes anything the action
  // causes. An empty onFirst is skipped, which is how passive observers are made.
  std::function<void(const int&)> Logger(std::string name, std::function<void()> onFirst) {
    return [this, name, onFirst](const int& v) {
      log.push_back(name + std::to_string(v));
      if (v == 1 && onFirst) onFirst();
    };
  }
  std::function<void()> Completer(std::string name) {
    return [this, name] { log.push_back(name + "c"); };
  }
};

struct ReentryCase {
  // Also used as the test name suffix, so it must be unique within the table and use characters
  // GoogleTest accepts in names: letters, digits and underscores.
  const char* name;
  char actor;
  std::function<void(Reentry&)> action;
  const char* expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the case.
void PrintTo(const ReentryCase& c, std::ostream* os) { *os << c.name; }

class SubjectReentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(SubjectReentry, FollowsTheEventRules) {
  const ReentryCase& tc = GetParam();
  Reentry r;
  // Gives the table's action to the one observer named by actor and an empty function to the
  // others. The references it captures stay valid because the callbacks run within this test body.
  auto act = [&](char who) -> std::function<void()> {
    if (tc.actor != who) return nullptr;
    return [&r, &tc] { tc.action(r); };
  };
  r.a = r.subject.Subscribe(r.Logger("A", act('A')), r.Completer("A"));
  r.b = r.subject.Subscribe(r.Logger("B", act('B')), r.Completer("B"));
  r.c = r.subject.Subscribe(r.Logger("C", act('C')), r.Completer("C"));
  r.subject.OnNext(1);
  // The first value triggers the action; the second shows its lasting effect, such as who is still
  // subscribed.
  r.subject.OnNext(2);
  EXPECT_EQ(Join(r.log), tc.expected);
}

// Read each expected string as a trace. When A disposes B during value 1, B has not been reached
// yet and is skipped at once, giving "A1 C1 A2 C2". When B disposes A, A has already logged, so
// "A1" stays and just "A2" disappears. A new subscriber D first hears value 2.
INSTANTIATE_TEST_SUITE_P(
    Table, SubjectReentry,
    ::testing::Values(ReentryCase{"nothing", 'A', [](Reentry&) {}, "A1 B1 C1 A2 B2 C2"},
                      ReentryCase{"A_disposes_itself", 'A', [](Reentry& r) { r.a.Dispose(); },
                                  "A1 B1 C1 B2 C2"},
                      ReentryCase{"A_disposes_B", 'A', [](Reentry& r) { r.b.Dispose(); }, "A1 C1 A2 C2"},
                      ReentryCase{"B_disposes_A", 'B', [](Reentry& r) { r.a.Dispose(); }, "A1 B1 C1 B2 C2"},
                      ReentryCase{"C_disposes_everyone", 'C',
                                  [](Reentry& r) {
                                    r.a.Dispose();
                                    r.b.Dispose();
                                    r.c.Dispose();
                                  },
                                  "A1 B1 C1"},
                      ReentryCase{"A_subscribes_D", 'A',
                                  [](Reentry& r) { r.d = r.subject.Subscribe(r.Logger("D", nullptr)); },
                                  "A1 B1 C1 A2 B2 C2 D2"},
                      ReentryCase{"A_disposes_B_and_subscribes_D", 'A',
                                  [](Reentry& r) {
                                    r.b.Dispose();
                                    r.d = r.subject.Subscribe(r.Logger("D", nullptr));
                                  },
                                  "A1 C1 A2 C2 D2"},
                      ReentryCase{"A_clears_the_set_holding_everyone", 'A',
                                  [](Reentry& r) {
                                    // Moving the handles leaves a, b and c empty and makes the set
                                    // the sole owner. Clear then ends all three, including A,
                                    // whose callback is running, so B and C do not even get value
                                    // 1.
                                    r.set.Add(std::move(r.a));
                                    r.set.Add(std::move(r.b));
                                    r.set.Add(std::move(r.c));
                                    r.set.Clear();
                                  },
                                  "A1"},
                      ReentryCase{"A_completes_the_subject", 'A', [](Reentry& r) { r.subject.OnCompleted(); },
                                  "A1 Ac Bc Cc"},
                      ReentryCase{"B_subscribes_after_completing", 'B',
                                  [](Reentry& r) {
                                    // Completion overtakes the value being delivered: C has not
                                    // received 1 yet, loses it and gets "Cc" instead. The later
                                    // OnNext(2) is ignored.
                                    r.subject.OnCompleted();
                                    // D joins a finished subject, so it receives its completion
                                    // and no value.
                                    r.d = r.subject.Subscribe(r.Logger("D", nullptr), r.Completer("D"));
                                  },
                                  "A1 B1 Ac Bc Cc Dc"}),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

TEST(Subject, HandlerThatDisposesItselfKeepsItsCapturesUntilTheDeliveryEnds) {
  Subject<int> subject;
  auto token = std::make_shared<int>(7);
  std::weak_ptr<int> weak = token;
  // Declared ahead of the subscription because the callback refers to it, while the handle is
  // assigned after Subscribe returns.
  Disposable self;
  int seenAfterDispose = 0;
  self = subject.Subscribe([&self, &seenAfterDispose, token](const int&) {
    self.Dispose();
    seenAfterDispose = *token;  // the closure must still be alive here
  });
  // Drops the test's own reference, so the copy held by the closure alone keeps the int alive and
  // weak reports when that closure is freed.
  token.reset();
  subject.OnNext(1);
  EXPECT_EQ(seenAfterDispose, 7);
  EXPECT_TRUE(weak.expired()) << "a disposed observer's closure is freed once the delivery is over";
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST(Subject, DisposingOutsideADeliveryFreesTheClosureAtOnce) {
  Subject<int> subject;
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> weak = token;
  Disposable d = subject.Subscribe([token](const int&) {});
  // From here the closure is the last owner. With no delivery running, nothing needs the closure
  // after Dispose, so weak must expire immediately and not at some later OnNext.
  token.reset();
  EXPECT_FALSE(weak.expired());
  d.Dispose();
  EXPECT_TRUE(weak.expired());
}

TEST(Subject, ClosureWhoseDestructorDisposesAnotherObserverIsSafe) {
  // Freeing one closure runs user destructors that reach back into the same subject.
  Subject<int> subject;
  std::vector<int> got;
  Disposable other = subject.Subscribe([&](const int& v) { got.push_back(v); });
  // Held through a shared_ptr, so copies or moves of the closure do not run the destructor early;
  // it runs once, when the last reference goes.
  struct DisposeOnDestruction {
    Disposable* target = nullptr;
    ~DisposeOnDestruction() {
      if (target) target->Dispose();
    }
  };
  auto guard = std::make_shared<DisposeOnDestruction>();
  guard->target = &other;
  Disposable first = subject.Subscribe([guard](const int&) {});
  // Leaves the closure of `first` as the only owner of the guard, which ties the guard's
  // destructor to the freeing of that closure.
  guard.reset();
  Disposable self;
  self = subject.Subscribe([&](const int&) { first.Dispose(); });
  subject.OnNext(1);  // `first` is freed after this delivery, and its destructor disposes `other`
  subject.OnNext(2);
  // Value 1 reaches `other` before `first` is disposed, so it is recorded. By value 2 both are
  // gone and `self` is the one remaining observer; its repeated Dispose on `first` has no effect.
  EXPECT_EQ(got, (std::vector<int>{1}));
  EXPECT_EQ(subject.ObserverCount(), 1u);
}

TEST(Subject, SurvivesBeingDestroyedByItsOwnObserver) {
  auto subject = std::make_unique<Subject<int>>();
  std::vector<std::string> log;
  Disposable a = subject->Subscribe([&](const int& v) {
    log.push_back("A" + std::to_string(v));
    // Destroys the subject in the middle of its own OnNext. The delivery must finish without the
    // object, so B, which comes after A, still logs "B1".
    subject.reset();
  });
  Disposable b = subject->Subscribe([&](const int& v) { log.push_back("B" + std::to_string(v)); });
  subject->OnNext(1);
  EXPECT_EQ(Join(log), "A1 B1");
  a.Dispose();  // the subject is gone: disposing does nothing
  b.Dispose();
}

TEST(Subject, StreamOfADestroyedSubjectSubscribesToNothing) {
  Observable<int> stream;
  {
    Subject<int> subject;
    stream = subject.AsObservable();
  }
  bool called = false;
  Disposable d = stream.Subscribe([&](const int&) { called = true; }, [&] { called = true; });
  // The stream outlives its source without keeping it alive. Subscribing then returns a handle
  // that is already disposed, and neither callback runs, not even the one for completion.
  EXPECT_TRUE(d.IsDisposed());
  EXPECT_FALSE(called);
}

TEST(Subject, CompletedSubjectIgnoresValuesAndCompletesLateSubscribers) {
  Subject<int> subject;
  std::vector<std::string> log;
  Disposable a = subject.Subscribe([&](const int& v) { log.push_back(std::to_string(v)); },
                                   [&] { log.push_back("done"); });
  subject.OnNext(1);
  subject.OnCompleted();
  subject.OnNext(2);
  subject.OnCompleted();
  Disposable late =
      subject.Subscribe([&](const int&) { log.push_back("late"); }, [&] { log.push_back("late done"); });
  // Value 2 and the second OnCompleted leave no trace. The late subscriber is told of the
  // completion even though it happened before it subscribed, and it is not kept as an observer.
  EXPECT_EQ(Join(log), "1 done late done");
  EXPECT_TRUE(subject.IsCompleted());
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

// --- Operators -------------------------------------------------------------------------------------------

struct OperatorCase {
  const char* name;
  // Builds the chain under test on top of the source it is given; the test feeds that source the
  // values 1 to 6.
  std::function<Observable<int>(const Observable<int>&)> pipe;
  std::vector<int> expected;
  bool completes;  // before the source completes
};
void PrintTo(const OperatorCase& c, std::ostream* os) { *os << c.name; }

class Operators : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(Operators, TransformTheSequence) {
  const OperatorCase& tc = GetParam();
  Subject<int> subject;
  std::vector<int> got;
  int completions = 0;
  // d owns the whole chain, so it must live until the counts below have been checked.
  Disposable d = tc.pipe(subject.AsObservable())
                     .Subscribe([&](const int& v) { got.push_back(v); }, [&] { ++completions; });
  for (int v = 1; v <= 6; ++v) subject.OnNext(v);
  EXPECT_EQ(got, tc.expected);
  EXPECT_EQ(completions, tc.completes ? 1 : 0);
  // A finished pipeline lets go of the source; a running one still listens.
  EXPECT_EQ(subject.ObserverCount(), tc.completes ? 0u : 1u);
  subject.OnCompleted();
  // For a finished chain the source's own completion must not add a second call; for a running one
  // it supplies the first.
  EXPECT_EQ(completions, 1) << "completion reaches the end of the chain exactly once";
}

// Cases marked true reach their limit within the six values, or at once for Take(0), which
// completes without a value. Take(10) never reaches its limit, so it waits for the source to
// complete. Skip(1).Take(2) drops 1 and passes 2 and 3; Take(3).Skip(1) admits 1, 2 and 3 and then
// drops 1, giving the same result by another route.
INSTANTIATE_TEST_SUITE_P(
    Table, Operators,
    ::testing::Values(
        OperatorCase{"Where",
                     [](const Observable<int>& s) { return s.Where([](int v) { return v % 2 == 0; }); },
                     {2, 4, 6},
                     false},
        OperatorCase{"Select",
                     [](const Observable<int>& s) { return s.Select([](int v) { return v * 10; }); },
                     {10, 20, 30, 40, 50, 60},
                     false},
        OperatorCase{"Skip", [](const Observable<int>& s) { return s.Skip(4); }, {5, 6}, false},
        OperatorCase{
            "SkipNone", [](const Observable<int>& s) { return s.Skip(0); }, {1, 2, 3, 4, 5, 6}, false},
        OperatorCase{"Take", [](const Observable<int>& s) { return s.Take(2); }, {1, 2}, true},
        OperatorCase{"TakeZero", [](const Observable<int>& s) { return s.Take(0); }, {}, true},
        OperatorCase{"TakeMoreThanComes",
                     [](const Observable<int>& s) { return s.Take(10); },
                     {1, 2, 3, 4, 5, 6},
                     false},
        OperatorCase{"First", [](const Observable<int>& s) { return s.First(); }, {1}, true},
        OperatorCase{"WhereThenFirst",
                     [](const Observable<int>& s) { return s.Where([](int v) { return v > 3; }).First(); },
                     {4},
                     true},
        OperatorCase{
            "WhereSelectTake",
            [](const Observable<int>& s) {
              // The odd values 1, 3 and 5 would square to 1, 9 and 25; Take(2) ends the chain
              // after 9.
              return s.Where([](int v) { return v % 2 == 1; }).Select([](int v) { return v * v; }).Take(2);
            },
            {1, 9},
            true},
        OperatorCase{
            "SkipThenTake", [](const Observable<int>& s) { return s.Skip(1).Take(2); }, {2, 3}, true},
        OperatorCase{
            "TakeThenSkip", [](const Observable<int>& s) { return s.Take(3).Skip(1); }, {2, 3}, true}),
    [](const ::testing::TestParamInfo<OperatorCase>& info) { return std::string(info.param.name); });

TEST(Operators, EachSubscriptionCountsOnItsOwn) {
  Subject<int> subject;
  // Skip and Take must keep their counters per subscription, not in this shared Observable. The
  // first subscriber skips 1 and takes 2 and 3. The second joins after 2, so it skips 3 and takes
  // 4 and 5.
  Observable<int> firstTwo = subject.AsObservable().Skip(1).Take(2);
  std::vector<int> a, b;
  Disposable da = firstTwo.Subscribe([&](const int& v) { a.push_back(v); });
  subject.OnNext(1);
  subject.OnNext(2);
  Disposable db = firstTwo.Subscribe([&](const int& v) { b.push_back(v); });
  for (int v = 3; v <= 6; ++v) subject.OnNext(v);
  EXPECT_EQ(a, (std::vector<int>{2, 3}));
  EXPECT_EQ(b, (std::vector<int>{4, 5}));
}

TEST(Operators, SelectChangesTheValueType) {
  Subject<int> subject;
  std::vector<std::string> got;
  Disposable d = subject.AsObservable()
                     .Select([](int v) { return std::string(static_cast<size_t>(v), '*'); })
                     .Where([](const std::string& s) { return s.size() != 2; })
                     .Subscribe([&](const std::string& s) { got.push_back(s); });
  for (int v = 1; v <= 3; ++v) subject.OnNext(v);
  // The values become strings of one, two and three stars, and the filter after Select already
  // works on strings, dropping the one of length 2.
  EXPECT_EQ(got, (std::vector<std::string>{"*", "***"}));
}

TEST(Operators, DisposingATakeBeforeItEndsStopsItWithoutCompletion) {
  Subject<int> subject;
  std::vector<int> got;
  bool completed = false;
  Disposable d = subject.AsObservable().Take(3).Subscribe([&](const int& v) { got.push_back(v); },
                                                          [&] { completed = true; });
  subject.OnNext(1);
  // One of three wanted values has arrived. Disposing is the subscriber's own decision to leave,
  // so it must not be reported as completion.
  d.Dispose();
  subject.OnNext(2);
  EXPECT_EQ(got, (std::vector<int>{1}));
  EXPECT_FALSE(completed);
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST(Operators, TakeObserverDisposingOnTheLastValueGetsNoCompletion) {
  Subject<int> subject;
  std::vector<std::string> log;
  Disposable d;
  d = subject.AsObservable().Take(1).Subscribe(
      [&](const int& v) {
        log.push_back(std::to_string(v));
        // Take(1) has its last value at this point and would complete next. Disposing inside the
        // value callback must suppress that, so the log holds "5" without "done".
        d.Dispose();
      },
      [&] { log.push_back("done"); });
  subject.OnNext(5);
  subject.OnNext(6);
  EXPECT_EQ(Join(log), "5");
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

TEST(Operators, TakeSeesANestedValueOnlyWhileItStillWantsOne) {
  // The second value arrives from inside the observer of the first; Take(1) must not pass it on.
  Subject<int> subject;
  std::vector<int> got;
  int completions = 0;
  Disposable d = subject.AsObservable().Take(1).Subscribe(
      [&](const int& v) {
        got.push_back(v);
        // Value 1 has to be counted against the limit before it is handed on; otherwise this
        // nested 2 would still fit within Take(1).
        if (v == 1) subject.OnNext(2);
      },
      [&] { ++completions; });
  subject.OnNext(1);
  EXPECT_EQ(got, (std::vector<int>{1}));
  EXPECT_EQ(completions, 1);
}

TEST(Operators, DefaultObservableNeverDelivers) {
  Observable<int> none;
  // A default Observable has no source and converts to false, yet operators can still be chained
  // on it and the result subscribed to.
  EXPECT_FALSE(static_cast<bool>(none));
  bool called = false;
  Disposable d = none.Where([](int) { return true; }).Take(1).Subscribe([&](const int&) { called = true; });
  EXPECT_FALSE(called);
}

// --- Disposable ------------------------------------------------------------------------------------------

TEST(Disposable, EndsItsSubscriptionOnceWhenDisposedMovedOrDestroyed) {
  int runs = 0;
  {
    Disposable d = Disposable::Create([&] { ++runs; });
    EXPECT_FALSE(d.IsDisposed());
    d.Dispose();
    d.Dispose();
    EXPECT_TRUE(d.IsDisposed());
  }
  EXPECT_EQ(runs, 1);

  {
    Disposable a = Disposable::Create([&] { ++runs; });
    Disposable b = std::move(a);
    EXPECT_TRUE(a.IsDisposed());  // NOLINT: moved-from is empty by contract
    EXPECT_EQ(runs, 1);
    a.Dispose();
    EXPECT_EQ(runs, 1) << "the moved-from owner no longer ends the subscription";
  }
  // The first block left runs at 1; b's destructor at the end of this block makes it 2.
  EXPECT_EQ(runs, 2) << "the new owner ends it when destroyed";

  Disposable kept = Disposable::Create([&] { ++runs; });
  kept = Disposable::Create([&] { runs += 10; });
  EXPECT_EQ(runs, 3) << "assigning over an owner ends what it held";
  // Assigning an empty Disposable also ends what was held: the second teardown adds 10 to the 3
  // counted so far.
  kept = Disposable();
  EXPECT_EQ(runs, 13);
}

TEST(Disposable, DisposingMayDestroyTheSetThatHoldsIt) {
  // A subscription's teardown frees the object that owns the set the subscription sits in.
  struct Owner {
    CompositeDisposable set;
  };
  auto owner = std::make_unique<Owner>();
  int ran = 0;
  owner->set.Add(Disposable::Create([&] {
    ++ran;
    // This frees the set while its Clear is still running, so Clear cannot rely on members of the
    // set afterwards. The other teardown must still run, which is why ran has to reach 2.
    owner.reset();
  }));
  owner->set.Add(Disposable::Create([&] { ++ran; }));
  owner->set.Clear();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(owner, nullptr);
}

struct SetCase {
  const char* name;
  bool dispose;  // Dispose instead of Clear
};
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class CompositeDisposableEnd : public ::testing::TestWithParam<SetCase> {};

TEST_P(CompositeDisposableEnd, EndsWhatItHoldsAndTreatsLaterAdditionsByMode) {
  const bool dispose = GetParam().dispose;
  Subject<int> subject;
  std::vector<int> got;
  CompositeDisposable set;
  set.Add(subject.Subscribe([&](const int& v) { got.push_back(v); }));
  // Scaling by 10 tells the two observers apart: value 1 yields 1 and 10. The later addition
  // scales by 100, so 200 can come from nowhere else.
  set.Add(subject.Subscribe([&](const int& v) { got.push_back(v * 10); }));
  EXPECT_EQ(set.Count(), 2u);
  subject.OnNext(1);

  if (dispose)
    set.Dispose();
  else
    set.Clear();
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_EQ(subject.ObserverCount(), 0u);
  EXPECT_EQ(set.IsDisposed(), dispose);

  // Add takes ownership in both modes. A disposed set ends the new subscription immediately, while
  // a cleared one holds it and lets value 2 through.
  set.Add(subject.Subscribe([&](const int& v) { got.push_back(v * 100); }));
  subject.OnNext(2);
  if (dispose) {
    EXPECT_EQ(got, (std::vector<int>{1, 10})) << "a disposed set ends additions at once";
    EXPECT_EQ(set.Count(), 0u);
  } else {
    EXPECT_EQ(got, (std::vector<int>{1, 10, 200})) << "a cleared set stays usable";
    EXPECT_EQ(set.Count(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CompositeDisposableEnd,
                         ::testing::Values(SetCase{"Clear", false}, SetCase{"Dispose", true}),
                         [](const ::testing::TestParamInfo<SetCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CompositeDisposable, TeardownThatAddsDuringClearKeepsTheAddition) {
  CompositeDisposable set;
  int ended = 0;
  set.Add(Disposable::Create([&] {
    ++ended;
    // Runs while Clear is working through the old contents. The addition belongs to the set's next
    // round, so it is neither ended by this Clear nor lost.
    set.Add(Disposable::Create([&] { ended += 100; }));
  }));
  set.Add(Disposable::Create([&] { ++ended; }));
  set.Clear();
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(set.Count(), 1u);
  set.Dispose();
  // Clear accounted for 2; the addition that survived it contributes its 100 when the set is
  // disposed.
  EXPECT_EQ(ended, 102);
}

TEST(CompositeDisposable, DestructionEndsEverything) {
  Subject<int> subject;
  {
    // The set sits in an inner scope and the subject outside it, so the observer count can still
    // be read after the set is destroyed.
    CompositeDisposable set;
    set.Add(subject.Subscribe([](const int&) {}));
    set.Add(subject.Subscribe([](const int&) {}));
    EXPECT_EQ(subject.ObserverCount(), 2u);
  }
  EXPECT_EQ(subject.ObserverCount(), 0u);
}

}  // namespace
