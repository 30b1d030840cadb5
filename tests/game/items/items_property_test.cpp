/*
 * Checks item properties and the Item that finds them by class. The first tests compare loose
 * properties with each other, by exact class and by value. The later ones build whole items and
 * ask for their properties, covering how the map is built, duplicates, and properties or objects
 * destroyed afterwards. Destruction is deferred, so those tests call Step before they expect
 * something to be gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items_fixture.h"

namespace items_testing {
namespace {

class ItemPropertyTest : public ItemsWorld {
 protected:
  // Properties are components; each lives on its own loose object here.
  template <class T>
  T* Prop(const std::function<void(T*)>& set = {}) {
    T* p = world->CreateGameObject("Prop")->AddComponent<T>();
    // The setter runs on the finished component. Without one the fields keep their defaults, which
    // is enough where only the class matters.
    if (set) set(p);
    return p;
  }
};

// Class comes first, then value. Money 5 against scrap car 5 fails despite equal costs, and money
// against its subclass fails in both directions, which a dynamic_cast test would accept one way.
// The base class holds no value to compare, so two plain ItemProperty objects match by type.
TEST_F(ItemPropertyTest, CompareNeedsTheSameExactClassAndEqualValues) {
  auto* money5 = Prop<MoneyProperty>([](auto* p) { p->Cost = 5; });
  auto* money5b = Prop<MoneyProperty>([](auto* p) { p->Cost = 5; });
  auto* money10 = Prop<MoneyProperty>([](auto* p) { p->Cost = 10; });
  auto* scrap5 = Prop<ScrapCarProperty>([](auto* p) { p->Cost = 5; });
  auto* scrap5b = Prop<ScrapCarProperty>([](auto* p) { p->Cost = 5; });
  auto* scrap7 = Prop<ScrapCarProperty>([](auto* p) { p->Cost = 7; });
  auto* bonus5 = Prop<BonusMoneyProperty>([](auto* p) { p->Cost = 5; });
  auto* rare2 = Prop<RarityProperty>([](auto* p) { p->_rarity = 2; });
  auto* rare2b = Prop<RarityProperty>([](auto* p) { p->_rarity = 2; });
  auto* rare3 = Prop<RarityProperty>([](auto* p) { p->_rarity = 3; });
  auto* wheel = Prop<DetailTypeProperty>([](auto* p) { p->_type = DetailType::WHEEL; });
  auto* wheelb = Prop<DetailTypeProperty>([](auto* p) { p->_type = DetailType::WHEEL; });
  auto* spoiler = Prop<DetailTypeProperty>([](auto* p) { p->_type = DetailType::SPOILER; });
  auto* base = Prop<ItemProperty>();
  auto* baseb = Prop<ItemProperty>();

  // Self is the object whose Compare runs and other is its argument; mixed classes appear in both
  // orders because a different override runs each time.
  struct Case {
    const char* what;
    const ItemProperty* self;
    const ItemProperty* other;
    bool expected;
  };
  const Case cases[] = {
      {"money, equal cost", money5, money5b, true},
      {"money, other cost", money5, money10, false},
      {"money against scrap car of equal cost", money5, scrap5, false},
      {"scrap car, equal cost", scrap5, scrap5b, true},
      {"scrap car, other cost", scrap5, scrap7, false},
      {"money against its subclass", money5, bonus5, false},
      {"subclass against money", bonus5, money5, false},
      {"rarity, equal", rare2, rare2b, true},
      {"rarity, other", rare2, rare3, false},
      {"detail type, equal", wheel, wheelb, true},
      {"detail type, other", wheel, spoiler, false},
      {"rarity against detail type", rare2, wheel, false},
      {"base class by type only", base, baseb, true},
      {"base class against a subclass", base, money5, false},
      {"subclass against the base class", money5, base, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.self->Compare(*c.other), c.expected) << c.what;
}

// The costs 5 and 10 do not matter here, but the subclass is still refused: the test is for the
// same class, not for a kind of it.
TEST_F(ItemPropertyTest, CompareTypeIgnoresValues) {
  auto* money5 = Prop<MoneyProperty>([](auto* p) { p->Cost = 5; });
  auto* money10 = Prop<MoneyProperty>([](auto* p) { p->Cost = 10; });
  auto* bonus = Prop<BonusMoneyProperty>();
  EXPECT_TRUE(money5->CompareType(*money10));
  EXPECT_FALSE(money5->CompareType(*bonus));
}

// Pins the numbers, so inserting or reordering an enumerator fails here instead of silently
// shifting the values after it.
TEST_F(ItemPropertyTest, DetailTypeValuesAreFixed) {
  EXPECT_EQ(static_cast<int>(DetailType::DETAIL), 0);
  EXPECT_EQ(static_cast<int>(DetailType::WHEEL), 1);
  EXPECT_EQ(static_cast<int>(DetailType::SPOILER), 2);
}

// --- Item ----------------------------------------------------------------------------------------------

TEST_F(ItemsWorld, PropertyMapIsKeyedByEachPropertysOwnClass) {
  // Both pointers are taken while the item is being built, so the lookups can be checked for
  // returning these very objects rather than equal ones.
  BonusMoneyProperty* bonus = nullptr;
  RarityProperty* rarity = nullptr;
  Item* item = MakeItem("Bonus", [&](engine::GameObject* go) {
    bonus = go->AddComponent<BonusMoneyProperty>();
    rarity = go->AddComponent<RarityProperty>();
  });
  EXPECT_TRUE(item->HasProperty<BonusMoneyProperty>());
  EXPECT_EQ(item->GetProperty<BonusMoneyProperty>(), bonus);
  // The type_info form has to give the same answers as the template form, for code that knows the
  // class only at run time.
  EXPECT_TRUE(item->HasProperty(typeid(RarityProperty)));
  EXPECT_EQ(item->GetProperty(typeid(RarityProperty)), rarity);
  EXPECT_FALSE(item->HasProperty<MoneyProperty>()) << "a subclass is not filed under its base";
  EXPECT_EQ(item->GetProperty<MoneyProperty>(), nullptr);
  // The base is no key either, although both properties derive from it; asking for a general kind
  // finds nothing.
  EXPECT_FALSE(item->HasProperty<ItemProperty>());
  EXPECT_EQ(item->GetProperty<ScrapCarProperty>(), nullptr);
}

TEST_F(ItemsWorld, MapIsBuiltInAwakeAfterTheTemplateSetItsFieldsAndNotUpdatedLater) {
  Item* item = MakeMoney("Money", 5);
  ASSERT_TRUE(item->HasProperty<MoneyProperty>());
  EXPECT_EQ(item->GetProperty<MoneyProperty>()->Cost, 5);

  // Adding a component to a finished item does not touch its map. The property stays unknown until
  // CreatePropertyDictionary runs again, which must also keep the money entry found the first
  // time.
  auto* late = item->gameObject()->AddComponent<RarityProperty>();
  EXPECT_FALSE(item->HasProperty<RarityProperty>()) << "added after creation: not in the map";
  item->CreatePropertyDictionary();
  EXPECT_EQ(item->GetProperty<RarityProperty>(), late) << "rebuilt afresh";
  EXPECT_TRUE(item->HasProperty<MoneyProperty>());
}

TEST_F(ItemsWorld, SecondPropertyOfAClassIsLeftOutWithOneLineNamingTheObject) {
  MoneyProperty* first = nullptr;
  // The order of adding decides: the cost 5 is kept and the later 9 is ignored. The subclass has
  // its own key, so it neither clashes nor adds a log line.
  Item* item = MakeItem("Money Bundle", [&](engine::GameObject* go) {
    first = go->AddComponent<MoneyProperty>();
    first->Cost = 5;
    go->AddComponent<MoneyProperty>()->Cost = 9;
    go->AddComponent<BonusMoneyProperty>()->Cost = 1;  // a different class: no clash
  });
  EXPECT_EQ(item->GetProperty<MoneyProperty>(), first);
  EXPECT_EQ(item->GetProperty<MoneyProperty>()->Cost, 5);
  EXPECT_TRUE(item->HasProperty<BonusMoneyProperty>());
  // Asserted rather than expected, because reading lines()[0] from an empty log would be out of
  // bounds.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Item \"Money Bundle\" has a second MoneyProperty; only the first one is used");
}

TEST_F(ItemsWorld, PropertyDestroyedAfterCreationReadsAsAbsent) {
  Item* item = MakeMoney("Money", 5);
  // The map was built while the property existed and is not rebuilt here, so the lookup itself
  // must notice that the property is gone.
  world->Destroy(item->GetProperty<MoneyProperty>());
  Step();
  EXPECT_EQ(item->GetProperty<MoneyProperty>(), nullptr);
  EXPECT_FALSE(item->HasProperty<MoneyProperty>());
}

TEST_F(ItemsWorld, TransformAndSize) {
  Item* item = MakeItem("Car");
  item->_size = 0.75f;
  // Addresses are compared, so returning a copy of the transform would fail.
  EXPECT_EQ(&item->Transform(), &item->gameObject()->transform());
  EXPECT_EQ(&item->Transform(), &item->Transform());
  EXPECT_FLOAT_EQ(item->Size(), 0.75f);
}

TEST_F(ItemsWorld, DisposeDestroysTheWholeObjectAtTheEndOfTheFrame) {
  Item* item = MakeMoney("Money", 5);
  engine::GameObject* child = world->CreateGameObject("Model", &item->gameObject()->transform());
  // Refs are used because they read as empty once their object is destroyed, where raw pointers
  // would dangle. The child hangs under the item's transform and has to go with it.
  engine::Ref<engine::GameObject> root(item->gameObject()), model(child);
  engine::Ref<Item> ref(item);
  // Dispose merely schedules the destruction: the object must still be there until Step finishes
  // the frame.
  item->Dispose();
  EXPECT_TRUE(root) << "deferred";
  Step();
  EXPECT_FALSE(root);
  EXPECT_FALSE(model);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace items_testing
