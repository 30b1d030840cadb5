// The option catalogues: their unlock flags in the preference store, the shipped catalogues and the
// loader's errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "content/options_content.h"
#include "engine/data/data_assets.h"
#include "fixture.h"
#include "game/customization/option_data.h"

namespace {

namespace fs = std::filesystem;
using namespace Core::CollectableItems::Items::Factorys;

class OptionFlagTest : public testing_support::GameTest {};

// Each kind stores under its own prefix followed straight by the id.
TEST_F(OptionFlagTest, EachKindStoresUnderItsPrefixAndId) {
  // The options are held by their shared base type, so one loop runs the same checks on all five
  // kinds.
  struct Case {
    std::shared_ptr<UnlockableOptionData> option;
    const char* key;
  } cases[] = {
      {std::make_shared<CarMaterialData>(), "CarMaterialDetailKey3"},
      {std::make_shared<GlassColorData>(), "GlassColorDetailKey3"},
      {std::make_shared<SpoilerData>(), "SpoilerDetailKey3"},
      {std::make_shared<WheelData>(), "WheelDetailKey3"},
      {std::make_shared<PlayerMaterialData>(), "PlayerMaterialDetailKey3"},
  };
  for (Case& c : cases) {
    // The id is part of the key, so it has to be set before the first read or write of the flag.
    c.option->_id = 3;
    EXPECT_FALSE(c.option->IsOpened()) << c.key;
    c.option->SetIsOpened(true);
    // The default of -1 tells a key that was not written from one that holds 0.
    EXPECT_EQ(store.GetInt(c.key, -1), 1) << c.key;
    EXPECT_EQ(c.option->SaveKey(), c.key);
  }
}

// What the first read of a run makes of the authored flag and the stored value.
TEST_F(OptionFlagTest, FirstReadCombinesAuthoredFlagAndStoredValue) {
  // The expected result is the authored flag or a stored int above 0: 5 opens, 0 and -1 do not,
  // and an authored open option stays open over a stored 0. A value stored as a float or a string
  // counts as no int at all.
  struct Case {
    const char* what;
    bool authored;
    int storedKind;  // 0 none, 1 int, 2 float, 3 string
    // Used for kind 1 only; the float and string rows write 1.f and "1" whatever stands here.
    int storedInt;
    bool expected;
  } cases[] = {
      {"fresh store, locked", false, 0, 0, false},
      {"fresh store, authored open", true, 0, 0, true},
      {"stored 1", false, 1, 1, true},
      {"stored 5", false, 1, 5, true},
      {"stored 0", false, 1, 0, false},
      {"stored -1", false, 1, -1, false},
      {"stored as a float", false, 2, 1, false},
      {"stored as a string", false, 3, 1, false},
      {"authored open, stored 0", true, 1, 0, true},
  };
  for (const Case& c : cases) {
    // Each row needs an empty store and a new option, since an option keeps the answer of its
    // first read.
    store.DeleteAll();
    WheelData w;
    w._id = 7;
    // Set before IsOpened, which combines this flag with the store on the first read.
    w.SetAuthoredOpened(c.authored);
    if (c.storedKind == 1) store.SetInt("WheelDetailKey7", c.storedInt);
    if (c.storedKind == 2) store.SetFloat("WheelDetailKey7", 1.f);
    if (c.storedKind == 3) store.SetString("WheelDetailKey7", "1");
    EXPECT_EQ(w.IsOpened(), c.expected) << c.what;
  }
}

TEST_F(OptionFlagTest, TheStoreIsReadOnceARun) {
  SpoilerData s;
  s._id = 1;
  EXPECT_FALSE(s.IsOpened());
  store.SetInt("SpoilerDetailKey1", 1);  // changed behind the option's back
  EXPECT_FALSE(s.IsOpened());
  // A second object with the same id stands for the next run: it has read nothing yet, so it picks
  // up the 1 that the first object ignored.
  SpoilerData nextRun;
  nextRun._id = 1;
  EXPECT_TRUE(nextRun.IsOpened());
}

// The value 9 serves as a marker, because a written flag is either 1 or 0. It survives the
// repeated true and is replaced by 0 once the flag really changes.
TEST_F(OptionFlagTest, OnlyAChangeIsWritten) {
  CarMaterialData paint;
  paint._id = 2;
  paint.SetIsOpened(true);
  EXPECT_EQ(store.GetInt("CarMaterialDetailKey2", -1), 1);
  // Had the second write reached the store, the key would hold 1 again.
  store.SetInt("CarMaterialDetailKey2", 9);
  paint.SetIsOpened(true);
  EXPECT_EQ(store.GetInt("CarMaterialDetailKey2", -1), 9);
  paint.SetIsOpened(false);
  EXPECT_EQ(store.GetInt("CarMaterialDetailKey2", -1), 0);
  EXPECT_FALSE(paint.IsOpened());
}

// Writing false does reach the store as 0, but that lasts for the current run only: the next
// object starts from its authored flag, and a stored 0 does not take that away.
TEST_F(OptionFlagTest, AuthoredOpenComesBackOpenAfterBeingWrittenLocked) {
  GlassColorData glass;
  glass._id = 0;
  glass.SetAuthoredOpened(true);
  EXPECT_TRUE(glass.IsOpened());
  glass.SetIsOpened(false);
  EXPECT_EQ(store.GetInt("GlassColorDetailKey0", -1), 0);
  GlassColorData nextRun;
  nextRun._id = 0;
  nextRun.SetAuthoredOpened(true);
  EXPECT_TRUE(nextRun.IsOpened());
}

// --- catalogues -------------------------------------------------------------------------------------------

class OptionCatalogueTest : public testing_support::GameTest {
 protected:
  // The root is remembered before a test can change it, and the cache is emptied so that no
  // catalogue loaded under another root is handed out. The loaders are registered before the tests
  // ask for a catalogue.
  void SetUp() override {
    GameTest::SetUp();
    previousRoot = engine::DataAssets::Root();
    engine::DataAssets::ClearCache();
    content::RegisterOptionDataLoaders();
  }
  // Undoes the shared state of DataAssets, which outlives the fixture: first the cached
  // catalogues, then the root. The folder is deleted once the root no longer points at it.
  void TearDown() override {
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
    if (!dir.empty()) fs::remove_all(dir);
    GameTest::TearDown();
  }
  // Points the loader at an empty folder of this test's own. The process id and the test's name
  // are in the folder's name, so tests running side by side do not overwrite each other's files.
  void UseTempRoot() {
    dir = (fs::temp_directory_path() / ("scrapyard_options_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    // A run that broke off may have left files under the same name.
    fs::remove_all(dir);
    fs::create_directories(fs::path(dir) / "Data" / "Options");
    engine::DataAssets::SetRoot(dir);
  }
  // Call UseTempRoot first, since it sets dir and creates the folders. The stream is a temporary
  // that closes at the end of the statement, so the text is on disk before the next Load.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(fs::path(dir) / "Data" / "Options" / file) << text;
  }
  std::string previousRoot;
  // Stays empty unless UseTempRoot ran, which is how TearDown knows whether there is a folder to
  // delete.
  std::string dir;
};

// Checks one catalogue option by option and then its mix. The counts overlap: byVideo takes in
// options that are already open, while paid holds the locked ones without a video. An open option
// that also has a video therefore adds to open and byVideo but not to locked or paid.
template <class T>
void ExpectCatalogue(const OptionCatalogue<T>& c, size_t atLeast, const char* kind) {
  EXPECT_GE(c.options.size(), atLeast) << kind;
  std::set<int> ids;
  int open = 0, locked = 0, byVideo = 0, paid = 0;
  for (const auto& o : c.options) {
    // The insert reports false for an id already in the set, which would mean two options sharing
    // one stored flag.
    EXPECT_TRUE(ids.insert(o->Id()).second) << kind << " id " << o->Id();
    EXPECT_FALSE(o->Icon().sprite.empty()) << kind << " " << o->Name();
    // A fresh store: only what is authored open is open.
    if (o->IsOpened()) ++open;
    else ++locked;
    if (o->CanAdsOpen()) ++byVideo;
    // A locked option with no video can be had for money only, so it needs a price above 0; one
    // with a video may cost nothing.
    if (!o->IsOpened() && !o->CanAdsOpen()) {
      ++paid;
      EXPECT_GT(o->Cost(), 0) << kind << " " << o->Name() << " is locked and free";
    }
  }
  EXPECT_GE(open, 1) << kind << ": a new player needs one to start with";
  EXPECT_GE(locked, 2) << kind;
  EXPECT_GE(byVideo, 1) << kind;
  EXPECT_GE(paid, 1) << kind;
}

TEST_F(OptionCatalogueTest, ShippedCataloguesHaveEnoughOfEachKind) {
  // The path is built from the source folder, so the test does not depend on the directory it is
  // started in.
  engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
  // Stops here if a catalogue fails to load, as the checks below all read loaded ones.
  ASSERT_NO_THROW(content::RequireOptionData());
  ExpectCatalogue(content::CarMaterials(), 6, "paints");
  ExpectCatalogue(content::GlassColors(), 4, "glass");
  ExpectCatalogue(content::Spoilers(), 4, "spoilers");
  ExpectCatalogue(content::Wheels(), 4, "wheels");
  ExpectCatalogue(content::PlayerMaterials(), 6, "skins");
  for (const auto& p : content::CarMaterials().options) {
    ASSERT_NE(p->Material(), nullptr);
    EXPECT_EQ(p->Material()->color, p->Color());
  }
  for (const auto& g : content::GlassColors().options)
    EXPECT_EQ(g->Material()->mode, engine::MaterialMode::Transparent) << g->Name();
  for (const auto& w : content::Wheels().options) EXPECT_FALSE(w->Template().empty()) << w->Name();
  // Material slots are numbered from 1, and MaterialAt gives the address of the slot, hence the
  // dereference.
  for (const auto& s : content::PlayerMaterials().options)
    for (int i = 1; i <= PlayerMaterialData::kMaterialCount; ++i) EXPECT_NE(*s->MaterialAt(i), nullptr) << s->Name();
  // Loaded once: the same option objects every time, so their unlock state lasts the run.
  EXPECT_EQ(&content::Wheels(), &content::Wheels());
}

TEST_F(OptionCatalogueTest, BadCataloguesNameFileAndField) {
  UseTempRoot();
  // The fields that the first rows share, without id and template. Rows with a fault among these
  // fields write their JSON out in full.
  const std::string good =
      R"("name": "A", "cost": 10, "isDefault": false, "isOpened": false, "canMoneyOpen": true, "canAdsOpen": false,
         "icon": {"sprite": "wheel", "color": [1, 1, 1, 1]}, "addedCost": 5)";
  struct Case {
    const char* what;
    std::string json;
    // The path the error must give, with the option's index from 0. A repeated id is reported at
    // its second use, hence options[1].id.
    const char* field;
    const char* says;
  } cases[] = {
      {"duplicate id",
       R"({"options": [{"id": 1, )" + good + R"(, "template": "Prefabs/Details/Wheels/WheelSport"},
                       {"id": 1, )" + good + R"(, "template": "Prefabs/Details/Wheels/WheelSport"}]})",
       "options[1].id", "used twice"},
      {"unknown model", R"({"options": [{"id": 1, )" + good + R"(, "template": "Prefabs/Nope"}]})", "options[0].template",
       "Prefabs/Nope"},
      {"missing cost", R"({"options": [{"id": 1, "name": "A", "isDefault": false, "isOpened": false, "canMoneyOpen": true,
         "canAdsOpen": false, "icon": {"sprite": "wheel", "color": [1, 1, 1, 1]}, "addedCost": 5,
         "template": "Prefabs/Details/Wheels/WheelSport"}]})",
       "options[0].cost", "missing"},
      {"negative added cost",
       R"({"options": [{"id": 1, "name": "A", "cost": 1, "isDefault": false, "isOpened": false, "canMoneyOpen": true,
         "canAdsOpen": false, "icon": {"sprite": "wheel", "color": [1, 1, 1, 1]}, "addedCost": -5,
         "template": "Prefabs/Details/Wheels/WheelSport"}]})",
       "options[0].addedCost", "from 0"},
      {"unknown icon", R"({"options": [{"id": 1, "name": "A", "cost": 1, "isDefault": false, "isOpened": false,
         "canMoneyOpen": true, "canAdsOpen": false, "icon": {"sprite": "smiley", "color": [1, 1, 1, 1]}, "addedCost": 5,
         "template": "Prefabs/Details/Wheels/WheelSport"}]})",
       "options[0].icon.sprite", "smiley"},
      {"empty catalogue", R"({"options": []})", "options", "at least one"},
  };
  for (const Case& c : cases) {
    // All rows write the same file name, so a catalogue cached from one row would answer for the
    // next.
    engine::DataAssets::ClearCache();
    Write("Wheels.json", c.json);
    try {
      engine::DataAssets::Load<WheelCatalogue>(OptionCataloguePaths::Wheels);
      // Reached only when Load did not throw, which means the faulty catalogue was accepted.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("Wheels.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST_F(OptionCatalogueTest, SkinsNeedOneColourPerMeshGroup) {
  UseTempRoot();
  // The option lists two colours, fewer than the groups need, and the error has to point at the
  // list as a whole, not at one entry.
  Write("PlayerMaterials.json", R"({"options": [{"id": 0, "name": "A", "cost": 0, "isDefault": true, "isOpened": true,
      "canMoneyOpen": true, "canAdsOpen": false, "icon": {"sprite": "circle", "color": [1, 1, 1, 1]}, "addedCost": 0,
      "materials": [[1, 0, 0, 1], [0, 1, 0, 1]], "color": [1, 0, 0, 1]}]})");
  try {
    engine::DataAssets::Load<PlayerMaterialCatalogue>(OptionCataloguePaths::PlayerMaterials);
    ADD_FAILURE() << "loaded";
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.field(), "options[0].materials") << e.what();
  }
}

}  // namespace
