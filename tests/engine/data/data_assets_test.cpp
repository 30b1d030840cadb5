/*
 * Loads JSON assets from real files: each test writes text under a temporary root, asks DataAssets
 * for it by a path without the .json ending, and checks the struct, the null result or the
 * DataError that comes back. Registered loader functions turn a JsonNode into a struct, so one bad
 * value in an otherwise good document comes out as one exact message. Root, cache and
 * registrations are static state that outlives a test. The fixture therefore sets all three up
 * before each test, and afterwards clears the cache and restores the root, while a replaced loader
 * stays until the next SetUp registers the usual one again.
 */
#include "engine/data/data_assets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace data_test {
// Sits in a named namespace outside engine because the missing-loader test expects the qualified
// name data_test::Unregistered in the message. It must stay without a registered loader.
struct Unregistered {
  int value = 0;
};
}  // namespace data_test

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Weight {
  std::string id;
  int weight = 0;
};

// The type itself does not keep min at or below max; LoadSettings checks that after reading both.
struct Delay {
  float min = 0;
  float max = 0;
};

// Touches every reader once, so each kind of bad value has a field to land in.
struct Settings {
  std::string name;
  int seed = 0;
  int count = 0;
  float chance = 0;
  float ratio = 0;
  bool enabled = false;
  std::array<float, 3> spawn{};
  Delay delay;
  std::vector<Weight> weights;
  std::vector<int> levels;
  // A vector of pairs rather than a map, so the order in which Keys() hands out the names stays
  // visible to the test.
  std::vector<std::pair<std::string, int>> prices;
  int limit = 0;
  float speed = 0;
  bool loop = false;
  std::string label;
};

// Reads field by field and stops at the first throw, so a test document should break one thing
// only. These calls are the only place that lists the valid names: a new field in the test
// document needs a reader here, or loading fails with "unknown field".
Settings LoadSettings(const JsonNode& n) {
  Settings s;
  s.name = n.String("name");
  s.seed = n.Int("seed");
  s.count = n.IntIn("count", 1, 10);
  s.chance = n.FloatIn("chance", 0, 1);
  // Neither bound has an exact binary form. 0.7f is slightly below the double 0.7, so the good
  // file's 0.7 passes only if the check allows for rounding to float, while 0.70001 must still
  // fail.
  s.ratio = n.FloatIn("ratio", 0.1f, 0.7f);
  s.enabled = n.Bool("enabled");
  s.spawn = n.Vec3("spawn");
  const JsonNode delay = n.Object("delay");
  s.delay = {delay.Float("min"), delay.Float("max")};
  // Fails on the child node, not on n, so the path comes out as "delay.min". With min 3 and max 2
  // the message names that field.
  if (s.delay.min > s.delay.max) delay.Fail("min", "expected at most delay.max");
  for (const JsonNode& w : n.Array("weights")) s.weights.push_back({w.String("id"), w.Int("weight")});
  // An empty array passes the Array reader, so the loader has to refuse it. The array as a whole
  // is at fault, hence the path "weights" without an index.
  if (s.weights.empty()) n.Fail("weights", "expected at least one entry");
  // The elements are bare numbers with no field name, so the As reader takes the node itself and
  // an error is placed by index, as in "levels[0]".
  for (const JsonNode& level : n.Array("levels")) s.levels.push_back(level.AsIntIn(1, 100));
  const JsonNode prices = n.Object("prices");
  // The names here are data, not fixed fields. Reading each one as a field of the prices node
  // gives errors such as "prices.b" and leaves no key to be reported as unknown.
  for (const std::string& key : prices.Keys()) s.prices.emplace_back(key, prices.Int(key));
  // These four defaults differ from the member initialisers (7 against 0, 1.5 against 0, true
  // against false, "none" against empty), so a test can tell a supplied default from a member that
  // was never set.
  s.limit = n.IntOr("limit", 7);
  s.speed = n.FloatOr("speed", 1.5f);
  s.loop = n.BoolOr("loop", true);
  s.label = n.StringOr("label", "none");
  return s;
}

