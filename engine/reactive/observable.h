#pragma once
// Push streams. An Observable<T> describes how to subscribe; subscribing builds the chain of stages once
// (that may allocate) and delivery then only calls through it (never allocates for values that copy
// without the heap). Values travel as const T&.
//
// Delivery follows engine::Event: observers run in subscription order; one subscribed during a delivery
// does not get that value; one disposed during a delivery gets nothing after its disposal, and its
// callback is freed only once the delivery is over (a handler may dispose itself).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reactive/disposable.h"

namespace engine {

// The value of a stream that only says "it happened".
struct Unit {
  bool operator==(const Unit&) const = default;
};

template <class T>
struct Observer {
  std::function<void(const T&)> onNext;
  std::function<void()> onCompleted;  // may be empty
};

namespace detail {

// The ordered observer list behind subjects, properties and the broker. Shared so that Disposables can
// refer to it weakly; ids only grow, so the list stays sorted by id.
template <class T>
class ObserverList {
 public:
  struct Node {
    uint64_t id;
    bool alive;
    Observer<T> observer;
  };

  // 0 when the list has completed (the observer is told at once).
  uint64_t Add(Observer<T> o) {
    if (completed_) {
      if (o.onCompleted) o.onCompleted();
      return 0;
    }
    uint64_t id = nextId_++;
    nodes_.push_back(std::make_unique<Node>(Node{id, true, std::move(o)}));
    ++live_;
    return id;
  }

  void Remove(uint64_t id) {
    auto it = std::lower_bound(nodes_.begin(), nodes_.end(), id,
                               [](const std::unique_ptr<Node>& n, uint64_t v) { return n->id < v; });
    if (it == nodes_.end() || (*it)->id != id || !(*it)->alive) return;
    (*it)->alive = false;
    --live_;
    if (busy_) {
      dirty_ = true;
      return;
    }
    // Out of the list first, freed after: the callback's destructor may come back into this list.
    std::unique_ptr<Node> dead = std::move(*it);
    nodes_.erase(it);
  }

  void Emit(const T& value) {
    EmitWhile(value, [] { return true; });
  }

  // Stops early once `go_on` says so, e.g. when a callback has already sent everyone a newer value.
  template <class Pred>
  void EmitWhile(const T& value, Pred go_on) {
    if (completed_) return;
    const size_t count = nodes_.size();  // observers added by a callback wait for the next value
    ++busy_;
    for (size_t i = 0; i < count && go_on(); ++i) {
      Node* n = nodes_[i].get();
      if (n->alive) n->observer.onNext(value);
    }
    EndBusy();
  }

  // For streams that hand a new observer the current value: delivered under the same rules as Emit.
  void EmitTo(uint64_t id, const T& value) {
    ++busy_;
    for (auto& n : nodes_)
      if (n->id == id) {
        if (n->alive) n->observer.onNext(value);
        break;
      }
    EndBusy();
  }

  void Complete() {
    if (completed_) return;
    completed_ = true;
    const size_t count = nodes_.size();
    ++busy_;
    for (size_t i = 0; i < count; ++i) {
      Node* n = nodes_[i].get();
      if (!n->alive) continue;
      n->alive = false;
      --live_;
      dirty_ = true;
      if (n->observer.onCompleted) n->observer.onCompleted();
    }
    EndBusy();
  }

  size_t Count() const { return live_; }
  bool completed() const { return completed_; }

  static void DisposeNode(void* list, uint64_t id) { static_cast<ObserverList*>(list)->Remove(id); }

 private:
  void EndBusy() {
    if (--busy_ > 0 || !dirty_) return;
    // Freeing callbacks runs user destructors that may subscribe or dispose: free them while still
    // marked busy (removals only mark, additions append), repeat until none is left, then drop the
    // emptied nodes, which runs no user code.
    ++busy_;
    while (dirty_) {
      dirty_ = false;
      for (size_t i = 0; i < nodes_.size(); ++i) {
        Node* n = nodes_[i].get();
        if (n->alive || (!n->observer.onNext && !n->observer.onCompleted)) continue;
        Observer<T> dead = std::move(n->observer);
        n->observer = {};
      }
    }
    --busy_;
    std::erase_if(nodes_, [](const std::unique_ptr<Node>& n) { return !n->alive; });
  }

  std::vector<std::unique_ptr<Node>> nodes_;
  uint64_t nextId_ = 1;
  size_t live_ = 0;
  int busy_ = 0;
  bool dirty_ = false;
  bool completed_ = false;
};

template <class T>
Disposable Subscription(const std::shared_ptr<ObserverList<T>>& list, uint64_t id) {
  if (!id) return {};
  return Disposable(&ObserverList<T>::DisposeNode, std::weak_ptr<void>(list), id);
}

}  // namespace detail

template <class T>
class Observable {
 public:
  using value_type = T;
  using SubscribeFn = std::function<Disposable(Observer<T>)>;

