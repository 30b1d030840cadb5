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

  // Lives for the whole process and survives scene loads and Engines.
  static MessageBroker& Default();

  // Delivered to the receivers of exactly T (not of its bases), in subscription order.
  template <class T>
  void Publish(const T& message) {
    const size_t id = detail::MessageTypeId<T>();
    if (id >= lists_.size() || !lists_[id]) return;
    // Keep the list while its callbacks run; a callback may even destroy this broker.
    std::shared_ptr<void> keep = lists_[id];
    static_cast<detail::ObserverList<T>*>(keep.get())->Emit(message);
  }

  template <class M, class T = std::remove_cv_t<M>>
  Observable<T> Receive() {
    const size_t id = detail::MessageTypeId<T>();
    if (id >= lists_.size()) lists_.resize(id + 1);
    if (!lists_[id]) lists_[id] = std::make_shared<detail::ObserverList<T>>();
    std::weak_ptr<detail::ObserverList<T>> weak =
        std::static_pointer_cast<detail::ObserverList<T>>(lists_[id]);
    return Observable<T>([weak](Observer<T> o) -> Disposable {
      auto list = weak.lock();
      if (!list) return {};
      return detail::Subscription(list, list->Add(std::move(o)));
    });
  }

  template <class M, class T = std::remove_cv_t<M>>
  size_t ReceiverCount() const {
    const size_t id = detail::MessageTypeId<T>();
    if (id >= lists_.size() || !lists_[id]) return 0;
    return static_cast<const detail::ObserverList<T>*>(lists_[id].get())->Count();
  }

 private:
  std::vector<std::shared_ptr<void>> lists_;  // by message type id
};

}  // namespace engine
