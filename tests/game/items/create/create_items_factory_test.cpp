/*
 * Checks how items come out of weighted template lists, from the bare index pick up to the shipped
 * settings. A list of weights and a random draw give an index, the index gives a template, and the
 * template becomes an object in the world. The fixtures build on one another: one counts what is
 * drawn, the next writes settings files to a temporary directory, the last reads the shipped
 * assets. The asset root and cache are shared by the whole process, so the second fixture restores
 * the root and clears the cache around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/content.h"
#include "create_fixture.h"
#include "engine/data/data_assets.h"
#include "engine/physics/physics.h"
#include "game/bootstrap/states.h"

namespace create_testing {
namespace {

namespace fs = std::filesystem;

class ItemsFactoryTest : public CreateWorld {
 protected:
  // Names of the objects `create` makes in `n` calls; each object is checked to be an item.
  template <class F>
  std::map<std::string, int> Draw(int n, F create) {
    std::map<std::string, int> names;
    for (int i = 0; i < n; ++i) {
      Item* item = create();
      if (!item) {
        ++names["<none>"];
        continue;
      }
      ++names[item->gameObject()->name()];
      item->Dispose();
    }
    Step();  // frees the objects
    return names;
  }
};

// For weights {1, 0, 3} the running sums are 1, 1 and 4. A draw of 0.999 is below the first sum
// and gives 0; a draw of 1 is below neither of the first two and gives 2. With no positive weight
// the answer is -1, for an empty list too.
TEST(ItemsFactoryPick, DrawLandsInTheFirstEntryWhoseRunningSumExceedsIt) {
  struct Case {
    std::vector<float> weights;
    float r;
    int expected;
  } cases[] = {
      {{1, 0, 3}, 0.f, 0},
      {{1, 0, 3}, 0.999f, 0},
      {{1, 0, 3}, 1.f, 2},    // the weight-0 entry owns no part of the range
      {{1, 0, 3}, 3.999f, 2},
      {{1, 0, 3}, 4.f, 2},    // the top of the draw's range: the last entry with a weight
      {{2, 5, 0}, 7.f, 1},    // ... even when a weight-0 entry comes after it
      {{0, 1}, 0.f, 1},
      {{0, 0}, 0.f, -1},
      {{}, 0.f, -1},
  };
  for (const Case& c : cases) {
    float sum = 0;
    for (float w : c.weights) sum += w;
    EXPECT_EQ(ItemsFactory::PickIndex(c.weights, sum, c.r), c.expected) << "r = " << c.r << ", sum " << sum;
  }
}

TEST_F(ItemsFactoryTest, WeightsGiveEachTemplateItsShareAndZeroNever) {
  ItemsFactory* factory = RegisterFactory(Settings(0, {}, {}, {{kDetail, 1}, {kWheel, 0}, {kSpoiler, 3}}));
  EXPECT_FLOAT_EQ(factory->DetailsChancesSum(), 4.f);
  const int n = 4000;
  auto names = Draw(n, [&] { return factory->CreateResourceItem({0, 0, 0}); });
  // Uses count because operator[] would add the missing name to the map.
  EXPECT_EQ(names.count("Wheel"), 0u);
  EXPECT_EQ(names.count("<none>"), 0u);
  // Weights 1 and 3 of 4 make 1000 and 3000 expected out of 4000; each may be off by 100, since
  // the draw is random.
  EXPECT_NEAR(names["Detail"], n / 4, n / 40);
  EXPECT_NEAR(names["Spoiler"], n * 3 / 4, n / 40);
}

TEST_F(ItemsFactoryTest, CreatesAtThePointWithNoRotationEachKindFromItsOwnList) {
  ItemsFactory* factory = RegisterFactory(YardSettings());
  const engine::Vector3 at{3, 2, -1};
  // The four items are made while the table is built, and no step runs before the checks, so
  // physics cannot have moved them off the point. Resources and detail loot may each be any of the
  // same three parts.
  struct Case {
    const char* what;
    Item* item;
    std::vector<std::string> allowed;
  } cases[] = {
      {"car", factory->CreateCarItem(at), {"Car"}},
      {"scrap car", factory->CreateScrapCarItem(at), {"ScrapCar"}},
      {"resource", factory->CreateResourceItem(at), {"Detail", "Wheel", "Spoiler"}},
      {"detail loot", factory->CreateDetailLootItem(at), {"Detail", "Wheel", "Spoiler"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.item, nullptr) << c.what;
    const std::string& name = c.item->gameObject()->name();
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), name), c.allowed.end()) << c.what << ": " << name;
    EXPECT_TRUE(engine::Approximately(c.item->Transform().position(), at)) << c.what;
    EXPECT_TRUE(engine::Approximately(engine::Angle(c.item->Transform().rotation(), engine::QuatIdentity()), 0.f))
        << c.what;
  }
}

TEST_F(ItemsFactoryTest, CarChanceSplitsLootBetweenWholeAndScrapCars) {
  struct Case {
    float chance;
    double carShare;
    // As a share of 800 items: 0.04 lets the 0.25 row range from 168 to 232 cars. Chances 0 and 1
    // leave nothing to luck, so they get no tolerance.
    double tolerance;
  } cases[] = {{0.f, 0.0, 0.0}, {1.f, 1.0, 0.0}, {0.25f, 0.25, 0.04}};
  const int n = 800;
  for (const Case& c : cases) {
    ItemsFactory* factory = RegisterFactory(YardSettings(c.chance));
    auto names = Draw(n, [&] { return factory->CreateCarLootItem({0, 0, 0}); });
    // The two kinds must add up to n, which also rules out failed creations, as those are counted
    // under another name.
    EXPECT_EQ(names["Car"] + names["ScrapCar"], n) << "chance " << c.chance;
    EXPECT_NEAR(names["Car"] / double(n), c.carShare, c.tolerance) << "chance " << c.chance;
  }
}

TEST_F(ItemsFactoryTest, CarByIdIsThatEntryAtItsTemplatePoseWhateverItsWeight) {
  // Weight 0: never drawn, still recreated by id (a parked car keeps its model).
  ItemsFactory* factory = RegisterFactory(Settings(0.5f, {{kCar, 0}, {kSpoiler, 2}}, {{kScrapCar, 1}}, {}));
  struct Case {
    int id;
    const char* name;  // nullptr: nothing is created
  } cases[] = {{0, "Car"}, {1, "Spoiler"}, {2, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    Item* item = factory->CreateCarItem(c.id);
    // An id off either end of the list gives null and one log line that names the id.
    if (!c.name) {
      EXPECT_EQ(item, nullptr) << c.id;
      EXPECT_EQ(CountLog("ItemsFactory: no car with id " + std::to_string(c.id)), 1) << c.id;
      continue;
    }
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->gameObject()->name(), c.name);
    EXPECT_TRUE(engine::Approximately(item->Transform().position(), engine::Vec3::zero));
  }
}

TEST_F(ItemsFactoryTest, WeightsSummingToZeroCreateNothingAndSaySoOnce) {
  // Chance 1 sends car loot to the cars list, which is empty; the other two lists have entries but
  // only of weight 0.
  ItemsFactory* factory = RegisterFactory(Settings(1.f, {}, {{kScrapCar, 0}}, {{kDetail, 0}, {kWheel, 0}}));
  const size_t before = world->objects().size();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(factory->CreateResourceItem({0, 0, 0}), nullptr);
    EXPECT_EQ(factory->CreateScrapCarItem({0, 0, 0}), nullptr);
    EXPECT_EQ(factory->CreateCarLootItem({0, 0, 0}), nullptr);  // chance 1, but no cars
  }
  EXPECT_EQ(world->objects().size(), before);
  // Three tries per kind still leave one line each: the message is not repeated for every failed
  // call.
  EXPECT_EQ(CountLog("ItemsFactory: no details to create, their weights in Items/ItemsSpawnSettings sum to 0"), 1);
  EXPECT_EQ(CountLog("ItemsFactory: no scrap cars to create, their weights in Items/ItemsSpawnSettings sum to 0"), 1);
  EXPECT_EQ(CountLog("ItemsFactory: no cars to create, their weights in Items/ItemsSpawnSettings sum to 0"), 1);
}

// --- The settings asset -------------------------------------------------------------------------------

class SpawnSettingsAssetTest : public ItemsFactoryTest {
 protected:
  // The old root is noted before it is changed, so TearDown can put it back. The directory name
  // holds the process id and the test name, which keeps tests running side by side apart. It is
  // emptied first in case an earlier run left files, and the cache is cleared after the root
  // moves, so nothing loaded from the old root is handed out.
  void SetUp() override {
    ItemsFactoryTest::SetUp();
    previousRoot = engine::DataAssets::Root();
    dir = (fs::temp_directory_path() / ("scrapyard_create_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    fs::remove_all(dir);
    fs::create_directories(fs::path(dir) / "Items");
    engine::DataAssets::SetRoot(dir);
    engine::DataAssets::ClearCache();
    content::RegisterItemDataLoaders();
  }
  // Goes back in reverse: the cache is cleared and the root restored before the directory is
  // deleted, so no later load points at a missing place.
  void TearDown() override {
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
    fs::remove_all(dir);
    ItemsFactoryTest::TearDown();
  }
  // Replaces a file already there. The stream is a temporary that closes at the end of the
  // statement, so the text is in the file before the next load.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((fs::path(dir) / path).parent_path());
    std::ofstream(fs::path(dir) / path) << text;
  }
  void WriteSettings(const std::string& text) { Write("Items/ItemsSpawnSettings.json", text); }
  // Numbers come in as text and are pasted in unchecked, so a test can put 1.5 or -1 into the
  // file. The details are fixed at Wheel 2 and Spoiler 0: their sum is 2 and only wheels are ever
  // drawn.
  static std::string SettingsJson(const std::string& carChance, const std::string& scrapChance = "1",
                                  const std::string& scrapTemplate = kScrapCar) {
    return R"({"spawnCarChance": )" + carChance + R"(, "carsSpawnData": [{"template": "Items/Cars/Car", "chance": 1}],
      "scrapCarsSpawnData": [{"template": ")" + scrapTemplate + R"(", "chance": )" + scrapChance + R"(}],
      "detailsSpawnData": [{"template": "Items/Details/Wheel", "chance": 2}, {"template": "Items/Details/Spoiler", "chance": 0}]})";
  }

  std::string previousRoot;
  std::string dir;
};

TEST_F(SpawnSettingsAssetTest, FactoryReadsItsSettingsFromTheAsset) {
  WriteSettings(SettingsJson("0"));
  ItemsFactory factory(assets);
  const ItemsSpawnSettings& s = factory.SpawnSettings();
  ASSERT_EQ(s.CarsSpawnData().size(), 1u);
  EXPECT_EQ(s.CarsSpawnData()[0].Template, kCar);
  ASSERT_EQ(s.DetailsSpawnData().size(), 2u);
  EXPECT_EQ(s.DetailsSpawnData()[1].Template, kSpoiler);
  EXPECT_FLOAT_EQ(factory.DetailsChancesSum(), 2.f);
  // A yard whose loot is scrap cars only is the car chance 0 in its data.
  auto loot = Draw(200, [&] { return factory.CreateCarLootItem({0, 0, 0}); });
  EXPECT_EQ(loot["ScrapCar"], 200);
  auto parts = Draw(50, [&] { return factory.CreateResourceItem({0, 0, 0}); });
  EXPECT_EQ(parts["Wheel"], 50);
}

TEST_F(SpawnSettingsAssetTest, WithoutTheAssetTheFactoryCreatesNothing) {
  // Nothing has been written to the fresh directory, so the load finds no file. The constructor
  // logs that and the factory stays usable, with null for every request below.
  ItemsFactory factory(assets);
  EXPECT_EQ(CountLog("ItemsFactory: no spawn settings at Items/ItemsSpawnSettings, no items can be created"), 1);
  EXPECT_EQ(factory.CreateCarLootItem({0, 0, 0}), nullptr);
  EXPECT_EQ(factory.CreateResourceItem({0, 0, 0}), nullptr);
  EXPECT_EQ(factory.CreateCarItem(0), nullptr);
}

TEST_F(SpawnSettingsAssetTest, ABadFileNamesTheFieldAndWhatWasExpected) {
  // Each row has one fault and is otherwise valid, so the expected text can only come from that
  // field: out of range, negative, unknown template, missing, and misspelt with all real fields
  // present.
  struct Case {
    std::string json;
    std::string expected;  // part of the one error line
  } cases[] = {
      {SettingsJson("1.5"), R"(field "spawnCarChance": expected a number from 0 to 1, got 1.5)"},
      {SettingsJson("0.5", "-1"), R"(field "scrapCarsSpawnData[0].chance": expected a number from 0)"},
      {SettingsJson("0.5", "1", "Items/Cars/Bus"),
       R"(field "scrapCarsSpawnData[0].template": expected an item template ()"},
      {R"({"spawnCarChance": 0.5, "scrapCarsSpawnData": [], "detailsSpawnData": []})",
       R"(field "carsSpawnData": missing)"},
      {R"({"spawnCarChance": 0.5, "carsSpawnData": [], "scrapCarsSpawnData": [], "detailsSpawnData": [],
          "spawnCarChanse": 1})",
       R"(field "spawnCarChanse": unknown field)"},
  };
  for (const Case& c : cases) {
    engine::DataAssets::ClearCache();
    WriteSettings(c.json);
    try {
      engine::DataAssets::Load<ItemsSpawnSettings>(ItemsSpawnSettings::Path);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const engine::DataError& e) {
      const std::string line = e.what();
      EXPECT_NE(line.find(dir + "/Items/ItemsSpawnSettings.json"), std::string::npos) << line;
      EXPECT_NE(line.find(c.expected), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

TEST_F(SpawnSettingsAssetTest, ABadOrMissingSpawnSettingsFileStopsStartUp) {
  // Every shipped asset but the spawn settings.
  const std::filesystem::path shipped = std::string(SCRAPYARD_SOURCE_DIR) + "/assets";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shipped)) {
    if (!entry.is_regular_file()) continue;
    // generic_string gives forward slashes on every platform, which the comparison below relies
    // on.
    const std::string rel = std::filesystem::relative(entry.path(), shipped).generic_string();
    if (rel == "Items/ItemsSpawnSettings.json") continue;
    std::ifstream f(entry.path());
    Write(rel, std::string(std::istreambuf_iterator<char>(f), {}));
  }
  for (const auto& hud : std::filesystem::directory_iterator(std::string(SCRAPYARD_SOURCE_DIR) + "/assets/Hud")) {
    std::ifstream f(hud.path());
    Write("Hud/" + hud.path().filename().string(), std::string(std::istreambuf_iterator<char>(f), {}));
  }

  // The same directory is tried three times: file missing, car chance 2, car chance 0.2. That the
  // last one loads shows that the earlier failures came from the spawn settings alone. The cache
  // is cleared between tries so that each one reads the files again.
  EXPECT_THROW(content::LoadDataAssets(), engine::DataError) << "no spawn settings file";
  engine::DataAssets::ClearCache();
  WriteSettings(SettingsJson("2"));
  EXPECT_THROW(content::LoadDataAssets(), engine::DataError);
  engine::DataAssets::ClearCache();
  WriteSettings(SettingsJson("0.2"));
  EXPECT_NO_THROW(content::LoadDataAssets());
}

// --- The shipped templates and registration -------------------------------------------------------------

class ShippedItemsTest : public SpawnSettingsAssetTest {
 protected:
  // The base has already saved the old root, and its TearDown deletes only its own temporary
  // directory, so the shipped assets stay untouched.
  void SetUp() override {
    SpawnSettingsAssetTest::SetUp();
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    content::LoadDataAssets();
  }
};

TEST_F(ShippedItemsTest, EveryTemplateIsAnItemOfItsKindWithABodyShapeAndAModelSlot) {
  const ItemsSpawnSettings* s = engine::DataAssets::Load<ItemsSpawnSettings>(ItemsSpawnSettings::Path);
  ASSERT_NE(s, nullptr);
  EXPECT_GE(s->SpawnCarChance(), 0.f);
  EXPECT_LE(s->SpawnCarChance(), 1.f);
  struct Kind {
    const std::vector<ItemSpawnData>* list;
    bool (*hasProperty)(const Item&);
  } kinds[] = {
      {&s->CarsSpawnData(), [](const Item& i) { return i.HasProperty<RarityProperty>(); }},
      {&s->ScrapCarsSpawnData(), [](const Item& i) { return i.HasProperty<ScrapCarProperty>(); }},
      {&s->DetailsSpawnData(), [](const Item& i) { return i.HasProperty<DetailTypeProperty>(); }},
  };
  // Money belongs to no kind in the table above, so its path is added by hand to get the shape
  // checks as well.
  std::vector<std::string> paths{kMoney};
  for (const Kind& k : kinds) {
    float sum = 0;
    for (const ItemSpawnData& d : *k.list) {
      sum += d.Chance;
      engine::GameObject* go = world->Instantiate(d.Template);
      ASSERT_NE(go, nullptr) << d.Template;
      Item* item = go->GetComponent<Item>();
      ASSERT_NE(item, nullptr) << d.Template;
      EXPECT_TRUE(k.hasProperty(*item)) << d.Template;
      paths.push_back(d.Template);
    }
    EXPECT_GT(sum, 0.f) << "every kind can be drawn in the shipped yard";
  }
  for (const std::string& path : paths) {
    engine::GameObject* go = world->Instantiate(path);
    ASSERT_NE(go, nullptr) << path;
    Item* item = go->GetComponent<Item>();
    ASSERT_NE(item, nullptr) << path;
    EXPECT_GT(item->Size(), 0.f) << path;
    auto* box = go->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr) << path;
    EXPECT_FALSE(box->isTrigger()) << path << ": loot rests on the ground";
    EXPECT_NEAR(box->bounds().min.y, 0.f, 1e-4f) << path << ": the pivot is the bottom";
    EXPECT_NE(go->transform().Find("Model"), nullptr) << path;
  }
  // Needs no null checks, as the loop above has asserted that this path gives an object with an
  // Item.
  Item* money = world->Instantiate(kMoney)->GetComponent<Item>();
  EXPECT_TRUE(money->HasProperty<MoneyProperty>());
  const auto* wheel = world->Instantiate(kWheel)->GetComponent<Item>()->GetProperty<DetailTypeProperty>();
  const auto* spoiler = world->Instantiate(kSpoiler)->GetComponent<Item>()->GetProperty<DetailTypeProperty>();
  EXPECT_EQ(wheel->Type(), DetailType::WHEEL);
  EXPECT_EQ(spoiler->Type(), DetailType::SPOILER);
}

TEST_F(ShippedItemsTest, StartUpRegistersBothFactoriesWithTheShippedSettings) {
  // Empties the registry, so both factories found below can only have been put there by the
  // BootstrapState constructor.
  services().Reset();
  Assets::Core::Infrastructure::States::BootstrapState bootstrap(nullptr, services());
  auto* items = dynamic_cast<ItemsFactory*>(services().Single<IItemsFactory>());
  ASSERT_NE(items, nullptr);
  ASSERT_NE(dynamic_cast<MoneyFactory*>(services().Single<IMoneyFactory>()), nullptr);
  EXPECT_GT(items->ScrapCarsChancesSum(), 0.f) << "the shipped settings were loaded";
  Item* money = services().Single<IMoneyFactory>()->CreateMoneyItem({0, 0, 0}, 25);
  ASSERT_NE(money, nullptr);
  EXPECT_EQ(money->GetProperty<MoneyProperty>()->Cost, 25);
}

}  // namespace
}  // namespace create_testing
