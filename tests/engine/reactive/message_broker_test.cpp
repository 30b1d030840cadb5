/*
 * Checks typed message delivery: each test subscribes handlers through Receive, publishes
 * messages, then compares a log or counter with what should have arrived. Delivery is synchronous,
 * so the expectations can follow the Publish calls directly. Subscriptions live in Disposable
 * locals or a CompositeDisposable, and handlers write to the test's locals by reference. The later
 * tests act from inside a handler: they clear subscriptions, publish again, add a new message type
 * or destroy the broker.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/reactive/reactive.h"

namespace {

using engine::CompositeDisposable;
using engine::Disposable;
using engine::MessageBroker;

enum class Kind { Start, Stop };
struct Command {
  Kind kind;
  int arg = 0;
};
struct Score {
  int points;
};
// Adds nothing to Score but a distinct type, so it shows that a message is not also delivered to
// receivers of its base. As an aggregate with a base, it needs the inner braces in BonusScore{{3}}
// to initialise the Score part.
struct BonusScore : Score {};

TEST(MessageBroker, DeliversOnlyToReceiversOfExactlyThatType) {
  MessageBroker broker;
  std::vector<std::string> log;
  Disposable a = broker.Receive<Command>().Subscribe(
      [&](const Command& c) { log.push_back("cmd" + std::to_string(c.arg)); });
  Disposable b = broker.Receive<Score>().Subscribe(
      [&](const Score& s) { log.push_back("score" + std::to_string(s.points)); });
  Disposable c = broker.Receive<BonusScore>().Subscribe(
      [&](const BonusScore& s) { log.push_back("bonus" + std::to_string(s.points)); });
  broker.Publish(Command{Kind::Start, 1});
  broker.Publish(Score{2});
  broker.Publish(BonusScore{{3}});
  broker.Publish(42);  // nobody receives ints
  EXPECT_EQ(log, (std::vector<std::string>{"cmd1", "score2", "bonus3"}));
  EXPECT_EQ(broker.ReceiverCount<Score>(), 1u);
  // Publishing 42 earlier must not leave anything behind that counts as a receiver.
  EXPECT_EQ(broker.ReceiverCount<int>(), 0u);
}

TEST(MessageBroker, ConstQualifiedReceiveIsTheSameChannel) {
  MessageBroker broker;
  int got = 0;
  Disposable d = broker.Receive<const Score>().Subscribe([&](const Score& s) { got = s.points; });
  const Score s{9};
  broker.Publish(s);
  EXPECT_EQ(got, 9);
}

TEST(MessageBroker, WhereFiltersAReceivedStream) {
  MessageBroker broker;
  std::vector<int> started;
  Disposable d = broker.Receive<Command>()
                     .Where([](const Command& c) { return c.kind == Kind::Start; })
                     .Subscribe([&](const Command& c) { started.push_back(c.arg); });
  broker.Publish(Command{Kind::Start, 1});
  broker.Publish(Command{Kind::Stop, 2});
  broker.Publish(Command{Kind::Start, 3});
  EXPECT_EQ(started, (std::vector<int>{1, 3}));
}

TEST(MessageBroker, BrokersAreSeparateAndDefaultIsOne) {
  MessageBroker local;
  int localGot = 0, defaultGot = 0;
  Disposable a = local.Receive<Score>().Subscribe([&](const Score&) { ++localGot; });
  // Default() is shared by the whole process, so this subscription must end with the test; its
  // handler refers to a local counter.
  Disposable b = MessageBroker::Default().Receive<Score>().Subscribe([&](const Score&) { ++defaultGot; });
  MessageBroker::Default().Publish(Score{1});
  EXPECT_EQ(localGot, 0);
  EXPECT_EQ(defaultGot, 1);
  EXPECT_EQ(&MessageBroker::Default(), &MessageBroker::Default());
  // Ended by hand rather than at scope exit, so the second Publish can show that the count stays
  // at 1.
  b.Dispose();
  MessageBroker::Default().Publish(Score{1});
  EXPECT_EQ(defaultGot, 1);
}

TEST(MessageBroker, HandlerThatSwitchesStateOnAMessageSeesOnlyTheNextOne) {
  // A state machine: the handler for Start ends its own state's subscriptions and enters a state that
  // listens for the same message type. The new state must not receive the message that made it.
  MessageBroker broker;
  CompositeDisposable state;
  std::vector<std::string> log;
  auto enterLoop = [&] {
    state.Add(broker.Receive<Command>().Subscribe(
        [&](const Command& c) { log.push_back("loop" + std::to_string(c.arg)); }));
  };
  state.Add(broker.Receive<Command>()
                .Where([](const Command& c) { return c.kind == Kind::Start; })
                .Subscribe([&](const Command& c) {
                  log.push_back("start" + std::to_string(c.arg));
                  // This ends the subscription whose handler is running. The closure has to
                  // survive until the handler returns, because the next call still reaches
                  // enterLoop through its captures.
                  state.Clear();
                  enterLoop();
                }));
  broker.Publish(Command{Kind::Start, 1});
  broker.Publish(Command{Kind::Start, 2});
  // Message 1 logs "start1" and swaps the subscriptions; "loop1" would appear if the new one
  // joined the delivery in progress. Message 2 finds just the loop handler.
  EXPECT_EQ(log, (std::vector<std::string>{"start1", "loop2"}));
  EXPECT_EQ(broker.ReceiverCount<Command>(), 1u);
}

struct LateMessage {};

TEST(MessageBroker, ReceiverMayPublishAndStartReceivingNewTypes) {
  MessageBroker broker;
  std::vector<std::string> log;
  // Declared outside the handler because a Disposable local to it would end the new subscription
  // as soon as the handler returned.
  Disposable late;
  Disposable a = broker.Receive<Command>().Subscribe([&](const Command& c) {
    log.push_back("cmd");
    // A type this broker has not seen yet grows its table while Command's delivery is running.
    late = broker.Receive<LateMessage>().Subscribe([&](const LateMessage&) { log.push_back("late"); });
    // The nested delivery completes before this call returns, which puts "score4" straight after
    // "cmd".
    broker.Publish(Score{c.arg});
  });
  Disposable b = broker.Receive<Score>().Subscribe(
      [&](const Score& s) { log.push_back("score" + std::to_string(s.points)); });
  broker.Publish(Command{Kind::Start, 4});
  broker.Publish(LateMessage{});
  EXPECT_EQ(log, (std::vector<std::string>{"cmd", "score4", "late"}));
}

// A receiver may destroy the broker delivering to it: the others still hear this message, a
// subscription outliving the broker disposes harmlessly, and the lists go once delivery is over (the
// ASan build checks that nothing is touched after).
TEST(MessageBroker, AReceiverMayDestroyTheBrokerMidDelivery) {
  auto broker = std::make_unique<MessageBroker>();
  std::vector<std::string> heard;
  Disposable first = broker->Receive<Score>().Subscribe([&](const Score& s) {
    heard.push_back("first " + std::to_string(s.points));
    // The handler reaches the broker through a reference to the test's unique_ptr, so this
    // destroys it while Publish is still on the stack. The second receiver must nevertheless get
    // the value 4.
    broker.reset();
  });
  Disposable second = broker->Receive<Score>().Subscribe(
      [&](const Score& s) { heard.push_back("second " + std::to_string(s.points)); });
  Disposable other = broker->Receive<Command>().Subscribe([&](const Command&) { heard.push_back("command"); });
  broker->Publish(Score{4});
  EXPECT_EQ(broker, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 4", "second 4"}));
  // The broker is already gone here, so the handle must not reach into it. The second handle goes
  // the same way, through its destructor at scope exit.
  first.Dispose();
  other.Dispose();
  EXPECT_TRUE(first.IsDisposed());
}

}  // namespace
