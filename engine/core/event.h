#pragma once
// Synchronous multicast event. Subscribers run in subscription order; one added during a raise waits for
// the next raise, one removed during a raise is not called after its removal. Raising never allocates.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct EventToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
// Shared so that a ScopedConnection can outlive its event safely.
template <class... Args>
struct EventState {
  // Heap nodes so that a handler running while another subscribes is never moved under its own feet.
  struct Entry {
    uint64_t id;
    bool alive;
    std::function<void(Args...)> fn;
  };
  std::vector<std::unique_ptr<Entry>> entries;
  uint64_t nextId = 1;
  int raising = 0;
  bool dirty = false;

  void Remove(uint64_t id) {
    for (auto& e : entries) {
      if (e->id == id && e->alive) {
        // A handler may remove itself while running: free it only once no raise is in progress.
        e->alive = false;
        if (raising)
          dirty = true;
        else
          Compact();
        return;
      }
    }
  }
  void Compact() {
    std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
    dirty = false;
  }
};
}  // namespace detail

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
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  EventToken Subscribe(Handler fn) {
    if (!state_) state_ = std::make_shared<State>();
    uint64_t id = state_->nextId++;
    state_->entries.push_back(std::make_unique<typename State::Entry>(typename State::Entry{id, true, std::move(fn)}));
    return EventToken{id};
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
    // Keep the state alive even if a handler destroys the object owning this event.
    State* s = state_.get();
    std::shared_ptr<State> keep = state_;
    const size_t count = s->entries.size();
    ++s->raising;
    for (size_t i = 0; i < count; ++i) {
      // Index, not iterator: handlers may append.
      typename State::Entry* e = s->entries[i].get();
      if (e->alive) e->fn(args...);
    }
    if (--s->raising == 0 && s->dirty) s->Compact();
  }

  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

  size_t SubscriberCount() const {
    if (!state_) return 0;
    size_t n = 0;
    for (auto& e : state_->entries) n += e->alive ? 1 : 0;
    return n;
  }
  bool HasSubscribers() const { return SubscriberCount() > 0; }
  void Clear() {
    if (!state_) return;
    for (auto& e : state_->entries) e->alive = false;
    if (state_->raising)
      state_->dirty = true;
    else
      state_->Compact();
  }

 private:
  using State = detail::EventState<Args...>;
  std::shared_ptr<State> state_;
};

}  // namespace engine
