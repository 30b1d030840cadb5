/*
 * Checks a value holder that hands a new subscriber its current value and afterwards notifies on
 * changes. A table runs sequences of SetValue and SetValueAndForceNotify from a starting value of
 * 5 and compares what one subscriber heard. The single tests cover changes made from inside a
 * callback, First and Skip applied to the initial value, and subscriptions or streams that outlive
 * the property. Recorded sequences therefore begin with the value current at subscription, unless
 * an operator removes it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/reactive/reactive.h"

namespace {

using engine::Disposable;
using engine::IntReactiveProperty;
using engine::ReactiveProperty;

struct PropertyCase {
  const char* name;
  // Runs after the subscription is made, so whatever it triggers is appended to the initial 5.
  std::function<void(IntReactiveProperty&)> ops;
  std::vector<int> expected;  // what a subscriber made before `ops` sees, starting with the initial 5
  int finalValue;
};
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

class PropertyNotifies : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(PropertyNotifies, OnChangeOnlyUnlessForced) {
  const PropertyCase& tc = GetParam();
  IntReactiveProperty p(5);
  std::vector<int> got;
  Disposable d = p.Subscribe([&](const int& v) { got.push_back(v); });
  tc.ops(p);
  EXPECT_EQ(got, tc.expected);
  EXPECT_EQ(p.Value(), tc.finalValue);
}

// SetValue compares with the value held at that moment, not with earlier ones: going to 6 and back
// to 5 notifies twice, while a second 6 in a row is silent.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyNotifies,
    ::testing::Values(PropertyCase{"NothingButTheCurrentValue", [](IntReactiveProperty&) {}, {5}, 5},
                      PropertyCase{"SameValue", [](IntReactiveProperty& p) { p.SetValue(5); }, {5}, 5},
                      PropertyCase{"Changes",
                                   [](IntReactiveProperty& p) {
                                     p.SetValue(6);
                                     p.SetValue(6);
                                     p.SetValue(7);
                                   },
                                   {5, 6, 7},
                                   7},
                      PropertyCase{"BackAndForth",
                                   [](IntReactiveProperty& p) {
                                     p.SetValue(6);
                                     p.SetValue(5);
                                   },
                                   {5, 6, 5},
                                   5},
                      PropertyCase{"ForcedSameValue",
                                   [](IntReactiveProperty& p) {
                                     // Two forced calls plus the value handed out on subscription
                                     // give three fives.
                                     p.SetValueAndForceNotify(5);
                                     p.SetValueAndForceNotify(5);
                                   },
                                   {5, 5, 5},
                                   5},
                      PropertyCase{"ForcedThenSame",
                                   [](IntReactiveProperty& p) {
                                     // A forced call also stores its value, so the SetValue(8)
                                     // that follows finds nothing to change.
                                     p.SetValueAndForceNotify(8);
                                     p.SetValue(8);
                                   },
                                   {5, 8},
                                   8}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

TEST(ReactiveProperty, DefaultsAndAliases) {
  engine::BoolReactiveProperty flag;
  ReactiveProperty<std::string> text;
  EXPECT_FALSE(flag.Value());
  EXPECT_EQ(text.Value(), "");
  std::vector<bool> seen;
  Disposable d = flag.Subscribe([&](const bool& v) { seen.push_back(v); });
  flag.SetValue(true);
  flag.SetValue(true);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(ReactiveProperty, DisposedSubscriberHearsNothingMore) {
  IntReactiveProperty p(1);
  std::vector<int> got;
  Disposable d = p.Subscribe([&](const int& v) { got.push_back(v); });
  p.SetValue(2);
  d.Dispose();
  p.SetValue(3);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_EQ(p.ObserverCount(), 0u);
}

TEST(ReactiveProperty, ChangeMadeByAnObserverLeavesEveryoneOnTheLatestValue) {
  // A clamps the value; B, after A, must not be left holding the unclamped one.
  IntReactiveProperty p(0);
  std::vector<int> a, b;
  Disposable da = p.Subscribe([&](const int& v) {
    a.push_back(v);
    // Setting 15 reaches A first, and this nested call sends 10 to both observers. The outer
    // delivery must then drop its outdated 15 for B, which leaves B with 0 and 10.
    if (v > 10) p.SetValue(10);
  });
  Disposable db = p.Subscribe([&](const int& v) { b.push_back(v); });
  p.SetValue(15);
  EXPECT_EQ(p.Value(), 10);
  EXPECT_EQ(a, (std::vector<int>{0, 15, 10}));
  EXPECT_EQ(b, (std::vector<int>{0, 10}));
  EXPECT_EQ(b.back(), p.Value());
}

TEST(ReactiveProperty, ChangeMadeWhileHandingOutTheCurrentValueReachesTheNewSubscriber) {
  IntReactiveProperty p(50);
  std::vector<int> got;
  Disposable d = p.Subscribe([&](const int& v) {
    got.push_back(v);
    // Runs while Subscribe is still handing out 50 and before d is assigned. The subscriber must
    // already be reachable by then, or it would miss the 10.
    if (v > 10) p.SetValue(10);
  });
  EXPECT_EQ(got, (std::vector<int>{50, 10}));
}

TEST(ReactiveProperty, SubscriberAddedDuringAChangeGetsTheValueOnce) {
  IntReactiveProperty p(1);
  std::vector<int> late;
  Disposable lateSub;
  Disposable first = p.Subscribe([&](const int& v) {
    // An empty Disposable counts as disposed, so this test limits the handler to one late
    // subscription. The newcomer gets 2 as the current value and must not get it again from the
    // delivery already under way.
    if (v == 2 && lateSub.IsDisposed()) lateSub = p.Subscribe([&](const int& x) { late.push_back(x); });
  });
  p.SetValue(2);
  EXPECT_EQ(late, (std::vector<int>{2}));
  p.SetValue(3);
  EXPECT_EQ(late, (std::vector<int>{2, 3}));
}

TEST(ReactiveProperty, FirstTakesTheCurrentValueAndLetsGo) {
  IntReactiveProperty p(4);
  std::vector<int> got;
  int completions = 0;
  Disposable d =
      p.AsObservable().First().Subscribe([&](const int& v) { got.push_back(v); }, [&] { ++completions; });
  // The current value 4 already satisfied First during Subscribe, so nobody is listening to this
  // change.
  p.SetValue(5);
  EXPECT_EQ(got, (std::vector<int>{4}));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(p.ObserverCount(), 0u);
}

TEST(ReactiveProperty, SkipOneSeesChangesOnly) {
  IntReactiveProperty p(4);
  std::vector<int> got;
  // Skip(1) uses up the 4 handed out on subscription. Of the two changes, 3 fails the filter and 6
  // passes.
  Disposable d = p.AsObservable().Skip(1).Where([](int v) { return v > 4; }).Subscribe([&](const int& v) {
    got.push_back(v);
  });
  p.SetValue(3);
  p.SetValue(6);
  EXPECT_EQ(got, (std::vector<int>{6}));
}

TEST(ReactiveProperty, SubscriptionMayOutliveTheProperty) {
  Disposable d;
  engine::Observable<int> stream;
  {
    IntReactiveProperty p(1);
    stream = p.AsObservable();
    d = p.Subscribe([](const int&) {});
  }
  // The property is gone, so this handle has nothing left to end. Subscribing to the leftover
  // stream below is likewise silent: there is no last value to hand out.
  d.Dispose();
  bool called = false;
  Disposable late = stream.Subscribe([&](const int&) { called = true; });
  EXPECT_FALSE(called);
}

TEST(ReactiveProperty, ObserverMayDestroyTheProperty) {
  auto p = std::make_unique<IntReactiveProperty>(0);
  std::vector<int> a, b;
  Disposable da = p->Subscribe([&](const int& v) {
    a.push_back(v);
    // The check for 1 keeps the initial 0 from destroying the property during Subscribe. B comes
    // after A and must still hear the 1 whose delivery destroyed the property.
    if (v == 1) p.reset();
  });
  Disposable db = p->Subscribe([&](const int& v) { b.push_back(v); });
  p->SetValue(1);
  EXPECT_EQ(a, (std::vector<int>{0, 1}));
  EXPECT_EQ(b, (std::vector<int>{0, 1}));
}

}  // namespace