struct Named {
  std::string name;
};

Named LoadNamed(const JsonNode& n) { return {n.String("name")}; }

// The valid base document. It leaves out the four optional fields and puts some values right on
// their bounds: levels 1 and 100, ratio 0.7. Each call parses afresh, so a change made by one case
// cannot reach another.
json GoodSettings() {
  return json::parse(R"({
    "name": "yard", "seed": -12, "count": 3.0, "chance": 0.25, "ratio": 0.7, "enabled": false,
    "spawn": [1, 2.5, -3],
    "delay": {"min": 0.5, "max": 2},
    "weights": [{"id": "bolt", "weight": 5}, {"id": "nut", "weight": 1}, {"id": "gear", "weight": 2}],
    "levels": [1, 2, 50, 100],
    "prices": {"b": 20, "a": 10}
  })");
}

// Applies one change and writes the document out again. The result is always well-formed JSON, so
// an error from it comes from reading the fields; the syntax cases need hand-written text instead.
std::string Mutated(const std::function<void(json&)>& change) {
  json doc = GoodSettings();
  change(doc);
  return doc.dump(2);
}

class DataAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = DataAssets::Root();
    // The process id keeps test processes running at the same time apart, and the test name keeps
    // tests within one process apart.
    dir_ = (fs::temp_directory_path() /
            ("scrapyard_data_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    // A run that died before TearDown may have left a folder of the same name, and stale files in
    // it would break the missing-file and folder-listing tests.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    DataAssets::SetRoot(dir_);
    DataAssets::ClearCache();
    // Repeated for every test because some tests register a different loader for Named.
    DataAssets::RegisterLoader<Settings>(LoadSettings);
    DataAssets::RegisterLoader<Named>(LoadNamed);
  }

  void TearDown() override {
    DataAssets::ClearCache();
    DataAssets::SetRoot(savedRoot_);
    fs::remove_all(dir_);
  }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path file = fs::path(dir_) / relative;
    fs::create_directories(file.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the text is on
    // disk before the caller loads it. Opening also truncates, which lets a test replace a file by
    // writing it again.
    std::ofstream(file, std::ios::binary) << text;
  }

  // Returns the message of the DataError. A load that succeeds, or gives null for a missing file,
  // returns the marker text below, which matches no expected message. Other exceptions pass
  // through and fail the test.
  template <class T = Settings>
  std::string LoadError(const std::string& path) {
    try {
      DataAssets::Load<T>(path);
    } catch (const DataError& e) {
      return e.what();
    }
    return "<loaded without error>";
  }

  // Has no slash at the end, so expected messages add "/Bad.json" and the like themselves.
  std::string dir_;
  std::string savedRoot_;
};

TEST_F(DataAssetsTest, GoodFileFillsEveryField) {
  Write("Config/Good.json", GoodSettings().dump(2));
  const Settings* s = DataAssets::Load<Settings>("Config/Good");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "yard");
  EXPECT_EQ(s->seed, -12);
  EXPECT_EQ(s->count, 3);  // written as 3.0
  EXPECT_FLOAT_EQ(s->chance, 0.25f);
  EXPECT_FLOAT_EQ(s->ratio, 0.7f);  // exactly on a float bound
  EXPECT_FALSE(s->enabled);
  EXPECT_THAT(s->spawn, ::testing::ElementsAre(1.0f, 2.5f, -3.0f));
  EXPECT_FLOAT_EQ(s->delay.min, 0.5f);
  EXPECT_FLOAT_EQ(s->delay.max, 2.0f);
  ASSERT_EQ(s->weights.size(), 3u);
  EXPECT_EQ(s->weights[2].id, "gear");
  EXPECT_EQ(s->weights[2].weight, 2);
  EXPECT_THAT(s->levels, ::testing::ElementsAre(1, 2, 50, 100));
  using P = std::pair<std::string, int>;
  // The literal in GoodSettings lists b first, but json objects keep their keys sorted, so the
  // file on disk already has a before b.
  EXPECT_THAT(s->prices, ::testing::ElementsAre(P{"a", 10}, P{"b", 20}));
  // Absent optional fields take the loader's defaults.
  EXPECT_EQ(s->limit, 7);
  EXPECT_FLOAT_EQ(s->speed, 1.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->label, "none");
}

