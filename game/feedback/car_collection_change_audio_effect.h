#pragma once
// A sound each time an item lands in a collection: a car's for a whole car, a scrap sound for anything
// else.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Core::CollectableItems {
class ItemsCollection;
namespace Items {
class Item;
}
}  // namespace Core::CollectableItems

namespace IdleByTovrin::GameLogic::Sounds {

class CarCollectionChangeAudioEffect final : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::ItemsCollection> itemsCollection;
  engine::Ref<engine::AudioSource> _audioSource;
  engine::AudioClipPtr _scrapAudioClip;  // anything but a whole car
  engine::AudioClipPtr _carAudioClip;    // a whole car

  void Awake() override;
  void OnDestroy() override { _itemAdded.Reset(); }

  void OnItemAdded(Core::CollectableItems::Items::Item* item);
  void PlayCarAudioEffect();
  void PlayScrapAudioEffect();

 private:
  void Play(const engine::AudioClipPtr& clip);
  engine::ScopedConnection _itemAdded;
};

}  // namespace IdleByTovrin::GameLogic::Sounds
