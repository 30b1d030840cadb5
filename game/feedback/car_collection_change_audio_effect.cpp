/*
 * Chooses a sound by the kind of item added to a collection. The item's properties decide, not its
 * type: one with a CarProperty gets the car clip, and anything else, a null item included, gets
 * the scrap clip. Both clips go through Play on one shared source.
 */
#include "game/feedback/car_collection_change_audio_effect.h"

#include "game/cars/car_properties.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"

namespace IdleByTovrin::GameLogic::Sounds {

void CarCollectionChangeAudioEffect::Awake() {
  if (auto* c = itemsCollection.get())
    _itemAdded = c->ItemAddedEvent.Connect([this](Core::CollectableItems::Items::Item* item) { OnItemAdded(item); });
}

void CarCollectionChangeAudioEffect::OnItemAdded(Core::CollectableItems::Items::Item* item) {
  if (item && item->HasProperty<Assets::Core::Cars::CarProperty>())
    PlayCarAudioEffect();
  else
    PlayScrapAudioEffect();
}

void CarCollectionChangeAudioEffect::PlayCarAudioEffect() { Play(_carAudioClip); }
void CarCollectionChangeAudioEffect::PlayScrapAudioEffect() { Play(_scrapAudioClip); }

void CarCollectionChangeAudioEffect::Play(const engine::AudioClipPtr& clip) {
  engine::AudioSource* source = _audioSource.get();
  if (!source) return;
  // The source still holds the clip of the last item, so the clip is set before playing.
  source->SetClip(clip);
  source->Play();
}

}  // namespace IdleByTovrin::GameLogic::Sounds
