#pragma once
// Anything the player can pick up, carry and drop: an Item component plus property components on the
// same object. The property map is built once, in Awake, keyed by each property's own runtime class.
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "game/items/doubly_linked_list.h"

namespace Core::CollectableItems {
class ItemsCollection;
}

namespace Core::CollectableItems::Items {

namespace Properties {
class ItemProperty;
}

class Item final : public engine::Component {
 public:
  float _size = 0.f;  // the height it takes up in a stack

  Item();
  ~Item() override;

  void Awake() override { CreatePropertyDictionary(); }
  void OnDestroy() override;

  // Destroys the item's whole object (at the end of the frame).
  void Dispose();
  // Builds the map afresh from the property components now on the object. A second property of a
  // class already in the map is left out with one log line naming the object.
  void CreatePropertyDictionary();

  bool HasProperty(std::type_index propType) const { return GetProperty(propType) != nullptr; }
  Properties::ItemProperty* GetProperty(std::type_index propType) const;
  template <class T>
  bool HasProperty() const {
    return HasProperty(typeid(T));
  }
  // Exact class only, so the downcast is always right.
  template <class T>
  T* GetProperty() const {
    return static_cast<T*>(GetProperty(typeid(T)));
  }

  engine::Transform& Transform();
  float Size() const { return _size; }

  // The collections this item is in right now; an item is in a collection at most once.
  size_t CollectionCount() const { return _memberships.size(); }

 private:
  friend class Core::CollectableItems::ItemsCollection;
  using Node = Data::DoublyLinkedList::DoublyNode<Item*>;

  // Kept on the item so a collection finds the item's node without a search, and so the item can
  // leave every collection before its memory goes.
  struct Membership {
    engine::Ref<ItemsCollection> collection;
    Node* node = nullptr;
    bool registered = false;  // reserved, not arrived yet
  };
  Membership* FindMembership(const ItemsCollection* collection);
  const Membership* FindMembership(const ItemsCollection* collection) const;
  void ForgetMembership(const ItemsCollection* collection);
  void LeaveCollections();

  std::vector<std::pair<std::type_index, engine::Ref<Properties::ItemProperty>>> _properties;
  engine::Transform* _transform = nullptr;  // own object's, so it lives exactly as long as this
  std::vector<Membership> _memberships;
  bool _destroyed = false;  // OnDestroy ran: no collection may take it any more
};

}  // namespace Core::CollectableItems::Items
