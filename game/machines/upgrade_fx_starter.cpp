/*
 * Plays a particle effect and a sound when a watched variable changes, once a start-up delay has
 * passed. Changes that arrive before EnableLater sets the flag are dropped, not played later.
 */
#include "game/machines/upgrade_fx_starter.h"

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/persistence/saveable_variable.h"

namespace IdleByTovrin::GameLogic {

void UpgradeFxStarter::Start() {
  StartRoutine(EnableLater());
  for (const auto& ref : _variables)
    if (SaveableVariable* v = ref.get())
      _connections.push_back(v->ValueChangedEvent.Connect([this](int) { OnValueChanged(); }));
}

// Destroying the scoped connections ends the callbacks, which hold a bare pointer to this object.
void UpgradeFxStarter::OnDestroy() { _connections.clear(); }

engine::Routine UpgradeFxStarter::EnableLater() {
  co_await engine::WaitSeconds(EnableDelay);
  _enable = true;
}

void UpgradeFxStarter::OnValueChanged() {
  if (!_enable) return;
  if (engine::ParticleSystem* fx = _fx.get()) fx->Play();
  if (engine::AudioSource* audio = _audioSource.get()) audio->Play();
}

}  // namespace IdleByTovrin::GameLogic
