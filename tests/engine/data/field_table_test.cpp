/*
 * Checks that a table of rows, each with a name, a member pointer, a range and a unit, is enough
 * to read and validate a struct from JSON. The registered loader only runs ReadFields over the
 * table. Each test hands JSON text to the fixture's Load, which writes it to one fixed file and
 * returns the error message or an empty string.
 */
#include "engine/data/field_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Tuning {
  float speed{};
  int capacity{};
  std::vector<float> times;
  std::vector<int> costs;
};

// Bounds are inclusive. For the vector members they apply to each element, not to the length, so
// an empty array passes.
constexpr DataField<Tuning> kTuningFields[] = {
    {"speed", &Tuning::speed, 0.5f, 10.f, "m/s"},
    {"capacity", &Tuning::capacity, 1, 30, "items"},
    {"times", &Tuning::times, 0.f, 60.f, "s"},
    {"costs", &Tuning::costs, 1, 1000, "money"},
};

// One file at a time, loaded through the table alone.
class FieldTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = DataAssets::Root();
    dir_ = (fs::temp_directory_path() / ("scrapyard_fields_" + std::to_string(::getpid()))).string();
    fs::create_directories(dir_);
    DataAssets::SetRoot(dir_);
    DataAssets::ClearCache();
    DataAssets::RegisterLoader<Tuning>([](const JsonNode& n) {
      Tuning t;
      ReadFields(n, t, kTuningFields);
      return t;
    });
  }
  void TearDown() override {
    DataAssets::ClearCache();
    DataAssets::SetRoot(savedRoot_);
    fs::remove_all(dir_);
  }
  // The error of loading text, or "" when it loads.
  std::string Load(const std::string& text, const Tuning** out = nullptr) {
    // The file name is the same each time, so without this a later text would get the asset cached
    // from an earlier one.
    DataAssets::ClearCache();
    std::ofstream(fs::path(dir_) / "Tuning.json", std::ios::binary) << text;
    try {
      const Tuning* t = DataAssets::Load<Tuning>("Tuning");
      // Reached only when loading did not throw; after an error the caller's pointer keeps its old
      // value.
      if (out) *out = t;
    } catch (const DataError& e) {
      return e.what();
    }
    return "";
  }
  std::string dir_, savedRoot_;
};

TEST_F(FieldTableTest, EveryRowFillsItsMember) {
  const Tuning* t = nullptr;
  // 30, 0, 1 and 1000 lie exactly on their rows' bounds and must be accepted.
  ASSERT_EQ(Load(R"({"speed": 2.5, "capacity": 30, "times": [0, 1.5], "costs": [1, 1000]})", &t), "");
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->speed, 2.5f);
  EXPECT_EQ(t->capacity, 30);
  EXPECT_EQ(t->times, (std::vector<float>{0.f, 1.5f}));
  EXPECT_EQ(t->costs, (std::vector<int>{1, 1000}));
}

TEST_F(FieldTableTest, AValueOutsideItsRowsRangeOrMissingFailsNamingTheField) {
  const struct {
    const char* text;
    const char* error;  // a part of the message
  } cases[] = {
      {R"({"speed": 0.4, "capacity": 3, "times": [], "costs": []})", R"(field "speed": expected a number from 0.5 to 10)"},
      {R"({"speed": 1, "capacity": 31, "times": [], "costs": []})", R"(field "capacity": expected a number from 1 to 30)"},
      {R"({"speed": 1, "capacity": 2.5, "times": [], "costs": []})", R"(field "capacity")"},
      {R"({"speed": 1, "capacity": 3, "times": [1, 61], "costs": []})", R"(field "times[1]": expected a number from 0 to 60)"},
      {R"({"speed": 1, "capacity": 3, "times": [], "costs": [0]})", R"(field "costs[0]": expected a number from 1 to 1000)"},
      {R"({"capacity": 3, "times": [], "costs": []})", R"(field "speed")"},
      {R"({"speed": 1, "capacity": 3, "times": [], "costs": [], "sped": 2})", "sped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A text that loads gives "", in which no expected part is found, so it fails too. The second
    // Load runs only to print the message on failure.
    EXPECT_NE(Load(c.text).find(c.error), std::string::npos) << Load(c.text);
  }
}

}  // namespace
}  // namespace engine
