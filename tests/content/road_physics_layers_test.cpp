// The physics layers from assets/Config/Physics.json: what the shipped file sets up, the one-line refusal
// of a bad file, and that start-up checks the file first and applies it once its Engine exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/game_host.h"
#include "content/physics_content.h"
#include "engine/core/engine.h"
#include "engine/data/data_assets.h"
#include "engine/physics/physics.h"

namespace road_testing {
namespace {

namespace fs = std::filesystem;
using content::PhysicsLayerSettings;
using engine::Physics;
using engine::PhysicsLayers;

const std::string kShippedAssets = std::string(SCRAPYARD_SOURCE_DIR) + "/assets";

// Reads the whole file, whitespace included. A file that cannot be opened gives an empty string
// and no error, so a wrong path shows up later, when the text is used.
std::string ReadText(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every case starts from a new Engine's defaults and from an asset folder of its own.
class PhysicsLayersAssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot = engine::DataAssets::Root();
    // The process id and the test's name go into the folder, so cases running at the same time in
    // separate processes do not write over each other. A process id can come round again, so what
    // an earlier run left behind is removed next.
    dir = (fs::temp_directory_path() / ("scrapyard_road_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    fs::remove_all(dir);
    fs::create_directories(fs::path(dir) / "assets" / "Config");
    engine::DataAssets::SetRoot(Assets());
    // Emptied so that settings loaded under an earlier root cannot answer for the files this case
    // is about to write.
    engine::DataAssets::ClearCache();
    content::RegisterPhysicsDataLoaders();
  }
  void TearDown() override {
    // The mirror of SetUp: drop what came from the temporary folder, put the root back, then
    // delete the files, so later tests in this process see none of it.
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
    fs::remove_all(dir);
  }
  std::string Assets() const { return dir + "/assets"; }
  // The path is relative to this case's asset folder. Subfolders are made as needed, which copying
  // the shipped tree relies on, and an existing file is replaced, so a test can write the same
  // file several times.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((fs::path(Assets()) / path).parent_path());
    std::ofstream(fs::path(Assets()) / path) << text;
  }
  void WritePhysics(const std::string& text) { Write("Config/Physics.json", text); }
  // The other shipped assets, so that only the physics file decides whether start-up goes on.
  void CopyShippedExceptPhysics() {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(kShippedAssets)) {
      if (!e.is_regular_file()) continue;
      const std::string path = fs::relative(e.path(), kShippedAssets).generic_string();
      if (path != "Config/Physics.json") Write(path, ReadText(e.path()));
    }
  }
  // Moves the asset root from the case's own folder to the shipped one for the remainder of the
  // test; TearDown sets it back.
  static const PhysicsLayerSettings& LoadShipped() {
    engine::DataAssets::SetRoot(kShippedAssets);
    const PhysicsLayerSettings* s =
        engine::DataAssets::Load<PhysicsLayerSettings>(PhysicsLayerSettings::Path);
    EXPECT_NE(s, nullptr);
    return *s;
  }
  // An unknown name gives -1, which is what the tests below use to tell that no layers were
  // applied.
  static int Layer(const char* name) { return PhysicsLayers::NameToLayer(name); }

