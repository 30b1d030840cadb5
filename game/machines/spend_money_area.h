#pragma once
// The trigger zone where the player pays for a machine: after the player has stood in it for the start
// delay, one step of about a sixth of the price (or whatever money is left) is taken per cooldown, and a
// money bundle worth nothing flies from the player into the zone's collection for each step.
#include "engine/core/object.h"

namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items::Factorys {
class IMoneyFactory;
}

namespace IdleByTovrin::GameLogic {

class MachineActivator;
class ActivatableZone;
class Player;

class SpendMoneyArea : public engine::Component {
 public:
  // Height above the player's position at which a paid bundle appears.
  static constexpr float SpawnHeight = 2.f;

  engine::Ref<MachineActivator> _machineActivator;
  engine::Ref<Core::CollectableItems::ItemsCollection> _moneyCollection;
  engine::Ref<ActivatableZone> _zone;
  float _startSpendDelay = 0.5f;
  float _spendMoneyCollDown = 0.1f;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  // An unfinished purchase's money goes back to the player when the zone goes (at the latest when the
  // game ends), so nothing paid in is lost; the stored money counter held it all along.
  void OnDestroy() override;

  bool HasPlayer() const { return static_cast<bool>(_player); }
  // One payment step as it would be taken now: a sixth of the price rounded up, no more than the money
  // counter holds and no more than is still missing.
  static int StepFor(int cost, int currentSum, int money);

 private:
  void Work();
  void Pay(int step);

  float _spendCollDownTimer = 0.f;
  float _startSpendTimer = 0.f;
  int _heldSum = 0;  // paid in by this zone and held by the money service until the purchase is done
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  Core::CollectableItems::Items::Factorys::IMoneyFactory* _moneyFactory = nullptr;
  engine::Ref<Player> _player;
  engine::Ref<engine::GameObject> _playerObject;
};

}  // namespace IdleByTovrin::GameLogic
