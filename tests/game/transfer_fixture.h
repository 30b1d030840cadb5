/*
 * Builds both ends of an item transfer for tests: a pile with its giver, and a receiving object
 * with observer, taker, collection and take area. The builders add components and fill in their
 * fields between BeginBuild and EndBuild, so the parts are wired together before the build closes.
 * Tests let the two ends meet and then read the outcome from the collections or from the shared
 * log, which the last two helpers search by exact line.
 */
#pragma once
// Givers, takers and take areas built the way a scene builds them, for the transfer tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/items/transfer/item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/items/transfer/trigger_observer.h"
#include "items_fixture.h"

namespace transfer_testing {

using namespace items_testing;
using Core::CollectableItems::Items::Givers::IItemGiver;
using Core::CollectableItems::Items::Givers::ItemGiver;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using Internal::Utils::TriggerObserver;

class TransferWorld : public ItemsWorld {
 protected:
  void SetUp() override {
    ItemsWorld::SetUp();
  }
  void TearDown() override {
    ItemsWorld::TearDown();
  }

  // A pile: a collection with `count` arrived money items, and the giver handing them out.
  ItemGiver* MakeGiver(const std::string& name, int count, float coeff = 1.f, bool back = false) {
    // The number passed is 10 or count, whichever is larger: 3 items give 10, 25 items give 25. It
    // is therefore never below the number of items added next.
    ItemsCollection* col = MakeCollection(name + "Pile", std::max(10, count));
    for (int i = 0; i < count; ++i) {
      // Names join the pile name and the index, so MakeGiver("A", 3) makes A0, A1 and A2.
      Item* item = MakeMoney(name + std::to_string(i), i);
      // Registering comes before adding, as for an item that a mover delivers. These are EXPECT
      // checks because ASSERT macros need a function returning void.
      EXPECT_TRUE(col->TryRegisterItem(item, true));
      EXPECT_TRUE(col->TryAddItem(item));
    }
    world->BeginBuild();
    auto* giver = col->gameObject()->AddComponent<ItemGiver>();
    giver->_itemsCollection = col;
    giver->_takeCoolDownCoeff = coeff;
    giver->_isBackEnumerating = back;
    world->EndBuild();
    return giver;
  }
  static ItemsCollection* PileOf(ItemGiver* g) { return g->_itemsCollection.get(); }

  struct Area {
    TakeItemArea* area = nullptr;
    ItemTaker* taker = nullptr;
    ItemsCollection* collection = nullptr;
    TriggerObserver* observer = nullptr;
  };
  // Observer, taker, its collection and the area on one object, as the character carries them.
  Area MakeArea(float coolDown, int size = 10, const ItemFilter* filter = nullptr, bool tailAdd = true,
                const std::string& name = "Area") {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject(name);
    Area a;
    a.observer = go->AddComponent<TriggerObserver>();
    a.collection = go->AddComponent<ItemsCollection>();
    a.collection->_size = size;
    a.taker = go->AddComponent<ItemTaker>();
    a.taker->_itemCollection = a.collection;
    a.taker->_takeItemCoolDown = coolDown;
    // The field holds a non-const pointer while callers pass a const one. The default null leaves
    // the taker without a filter.
    a.taker->_filter = const_cast<ItemFilter*>(filter);
    a.taker->_isTailAdd = tailAdd;
    a.area = go->AddComponent<TakeItemArea>();
    a.area->_triggerObserver = a.observer;
    a.area->_itemTaker = a.taker;
    world->EndBuild();
    return a;
  }

  // A filter that wants items carrying the property class of `templateProp`.
  ItemFilter* MakeFilterFor(const std::function<ItemProperty*(engine::GameObject*)>& addTemplate) {
    // The callback must add its property to the object it is given and return it. The filter sits
    // on that same object and keeps the pointer as its template.
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("FilterTemplate");
    ItemProperty* prop = addTemplate(go);
    auto* f = go->AddComponent<ItemFilter>();
    f->_containingProps.push_back(prop);
    world->EndBuild();
    return f;
  }

  // A line counts when its whole text is equal; each match adds 1 through the bool.
  int CountLog(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line;
    return n;
  }
  // Keeps the order of the log, so a test can compare the whole sequence of events and not just
  // their numbers.
  std::vector<std::string> TransferLines() const {
    std::vector<std::string> out;
    for (const std::string& l : log.lines())
      if (l == "Add Item Giver" || l == "Remove Item Giver" || l == "TakeItem true" || l == "TakeItem false")
        out.push_back(l);
    return out;
  }
};

}  // namespace transfer_testing