  Observable() = default;  // never delivers
  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  Disposable Subscribe(std::function<void(const T&)> onNext,
                       std::function<void()> onCompleted = nullptr) const {
    return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
  }
  Disposable Subscribe(Observer<T> observer) const {
    if (!subscribe_) return {};
    if (!observer.onNext) observer.onNext = [](const T&) {};
    return subscribe_(std::move(observer));
  }

  template <class Pred>
  Observable<T> Where(Pred pred) const {
    return Observable<T>([src = *this, pred](Observer<T> o) {
      return src.Subscribe(Observer<T>{[pred, next = std::move(o.onNext)](const T& v) {
                                         if (pred(v)) next(v);
                                       },
                                       std::move(o.onCompleted)});
    });
  }

  template <class Fn, class U = std::decay_t<std::invoke_result_t<Fn&, const T&>>>
  Observable<U> Select(Fn fn) const {
    return Observable<U>([src = *this, fn](Observer<U> o) {
      return src.Subscribe(Observer<T>{[fn, next = std::move(o.onNext)](const T& v) mutable { next(fn(v)); },
                                       std::move(o.onCompleted)});
    });
  }

  Observable<T> Skip(int count) const {
    return Observable<T>([src = *this, count](Observer<T> o) {
      return src.Subscribe(Observer<T>{[left = count, next = std::move(o.onNext)](const T& v) mutable {
                                         if (left > 0)
                                           --left;
                                         else
                                           next(v);
                                       },
                                       std::move(o.onCompleted)});
    });
  }

  // The first `count` values, then completes and ends the upstream subscription.
  Observable<T> Take(int count) const {
    return Observable<T>([src = *this, count](Observer<T> o) -> Disposable {
      if (count <= 0) {
        if (o.onCompleted) o.onCompleted();
        return {};
      }
      auto st = std::make_shared<TakeState>();
      st->left = count;
      st->down = std::move(o);
      Disposable up = src.Subscribe(
          Observer<T>{[st](const T& v) { TakeState::Next(st, v); }, [st] { TakeState::Completed(st); }});
      if (st->done) return {};  // finished while subscribing (a source that starts with its current value)
      st->up = std::move(up);
      return Disposable(&TakeState::Dispose, std::weak_ptr<void>(st), 0);
    });
  }
  Observable<T> First() const { return Take(1); }

  explicit operator bool() const { return static_cast<bool>(subscribe_); }

 private:
  struct TakeState {
    int left = 0;
    bool done = false;      // no more values: taken enough, upstream completed, or disposed
    bool disposed = false;  // the downstream owner let go: no completion either
    Observer<T> down;
    Disposable up;

    static void Next(const std::shared_ptr<TakeState>& st, const T& v) {
      if (st->done) return;
      std::shared_ptr<TakeState> keep = st;  // the downstream may dispose us while we run
      if (--keep->left > 0) {
        keep->down.onNext(v);
        return;
      }
      keep->done = true;
      keep->down.onNext(v);
      if (!keep->disposed && keep->down.onCompleted) keep->down.onCompleted();
      keep->up.Dispose();
    }
    static void Completed(const std::shared_ptr<TakeState>& st) {
      if (st->done) return;
      std::shared_ptr<TakeState> keep = st;
      keep->done = true;
      if (keep->down.onCompleted) keep->down.onCompleted();
    }
    static void Dispose(void* p, uint64_t) {
      auto* st = static_cast<TakeState*>(p);
      st->done = st->disposed = true;
      st->up.Dispose();
    }
  };

  SubscribeFn subscribe_;
};

// A stream that the owner pushes values into.
template <class T>
class Subject {
 public:
  Subject() : list_(std::make_shared<detail::ObserverList<T>>()) {}
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& value) {
    std::shared_ptr<detail::ObserverList<T>> keep = list_;  // a callback may destroy this subject
    keep->Emit(value);
  }
  void OnCompleted() {
    std::shared_ptr<detail::ObserverList<T>> keep = list_;
    keep->Complete();
  }

  Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = nullptr) {
    return AsObservable().Subscribe(std::move(onNext), std::move(onCompleted));
  }

  // Subscribing through it after the subject is gone subscribes to nothing.
  Observable<T> AsObservable() const {
    std::weak_ptr<detail::ObserverList<T>> weak = list_;
    return Observable<T>([weak](Observer<T> o) -> Disposable {
      auto list = weak.lock();
      if (!list) return {};
      return detail::Subscription(list, list->Add(std::move(o)));
    });
  }

  size_t ObserverCount() const { return list_->Count(); }
  bool HasObservers() const { return list_->Count() > 0; }
  bool IsCompleted() const { return list_->completed(); }

 private:
  std::shared_ptr<detail::ObserverList<T>> list_;
};

}  // namespace engine
