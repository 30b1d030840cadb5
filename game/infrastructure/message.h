#pragma once
// The record published on the process-wide message broker; read-only once built.
#include <any>
#include <cstdint>

#include "engine/core/object.h"

namespace Assets::Core::Infrastructure {

enum class MessageType : int32_t {
  START_GAME = 0,
  TUNING_DONE = 1,
  STATE_DONT_SKIP = 2,
  NEXT_STATE = 3,
  EXIT_GARAGE = 4,
  CAR_ROTATE = 5,
};

class Message {
 public:
  Message(engine::Component* sender, MessageType type, std::any obj = {})
      : _sender(sender), _type(type), _obj(std::move(obj)) {}
  // Empty once the sender is destroyed.
  engine::Component* Sender() const { return _sender.get(); }
  MessageType Type() const { return _type; }
  const std::any& Obj() const { return _obj; }

 private:
  engine::Ref<engine::Component> _sender;
  MessageType _type;
  std::any _obj;
};

}  // namespace Assets::Core::Infrastructure
