#include "game/items/create/loot_spawner.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/infrastructure/services/all_services.h"
#include "game/cars/car_properties.h"
#include "game/items/create/items_factory.h"
#include "game/items/item.h"
#include "game/items/item_property.h"

namespace Core::CollectableItems::Create {

using Items::Item;
using Items::Factorys::IItemsFactory;

namespace {
// A float draw includes 1, so a chance of 1 is made certain explicitly; the draw is always taken so
// the random sequence does not depend on the data.
bool Roll(float chance) {
  const float r = engine::Random::Range(0.f, 1.f);
  return r < chance || chance >= 1.f;
}
}  // namespace

bool LootSpawner::IsWholeCar(const Item& item) {
  return item.HasProperty<Assets::Core::Cars::CarProperty>();
}

void LootSpawner::Awake() {
  _itemsFactory = Assets::Core::Infrastructure::Services::AllServices::Instance().Single<IItemsFactory>();
  if (!_itemsFactory) engine::Log("LootSpawner \"" + gameObject()->name() + "\": no items factory, no loot");
  _spawnPos = transform().position() + engine::Vec3::up * _spawnHeight;
}

void LootSpawner::Start() {
  _started = true;
  _spawnRoutine = StartRoutine(SpawnAfter(engine::Random::Range(kFirstSpawnMin, kFirstSpawnMax)));
}

void LootSpawner::OnEnable() {
  // Deactivation stops the wait; back in the yard, an empty spot fills again after the cooldown.
  if (_started && !_lootItem && !_spawnRoutine.IsRunning()) _spawnRoutine = StartRoutine(SpawnAfter(_spawnCooldown));
}

void LootSpawner::OnDisable() {
  for (const engine::Ref<engine::GameObject>& fx : _pendingFx)
    if (engine::GameObject* go = fx.get()) go->engine()->Destroy(go);
  _pendingFx.clear();
}

void LootSpawner::OnDestroy() { _collectedConnection.Reset(); }

engine::Routine LootSpawner::SpawnAfter(float seconds) {
  co_await engine::WaitSeconds(seconds);
  Spawn();
}

engine::Routine LootSpawner::DestroyAfter(engine::Ref<engine::GameObject> fx, float seconds) {
  co_await engine::WaitSeconds(seconds);
  if (engine::GameObject* go = fx.get()) go->engine()->Destroy(go);
  std::erase(_pendingFx, fx);
}

void LootSpawner::Spawn() {
  if (_lootItem || !_itemsFactory) return;
  Item* item = _onlyCars ? _itemsFactory->CreateCarItem(_spawnPos) : _itemsFactory->CreateCarLootItem(_spawnPos);
  if (!item) return;  // the factory has said why
  LootItem* loot = item->gameObject()->AddComponent<LootItem>();
  _lootItem = loot;
  engine::Transform& t = item->Transform();
  t.SetParent(&transform(), true);
  t.Rotate({0.f, engine::Random::Range(0.f, 360.f), 0.f});
  if (IsWholeCar(*item)) loot->AddFx(_carGlowFxTemplate);
  _collectedConnection = loot->CollectedEvent.Connect([this] { OnCollected(); });
}

void LootSpawner::OnCollected() {
  _collectedConnection.Reset();
  // The loot component goes at the end of this frame; it is still readable here.
  LootItem* loot = _lootItem.get();
  const engine::Vector3 at = loot ? loot->transform().position() : _spawnPos;
  // The item flies on into a collection; it must not go with the spawner if that goes first.
  if (loot) loot->transform().SetParent(nullptr, true);
  _lootItem.Reset();
  engine::Engine* engine = gameObject()->engine();

  if (!_collectFxTemplate.empty()) {
    if (engine::GameObject* fx = engine->Instantiate(_collectFxTemplate, at + engine::Vec3::up * kCollectFxRaise,
                                                     engine::QuatIdentity())) {
      // Under the spawner so that it cannot outlive it if the spawner goes first.
      fx->transform().SetParent(&transform(), true);
      _pendingFx.emplace_back(fx);
      StartRoutine(DestroyAfter(fx, kCollectFxLifetime));
    }
  }

  if (Roll(_spawnDetailChance) && _itemsFactory) {
    // Not tracked: the bonus part lies until someone takes it.
    if (Item* detail = _itemsFactory->CreateDetailLootItem(at))
      detail->gameObject()->AddComponent<LootItem>()->AddFx(_detailGlowFxTemplate);
  }

  _spawnRoutine.Stop();
  _spawnRoutine = StartRoutine(SpawnAfter(_spawnCooldown));
}

}  // namespace Core::CollectableItems::Create
