#pragma once
// The simple payer: a fixed sum into the money counter, and an effect, for every item its destroyer
// consumes.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"

namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Core::CollectableItems::Items::ItemsBehaviours {
class ItemsDestroyer;
}

namespace IdleByTovrin::GameLogic {

class ForDestroyMoneyGiver : public engine::Component {
 public:
  engine::Ref<Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer> _itemsDestroyer;
  int _costPerItem = 100;
  engine::Ref<engine::ParticleSystem> _fx;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnItemDestroyed();

  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::ScopedConnection _destroyed;
};

}  // namespace IdleByTovrin::GameLogic
