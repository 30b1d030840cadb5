// Event<Args...>: subscription order, changes made while raising, scoped connections and no
// allocation on raise.
#include "engine/core/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/allocation_counter.h"

namespace {

using engine::Event;
using engine::EventToken;
using engine::ScopedConnection;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each handler appends to `calls`, so one comparison checks who ran, in which order and with which
// value.
class EventTest : public testing::Test {
 protected:
  // A subscriber that records its name and the raised value.
  auto Note(std::string name) {
    // The name is captured by value because the handler outlives this call. Note("a") raised with
    // 1 appends "a1".
    return [this, name](int v) { calls.push_back(name + std::to_string(v)); };
  }
  Event<int> event;
  std::vector<std::string> calls;
};

TEST_F(EventTest, RaiseCallsSubscribersInSubscriptionOrderWithTheArguments) {
  event.Subscribe(Note("a"));
  event.Subscribe(Note("b"));
  event.Subscribe(Note("c"));
  event.Raise(1);
  event(2);
  EXPECT_THAT(calls, ElementsAre("a1", "b1", "c1", "a2", "b2", "c2"));
  EXPECT_EQ(event.SubscriberCount(), 3u);
}

TEST_F(EventTest, RaiseWithoutSubscribersDoesNothing) {
  event.Raise(1);
  EXPECT_FALSE(event.HasSubscribers());
}

TEST_F(EventTest, UnsubscribeRemovesOnlyThatSubscriberAndIsSafeTwice) {
  event.Subscribe(Note("a"));
  EventToken b = event.Subscribe(Note("b"));
  event.Subscribe(Note("c"));
  event.Unsubscribe(b);
  event.Unsubscribe(b);
  // A spent token and a default one must both match nobody: "c1" in the result shows that neither
  // took another subscriber with it.
  event.Unsubscribe(EventToken{});
  event.Raise(1);
  EXPECT_THAT(calls, ElementsAre("a1", "c1"));
}

TEST_F(EventTest, SubscriberAddedDuringARaiseWaitsForTheNextRaise) {
  bool added = false;
  event.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // The handler runs in both raises, so the flag keeps it to one late subscription.
    if (!added) {
      added = true;
      event.Subscribe(Note("late"));
    }
  });
  event.Subscribe(Note("b"));
  event.Raise(1);
  EXPECT_THAT(calls, ElementsAre("a1", "b1"));
  event.Raise(2);
  EXPECT_THAT(calls, ElementsAre("a1", "b1", "a2", "b2", "late2"));
}

TEST_F(EventTest, SubscriberRemovedDuringARaiseIsNotCalledAfterItsRemoval) {
  // Captured by reference and filled in only after the first handler is subscribed. By the time of
  // the raise it holds the third subscriber's token.
  EventToken c;
  event.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    event.Unsubscribe(c);
  });
  event.Subscribe(Note("b"));
  c = event.Subscribe(Note("c"));
  event.Subscribe(Note("d"));
  // c is removed before its turn comes, and d must still run: the removal may not make the walk
  // skip a neighbour.
  event.Raise(1);
  EXPECT_THAT(calls, ElementsAre("a1", "b1", "d1"));
}

TEST_F(EventTest, SubscriberRemovingAnEarlierOneStillLetsItFinishThisRaise) {
  EventToken a = event.Subscribe(Note("a"));
  event.Subscribe([&](int v) {
    calls.push_back("b" + std::to_string(v));
    // By now a has already run, so "a1" stands. In the second raise this token is spent and the
    // call does nothing.
    event.Unsubscribe(a);
  });
  event.Raise(1);
  event.Raise(2);
  EXPECT_THAT(calls, ElementsAre("a1", "b1", "b2"));
}

TEST_F(EventTest, SubscriberCanRemoveItselfWhileRunning) {
  EventToken self;
  // A capture large enough to live on the heap, so freeing it while it runs would be noticed by ASan.
  std::string big(200, 'x');
  self = event.Subscribe([&, big](int v) {
    // The closure must stay alive until it returns, since `big` is read after the removal. Value 1
    // and size 200 give "self1200".
    event.Unsubscribe(self);
    calls.push_back("self" + std::to_string(v) + std::to_string(big.size()));
  });
  event.Subscribe(Note("b"));
  event.Raise(1);
  event.Raise(2);
  EXPECT_THAT(calls, ElementsAre("self1200", "b1", "b2"));
  EXPECT_EQ(event.SubscriberCount(), 1u);
}

TEST_F(EventTest, ClearDuringARaiseStopsTheRest) {
  event.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // b has not had its turn in raise 1 and loses it; raise 2 then finds nobody.
    event.Clear();
  });
  event.Subscribe(Note("b"));
  event.Raise(1);
  event.Raise(2);
  EXPECT_THAT(calls, ElementsAre("a1"));
  EXPECT_FALSE(event.HasSubscribers());
}

