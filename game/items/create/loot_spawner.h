#pragma once
// Keeps one loose loot item (a whole car or a scrap car) lying at its place. When the player collects
// it, a bonus part may drop and the next loot comes after a cooldown.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/items/create/loot_item.h"

namespace Core::CollectableItems::Items::Factorys {
class IItemsFactory;
}

namespace Core::CollectableItems::Create {

class LootSpawner final : public engine::Component {
 public:
  static constexpr float kFirstSpawnMin = 0.3f;  // seconds after start, drawn per spawner
  static constexpr float kFirstSpawnMax = 2.5f;
  static constexpr float kCollectFxRaise = 0.5f;
  static constexpr float kCollectFxLifetime = 5.f;

  float _spawnHeight = 0.f;        // loot appears this far above the spawner and drops
  float _spawnCooldown = 0.f;      // seconds from a collection to the next loot
  float _spawnDetailChance = 0.f;  // 0..1, a bonus part on each collection
  // A spot of the parking lot's own: whole cars only, whatever the settings' car chance.
  bool _onlyCars = false;
  // Effect prefab paths; empty plays nothing.
  std::string _collectFxTemplate;
  std::string _carGlowFxTemplate;
  std::string _detailGlowFxTemplate;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Spawns now unless the current loot is still lying here.
  void Spawn();

  LootItem* CurrentLoot() const { return _lootItem.get(); }
  const engine::Vector3& SpawnPos() const { return _spawnPos; }
  // A whole car carries its model's property.
  static bool IsWholeCar(const Items::Item& item);

 private:
  void OnCollected();
  engine::Routine SpawnAfter(float seconds);
  engine::Routine DestroyAfter(engine::Ref<engine::GameObject> fx, float seconds);

  Items::Factorys::IItemsFactory* _itemsFactory = nullptr;
  engine::Vector3 _spawnPos{0, 0, 0};  // fixed when the spawner is created
  engine::Ref<LootItem> _lootItem;
  engine::ScopedConnection _collectedConnection;
  engine::RoutineHandle _spawnRoutine;
  // Collect effects waiting for their end. Deactivation stops that wait, so it takes them away itself.
  std::vector<engine::Ref<engine::GameObject>> _pendingFx;
  bool _started = false;
};

}  // namespace Core::CollectableItems::Create
