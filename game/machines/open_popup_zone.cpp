/*
 * Times how long a player stays in a trigger and opens a popup after the delay. The enter handler
 * stores the player and its object, Update counts only while a player is stored and the popup is
 * not yet open, and the exit handler undoes it all.
 */
#include "game/machines/open_popup_zone.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "game/characters/player.h"
#include "game/machines/activatable_zone.h"
#include "game/machines/zoom_camera.h"
#include "game/ui/popup.h"

namespace IdleByTovrin::GameLogic {

void OpenPopupZone::Update() {
  if (!_player || _isPopupOpen) return;
  _delayTimer += engine::Time::deltaTime();
  // With a delay of 1 and frames of 0.4 seconds, the popup opens on the third frame, at 1.2.
  if (_delayTimer <= _openPopupDelay) return;
  if (Internal::Utils::Popup* popup = _popup.get()) popup->OpenPopup();
  _isPopupOpen = true;
  _delayTimer = 0.f;
}

void OpenPopupZone::OnTriggerEnter(engine::Collider* other) {
  // While one object is stored, further entries are ignored, so only that object's exit ends the
  // visit.
  if (!other || _playerObject) return;
  Player* player = other->gameObject()->GetComponent<Player>();
  if (!player) return;
  _player = player;
  _playerObject = other->gameObject();
  if (ZoomCamera* zoom = _zoomCamera.get()) zoom->SetEnable(true);
  if (ActivatableZone* zone = _zone.get()) zone->SetIsActive(true);
  engine::Haptics::Light();
}

void OpenPopupZone::OnTriggerExit(engine::Collider* other) {
  if (!other || !_playerObject || other->gameObject() != _playerObject.get()) return;
  if (ZoomCamera* zoom = _zoomCamera.get()) zoom->SetEnable(false);
  _player.Reset();
  _playerObject.Reset();
  if (ActivatableZone* zone = _zone.get()) zone->SetIsActive(false);
  if (Internal::Utils::Popup* popup = _popup.get()) popup->ClosePopup();
  _isPopupOpen = false;
  // Short visits do not add up: two stays of 0.6 seconds never reach a delay of 1.
  _delayTimer = 0.f;
  engine::Haptics::Light();
}

}  // namespace IdleByTovrin::GameLogic
