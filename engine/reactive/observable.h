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

#include "engine/core/callback_list.h"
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

// The observer list behind subjects, properties and the broker: the engine's callback list plus
// completion. Shared so that Disposables can refer to it weakly.
template <class T>
class ObserverList {
 public:
  // 0 when the list has completed (the observer is told at once).
  uint64_t Add(Observer<T> o) {
    if (completed_) {
      if (o.onCompleted) o.onCompleted();
      return 0;
    }
    return list_.Add(std::move(o));
  }

  void Remove(uint64_t id) { list_.Remove(id); }

  void Emit(const T& value) {
    EmitWhile(value, [] { return true; });
  }

  // Stops early once `go_on` says so, e.g. when a callback has already sent everyone a newer value.
  template <class Pred>
  void EmitWhile(const T& value, Pred go_on) {
    if (completed_) return;
    list_.Run([&](auto& node) {
      if (!go_on()) return false;
      node.payload.onNext(value);
      return true;
    });
  }

  // For streams that hand a new observer the current value: delivered under the same rules as Emit.
  void EmitTo(uint64_t id, const T& value) {
    list_.RunOne(id, [&](auto& node) { node.payload.onNext(value); });
  }

  void Complete() {
    if (completed_) return;
    completed_ = true;
    list_.Run([&](auto& node) {
      list_.End(node);
      if (node.payload.onCompleted) node.payload.onCompleted();
      return true;
    });
  }

  size_t Count() const { return list_.Count(); }
  bool completed() const { return completed_; }

  // See CallbackList::ReleaseWhenIdle: an owner destroyed by one of the callbacks goes after the call.
  void ReleaseWhenIdle(std::shared_ptr<void> owner) { list_.ReleaseWhenIdle(std::move(owner)); }

  static void DisposeNode(void* list, uint64_t id) { static_cast<ObserverList*>(list)->Remove(id); }

 private:
  CallbackList<Observer<T>> list_;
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
  // A callback may destroy this subject: its list then goes once the delivery is over.
  ~Subject() {
    detail::ObserverList<T>* list = list_.get();
    list->ReleaseWhenIdle(std::move(list_));
  }

  void OnNext(const T& value) { list_->Emit(value); }
  void OnCompleted() { list_->Complete(); }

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
