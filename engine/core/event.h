#pragma once
// Synchronous multicast event over the engine's one callback list (engine/core/callback_list.h):
// subscribers run in subscription order; one added during a raise waits for the next raise, one removed
// during a raise is not called after its removal. Raising never allocates.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/callback_list.h"

namespace engine {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Owner of one subscription: disconnects when destroyed or reset. Safe if the event died first.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  ScopedConnection(ScopedConnection&& o) noexcept : disconnect_(std::move(o.disconnect_)) { o.disconnect_ = nullptr; }
  ScopedConnection& operator=(ScopedConnection&& o) noexcept {
    if (this != &o) {
      Reset();
      disconnect_ = std::move(o.disconnect_);
      o.disconnect_ = nullptr;
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { Reset(); }
  void Reset() {
    if (disconnect_) {
      auto d = std::move(disconnect_);
      disconnect_ = nullptr;
      d();
    }
  }
  bool connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  // Copies would share one subscriber list; an event belongs to exactly one owner.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&& o) noexcept = default;
  Event& operator=(Event&& o) noexcept {
    if (this != &o) {
      Release();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  // A handler may destroy the event that is calling it: the list then goes once the raise is over.
  ~Event() { Release(); }

  EventToken Subscribe(Handler fn) {
    if (!state_) state_ = std::make_shared<State>();
    return EventToken{state_->Add(std::move(fn))};
  }

  void Unsubscribe(EventToken token) {
    if (state_ && token.id) state_->Remove(token.id);
  }

  // Subscription that ends with the returned owner.
  [[nodiscard]] ScopedConnection Connect(Handler fn) {
    EventToken t = Subscribe(std::move(fn));
    std::weak_ptr<State> weak = state_;
    return ScopedConnection([weak, t] {
      if (auto s = weak.lock()) s->Remove(t.id);
    });
  }

  void Raise(Args... args) {
    if (!state_) return;
    // Through the raw list: a handler that destroys this event leaves the list alive until Run returns.
    state_->Run([&](typename State::Node& n) {
      n.payload(args...);
      return true;
    });
  }

  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

  size_t SubscriberCount() const { return state_ ? state_->Count() : 0; }
  bool HasSubscribers() const { return SubscriberCount() > 0; }
  void Clear() {
    if (state_) state_->Clear();
  }

 private:
  using State = detail::CallbackList<Handler>;
  void Release() {
    if (!state_) return;
    State* s = state_.get();
    s->ReleaseWhenIdle(std::move(state_));
  }
  std::shared_ptr<State> state_;
};

}  // namespace engine
