#include "engine/reactive/message_broker.h"

namespace engine {

size_t detail::NextMessageTypeId() {
  static size_t next = 0;
  return next++;
}

MessageBroker& MessageBroker::Default() {
  // Never destroyed: subscriptions held by other statics may still be disposed during exit.
  static MessageBroker* broker = new MessageBroker();
  return *broker;
}

}  // namespace engine