TEST_F(EventTest, NestedRaiseCallsEveryoneAndKeepsRemovalsSafe) {
  EventToken b;
  event.Subscribe([&](int v) {
    calls.push_back("a" + std::to_string(v));
    // Only value 1 raises again, which ends the recursion after one level.
    if (v == 1) event.Raise(2);
  });
  b = event.Subscribe([&](int v) {
    calls.push_back("b" + std::to_string(v));
    event.Unsubscribe(b);
  });
  event.Raise(1);
  // b ran in the inner raise and removed itself, so the outer raise does not reach it.
  EXPECT_THAT(calls, ElementsAre("a1", "a2", "b2"));
}

TEST_F(EventTest, HandlerDestroyingTheEventOwnerDoesNotBreakTheRaise) {
  auto owned = std::make_unique<Event<int>>();
  Event<int>* raw = owned.get();
  raw->Subscribe([&](int) {
    calls.push_back("a");
    // This destroys the event in the middle of its own raise. The raise must still reach b, so it
    // cannot depend on the Event object staying alive. Afterwards `raw` dangles and must not be
    // used.
    owned.reset();
  });
  raw->Subscribe([&](int) { calls.push_back("b"); });
  raw->Raise(1);
  EXPECT_EQ(owned, nullptr);
  EXPECT_THAT(calls, ElementsAre("a", "b"));
}

TEST_F(EventTest, ScopedConnectionDisconnectsWhenItEnds) {
  {
    ScopedConnection c = event.Connect(Note("scoped"));
    EXPECT_TRUE(c.connected());
    event.Raise(1);
  }
  event.Raise(2);
  EXPECT_THAT(calls, ElementsAre("scoped1"));
  EXPECT_FALSE(event.HasSubscribers());
}

TEST_F(EventTest, ScopedConnectionResetAndMove) {
  ScopedConnection a = event.Connect(Note("a"));
  // The subscription moves with the connection: raise 1 still reaches the handler, now through
  // `moved`, and resetting that one ends it.
  ScopedConnection moved = std::move(a);
  EXPECT_FALSE(a.connected());
  event.Raise(1);
  moved.Reset();
  EXPECT_FALSE(moved.connected());
  event.Raise(2);
  ScopedConnection b = event.Connect(Note("b"));
  b = event.Connect(Note("c"));  // assigning drops the old subscription
  event.Raise(3);
  EXPECT_THAT(calls, ElementsAre("a1", "c3"));
}

TEST_F(EventTest, ScopedConnectionOutlivingItsEventIsHarmless) {
  // Declared outside the block so that the event dies first; the later Reset then has no event to
  // reach and must cope.
  ScopedConnection c;
  {
    Event<int> shortLived;
    c = shortLived.Connect(Note("x"));
    shortLived.Raise(1);
  }
  c.Reset();
  EXPECT_FALSE(c.connected());
  EXPECT_THAT(calls, ElementsAre("x1"));
}

TEST_F(EventTest, ScopedConnectionEndingDuringARaiseSkipsItsHandler) {
  // Held by pointer so that the handler can end the connection by freeing it. It is connected
  // after that handler subscribes, which puts its turn later in the same raise.
  auto later = std::make_unique<ScopedConnection>();
  event.Subscribe([&](int) { later.reset(); });
  *later = event.Connect(Note("later"));
  event.Raise(1);
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(EventTest, EventsWithSeveralArgumentsPassThemAll) {
  Event<int, const std::string&, float> e;
  std::string seen;
  e.Subscribe([&](int a, const std::string& s, float f) { seen = std::to_string(a) + s + std::to_string(int(f)); });
  e.Raise(4, "x", 2.f);
  EXPECT_EQ(seen, "4x2");
}

TEST_F(EventTest, RaiseAllocatesNothing) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  int sum = 0;
  std::vector<int> payload(64, 1);  // a capture too large for std::function's inline buffer
  for (int i = 0; i < 8; ++i) event.Subscribe([&sum, payload, i](int v) { sum += v + i + payload[0]; });
  EventToken gone = event.Subscribe([](int) {});
  event.Unsubscribe(gone);
  // Raised once outside the count, so that one-time work on a first raise is not charged to the
  // loop.
  event.Raise(0);  // warm
  // Declared outside the block so that the counter is gone before the assertions run; only the
  // raises are counted.
  long allocations;
  {
    test_support::CountAllocations counter;
    for (int i = 0; i < 100; ++i) event.Raise(i);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  // Shows that the handlers really ran: a raise of v adds 8v + 28 + 8, the 28 being the sum of i
  // from 0 to 7.
  EXPECT_GT(sum, 0);
}

}  // namespace
