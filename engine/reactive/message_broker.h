#pragma once
// Process-wide publish/subscribe keyed by the message's exact type. Publishing is synchronous and, with
// the subscribers already there, never allocates.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/reactive/observable.h"

namespace engine {

namespace detail {
size_t NextMessageTypeId();
// Dense ids handed out on first use, so a broker finds a type's subscribers by index.
template <class T>
size_t MessageTypeId() {
  static const size_t id = NextMessageTypeId();
  return id;
}
}  // namespace detail

class MessageBroker {
 public:
  MessageBroker() = default;
  MessageBroker(const MessageBroker&) = delete;
  MessageBroker& operator=(const MessageBroker&) = delete;
  // A receiver may destroy this broker: a list that is delivering then goes once its delivery is over.
  ~MessageBroker() {
    for (Slot& slot : lists_)
      if (slot.list) slot.release(std::move(slot.list));
  }

  // Lives for the whole process and survives scene loads and Engines.
  static MessageBroker& Default();

  // Delivered to the receivers of exactly T (not of its bases), in subscription order.
  template <class T>
  void Publish(const T& message) {
    const size_t id = detail::MessageTypeId<T>();
    if (id >= lists_.size() || !lists_[id].list) return;
    static_cast<detail::ObserverList<T>*>(lists_[id].list.get())->Emit(message);
  }

  template <class M, class T = std::remove_cv_t<M>>
  Observable<T> Receive() {
    const size_t id = detail::MessageTypeId<T>();
    if (id >= lists_.size()) lists_.resize(id + 1);
    if (!lists_[id].list) lists_[id] = {std::make_shared<detail::ObserverList<T>>(), &Release<T>};
    std::weak_ptr<detail::ObserverList<T>> weak =
        std::static_pointer_cast<detail::ObserverList<T>>(lists_[id].list);
    return Observable<T>([weak](Observer<T> o) -> Disposable {
      auto list = weak.lock();
      if (!list) return {};
      return detail::Subscription(list, list->Add(std::move(o)));
    });
  }

  template <class M, class T = std::remove_cv_t<M>>
  size_t ReceiverCount() const {
    const size_t id = detail::MessageTypeId<T>();
    if (id >= lists_.size() || !lists_[id].list) return 0;
    return static_cast<const detail::ObserverList<T>*>(lists_[id].list.get())->Count();
  }

 private:
  struct Slot {
    std::shared_ptr<void> list;                   // a detail::ObserverList of the slot's type
    void (*release)(std::shared_ptr<void>&&) = nullptr;  // hands it to its ReleaseWhenIdle
  };
  template <class T>
  static void Release(std::shared_ptr<void>&& list) {
    auto* typed = static_cast<detail::ObserverList<T>*>(list.get());
    typed->ReleaseWhenIdle(std::move(list));
  }
  std::vector<Slot> lists_;  // by message type id
};

}  // namespace engine