  engine::Engine engine;  // whose settings the layers go to
  std::string previousRoot;
  std::string dir;
};

TEST_F(PhysicsLayersAssetTest, TheShippedLayersLetZonesSeeGiversAndThePlayerButKeepStacksOffTheirCarrier) {
  const PhysicsLayerSettings& s = LoadShipped();
  EXPECT_EQ(PhysicsLayers::NameToLayer("ItemGiver"), -1) << "loading alone changes no setting";
  content::ApplyPhysicsLayers();
  // A layer's number is its place in the file's list, so reordering that list renumbers the
  // layers.
  for (size_t i = 0; i < s.layers.size(); ++i)
    EXPECT_EQ(PhysicsLayers::LayerToName(static_cast<int>(i)), s.layers[i]);
  EXPECT_EQ(Layer("Default"), 0);
  // Above zero rules out both an unknown name (-1) and Default (0). It is an ASSERT because the
  // pair checks below hand these numbers to GetLayersCollide.
  for (const char* name : {"Player", "Item", "ItemGiver", "Zone"}) ASSERT_GT(Layer(name), 0) << name;
  ASSERT_GT(s.sleepSteps, 0) << "the shipped file sets how long loot rests before it sleeps";
  EXPECT_EQ(Physics::sleepSteps(), s.sleepSteps);

  struct Case {
    const char *a, *b;
    bool meet;
    const char* why;
  } cases[] = {
      {"Zone", "ItemGiver", true, "a take zone lists loot and piles"},
      {"Zone", "Player", true, "purchase and upgrade zones recognise the character"},
      {"ItemGiver", "ItemGiver", true, "a bonus part dropped on loot rests on it"},
      {"Item", "Item", true, "the bodies of a physics pile push each other"},
      {"Default", "Item", true, "items rest on the yard's solid scenery"},
      {"Default", "ItemGiver", true, "loot rests on the yard's solid scenery"},
      {"Player", "Default", true, "the character is stopped by walls"},
      {"Player", "Item", false, "its own stack never pushes the character"},
      {"Player", "ItemGiver", false, "the character does not shove loot away"},
      {"Item", "ItemGiver", false, "a carried stack does not knock loot about"},
      {"Item", "Zone", false, "zones never care for single items"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Physics::GetLayersCollide(Layer(c.a), Layer(c.b)), c.meet)
        << c.a << " / " << c.b << ": " << c.why;
    EXPECT_EQ(Physics::GetLayersCollide(Layer(c.b), Layer(c.a)), c.meet) << "symmetric";
  }
}

TEST_F(PhysicsLayersAssetTest, ABadFileIsOneLineNamingTheFieldAndChangesNoSetting) {
  // The first case lists neither Player nor Item, which this pair names, and still expects the
  // error about layers[0]: faults in the layer list are reported before the pairs are looked up in
  // it.
  const std::string pairs = R"("ignoredPairs": [{"a": "Player", "b": "Item"}])";
  auto file = [&](const std::string& layers, const std::string& rest) {
    return "{" + layers + ", " + rest + "}";
  };
  const std::string good = R"("layers": ["Default", "Player", "Item", "ItemGiver"])";
  std::string tooMany = R"("layers": ["Default")";
  // Adds L1 to L32, so with Default in front and ItemGiver behind the list holds 1 + 32 + 1 = 34
  // names. Default is first, no name repeats and ItemGiver is present, so the count is the one
  // thing wrong.
  for (int i = 1; i < 33; ++i) tooMany += ", \"L" + std::to_string(i) + "\"";
  tooMany += ", \"ItemGiver\"]";
  // Misspelt keys such as reasn and ignoredPair must be refused as unknown fields; if they were
  // skipped, a typing slip would silently drop a setting.
  struct Case {
    std::string json;
    std::string expected;  // part of the one error line
  } cases[] = {
      {file(R"("layers": ["Ground", "ItemGiver"])", pairs),
       R"(field "layers[0]": expected "Default", got "Ground")"},
      {file(R"("layers": [])", pairs), R"(field "layers": expected at least one layer)"},
      {file(tooMany, R"("ignoredPairs": [])"), R"(field "layers": expected at most 32 layers, got 34)"},
      {file(R"("layers": ["Default", "Player", "ItemGiver", "Player"])", pairs),
       R"(field "layers[3]": expected a name no other layer has, got "Player", the name of layer 1)"},
      {file(R"("layers": ["Default", "Player", "Item"])", pairs),
       R"(field "layers": expected a layer named "ItemGiver")"},
      {file(R"("layers": ["Default", 7, "ItemGiver"])", pairs),
       R"(field "layers[1]": expected a string, got)"},
      {file(good, R"("ignoredPairs": [{"a": "Player", "b": "Items"}])"),
       R"(field "ignoredPairs[0].b": expected a layer named in "layers", got "Items")"},
      {file(good, R"("ignoredPairs": [{"a": "", "b": "Item"}])"),
       R"(field "ignoredPairs[0].a": expected a layer named in "layers", got "")"},
      {file(good, R"("ignoredPairs": [{"a": "Player"}])"), R"(field "ignoredPairs[0].b": missing)"},
      {file(good, R"("ignoredPairs": [{"a": "Player", "b": "Item", "reasn": "typo"}])"),
       R"(field "ignoredPairs[0].reasn": unknown field)"},
      {"{" + good + "}", R"(field "ignoredPairs": missing)"},
      {file(good, pairs + R"(, "ignoredPair": [])"), R"(field "ignoredPair": unknown field)"},
      {file(good, pairs + R"(, "sleepSteps": 0)"), R"(field "sleepSteps": expected a number from 1 to 100000, got 0)"},
      {file(good, pairs + R"(, "sleepSteps": 2.5)"), R"(field "sleepSteps": expected)"},
  };
  const uint32_t before = PhysicsLayers::GetMask({"Default"});
  const int sleepBefore = Physics::sleepSteps();
  for (const Case& c : cases) {
    // Every case writes to the same path, so the cache must be empty for the load to read the new
    // text.
    engine::DataAssets::ClearCache();
    WritePhysics(c.json);
    try {
      engine::DataAssets::Load<PhysicsLayerSettings>(PhysicsLayerSettings::Path);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const engine::DataError& e) {
      const std::string line = e.what();
      EXPECT_NE(line.find(Assets() + "/Config/Physics.json"), std::string::npos) << line;
      EXPECT_NE(line.find(c.expected), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // Many of the refused files do list Player, so finding it still unknown shows that no name was
    // taken over before the error.
    EXPECT_EQ(PhysicsLayers::NameToLayer("Player"), -1);
    EXPECT_EQ(PhysicsLayers::GetMask({"Default"}), before);
    EXPECT_EQ(Physics::sleepSteps(), sleepBefore);
  }
  // The same shapes are accepted once right: gaps are unnamed layers, a layer may ignore itself.
  engine::DataAssets::ClearCache();
  // The empty name uses up number 1, which puts ItemGiver at 2 and Item at 3. The one ignored pair
  // is therefore 3 with 3, while 2 with 3 still collide.
  WritePhysics(R"({"layers": ["Default", "", "ItemGiver", "Item"],
                   "ignoredPairs": [{"a": "Item", "b": "Item", "reason": "no self contact"}]})");
  const PhysicsLayerSettings* s = engine::DataAssets::Load<PhysicsLayerSettings>(PhysicsLayerSettings::Path);
  ASSERT_NE(s, nullptr);
  content::ApplyPhysicsLayers();
  EXPECT_EQ(Layer("ItemGiver"), 2);
  EXPECT_EQ(PhysicsLayers::LayerToName(1), "");
  EXPECT_FALSE(Physics::GetLayersCollide(3, 3));
  EXPECT_TRUE(Physics::GetLayersCollide(2, 3));
  EXPECT_EQ(Physics::sleepSteps(), sleepBefore) << "a file without sleepSteps keeps the engine's";
  engine::DataAssets::ClearCache();
  WritePhysics(R"({"layers": ["Default", "ItemGiver"], "ignoredPairs": [], "sleepSteps": 40})");
  // No Load comes first here: ApplyPhysicsLayers gets the settings itself, so with an empty cache
  // it picks up the file just written.
  content::ApplyPhysicsLayers();
  EXPECT_EQ(Physics::sleepSteps(), 40);
}

TEST_F(PhysicsLayersAssetTest, StartUpStopsOnAMissingOrBadFileAndOnlyChecksIt) {
  CopyShippedExceptPhysics();
  try {
    // This test has three starts: no file, then a well-formed file without ItemGiver, then the
    // shipped text. The cache is cleared in between so that each one reads the disk.
    content::LoadDataAssets();
    ADD_FAILURE() << "started without Config/Physics.json";
  } catch (const engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Config/Physics.json: cannot open file"), std::string::npos)
        << e.what();
  }
  engine::DataAssets::ClearCache();
  WritePhysics(R"({"layers": ["Default"], "ignoredPairs": []})");
  EXPECT_THROW(content::LoadDataAssets(), engine::DataError) << "the game needs its giver layer";
  engine::DataAssets::ClearCache();
  WritePhysics(ReadText(fs::path(kShippedAssets) / "Config/Physics.json"));
  EXPECT_NO_THROW(content::LoadDataAssets());
  EXPECT_EQ(Layer("ItemGiver"), -1) << "start-up applies the layers with its Engine, not while loading";
}

// The host is what the app, the driver and the end-to-end tests start the game through.
class PhysicsLayersHostTest : public PhysicsLayersAssetTest {
 protected:
  // Start reports failure through its result and the text in error. Saves go into the case's
  // temporary folder, so the run starts without stored progress and TearDown deletes them.
  bool StartHost(content::GameHost& host, std::string* error) {
    content::HostConfig config;
    config.saveDir = dir + "/save";
    config.assetDir = Assets();
    return host.Start(config, error);
  }
};

TEST_F(PhysicsLayersHostTest, TheHostAppliesTheShippedLayersOnceItsEngineExists) {
  CopyShippedExceptPhysics();
  WritePhysics(ReadText(fs::path(kShippedAssets) / "Config/Physics.json"));
  content::GameHost host;
  std::string error;
  ASSERT_TRUE(StartHost(host, &error)) << error;
  EXPECT_GT(Layer("ItemGiver"), 0);
  EXPECT_FALSE(Physics::GetLayersCollide(Layer("Player"), Layer("Item")));
  host.StepFrames(3);
  host.Shutdown();
}

TEST_F(PhysicsLayersHostTest, ABadFileStopsTheHostWithOneLineAndAppliesNothing) {
  CopyShippedExceptPhysics();
  // ItemGiver is listed, so the required layer is there; the fault is Zone, which the pair names
  // but the list lacks.
  WritePhysics(R"({"layers": ["Default", "ItemGiver"], "ignoredPairs": [{"a": "ItemGiver", "b": "Zone"}]})");
  content::GameHost host;
  std::string error;
  EXPECT_FALSE(StartHost(host, &error));
  EXPECT_FALSE(host.running());
  EXPECT_NE(error.find("Config/Physics.json"), std::string::npos) << error;
  EXPECT_NE(error.find(R"(field "ignoredPairs[0].b": expected a layer named in "layers", got "Zone")"),
            std::string::npos)
      << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(Layer("ItemGiver"), -1);
}

}  // namespace
}  // namespace road_testing