// Each value differs from its default, so a reader that ignored the file would be noticed. The
// label also takes a non-ASCII character through writing and reading.
TEST_F(DataAssetsTest, PresentOptionalFieldsOverrideDefaults) {
  Write("Opt.json", Mutated([](json& j) {
          j["limit"] = 9;
          j["speed"] = 0.75;
          j["loop"] = false;
          j["label"] = "Tür";
        }));
  const Settings* s = DataAssets::Load<Settings>("Opt");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->limit, 9);
  EXPECT_FLOAT_EQ(s->speed, 0.75f);
  EXPECT_FALSE(s->loop);
  EXPECT_EQ(s->label, "Tür");
}

TEST_F(DataAssetsTest, BadFilesStopWithOneLineNamingFileAndField) {
  struct Case {
    const char* name;
    std::string text;
    const char* tail;  // what follows "<file>: "
  };
  const Case cases[] = {
      // Syntax: positions are 1-based lines and characters of the text as written.
      {"missing_comma", "{\n  \"name\": \"a\",\n  \"count\": 3\n  \"chance\": 0.5\n}",
       "line 4, column 10: syntax error: unexpected string literal; expected '}'"},
      {"trailing_comma", "{\"a\": 1,}", "line 1, column 9: syntax error: unexpected '}'; expected string literal"},
      {"empty", "", "line 1, column 1: syntax error: unexpected end of input; expected '[', '{', or a literal"},
      {"cut_short", "{\"name\": \"a\",\n", "line 2, column 1: syntax error: unexpected end of input; expected string literal"},
      {"column_counts_characters", "{\"name\": \"\xC3\xA9\",,}",
       "line 1, column 14: syntax error: unexpected ','; expected string literal"},
      {"root_not_object", "[1, 2]", "expected an object, got an array"},
      // Missing fields, at the root and nested.
      {"missing_string", Mutated([](json& j) { j.erase("name"); }), "field \"name\": missing (expected a string)"},
      {"missing_nested", Mutated([](json& j) { j["delay"].erase("max"); }),
       "field \"delay.max\": missing (expected a number)"},
      {"missing_in_element", Mutated([](json& j) { j["weights"][1].erase("id"); }),
       "field \"weights[1].id\": missing (expected a string)"},
      {"missing_ranged", Mutated([](json& j) { j.erase("count"); }),
       "field \"count\": missing (expected a number from 1 to 10)"},
      {"missing_bool", Mutated([](json& j) { j.erase("enabled"); }),
       "field \"enabled\": missing (expected true or false)"},
      {"missing_vec3", Mutated([](json& j) { j.erase("spawn"); }),
       "field \"spawn\": missing (expected an array of 3 numbers)"},
      {"missing_object", Mutated([](json& j) { j.erase("delay"); }), "field \"delay\": missing (expected an object)"},
      {"missing_array", Mutated([](json& j) { j.erase("levels"); }), "field \"levels\": missing (expected an array)"},
      // Wrong type, one per kind of reader.
      {"int_as_string", Mutated([](json& j) { j["seed"] = "3"; }), "field \"seed\": expected a number, got a string"},
      {"int_not_whole", Mutated([](json& j) { j["seed"] = 3.5; }), "field \"seed\": expected a whole number, got 3.5"},
      {"int_too_big", Mutated([](json& j) { j["seed"] = 10000000000LL; }),
       "field \"seed\": expected a number from -2147483648 to 2147483647, got 10000000000"},
      {"float_as_bool", Mutated([](json& j) { j["chance"] = true; }),
       "field \"chance\": expected a number from 0 to 1, got a boolean"},
      {"bool_as_number", Mutated([](json& j) { j["enabled"] = 1; }),
       "field \"enabled\": expected true or false, got a number"},
      {"bool_as_string", Mutated([](json& j) { j["enabled"] = "true"; }),
       "field \"enabled\": expected true or false, got a string"},
      {"string_as_number", Mutated([](json& j) { j["name"] = 5; }), "field \"name\": expected a string, got a number"},
      {"object_as_array", Mutated([](json& j) { j["delay"] = json::array({1, 2}); }),
       "field \"delay\": expected an object, got an array"},
      {"array_as_object", Mutated([](json& j) { j["weights"] = json::object(); }),
       "field \"weights\": expected an array, got an object"},
      {"nested_array_field", Mutated([](json& j) { j["weights"][2]["weight"] = "heavy"; }),
       "field \"weights[2].weight\": expected a number, got a string"},
      {"map_value", Mutated([](json& j) { j["prices"]["b"] = "x"; }),
       "field \"prices.b\": expected a number, got a string"},
      {"vec3_short", Mutated([](json& j) { j["spawn"] = json::array({1, 2}); }),
       "field \"spawn\": expected an array of 3 numbers, got an array of 2"},
      {"vec3_not_array", Mutated([](json& j) { j["spawn"] = json::object(); }),
       "field \"spawn\": expected an array of 3 numbers, got an object"},
      {"vec3_element", Mutated([](json& j) { j["spawn"][1] = "y"; }),
       "field \"spawn[1]\": expected a number, got a string"},
      // Ranges, inclusive, checked on fields and on scalar array elements.
      {"int_above_range", Mutated([](json& j) { j["count"] = 11; }),
       "field \"count\": expected a number from 1 to 10, got 11"},
      {"int_below_range", Mutated([](json& j) { j["count"] = 0; }),
       "field \"count\": expected a number from 1 to 10, got 0"},
      {"ranged_not_whole", Mutated([](json& j) { j["count"] = 3.5; }),
       "field \"count\": expected a whole number from 1 to 10, got 3.5"},
      {"float_above_range", Mutated([](json& j) { j["chance"] = 3; }),
       "field \"chance\": expected a number from 0 to 1, got 3"},
      {"float_below_range", Mutated([](json& j) { j["chance"] = -0.25; }),
       "field \"chance\": expected a number from 0 to 1, got -0.25"},
      {"float_just_past_bound", Mutated([](json& j) { j["ratio"] = 0.70001; }),
       "field \"ratio\": expected a number from 0.1 to 0.7, got 0.70001"},
      {"element_out_of_range", Mutated([](json& j) { j["levels"][0] = 0; }),
       "field \"levels[0]\": expected a number from 1 to 100, got 0"},
      {"element_not_whole", Mutated([](json& j) { j["levels"][3] = 2.5; }),
       "field \"levels[3]\": expected a whole number from 1 to 100, got 2.5"},
      // Optional fields, when present, are checked like required ones.
      {"optional_wrong_type", Mutated([](json& j) { j["limit"] = "7"; }),
       "field \"limit\": expected a number, got a string"},
      {"optional_null", Mutated([](json& j) { j["label"] = nullptr; }), "field \"label\": expected a string, got null"},
      // A misspelt optional field would otherwise leave the default in place without a word.
      {"unknown_field", Mutated([](json& j) { j["limt"] = 5; }), "field \"limt\": unknown field"},
      {"unknown_nested", Mutated([](json& j) { j["weights"][0]["wieght"] = 5; }),
       "field \"weights[0].wieght\": unknown field"},
      // The loader's own checks read the same way.
      {"loader_check_on_field", Mutated([](json& j) { j["weights"] = json::array(); }),
       "field \"weights\": expected at least one entry"},
      {"loader_check_nested", Mutated([](json& j) { j["delay"]["min"] = 3; }),
       "field \"delay.min\": expected at most delay.max"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(std::string("Bad/") + c.name + ".json", c.text);
    // Compares the whole message, so a second line or an added detail fails too. Every case has
    // its own file name, and the trace above tells which one failed.
    EXPECT_EQ(LoadError(std::string("Bad/") + c.name), dir_ + "/Bad/" + c.name + ".json: " + c.tail);
  }
}

// Callers can use the parts without parsing the message: file() is the full path with its ending,
// field() the bare path without quotes.
TEST_F(DataAssetsTest, ErrorCarriesFileAndFieldSeparately) {
  Write("Bad.json", Mutated([](json& j) { j["weights"][2]["weight"] = "heavy"; }));
  try {
    DataAssets::Load<Settings>("Bad");
    FAIL() << "no error";
  } catch (const DataError& e) {
    EXPECT_EQ(e.file(), dir_ + "/Bad.json");
    EXPECT_EQ(e.field(), "weights[2].weight");
  }
}

TEST_F(DataAssetsTest, ErrorNamesTheFileByTheRootAsGiven) {
  // The folder must exist, because the system walks into sub before going back up through "..".
  fs::create_directories(dir_ + "/sub");
  Write("Bad.json", "{");
  for (const std::string& root : {dir_ + "/sub/..", dir_ + "/"}) {
    SCOPED_TRACE(root);
    DataAssets::SetRoot(root);
    // The root appears as it was given, with ".." unresolved, and a slash is added only where the
    // root does not already end in one.
    const std::string shown = root.back() == '/' ? root + "Bad.json" : root + "/Bad.json";
    EXPECT_EQ(LoadError("Bad"), shown + ": line 1, column 2: syntax error: unexpected end of input; expected string literal");
  }
}

TEST_F(DataAssetsTest, MissingFileIsNullAndUnreadableFileIsAnError) {
  EXPECT_EQ(DataAssets::Load<Settings>("Nope/Absent"), nullptr);
  // A directory with the asset's file name exists but cannot be read as a file, which sets it
  // apart from a missing asset.
  fs::create_directories(dir_ + "/Dir.json");
  EXPECT_EQ(LoadError("Dir"), dir_ + "/Dir.json: cannot open file");
}

// The loader is looked up before the file matters: both the existing and the absent path must give
// the same kind of error, where a missing file alone would give null.
TEST_F(DataAssetsTest, NoLoaderIsAProgrammingErrorEvenForAMissingFile) {
  Write("Thing.json", "{\"value\": 1}");
  for (const char* path : {"Thing", "Absent"}) {
    SCOPED_TRACE(path);
    try {
      DataAssets::Load<data_test::Unregistered>(path);
      FAIL() << "no error";
    } catch (const DataError&) {
      // This handler comes first so that a DataError is reported as the wrong kind even if it
      // should derive from std::logic_error.
      FAIL() << "a missing loader is not a data error";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("DataAssets: no loader registered for data_test::Unregistered (loading \"") + path +
                    "\")");
    }
  }
}

