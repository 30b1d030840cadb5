#pragma once
// A value that tells its observers when it changes. Subscribing hands the current value at once.
#include <memory>
#include <utility>

#include "engine/reactive/observable.h"

namespace engine {

template <class T>
class ReactiveProperty {
 public:
  ReactiveProperty() : ReactiveProperty(T{}) {}
  explicit ReactiveProperty(T initial) : state_(std::make_shared<State>(std::move(initial))) {}
  // Observers hold on to this property's identity, so it is neither copied nor moved.
  ReactiveProperty(const ReactiveProperty&) = delete;
  ReactiveProperty& operator=(const ReactiveProperty&) = delete;
  // An observer may destroy this property: its state then goes once the delivery is over.
  ~ReactiveProperty() {
    State* s = state_.get();
    s->list.ReleaseWhenIdle(std::move(state_));
  }

  const T& Value() const { return state_->value; }

  // Notifies only when the value differs from the current one.
  void SetValue(T value) {
    if (state_->value == value) return;
    Publish(std::move(value));
  }
  void SetValueAndForceNotify(T value) { Publish(std::move(value)); }

  Disposable Subscribe(std::function<void(const T&)> onNext,
                       std::function<void()> onCompleted = nullptr) const {
    return AsObservable().Subscribe(std::move(onNext), std::move(onCompleted));
  }

  // Each subscriber gets the current value at once, then every change.
  Observable<T> AsObservable() const {
    std::weak_ptr<State> weak = state_;
    return Observable<T>([weak](Observer<T> o) -> Disposable {
      auto st = weak.lock();
      if (!st) return {};
      // Listed before the current value goes out, so a change made by that very callback reaches it.
      uint64_t id = st->list.Add(std::move(o));
      if (!id) return {};
      T current = st->value;
      st->list.EmitTo(id, current);
      return Disposable(&State::DisposeNode, std::weak_ptr<void>(st), id);
    });
  }

  size_t ObserverCount() const { return state_->list.Count(); }

 private:
  struct State {
    explicit State(T v) : value(std::move(v)) {}
    T value;
    uint64_t version = 0;
    detail::ObserverList<T> list;
    static void DisposeNode(void* st, uint64_t id) { static_cast<State*>(st)->list.Remove(id); }
  };

  void Publish(T value) {
    State* s = state_.get();  // outlives the delivery even if an observer destroys this property
    s->value = value;
    const uint64_t version = ++s->version;
    s->list.EmitWhile(value, [s, version] { return s->version == version; });
  }

  std::shared_ptr<State> state_;
};

using IntReactiveProperty = ReactiveProperty<int>;
using FloatReactiveProperty = ReactiveProperty<float>;
using BoolReactiveProperty = ReactiveProperty<bool>;

}  // namespace engine
