#include "game/items/create/loot_item.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"

namespace Core::CollectableItems::Create {

using Items::Item;

void LootItem::Start() {
  if (_collected) return;
  _started = true;
  engine::GameObject* go = gameObject();
  _item = go->GetComponent<Item>();
  if (engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>()) {
    // Already simulated (thrown by a machine, say): leave the body to whoever made it.
    _itemRb = body;
  } else {
    engine::Rigidbody* added = go->AddComponent<engine::Rigidbody>();
    added->SetMass(kBodyMass);
    _itemRb = added;
    _ownsBody = true;
  }
  _defaultLayerId = go->layer();
  // Without the layer in the physics settings the object keeps its own.
  if (const int layer = engine::PhysicsLayers::NameToLayer(ItemGiverLayerName); layer >= 0) go->SetLayer(layer);
}

Item* LootItem::GetItem(const Items::Filters::ItemFilter* filter) {
  Item* item = _item.get();
  if (!item || item->isDestroying()) return nullptr;
  if (filter && !filter->IsPass(*item)) return nullptr;
  return item;
}

bool LootItem::HasItem(const Item* item) const {
  const Item* own = _item.get();
  return own && own == item;
}

void LootItem::RemoveItem(Item*) {
  if (_collected) return;
  _collected = true;
  engine::GameObject* go = gameObject();
  engine::Engine* engine = go->engine();
  if (_started) go->SetLayer(_defaultLayerId);
  if (engine::GameObject* fx = _fx.get()) engine->Destroy(fx);
  _fx.Reset();
  if (engine::Rigidbody* body = _itemRb.get(); body && _ownsBody) engine->Destroy(body);
  _itemRb.Reset();
  _item.Reset();
  CollectedEvent.Raise();
  engine->Destroy(this);
}

void LootItem::AddFx(const std::string& fxTemplate) {
  if (fxTemplate.empty()) return;
  engine::Transform& t = transform();
  engine::GameObject* fx = gameObject()->engine()->Instantiate(fxTemplate, t.position(), t.rotation());
  if (!fx) return;
  // A second effect replaces the first, which would otherwise be left without an owner.
  if (engine::GameObject* old = _fx.get()) gameObject()->engine()->Destroy(old);
  fx->transform().SetParent(&t, true);
  _fx = fx;
}

}  // namespace Core::CollectableItems::Create
