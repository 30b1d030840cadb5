#include "game/machines/press/press_loot_spawner.h"

#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/items_factory.h"
#include "game/items/create/loot_item.h"
#include "game/items/create/money_factory.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/items/sinks/resources_collector.h"
#include "game/persistence/money_service.h"

namespace IdleByTovrin::GameLogic {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Create::LootItem;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IItemsFactory;
using Core::CollectableItems::Items::Factorys::IMoneyFactory;
using Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer;
using Core::CollectableItems::Items::ItemsBehaviours::ResourcesCollector;

engine::Vector3 PressLootSpawner::InsideUnitSphere() {
  // Rejection from the enclosing cube keeps the points uniform in the ball.
  for (;;) {
    // One draw per statement: arguments of one call are drawn in an order each compiler picks, which
    // put the loot elsewhere under another compiler. z, y, x is the order the shipped build used.
    const float z = engine::Random::Range(-1.f, 1.f);
    const float y = engine::Random::Range(-1.f, 1.f);
    const float x = engine::Random::Range(-1.f, 1.f);
    const engine::Vector3 p(x, y, z);
    if (engine::SqrMagnitude(p) <= 1.f) return p;
  }
}

void PressLootSpawner::Awake() {
  AllServices& services = AllServices::Instance();
  _moneyService = services.Single<MoneyService>();
  _itemsFactory = services.Single<IItemsFactory>();
  _moneyFactory = services.Single<IMoneyFactory>();
}

void PressLootSpawner::Start() {
  if (ItemsDestroyer* destroyer = _itemsDestroyer.get())
    _destroyed = destroyer->ItemDestroyEvent.Connect([this] { OnItemDestroyed(); });
}

void PressLootSpawner::OnDestroy() { _destroyed.Reset(); }

void PressLootSpawner::OnItemDestroyed() {
  if (_enableMoneyFx)
    if (engine::ParticleSystem* fx = _fx.get()) fx->Play();
  DropLoot();
}

engine::Vector3 PressLootSpawner::DropPoint() const {
  const engine::Transform* target = _lootDropTarget.get();
  return (target ? target->position() : transform().position()) + engine::Vec3::up * kDropRaise;
}

void PressLootSpawner::MakeLoot(Item& item) {
  LootItem* loot = item.gameObject()->AddComponent<LootItem>();
  loot->AddFx(_lootGlowFxTemplate);
  engine::Transform& t = item.Transform();
  t.SetLocalScale(engine::Vec3::zero);
  engine::Tween::Scale(t, engine::Vec3::one, kGrowDuration, engine::Ease::InCubic);
}

namespace {
// The draw includes 1, so a chance of 1 is made certain explicitly.
bool Roll(float chance) { return engine::Random::Range(0.f, 1.f) < chance || chance >= 1.f; }
}  // namespace

void PressLootSpawner::DropLoot() {
  if (_enableDetailLoot && _itemsFactory && Roll(_detailChanse) && !LootItem::AtCap(_maxLooseParts))
    if (Item* detail = _itemsFactory->CreateDetailLootItem(DropPoint() + InsideUnitSphere() * kDetailScatter))
      MakeLoot(*detail);

  if (!_enableMoneyLoot) {
    if (_moneyService) {
      auto& counter = _moneyService->CountMoney;
      Assets::Core::Infrastructure::Services::MoneyService::Add(
          counter, ResourcesCollector::BonusMoney(_moneyBonusCoefficient, _costPerItem));
    }
    return;
  }
  if (!_moneyFactory) return;
  Item* money = _moneyFactory->CreateMoneyItem(DropPoint() + InsideUnitSphere() * kMoneyScatter, _costPerItem);
  if (!money) return;
  money->Transform().SetLocalScale(engine::Vec3::zero);
  if (_enableMoneyStacks && !_moneyStacks.empty()) {
    const int index = engine::Random::Range(0, static_cast<int>(_moneyStacks.size()));
    ItemsCollection* stack = _moneyStacks[static_cast<size_t>(index)].get();
    if (stack && stack->TryRegisterItem(money, true)) return;
  }
  // No stack took it (none set, gone or full): a bundle of scale 0 nobody could see or reach would be
  // money lost, so it lies loose instead.
  MakeLoot(*money);
}

}  // namespace IdleByTovrin::GameLogic
