// The detail catalogue: what it loads from its four folders, and how a lookup builds a fresh detail.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <vector>

#include "game/garage/model/garage_service.h"
#include "game/garage/viewers/detail_viewers.h"
#include "garage_fixture.h"

namespace garage_testing {
namespace {

namespace fs = std::filesystem;
using Assets::Core::Cars::DetailData;
using Assets::Core::Cars::DetailType;

// Writes its own catalogue files into a temporary assets folder.
class CatalogueFilesTest : public CatalogueWorld {
 protected:
  // The root moves to a private folder only after the base setup. The process id in its name keeps
  // test processes running side by side apart, and removing the folder first drops files left by
  // an earlier run with the same id. The cache is cleared because the root has changed.
  void SetUp() override {
    CatalogueWorld::SetUp();
    dir = (fs::temp_directory_path() / ("scrapyard_catalogue_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    engine::DataAssets::SetRoot(dir);
    engine::DataAssets::ClearCache();
  }
  void TearDown() override {
    fs::remove_all(dir);
    CatalogueWorld::TearDown();
  }
  // The path is relative to the temporary root, and missing parent folders are created. The stream
  // is a temporary, so the file is flushed and closed when the statement ends, before a service
  // reads it. Strings go into the JSON unescaped, so they must hold no quotes or backslashes.
  void Write(const std::string& path, int id, const std::string& templ, const std::string& type = "Wheel") {
    fs::create_directories((fs::path(dir) / path).parent_path());
    std::ofstream(fs::path(dir) / path) << "{\"id\": " << id << ", \"sprite\": \"wheel\", \"template\": \"" << templ
                                        << "\", \"type\": \"" << type << "\", \"countAvailable\": 2}";
  }
  // Call this after the catalogue files are written, so that the new service has them to read.
  DetailService Fresh() { return DetailService(factory, assets); }
  std::string dir;
};

constexpr const char* kWheel = "Prefabs/Details/Wheels/WheelSimple";
constexpr const char* kSpoiler = "Prefabs/Details/Spoilers/SpoilerSimple";

TEST_F(CatalogueFilesTest, FirstEntryOfAnIdWinsAndEveryLookupIsANewObject) {
  // File-name order is the provider's order.
  Write("Data/Details/Wheels/a.json", 3, kWheel);
  // The second entry has the same id but a spoiler template. If it were the one used, the wheel
  // lookups below would come back null.
  Write("Data/Details/Wheels/b.json", 3, kSpoiler);
  DetailService s = Fresh();
  // A repeated id is not dropped from the list; it is only passed over by the lookup.
  ASSERT_EQ(s.Wheels().size(), 2u);
  auto* first = s.GetWheel(3);
  auto* second = s.GetWheel(3);
  ASSERT_TRUE(first && second) << "entry a (a wheel template) is the one used";
  EXPECT_NE(first, second);
  EXPECT_NE(first->gameObject(), second->gameObject());
  // A detail comes back without a parent, so placing it is left to the caller.
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_EQ(s.GetWheel(4), nullptr);
}

TEST_F(CatalogueFilesTest, TheFolderDecidesTheKindAndAWrongTemplateGivesNothing) {
  // A door entry whose template carries a wheel: asking the doors gives none, and leaves no object.
  Write("Data/Details/Doors/d.json", 0, kWheel, "Door");
  // The type field here contradicts the folder on purpose: the entry must be found as a hood and
  // must not show up among the spoilers.
  Write("Data/Details/Hoods/h.json", 0, "Prefabs/Details/Hoods/HoodSimple", "Spoiler");
  DetailService s = Fresh();
  const size_t before = world->objects().size();
  EXPECT_EQ(s.GetDoor(0), nullptr);
  // The frame lets a destruction requested during the failed lookup take effect before the objects
  // are counted again.
  Step();
  EXPECT_EQ(world->objects().size(), before);
  EXPECT_NE(s.GetHood(0), nullptr) << "the entry's own type is not consulted";
  EXPECT_TRUE(s.Spoilers().empty());
  EXPECT_EQ(s.GetSpoiler(0), nullptr) << "an empty folder finds nothing";
}

TEST_F(CatalogueFilesTest, ABadEntryNamesItsFileAndField) {
  struct Case {
    std::string json, field;
  };
  // Each entry has one bad value and is otherwise well formed: a template path that does not
  // exist, an unknown type name and a negative id. The field named in the error can therefore only
  // be the one under test.
  const Case cases[] = {
      {R"({"id": 0, "sprite": "s", "template": "Prefabs/Nope", "type": "Wheel", "countAvailable": 0})", "template"},
      {R"({"id": 0, "sprite": "s", "template": "Prefabs/Details/Wheels/WheelSimple", "type": "Tyre", "countAvailable": 0})", "type"},
      {R"({"id": -1, "sprite": "s", "template": "Prefabs/Details/Wheels/WheelSimple", "type": "Wheel", "countAvailable": 0})", "id"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Load takes the path without its extension, while the file on disk needs .json. The running
    // number gives each case its own path, bad0 to bad2, so no case can meet an earlier one's
    // data.
    const std::string path = "Data/Details/Wheels/bad" + std::to_string(n++);
    fs::create_directories(fs::path(dir) / "Data/Details/Wheels");
    std::ofstream(fs::path(dir) / (path + ".json")) << c.json;
    try {
      engine::DataAssets::Load<DetailData>(path);
      // Reached only when Load did not throw. ADD_FAILURE records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field);
      EXPECT_NE(std::string(e.what()).find(path + ".json"), std::string::npos) << e.what();
    }
  }
}

TEST_F(CatalogueWorld, TheShippedCatalogueHasId0OfEveryKindTheCarAsksFor) {
  EXPECT_NE(details->GetWheel(0), nullptr);
  EXPECT_NE(details->GetDoor(0), nullptr);
  EXPECT_NE(details->GetHood(0), nullptr);
  EXPECT_NE(details->GetSpoiler(0), nullptr);
  EXPECT_NE(factory->CreateSpoiler(), nullptr);
  EXPECT_NE(factory->CreateCar(), nullptr);
  // Lookups go by folder and ignore the type field, so a wrong type in the shipped data would not
  // make them fail. These loops check the field itself for wheels and doors.
  for (const auto* d : details->Wheels()) EXPECT_EQ(d->Type(), DetailType::Wheel);
  for (const auto* d : details->Doors()) EXPECT_EQ(d->Type(), DetailType::Door);
}

}  // namespace
}  // namespace garage_testing

namespace garage_testing {
namespace {

// The yard's cars of one model are built from one set of part meshes, and each car still shows its
// own damage: a door broken on one car and whole on another, with both cars' doors showing theirs.
TEST_F(CatalogueWorld, YardCarsOfAModelShareTheirPartMeshesAndEachShowsItsOwnDamage) {
  using Assets::Core::Cars::DoorViewer;
  std::vector<DoorViewer*> doors;  // the left door of every car made
  bool sawBroken = false, sawWhole = false;
  // The loop stops once both states have been seen and tries at most 39 seeds. The cars stay in
  // the world, because their doors are compared with each other afterwards.
  for (uint64_t seed = 1; seed < 40 && !(sawBroken && sawWhole); ++seed) {
    // The seed must be set before the car is instantiated, because the damage is drawn while the
    // car is being built. Fixed seeds make the run repeatable.
    engine::Random::InitState(seed);
    engine::GameObject* car = world->Instantiate(content::kCarTemplates[0]);
    ASSERT_NE(car, nullptr);
    std::vector<DoorViewer*> viewers;
    car->GetComponentsInChildren(viewers);
    ASSERT_EQ(viewers.size(), 2u);
    // The order of the two viewers is not relied on: if the first is not the left door, the second
    // is taken.
    DoorViewer* left = viewers[0]->_side == Assets::Core::Cars::DetailSide::Left ? viewers[0] : viewers[1];
    (left->IsBroken() ? sawBroken : sawWhole) = true;
    doors.push_back(left);
  }
  ASSERT_TRUE(sawBroken && sawWhole) << "some car with a broken left door and some with a whole one";
  for (DoorViewer* d : doors) {
    // This compares the mesh handles, not their contents, so an equal copy made for each car would
    // fail. In this viewer index 0 is the broken mesh and index 1 the whole one.
    EXPECT_EQ(d->meshes[0], doors.front()->meshes[0]) << "one broken door mesh for the model";
    EXPECT_EQ(d->meshes[1], doors.front()->meshes[1]) << "one whole door mesh for the model";
    EXPECT_NE(d->meshes[0], d->meshes[1]);
    EXPECT_EQ(d->meshFilter->mesh, d->meshes[d->IsBroken() ? 0 : 1]) << "each car shows its own door";
  }
}

TEST_F(CatalogueWorld, TheGarageServiceLogsEachSaveAndLoadOfTheRegistry) {
  using Assets::Core::Cars::GarageService;
  using Assets::Core::Infrastructure::Services::SaveLoadService;
  // The registry is declared first, so it is destroyed after the service that was given its
  // address.
  SaveLoadService registry;
  GarageService service(nullptr, factory, &registry);
  // Constructing the service is enough to register it; the test makes no separate call for that.
  EXPECT_EQ(registry.ParticipantCount(), 1u);
  registry.Save();
  registry.Load();
  registry.Save();
  std::vector<std::string> lines;
  // Other systems may write to the same log, so only lines that mention the garage are compared,
  // in the order they were written.
  for (const std::string& l : log.lines())
    if (l.find("garage") != std::string::npos) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{"Save garage service", "Load garage service", "Save garage service"}));
}

}  // namespace
}  // namespace garage_testing
