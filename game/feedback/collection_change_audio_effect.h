#pragma once
// A sound each time an item lands in a collection (arrival, not registration: the sound goes with the
// item reaching the stack), with a random pitch per item so a run of pickups does not drone.
#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/mesh_renderer.h"

namespace Core::CollectableItems {
class ItemsCollection;
namespace Items {
class Item;
}
}  // namespace Core::CollectableItems

namespace IdleByTovrin::GameLogic::Sounds {

class CollectionChangeAudioEffect : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::ItemsCollection> itemsCollection;
  engine::Ref<engine::AudioSource> _audioSource;
  bool _enableOutVisionMute = false;  // silent while _renderer is not visible
  engine::Ref<engine::MeshRenderer> _renderer;
  bool _enableRandomPitch = false;
  float _minPitch = 0.8f;
  float _maxPitch = 1.2f;

  void Awake() override;
  void OnDestroy() override { _itemAdded.Reset(); }

  void OnItemAdded(Core::CollectableItems::Items::Item* item);
  void PlayAudioEffect();

 private:
  engine::ScopedConnection _itemAdded;
};

}  // namespace IdleByTovrin::GameLogic::Sounds