TEST_F(DataAssetsTest, CacheReturnsTheSamePointerUntilCleared) {
  Write("A.json", "{\"name\": \"first\"}");
  const Named* a = DataAssets::Load<Named>("A");
  ASSERT_NE(a, nullptr);
  Write("A.json", "{\"name\": \"second\"}");
  EXPECT_EQ(DataAssets::Load<Named>("A"), a);
  EXPECT_EQ(a->name, "first");  // served from the cache, not re-read

  DataAssets::ClearCache();
  // The same path is read from disk again now, so the second text appears.
  const Named* b = DataAssets::Load<Named>("A");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "second");
}

// The resource path "A" is the same under both roots, so the cache must tell entries apart by root
// as well. Changing the root drops nothing: going back yields the very pointer obtained first.
TEST_F(DataAssetsTest, ARootChangeServesTheNewRootsFileAndBackTheKeptOne) {
  fs::create_directories(dir_ + "/other");
  Write("A.json", "{\"name\": \"here\"}");
  Write("other/A.json", "{\"name\": \"there\"}");
  const Named* here = DataAssets::Load<Named>("A");
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(DataAssets::Load<Named>("A"), here) << "asked again, same root";

  DataAssets::SetRoot(dir_ + "/other");
  const Named* there = DataAssets::Load<Named>("A");
  ASSERT_NE(there, nullptr);
  EXPECT_EQ(there->name, "there");
  EXPECT_EQ(DataAssets::Load<Named>("A"), there);

  DataAssets::SetRoot(dir_);
  EXPECT_EQ(DataAssets::Load<Named>("A"), here) << "the first root's asset is still cached";
  EXPECT_EQ(DataAssets::Load<Named>("Absent"), nullptr);
  Write("Absent.json", "{\"name\": \"late\"}");
  const Named* late = DataAssets::Load<Named>("Absent");
  ASSERT_NE(late, nullptr) << "a missing file is looked for again, not remembered as missing";
  EXPECT_EQ(late->name, "late");
}

