#include "game/feedback/cam_shake_player.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/virtual_camera.h"

void CamShakePlayer::Shake() {
  if (_onlyVisibleShake) {
    const engine::MeshRenderer* r = _renderer.get();
    if (!r || !r->isVisible()) return;
  }
  if (engine::CameraImpulseSource* source = _impulseSource.get()) source->Emit();
}
