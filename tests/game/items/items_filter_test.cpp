/*
 * Checks how an ItemFilter judges items through its three lists of template properties:
 * containing, compare and excluding. Before each test the fixture puts the templates on one
 * object, builds a set of named items that differ in few properties, and creates a filter. A test
 * then fills the lists through Set and asks IsPass about an item. A spy property stands in for a
 * template where the test needs to know whether, and with what argument, the filter called
 * Compare.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "items_fixture.h"

namespace items_testing {
namespace {

// Records how it is asked, to show which checks run and with what.
class SpyProperty : public ItemProperty {
 public:
  // The answer depends on the class alone, so a spy template accepts an item's spy whatever either
  // has recorded so far. That lets a row pass while the calls are being counted.
  bool Compare(const ItemProperty& property) const override {
    ++calls;
    lastArgument = &property;
    return CompareType(property);
  }
  // Mutable because Compare is const; the count would otherwise need a non-const override, which
  // would not override the base method.
  mutable int calls = 0;
  mutable const ItemProperty* lastArgument = nullptr;
};

class ItemFilterTest : public ItemsWorld {
 protected:
  void SetUp() override {
    ItemsWorld::SetUp();
    templates = world->CreateGameObject("Templates");
    tMoney5 = templates->AddComponent<MoneyProperty>();
    tMoney5->Cost = 5;
    tMoney10 = templates->AddComponent<MoneyProperty>();
    tMoney10->Cost = 10;
    tBonus = templates->AddComponent<BonusMoneyProperty>();
    tWheel = templates->AddComponent<DetailTypeProperty>();
    tWheel->_type = DetailType::WHEEL;
    tScrap = templates->AddComponent<ScrapCarProperty>();
    tScrap->Cost = 5;
    tRare2 = templates->AddComponent<RarityProperty>();
    tRare2->_rarity = 2;
    tSpy = templates->AddComponent<SpyProperty>();

    items["money5"] = MakeMoney("Money5", 5);
    items["money10"] = MakeMoney("Money10", 10);
    // Same cost as money5, so a row that tells the two apart can do so by class alone.
    items["bonus5"] = MakeItem("Bonus5", [](engine::GameObject* go) { go->AddComponent<BonusMoneyProperty>()->Cost = 5; });
    items["wheel"] = MakeDetail("Wheel", DetailType::WHEEL);
    items["spoiler"] = MakeDetail("Spoiler", DetailType::SPOILER);
    items["scrap"] = MakeItem("Scrap", [](engine::GameObject* go) { go->AddComponent<ScrapCarProperty>()->Cost = 5; });
    // This item and plainMoney5 share the cost 5 and differ in rarity, 2 against 3. Comparing with
    // tMoney5 and tRare2 together therefore shows that one matching entry is not enough.
    items["rareMoney5"] = MakeItem("RareMoney5", [](engine::GameObject* go) {
      go->AddComponent<MoneyProperty>()->Cost = 5;
      go->AddComponent<RarityProperty>()->_rarity = 2;
    });
    items["plainMoney5"] = MakeItem("PlainMoney5", [](engine::GameObject* go) {
      go->AddComponent<MoneyProperty>()->Cost = 5;
      go->AddComponent<RarityProperty>()->_rarity = 3;
    });
    // Without properties it fails whatever a containing or compare list asks for, yet passes an
    // excluding list.
    items["bare"] = MakeItem("Bare");
    filter = world->CreateGameObject("Filter")->AddComponent<ItemFilter>();
  }

  using Refs = std::vector<engine::Ref<ItemProperty>>;
  // Replaces all three lists together, so no entry of an earlier row stays behind. The parameters
  // are taken by value: the const table rows are copied and only the copies are moved from.
  void Set(Refs containing, Refs compare, Refs excluding) {
    filter->_containingProps = std::move(containing);
    filter->_compareProps = std::move(compare);
    filter->_excludingProps = std::move(excluding);
  }

  engine::GameObject* templates = nullptr;
  MoneyProperty* tMoney5 = nullptr;
  MoneyProperty* tMoney10 = nullptr;
  BonusMoneyProperty* tBonus = nullptr;
  DetailTypeProperty* tWheel = nullptr;
  ScrapCarProperty* tScrap = nullptr;
  RarityProperty* tRare2 = nullptr;
  SpyProperty* tSpy = nullptr;
  std::map<std::string, Item*> items;
  ItemFilter* filter = nullptr;
};

// The three partial checks are asked separately as well, so a failure shows which list is at
// fault. An empty list demands nothing and forbids nothing.
TEST_F(ItemFilterTest, EmptyFilterPassesEveryItem) {
  for (auto& [name, item] : items) {
    EXPECT_TRUE(filter->IsPass(*item)) << name;
    EXPECT_TRUE(filter->IsContainingPropsPass(*item)) << name;
    EXPECT_TRUE(filter->IsComparePropsPass(*item)) << name;
    EXPECT_TRUE(filter->IsExcludingPropsPass(*item)) << name;
  }
}

// Containing and excluding look at the exact class and ignore values: tMoney10 in the containing
// list still accepts money5. Compare needs the class and the value: tMoney10 there rejects money5,
// and tScrap rejects it despite the equal cost of 5. An item must satisfy every listed entry.
TEST_F(ItemFilterTest, Table) {
  struct Case {
    const char* what;
    Refs containing, compare, excluding;
    std::map<std::string, bool> expected;  // items not listed are not checked in this row
  };
  const std::vector<Case> cases = {
      {"compare money 5", {}, {tMoney5}, {},
       {{"money5", true}, {"money10", false}, {"bonus5", false}, {"wheel", false}, {"bare", false}}},
      {"compare money 10", {}, {tMoney10}, {}, {{"money5", false}, {"money10", true}}},
      {"part but no money", {tWheel}, {}, {tMoney5},
       {{"wheel", true}, {"spoiler", true}, {"money5", false}, {"scrap", false}, {"bare", false}}},
      {"containing money is exact", {tMoney10}, {}, {},
       {{"money5", true}, {"money10", true}, {"bonus5", false}, {"rareMoney5", true}}},
      {"containing the subclass", {tBonus}, {}, {}, {{"bonus5", true}, {"money5", false}}},
      {"excluding money keeps the subclass", {}, {}, {tMoney5},
       {{"bonus5", true}, {"money5", false}, {"bare", true}, {"scrap", true}}},
      {"compare detail type", {}, {tWheel}, {}, {{"wheel", true}, {"spoiler", false}, {"money5", false}}},
      {"compare two entries", {}, {tMoney5, tRare2}, {},
       {{"rareMoney5", true}, {"plainMoney5", false}, {"money5", false}}},
      {"all three lists", {tMoney5}, {tRare2}, {tScrap},
       {{"rareMoney5", true}, {"plainMoney5", false}, {"money5", false}, {"scrap", false}}},
      {"scrap car against money of equal cost", {}, {tScrap}, {}, {{"scrap", true}, {"money5", false}}},
  };
  for (const Case& c : cases) {
    Set(c.containing, c.compare, c.excluding);
    // The lookup uses at(), which throws on a misspelled name; operator[] would insert a null item
    // that is then dereferenced.
    for (const auto& [name, expected] : c.expected) EXPECT_EQ(filter->IsPass(*items.at(name)), expected) << c.what << " / " << name;
  }
}

// Nothing may be cached on either side. Item and template start at 5 and 5 and pass, the item goes
// to 10 and fails against 5, then the template goes to 10 and they pass again.
TEST_F(ItemFilterTest, ValuesAreReadAtTheMomentOfTheCheck) {
  Set({}, {tMoney5}, {});
  Item* money = items["money5"];
  ASSERT_TRUE(filter->IsPass(*money));
  money->GetProperty<MoneyProperty>()->Cost = 10;
  EXPECT_FALSE(filter->IsPass(*money));
  tMoney5->Cost = 10;
  EXPECT_TRUE(filter->IsPass(*money));
}

// Compare is virtual, so the object it is called on decides which rule applies. Here both sides
// are spies, and the counts show that the template was asked and received the item's own property.
TEST_F(ItemFilterTest, TemplateIsAskedWithTheItemsPropertyAsTheArgument) {
  SpyProperty* own = nullptr;
  Item* item = MakeItem("Spied", [&](engine::GameObject* go) { own = go->AddComponent<SpyProperty>(); });
  Set({}, {tSpy}, {});
  EXPECT_TRUE(filter->IsPass(*item));
  EXPECT_EQ(tSpy->calls, 1);
  EXPECT_EQ(tSpy->lastArgument, own);
  EXPECT_EQ(own->calls, 0) << "the item's property is not the one asked";
}

// The spy's count tells how far the check got. With tWheel in the containing list the item fails
// before any compare, so the count is 0; when excluding fails the compare list has already run, so
// it is 1.
TEST_F(ItemFilterTest, ChecksStopAtTheFirstFailure) {
  Item* item = MakeItem("Spied", [](engine::GameObject* go) {
    go->AddComponent<SpyProperty>();
    go->AddComponent<MoneyProperty>()->Cost = 5;
  });
  struct Case {
    const char* what;
    Refs containing, compare, excluding;
    bool pass;
    int spyCalls;
  };
  const std::vector<Case> cases = {
      {"containing fails: compare not reached", {tWheel}, {tSpy}, {}, false, 0},
      {"earlier compare entry fails", {}, {tMoney10, tSpy}, {}, false, 0},
      {"compare runs, then excluding fails", {}, {tSpy}, {tMoney5}, false, 1},
      {"all pass", {tMoney5}, {tMoney5, tSpy}, {tWheel}, true, 1},
  };
  for (const Case& c : cases) {
    // The rows share one spy template, so the count has to restart or it would add up across rows.
    tSpy->calls = 0;
    Set(c.containing, c.compare, c.excluding);
    EXPECT_EQ(filter->IsPass(*item), c.pass) << c.what;
    EXPECT_EQ(tSpy->calls, c.spyCalls) << c.what;
  }
}

TEST_F(ItemFilterTest, DestroyedTemplateCannotBeMetAndExcludesNothing) {
  engine::GameObject* gone = world->CreateGameObject("Gone");
  auto* goneMoney = gone->AddComponent<MoneyProperty>();
  goneMoney->Cost = 5;
  Refs entry{goneMoney};
  world->Destroy(gone);
  // Destroy takes effect during a step. After it the Ref in the list is still an entry but reads
  // as empty, which is the state the three checks below need.
  Step();
  ASSERT_FALSE(entry[0]);
  Item* money = items["money5"];

  // An entry that lost its template still counts as a demand in the containing and compare lists,
  // so nothing can meet it. In the excluding list it matches nothing, so the money item passes.
  Set(entry, {}, {});
  EXPECT_FALSE(filter->IsPass(*money)) << "containing";
  Set({}, entry, {});
  EXPECT_FALSE(filter->IsPass(*money)) << "compare";
  Set({}, {}, entry);
  EXPECT_TRUE(filter->IsPass(*money)) << "excluding";
}

TEST_F(ItemFilterTest, MissingItemNeverPasses) {
  // The cast gives null the type const Item*, choosing the pointer form of IsPass. The filter's
  // lists are empty here, so it is the missing item itself that causes the refusal.
  EXPECT_FALSE(filter->IsPass(static_cast<const Item*>(nullptr)));
  EXPECT_TRUE(filter->IsPass(items["bare"]));
}

}  // namespace
}  // namespace items_testing