// The added "!" shows that Upper's own loader ran and that the cached Named was not handed out
// under the other type.
TEST_F(DataAssetsTest, SameFileLoadsSeparatelyPerType) {
  struct Upper {
    std::string name;
  };
  DataAssets::RegisterLoader<Upper>([](const JsonNode& n) { return Upper{n.String("name") + "!"}; });
  Write("A.json", "{\"name\": \"bolt\"}");
  const Named* named = DataAssets::Load<Named>("A");
  const Upper* upper = DataAssets::Load<Upper>("A");
  ASSERT_NE(named, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(named->name, "bolt");
  EXPECT_EQ(upper->name, "bolt!");
}

// A failed load leaves no entry, not even an empty one. The second attempt gives the same message,
// and the corrected file loads without clearing the cache.
TEST_F(DataAssetsTest, BadFileIsNotCachedAndFailsAgainUntilFixed) {
  Write("A.json", "{\"name\": 1}");
  const std::string error = dir_ + "/A.json: field \"name\": expected a string, got a number";
  EXPECT_EQ(LoadError<Named>("A"), error);
  EXPECT_EQ(LoadError<Named>("A"), error);
  Write("A.json", "{\"name\": \"fixed\"}");
  const Named* a = DataAssets::Load<Named>("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "fixed");
}

// SetUp has already registered LoadNamed, so this is the second registration for the type and the
// later one must win.
TEST_F(DataAssetsTest, SecondRegistrationReplacesTheLoader) {
  DataAssets::RegisterLoader<Named>([](const JsonNode& n) { return Named{"replaced " + n.String("name")}; });
  Write("A.json", "{\"name\": \"bolt\"}");
  const Named* a = DataAssets::Load<Named>("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name, "replaced bolt");
}

// The inner loads run while the outer one is still in progress, so Load must allow being entered
// again from a loader. Pair keeps plain pointers to the cached assets, which is why later loads of
// L and R compare equal.
TEST_F(DataAssetsTest, LoaderMayLoadOtherAssets) {
  struct Pair {
    const Named* left;
    const Named* right;
  };
  DataAssets::RegisterLoader<Pair>([](const JsonNode& n) {
    return Pair{DataAssets::Load<Named>(n.String("left")), DataAssets::Load<Named>(n.String("right"))};
  });
  Write("L.json", "{\"name\": \"l\"}");
  Write("R.json", "{\"name\": \"r\"}");
  Write("P.json", "{\"left\": \"L\", \"right\": \"R\"}");
  const Pair* p = DataAssets::Load<Pair>("P");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->left, DataAssets::Load<Named>("L"));
  EXPECT_EQ(p->right, DataAssets::Load<Named>("R"));
  EXPECT_EQ(p->right->name, "r");
}

TEST_F(DataAssetsTest, LoadAllTakesJsonFilesDirectlyInTheFolderInNameOrder) {
  // The names are picked to tell orderings apart. Sorted without the ending, "a" would precede
  // "a-b"; with it, '-' (0x2D) comes before '.' (0x2E). Capital B (0x42) comes before every
  // lower-case letter.
  for (const char* name : {"b", "a", "a-b", "B"}) Write(std::string("Cars/") + name + ".json", "{\"name\": \"" + std::string(name) + "\"}");
  // Three things that must be passed over: a file with another ending, a JSON file one folder
  // deeper, and a folder whose own name ends in .json.
  Write("Cars/notes.txt", "not json");
  Write("Cars/Nested/c.json", "{\"name\": \"nested\"}");
  fs::create_directories(dir_ + "/Cars/folder.json");

  std::vector<std::string> names;
  for (const Named* n : DataAssets::LoadAll<Named>("Cars")) names.push_back(n->name);
  // Whole file names compare byte-wise: "a-b.json" sorts before "a.json".
  EXPECT_THAT(names, ::testing::ElementsAre("B", "a-b", "a", "b"));
  // Each is the cached asset under its own resource path.
  EXPECT_EQ(DataAssets::LoadAll<Named>("Cars/")[2], DataAssets::Load<Named>("Cars/a"));
  // As with a single missing file, an absent folder is not an error.
  EXPECT_TRUE(DataAssets::LoadAll<Named>("NoSuchFolder").empty());
}

TEST_F(DataAssetsTest, LoadAllStopsAtTheFirstBadFile) {
  Write("Cars/a.json", "{\"name\": \"a\"}");
  // This file has both an unknown field and a missing one. The missing one is reported, so the
  // loader's reads come before the check for unknown names.
  Write("Cars/b.json", "{\"nam\": \"b\"}");
  try {
    DataAssets::LoadAll<Named>("Cars");
    FAIL() << "no error";
  } catch (const DataError& e) {
    EXPECT_EQ(std::string(e.what()), dir_ + "/Cars/b.json: field \"name\": missing (expected a string)");
  }
}


struct Curved {
  AnimationCurve curve;
};

TEST_F(DataAssetsTest, CurvesAreReadAsKeysAndBadKeysNameTheirPlace) {
  // With 2 passed as the second argument, a key at time 2 loads, while the LateKey case with time
  // 3 is refused.
  DataAssets::RegisterLoader<Curved>([](const JsonNode& n) { return Curved{n.Curve("curve", 2.f)}; });
  // Each key is time, value, in tangent, out tangent. The second one, [2, 1, 0.5, 0], therefore
  // gives time 2, value 1 and in tangent 0.5.
  Write("C.json", R"({"curve": [[0, 0, 0, 2], [2, 1, 0.5, 0]]})");
  const Curved* c = DataAssets::Load<Curved>("C");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->curve.length(), 2);
  EXPECT_FLOAT_EQ(c->curve.keys()[0].outTangent, 2.f);
  EXPECT_FLOAT_EQ(c->curve.keys()[1].time, 2.f);
  EXPECT_FLOAT_EQ(c->curve.keys()[1].inTangent, 0.5f);
  EXPECT_FLOAT_EQ(c->curve.Evaluate(2), 1.f);

  struct Case {
    const char* name;
    const char* text;
    const char* where;  // the field path the error names
  };
  // The path is as narrow as the fault: a key with too few numbers names the key, a late time
  // names the number within it, and a lone key or a non-array names the whole curve.
  for (const Case& k : {Case{"ThreeNumbers", R"({"curve": [[0, 0, 0], [1, 1, 0, 0]]})", "curve[0]"},
                        Case{"OneKey", R"({"curve": [[0, 0, 0, 0]]})", "curve"},
                        Case{"LateKey", R"({"curve": [[0, 0, 0, 0], [3, 1, 0, 0]]})", "curve[1][0]"},
                        Case{"NotAnArray", R"({"curve": 4})", "curve"}}) {
    SCOPED_TRACE(k.name);
    Write(std::string("Bad/") + k.name + ".json", k.text);
    try {
      DataAssets::Load<Curved>(std::string("Bad/") + k.name);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_EQ(e.field(), k.where) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
