#pragma once
// A trigger zone that opens a popup once the character has stood in it for a moment, and closes it when
// the character leaves; a zoom camera view and the ground ring follow the character's presence.
#include "engine/core/object.h"

namespace Internal::Utils {
class Popup;
}

namespace IdleByTovrin::GameLogic {

class ActivatableZone;
class Player;
class ZoomCamera;

class OpenPopupZone : public engine::Component {
 public:
  engine::Ref<Internal::Utils::Popup> _popup;
  float _openPopupDelay = 1.f;
  engine::Ref<ActivatableZone> _zone;        // optional
  engine::Ref<ZoomCamera> _zoomCamera;       // optional

  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;

  bool HasPlayer() const { return static_cast<bool>(_player); }
  bool IsPopupOpen() const { return _isPopupOpen; }

 private:
  engine::Ref<Player> _player;
  engine::Ref<engine::GameObject> _playerObject;  // the exit compares objects; kept apart from the Player
  bool _isPopupOpen = false;
  float _delayTimer = 0.f;
};

}  // namespace IdleByTovrin::GameLogic
