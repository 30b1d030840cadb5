#include "game/items/item.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"

namespace Core::CollectableItems::Items {

namespace {
std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}
}  // namespace

Item::Item() {
  // Items normally sit in one collection at a time; a second slot covers a hand-over in progress.
  _memberships.reserve(2);
}

Item::~Item() {
  _destroyed = true;
  // Normally empty by now (OnDestroy left every collection); an item that never woke still must not
  // leave a collection pointing at freed memory.
  LeaveCollections();
}

void Item::OnDestroy() {
  _destroyed = true;
  LeaveCollections();
}

void Item::Dispose() {
  if (engine::GameObject* go = gameObject()) go->engine()->Destroy(go);
}

void Item::CreatePropertyDictionary() {
  _properties.clear();
  std::vector<Properties::ItemProperty*> found;
  gameObject()->GetComponents(found);
  for (Properties::ItemProperty* p : found) {
    std::type_index key(typeid(*p));
    if (GetProperty(key)) {
      engine::Log("Item \"" + gameObject()->name() + "\" has a second " + ClassName(typeid(*p)) +
                  "; only the first one is used");
      continue;
    }
    _properties.emplace_back(key, p);
  }
}

Properties::ItemProperty* Item::GetProperty(std::type_index propType) const {
  // A handful of entries per item: a flat scan beats hashing.
  for (const auto& [type, prop] : _properties)
    if (type == propType) return prop.get();
  return nullptr;
}

engine::Transform& Item::Transform() {
  if (!_transform) _transform = &gameObject()->transform();
  return *_transform;
}

Item::Membership* Item::FindMembership(const ItemsCollection* collection) {
  for (Membership& m : _memberships)
    if (m.collection.handle() == collection->handle()) return &m;
  return nullptr;
}

const Item::Membership* Item::FindMembership(const ItemsCollection* collection) const {
  for (const Membership& m : _memberships)
    if (m.collection.handle() == collection->handle()) return &m;
  return nullptr;
}

void Item::ForgetMembership(const ItemsCollection* collection) {
  for (size_t i = 0; i < _memberships.size(); ++i) {
    if (_memberships[i].collection.handle() == collection->handle()) {
      _memberships.erase(_memberships.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void Item::LeaveCollections() {
  // Leaving erases the membership and listeners may change the list, so take one at a time.
  while (!_memberships.empty()) {
    Membership& m = _memberships.back();
    if (ItemsCollection* c = m.collection.get())
      c->ItemDestroyed(this);
    else
      _memberships.pop_back();  // the collection is gone and took its nodes with it
  }
}

}  // namespace Core::CollectableItems::Items
