/*
 * Starts or stops the listed particle systems in list order, skipping references that give no
 * object.
 */
#include "game/feedback/fx_player.h"

#include "engine/render/particle_system.h"

void FxPlayer::PlayEffect() {
  for (const auto& fx : _fxSet)
    if (engine::ParticleSystem* ps = fx.get()) ps->Play();
}

void FxPlayer::StopEffect() {
  for (const auto& fx : _fxSet)
    if (engine::ParticleSystem* ps = fx.get()) ps->Stop();
}
