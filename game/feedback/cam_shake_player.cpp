#include "game/feedback/cam_shake_player.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/virtual_camera.h"

// Its visibility is then kept at every frame end, so the first shake reads the last frame's answer.
void CamShakePlayer::Awake() {
  if (const engine::MeshRenderer* r = _renderer.get(); r && _onlyVisibleShake) r->WatchVisibility();
}

void CamShakePlayer::Shake() {
  if (_onlyVisibleShake) {
    const engine::MeshRenderer* r = _renderer.get();
    if (!r || !r->isVisible()) return;
  }
  if (engine::CameraImpulseSource* source = _impulseSource.get()) source->Emit();
}
