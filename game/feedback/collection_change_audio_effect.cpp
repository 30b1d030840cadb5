/*
 * Plays a sound when an item is added to a collection, with an optional mute off screen and an
 * optional random pitch. Both options are applied in OnItemAdded; a direct call to PlayAudioEffect
 * skips them and plays at the source's present pitch.
 */
#include "game/feedback/collection_change_audio_effect.h"

#include "engine/core/random.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic::Sounds {

void CollectionChangeAudioEffect::Awake() {
  if (const engine::MeshRenderer* r = _renderer.get(); r && _enableOutVisionMute) r->WatchVisibility();
  if (auto* c = itemsCollection.get())
    _itemAdded = c->ItemAddedEvent.Connect([this](Core::CollectableItems::Items::Item* item) { OnItemAdded(item); });
}

void CollectionChangeAudioEffect::OnItemAdded(Core::CollectableItems::Items::Item*) {
  // With the mute on, a missing renderer counts as off screen.
  if (_enableOutVisionMute && !(_renderer && _renderer->isVisible())) return;
  engine::AudioSource* source = _audioSource.get();
  if (!source) return;
  if (_enableRandomPitch) source->SetPitch(engine::Random::Range(_minPitch, _maxPitch));
  PlayAudioEffect();
}

void CollectionChangeAudioEffect::PlayAudioEffect() {
  if (engine::AudioSource* source = _audioSource.get()) source->Play();
}

}  // namespace IdleByTovrin::GameLogic::Sounds
