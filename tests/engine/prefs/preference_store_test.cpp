/*
 * Checks PreferenceStore, which keeps typed values in memory and writes them to an SQLite file,
 * prefs.db, when it is flushed. The tests set and delete values, flush, then open the same
 * directory again to see what reached the file; RawDb goes round the store to read or spoil the
 * file directly. The fixture gives a test a temporary directory and a log sink of its own, so
 * notices and failed flushes can be counted line by line. The bad-file table covers files that
 * cannot be used: they have to be moved aside unchanged while a fresh store starts.
 */
#include "engine/prefs/preference_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "support/allocation_counter.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Reads in binary mode, so bytes compare exactly. A file that cannot be opened reads as an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the whole file; truncation matters where a real store is overwritten by a shorter piece
// of itself.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The seed fixes the bytes, so a run can be repeated, and different seeds give the files of one
// test different contents to be told apart by.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

// A direct connection to a store file, as another program would have.
class RawDb {
 public:
  // Opening creates the file if there is none, which the table of bad files uses to make foreign
  // databases.
  explicit RawDb(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
  }
  // A temporary RawDb closes at the end of its statement, so the file has no other user when the
  // store opens it next.
  ~RawDb() { sqlite3_close(db_); }
  // Takes several statements in one string. SQLite allocates the message, so it has to be released
  // with sqlite3_free, which accepts null.
  void Exec(const std::string& sql) {
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << sql << ": " << (msg ? msg : "");
    sqlite3_free(msg);
  }
  // First column of the first row, or -1 when the statement gives no row or failed to compile.
  int64_t Int(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    int64_t v = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
  }

 private:
  sqlite3* db_ = nullptr;
};

std::string MakeTempDir() {
  std::string tmpl = ::testing::TempDir() + "prefs-XXXXXX";
  // mkdtemp replaces the X characters in tmpl itself, so tmpl holds the directory's name
  // afterwards.
  char* made = mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  return tmpl;
}

// "prefs.db.bad-YYYYMMDD-HHMMSS" with an optional "-N".
bool IsMovedAsideName(std::string_view name) {
  constexpr std::string_view kPrefix = "prefs.db.bad-";
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  name.remove_prefix(kPrefix.size());
  // Takes exactly n digits off the front of name, or returns false.
  auto digits = [&](size_t n) {
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
    }
    name.remove_prefix(n);
    return true;
  };
  if (!digits(8) || name.empty() || name[0] != '-') return false;
  name.remove_prefix(1);
  if (!digits(6)) return false;
  if (name.empty()) return true;
  if (name[0] != '-' || name.size() < 2) return false;
  name.remove_prefix(1);
  // What is left must be digits to the end, so "-2" is accepted and a companion's "-wal" is not.
  return digits(name.size());
}

// The same local-time format as in moved-aside names, so a test can take such a name before the
// store does.
std::string StampAt(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    AddLogSink(&log_);
  }
  // Stores opened in a test are locals and closed by now. The error code overload keeps a failed
  // clean-up from throwing.
  void TearDown() override {
    RemoveLogSink(&log_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A failed open is recorded as a test failure with its error text, but the caller still gets the
  // null.
  std::unique_ptr<PreferenceStore> OpenStore(const std::string& dir) {
    std::string error;
    auto store = PreferenceStore::Open(dir, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  std::unique_ptr<PreferenceStore> OpenStore() { return OpenStore(dir_); }
  std::string DbPath() const { return dir_ + "/prefs.db"; }

  // Moved-aside store files (not their companions), sorted.
  std::vector<std::string> MovedAside() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (IsMovedAsideName(name)) names.push_back(name);
    }
    // A directory is listed in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // A real store file with `keys` string values, closed so everything is in the main file.
  void MakeRealStore(int keys) {
    auto store = OpenStore();
    // Values of 60 characters make the file grow with the key count: 400 keys are at least 24,000
    // bytes, several pages.
    for (int i = 0; i < keys; ++i) store->SetString("key" + std::to_string(i), std::string(60, 'a' + i % 26));
    ASSERT_TRUE(store->Flush());
  }

  // The stamp a real store carries, read from a fresh one rather than written down here.
  int64_t OurApplicationId() {
    std::string scratch = dir_ + "/scratch";
    // Closed at once, so the stamp can be read from the file, and in a subdirectory that is
    // removed again so the store under test is left alone.
    OpenStore(scratch).reset();
    int64_t id = RawDb(scratch + "/prefs.db").Int("PRAGMA application_id");
    fs::remove_all(scratch);
    return id;
  }

  std::string dir_;
  MemoryLogSink log_;
};

// --- values -----------------------------------------------------------------------------------------

struct Value {
  std::string key;
  // Says which of the three fields below counts; the others keep their zero values.
  PrefType type = PrefType::Int;
  int i = 0;
  float f = 0.f;
  std::string s;
};

Value IntValue(std::string key, int v) { return {std::move(key), PrefType::Int, v, 0.f, ""}; }
Value FloatValue(std::string key, float v) { return {std::move(key), PrefType::Float, 0, v, ""}; }
Value StringValue(std::string key, std::string v) { return {std::move(key), PrefType::String, 0, 0.f, std::move(v)}; }

void Store(PreferenceStore& store, const Value& v) {
  switch (v.type) {
    case PrefType::Int: store.SetInt(v.key, v.i); break;
    case PrefType::Float: store.SetFloat(v.key, v.f); break;
    case PrefType::String: store.SetString(v.key, v.s); break;
  }
}

// Each getter is given a default that differs from the stored value, so falling back to the
// default cannot pass for a read.
void ExpectHolds(const PreferenceStore& store, const Value& v) {
  SCOPED_TRACE("key \"" + v.key + "\"");
  ASSERT_TRUE(store.HasKey(v.key));
  ASSERT_EQ(store.TypeOf(v.key), v.type);
  switch (v.type) {
    // Flipping the lowest bit always gives another int without overflow: 0 becomes 1 and the
    // largest value becomes one less.
    case PrefType::Int: EXPECT_EQ(store.GetInt(v.key, v.i ^ 1), v.i); break;
    case PrefType::Float: {
      float got = store.GetFloat(v.key, 123.f);
      // NaN is unequal to itself and its exact bits are not asked for, just that it is still NaN.
      if (std::isnan(v.f)) {
        EXPECT_TRUE(std::isnan(got)) << got;
      } else {
        // Bitwise, so -0.0 and denormals count.
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(v.f)) << got << " vs " << v.f;
      }
      break;
    }
    case PrefType::String: EXPECT_EQ(store.GetString(v.key, "default"), v.s); break;
  }
}

std::vector<Value> EveryKindOfValue() {
  using L = std::numeric_limits<float>;
  using I = std::numeric_limits<int>;
  // Keys must all differ, as the reopened store is expected to hold as many entries as there are
  // values here. Strings with a zero byte inside are given their length, since a plain literal
  // would end at that byte.
  return {
      IntValue("int zero", 0),
      IntValue("int minus one", -1),
      IntValue("int min", I::min()),
      IntValue("int max", I::max()),
      FloatValue("float tenth", 0.1f),
      FloatValue("float whole", 3.f),
      FloatValue("float minus zero", -0.f),
      FloatValue("float denormal", L::denorm_min()),
      FloatValue("float smallest normal", L::min()),
      FloatValue("float max", L::max()),
      FloatValue("float lowest", L::lowest()),
      FloatValue("float huge whole", 1e30f),
      FloatValue("float inf", L::infinity()),
      FloatValue("float minus inf", -L::infinity()),
      FloatValue("float nan", L::quiet_NaN()),
      StringValue("string empty", ""),
      StringValue("string plain", "Rusty Bolt"),
      StringValue("string utf8", "Schrottplatz \xE2\x82\xAC \xF0\x9F\x9A\x97"),
      StringValue("string nul inside", std::string("a\0b", 3)),
      StringValue("string not utf8", "\xff\xfe\x80"),
      StringValue("string long", std::string(100000, 'x')),
      IntValue("", 7),
      IntValue(std::string("key\0nul", 7), 8),
      StringValue(std::string(300, 'k'), "long key"),
  };
}

TEST_F(PreferenceStoreTest, EveryTypeRoundTripsAcrossReopen) {
  const std::vector<Value> values = EveryKindOfValue();
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const Value& v : values) Store(*store, v);
    // Checked before the flush too, so a fault in memory is told apart from one in the file.
    for (const Value& v : values) ExpectHolds(*store, v);
    ASSERT_TRUE(store->Flush());
  }
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Entries().size(), values.size());
  for (const Value& v : values) ExpectHolds(*reopened, v);
  EXPECT_TRUE(reopened->notice().empty());
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(PreferenceStoreTest, MissingKeyGivesDefaultsAndNoType) {
  PreferenceStore store;
  store.SetInt("other", 1);
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.TypeOf("missing"), std::nullopt);
  EXPECT_EQ(store.GetInt("missing", 17), 17);
  EXPECT_EQ(store.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetString("missing"), "");
}

// --- pending and flushed ----------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, ChangesReachTheFileOnlyOnFlush) {
  auto writer = OpenStore();
  ASSERT_NE(writer, nullptr);
  writer->SetInt("coins", 5);
  writer->SetFloat("volume", 0.25f);
  writer->SetString("name", "Rex");
  writer->SetInt("coins", 6);  // the same key again is still one change
  EXPECT_EQ(writer->PendingCount(), 3u);
  {
    // A second store on the same file, opened while the writer still is, sees what has been
    // flushed and nothing more.
    auto early = OpenStore();
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->Entries().empty());
  }
  ASSERT_TRUE(writer->Flush());
  EXPECT_EQ(writer->PendingCount(), 0u);
  EXPECT_EQ(writer->GetInt("coins"), 6);  // flushing keeps what memory holds

  auto late = OpenStore();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->GetInt("coins"), 6);
  EXPECT_EQ(late->GetFloat("volume"), 0.25f);
  EXPECT_EQ(late->GetString("name"), "Rex");
  EXPECT_EQ(late->PendingCount(), 0u);
}

TEST_F(PreferenceStoreTest, ClosingWithoutFlushDropsPendingChanges) {
  {
    auto store = OpenStore();
    store->SetInt("kept", 1);
    ASSERT_TRUE(store->Flush());
    // Overwrites a flushed value and adds a new one; on closing, the first falls back to 1 and the
    // second is lost.
    store->SetInt("kept", 2);
    store->SetInt("dropped", 3);
  }
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("kept"), 1);
  EXPECT_FALSE(reopened->HasKey("dropped"));
}

TEST_F(PreferenceStoreTest, ReadsAreServedFromMemoryNotTheFile) {
  {
    auto store = OpenStore();
    store->SetInt("level", 3);
    ASSERT_TRUE(store->Flush());
  }
  auto store = OpenStore();
  // Changes the row behind the open store's back. The store read it while opening, so it still
  // answers 3.
  RawDb(DbPath()).Exec("UPDATE prefs SET ival = 99 WHERE key = 'level'");
  EXPECT_EQ(store->GetInt("level"), 3);
}

TEST_F(PreferenceStoreTest, InMemoryStoreHasNoFileAndFlushesTrivially) {
  PreferenceStore store;
  EXPECT_TRUE(store.path().empty());
  store.SetString("a", "x");
  store.DeleteKey("a");
  store.SetInt("b", 2);
  // Pending changes are counted per key: "a" was set and deleted and counts once, "b" counts once.
  EXPECT_EQ(store.PendingCount(), 2u);
  EXPECT_TRUE(store.Flush());
  EXPECT_EQ(store.PendingCount(), 0u);
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("b"), 2);
}

// --- one value per key ------------------------------------------------------------------------------

struct Replacement {
  const char* name;
  Value first;
  Value second;
  // What each getter gives afterwards with defaults 7 / 7.5f / "dflt".
  int asInt;
  float asFloat;
  std::string asString;
};

void PrintTo(const Replacement& r, std::ostream* os) { *os << r.name; }

class TypeReplacementTest : public PreferenceStoreTest, public ::testing::WithParamInterface<Replacement> {};

// A getter of another type than the stored one gives its default; nothing is converted. After the
// float 2.5, GetInt answers 7 and not 2.
void ExpectGetters(const PreferenceStore& store, const Replacement& r) {
  EXPECT_EQ(store.TypeOf("k"), r.second.type);
  EXPECT_EQ(store.GetInt("k", 7), r.asInt);
  EXPECT_EQ(store.GetFloat("k", 7.5f), r.asFloat);
  EXPECT_EQ(store.GetString("k", "dflt"), r.asString);
  ASSERT_EQ(store.Entries().size(), 1u);
  EXPECT_EQ(store.Entries()[0].type, r.second.type);
}

TEST_P(TypeReplacementTest, LaterValueReplacesEarlierOfAnyType) {
  const Replacement& r = GetParam();
  PreferenceStore memory;
  Store(memory, r.first);
  Store(memory, r.second);
  ExpectGetters(memory, r);

  {
    auto store = OpenStore();
    Store(*store, r.first);
    // Flushed between the two, so the second flush has to replace a row that is already in the
    // file, possibly with one of another type.
    ASSERT_TRUE(store->Flush());
    Store(*store, r.second);
    ASSERT_TRUE(store->Flush());
    ExpectGetters(*store, r);
  }
  EXPECT_EQ(RawDb(DbPath()).Int("SELECT count(*) FROM prefs"), 1);
  auto reopened = OpenStore();
  ExpectGetters(*reopened, r);
}

// The cases that end in 0 or an empty string show that these are stored values and not taken for a
// missing key.
INSTANTIATE_TEST_SUITE_P(
    Table, TypeReplacementTest,
    ::testing::Values(
        Replacement{"IntThenFloat", IntValue("k", 4), FloatValue("k", 2.5f), 7, 2.5f, "dflt"},
        Replacement{"IntThenString", IntValue("k", 4), StringValue("k", "s"), 7, 7.5f, "s"},
        Replacement{"FloatThenInt", FloatValue("k", 1.5f), IntValue("k", 9), 9, 7.5f, "dflt"},
        Replacement{"FloatThenString", FloatValue("k", 1.5f), StringValue("k", "t"), 7, 7.5f,
                    "t"},
        Replacement{"StringThenInt", StringValue("k", "s"), IntValue("k", 0), 0, 7.5f, "dflt"},
        Replacement{"StringThenFloat", StringValue("k", "s"), FloatValue("k", 0.f), 7, 0.f,
                    "dflt"},
        Replacement{"IntThenInt", IntValue("k", 4), IntValue("k", -4), -4, 7.5f, "dflt"},
        Replacement{"StringThenEmptyString", StringValue("k", "s"), StringValue("k", ""), 7,
                    7.5f, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- deleting ---------------------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, DeleteKeyIsPendingUntilFlushThenPersisted) {
  auto store = OpenStore();
  store->SetInt("a", 1);
  store->SetFloat("b", 2.f);
  store->SetString("c", "3");
  ASSERT_TRUE(store->Flush());

  store->DeleteKey("b");
  store->DeleteKey("never stored");
  // Only "b" counts, because deleting a key the store never held changes nothing.
  EXPECT_EQ(store->PendingCount(), 1u);
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->TypeOf("b"), std::nullopt);
  EXPECT_EQ(store->GetFloat("b", -1.f), -1.f);
  ASSERT_EQ(store->Entries().size(), 2u);
  EXPECT_TRUE(OpenStore()->HasKey("b"));

  // Deleted then stored again before a flush: the store wins.
  store->DeleteKey("a");
  store->SetString("a", "back");
  // Stored then deleted before a flush: never reaches the file.
  store->SetInt("temp", 5);
  store->DeleteKey("temp");
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(store->PendingCount(), 0u);

  auto reopened = OpenStore();
  EXPECT_FALSE(reopened->HasKey("b"));
  EXPECT_FALSE(reopened->HasKey("temp"));
  EXPECT_EQ(reopened->GetString("a"), "back");
  EXPECT_EQ(reopened->GetString("c"), "3");
  // "a" and "c"; the deleted rows are really gone, not marked.
  EXPECT_EQ(RawDb(DbPath()).Int("SELECT count(*) FROM prefs"), 2);
}

TEST_F(PreferenceStoreTest, DeleteAllIsPendingUntilFlushThenPersisted) {
  auto store = OpenStore();
  store->SetInt("x", 1);
  store->SetString("y", "2");
  ASSERT_TRUE(store->Flush());

  store->SetInt("x", 10);
  store->DeleteAll();
  EXPECT_TRUE(store->Entries().empty());
  EXPECT_FALSE(store->HasKey("x"));
  EXPECT_EQ(store->GetInt("x", -1), -1);
  // The pending change to "x" is absorbed: clearing everything counts as one change, whatever was
  // pending before.
  EXPECT_EQ(store->PendingCount(), 1u);
  store->SetInt("after", 3);
  // The clearing and the one key set after it; the flush has to apply them in that order, or
  // "after" would be lost.
  EXPECT_EQ(store->PendingCount(), 2u);
  EXPECT_EQ(OpenStore()->Entries().size(), 2u);

  ASSERT_TRUE(store->Flush());
  auto reopened = OpenStore();
  ASSERT_EQ(reopened->Entries().size(), 1u);
  EXPECT_EQ(reopened->GetInt("after"), 3);
}

TEST_F(PreferenceStoreTest, EntriesAreSortedByKeyBytes) {
  const std::vector<std::string> inserted = {"b", "\xff", "B", "ab", "a", "", "a\x01", "\x7f", "a\x80"};
  // Bytes compare as unsigned: "a\x80" comes after "ab" because 0x80 is above 'b', 0x62, and
  // "\xff" is last. Compared as signed characters they would sort ahead of the plain letters.
  const std::vector<std::string> sorted = {"", "B", "a", "a\x01", "ab", "a\x80", "b", "\x7f", "\xff"};
  auto store = OpenStore();
  int n = 0;
  for (const std::string& key : inserted) store->SetInt(key, n++);
  // A key that was set and deleted must not show up in the list.
  store->SetString("gone", "soon");
  store->DeleteKey("gone");

  auto keys = [](const PreferenceStore& s) {
    std::vector<std::string> out;
    for (const PrefEntry& e : s.Entries()) out.push_back(e.key);
    return out;
  };
  EXPECT_EQ(keys(*store), sorted);
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(keys(*OpenStore()), sorted);
}

TEST_F(PreferenceStoreTest, EntriesCarryTypeAndOnlyThatValue) {
  PreferenceStore store;
  store.SetString("a", "old");
  // Replaces a string by an int; the old text must not linger in the entry's other fields.
  store.SetInt("a", 4);
  store.SetFloat("b", 1.25f);
  store.SetString("c", "text");
  const std::vector<PrefEntry> entries = store.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].type, PrefType::Int);
  EXPECT_EQ(entries[0].intValue, 4);
  EXPECT_EQ(entries[0].stringValue, "");
  EXPECT_EQ(entries[1].type, PrefType::Float);
  EXPECT_EQ(entries[1].floatValue, 1.25f);
  EXPECT_EQ(entries[1].intValue, 0);
  EXPECT_EQ(entries[2].type, PrefType::String);
  EXPECT_EQ(entries[2].stringValue, "text");
  EXPECT_EQ(entries[2].floatValue, 0.f);
}

// --- allocation -------------------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, ReadsAndWritesToAKnownKeyDoNotAllocate) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "no allocation counting in this build";
  auto store = OpenStore();
  const std::string key(64, 'k');  // beyond any short-string buffer
  const std::string_view view = key;
  // The key has to exist before counting starts, as only writes to a known key are expected not to
  // allocate.
  store->SetInt(key, 1);
  ASSERT_TRUE(store->Flush());

  // No test macros until the counting stops, since they may allocate themselves; results are kept
  // in locals and checked afterwards.
  test_support::StartCountingAllocations();
  bool has = store->HasKey(view);
  int value = store->GetInt(view);
  float f = store->GetFloat(view, 1.f);
  auto type = store->TypeOf(view);
  store->SetInt(view, 2);
  const long allocations = test_support::StopCountingAllocations();

  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(has);
  EXPECT_EQ(value, 1);
  // The key holds an int, so this is the default coming back.
  EXPECT_EQ(f, 1.f);
  EXPECT_EQ(type, PrefType::Int);
  EXPECT_EQ(store->GetInt(view), 2);
}

// --- bad files --------------------------------------------------------------------------------------

struct BadFile {
  const char* name;
  // Replaces the store file (and maybe its companions) with something that is not a readable store.
  std::function<void(PreferenceStoreTest&, const std::string& path)> make;
  const char* reason;  // part of the reason the notice must give
};

void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

// The helpers are protected in the fixture. Making them public here lets the table's lambdas call
// them, which is why those cast the fixture they are given to BadFileTest; the cast holds because
// TEST_P passes its own object.
class BadFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<BadFile> {
 public:
  using PreferenceStoreTest::MakeRealStore;
  using PreferenceStoreTest::OurApplicationId;
};

// Compares the spoiled files with what lies under the new name, byte for byte, then checks the
// notice, the log and that the fresh store can be used and reopened without a further notice.
TEST_P(BadFileTest, IsMovedAsideWithOneNoticeAndAFreshStoreWorks) {
  const BadFile& bad = GetParam();
  bad.make(*this, DbPath());
  std::map<std::string, std::string> before;  // suffix after "prefs.db" -> bytes
  for (const auto& e : fs::directory_iterator(dir_)) {
    std::string name = e.path().filename().string();
    // "prefs.db" has 8 characters, so "prefs.db-wal" is kept under "-wal" and the store file
    // itself under the empty suffix.
    if (name.rfind("prefs.db", 0) == 0 && e.is_regular_file()) before[name.substr(8)] = ReadFile(e.path());
  }
  ASSERT_TRUE(before.count(""));
  // Making the bad file may have opened stores; only the lines of the open below are to be
  // counted.
  log_.Clear();

  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const std::vector<std::string> moved = MovedAside();
  ASSERT_EQ(moved.size(), 1u);
  const std::string moved_path = dir_ + "/" + moved[0];
  // Companions must move along under the same new name plus their suffix. A journal left in place
  // would belong to the wrong database.
  for (const auto& [suffix, bytes] : before) {
    EXPECT_EQ(ReadFile(moved_path + suffix), bytes) << "prefs.db" << suffix << " was not kept as it was";
  }

  EXPECT_THAT(store->notice(), HasSubstr("Preference store " + DbPath() + " could not be read ("));
  EXPECT_THAT(store->notice(), HasSubstr(bad.reason));
  EXPECT_THAT(store->notice(), HasSubstr("); kept it as " + moved_path + " and started fresh"));
  EXPECT_EQ(store->notice().find_first_of("\r\n"), std::string::npos) << store->notice();
  // The log has the notice as its one line, word for word.
  EXPECT_EQ(log_.lines(), std::vector<std::string>{store->notice()});

  EXPECT_EQ(store->path(), DbPath());
  EXPECT_TRUE(store->Entries().empty());
  store->SetString("after", "fresh");
  ASSERT_TRUE(store->Flush());
  store.reset();

  log_.Clear();
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetString("after"), "fresh");
  EXPECT_TRUE(reopened->notice().empty());
  EXPECT_TRUE(log_.lines().empty());
  // The second open moved nothing: it is still the one file from before.
  EXPECT_EQ(MovedAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFileTest,
    ::testing::Values(
        BadFile{"RandomBytes",
                [](PreferenceStoreTest&, const std::string& path) { WriteFile(path, RandomBytes(4096, 1)); },
                "file is not a database"},
        BadFile{"RandomBytesWithCompanions",
                [](PreferenceStoreTest&, const std::string& path) {
                  WriteFile(path, RandomBytes(4096, 2));
                  WriteFile(path + "-journal", RandomBytes(512, 3));
                  WriteFile(path + "-wal", RandomBytes(512, 4));
                },
                "file is not a database"},
        BadFile{"CutInsideHeader",
                [](PreferenceStoreTest& t, const std::string& path) {
                  static_cast<BadFileTest&>(t).MakeRealStore(3);
                  // An SQLite header is 100 bytes long, so 40 cut it off in the middle.
                  WriteFile(path, ReadFile(path).substr(0, 40));
                },
                "file is not a database"},
        BadFile{"TruncatedDatabase",
                [](PreferenceStoreTest& t, const std::string& path) {
                  static_cast<BadFileTest&>(t).MakeRealStore(400);
                  std::string bytes = ReadFile(path);
                  // Half of more than 8192 bytes is at least 4096, so the header survives whole
                  // and the damage is in the missing pages.
                  ASSERT_GT(bytes.size(), 8192u);
                  WriteFile(path, bytes.substr(0, bytes.size() / 2));
                },
                "malformed"},
        BadFile{"CorruptPage",
                [](PreferenceStoreTest& t, const std::string& path) {
                  static_cast<BadFileTest&>(t).MakeRealStore(400);
                  std::string bytes = ReadFile(path);
                  const size_t page = RawDb(path).Int("PRAGMA page_size");
                  ASSERT_GT(bytes.size(), 4 * page);
                  // Pages count from 1, so offset 2 * page is where page 3 begins. The header on
                  // page 1 stays intact, so the file still opens as a database and the damage has
                  // to be found by the integrity check.
                  for (size_t i = 2 * page; i < 2 * page + 64; ++i) bytes[i] = '\x7f';
                  WriteFile(path, bytes);
                },
                "integrity check: "},
        BadFile{"ForeignPrefsTable",
                [](PreferenceStoreTest&, const std::string& path) {
                  // A table of the right name but without the store's stamp, so the reason is the
                  // general one and not the column list.
                  RawDb(path).Exec("CREATE TABLE prefs(name TEXT, value TEXT); INSERT INTO prefs VALUES('a','b')");
                },
                "not a preference store"},
        BadFile{"OtherTablesOnly",
                [](PreferenceStoreTest&, const std::string& path) {
                  RawDb(path).Exec("CREATE TABLE scores(x INTEGER); INSERT INTO scores VALUES(1)");
                },
                "not a preference store"},
        BadFile{"StampedButPrefsHasOtherColumns",
                [](PreferenceStoreTest& t, const std::string& path) {
                  int64_t id = static_cast<BadFileTest&>(t).OurApplicationId();
                  // Carries the right stamp and version, so the check gets as far as the columns.
                  RawDb(path).Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); PRAGMA user_version = 1; "
                                   "PRAGMA application_id = " + std::to_string(id));
                },
                "table prefs has columns (key, value)"},
        BadFile{"StampedButNoPrefsTable",
                [](PreferenceStoreTest& t, const std::string& path) {
                  int64_t id = static_cast<BadFileTest&>(t).OurApplicationId();
                  // Stamped as well, so the missing table is what is reported.
                  RawDb(path).Exec("CREATE TABLE scores(x); PRAGMA user_version = 1; PRAGMA application_id = " +
                                   std::to_string(id));
                },
                "no prefs table"},
        BadFile{"NewerSchemaVersion",
                [](PreferenceStoreTest& t, const std::string& path) {
                  static_cast<BadFileTest&>(t).MakeRealStore(2);
                  // A file of a later schema is refused rather than read by rules that may not fit
                  // it.
                  RawDb(path).Exec("PRAGMA user_version = 2");
                },
                "schema version 2"},
        BadFile{"RowOfUnknownType",
                [](PreferenceStoreTest& t, const std::string& path) {
                  static_cast<BadFileTest&>(t).MakeRealStore(2);
                  // A type number the store does not know, in a table that is otherwise its own.
                  RawDb(path).Exec("INSERT INTO prefs(key, type, ival) VALUES('odd', 9, 1)");
                },
                "unexpected value for key \"odd\""},
        BadFile{"IntRowOutOfRange",
                [](PreferenceStoreTest& t, const std::string& path) {
                  static_cast<BadFileTest&>(t).MakeRealStore(2);
                  // 1099511627776 is 2 to the power of 40: it fits SQLite's 64-bit integers but
                  // not a 32-bit int, and it is refused instead of being cut down to 0.
                  RawDb(path).Exec("INSERT INTO prefs(key, type, ival) VALUES('big', 0, 1099511627776)");
                },
                "unexpected value for key \"big\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, ZeroLengthFileIsAnEmptyStore) {
  // SQLite takes a file of no bytes for an empty database, so there is nothing to move aside.
  WriteFile(DbPath(), "");
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->notice().empty());
  EXPECT_TRUE(log_.lines().empty());
  EXPECT_TRUE(MovedAside().empty());
  store->SetFloat("f", 1.5f);
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(OpenStore()->GetFloat("f"), 1.5f);
}

// A new store is made in WAL mode from its first write (header bytes 18 and 19 read 2), holds the
// schema and its stamp, keeps what is flushed into it and opens again as itself.
TEST_F(PreferenceStoreTest, ANewStoreIsMadeInWalModeWithItsSchemaAndOpensAgain) {
  for (const bool zeroLength : {false, true}) {
    SCOPED_TRACE(zeroLength ? "zero-length file" : "no file");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (zeroLength) WriteFile(DbPath(), "");
    {
      auto store = OpenStore();
      ASSERT_NE(store, nullptr);
      store->SetInt("i", 7);
      ASSERT_TRUE(store->Flush());
    }
    const std::string bytes = ReadFile(DbPath());
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes[19], 2);
    EXPECT_EQ(RawDb(DbPath()).Int("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'"), 1);
    auto reopened = OpenStore();
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->notice().empty());
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_EQ(reopened->GetInt("i"), 7);
  }
  EXPECT_NE(OurApplicationId(), 0);
}

// A new store's schema is not synced on its own (the first flush syncs it with its data): a crash
// before that may lose its append whole or leave it torn, and either way the next start finds a store
// that holds nothing and makes it again, with no notice and nothing moved aside.
TEST_F(PreferenceStoreTest, ANewStoreThatLostItsFirstAppendIsMadeAgain) {
  // Stays open for the whole test, because closing it would move the log's content into the main
  // file and remove the log.
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const std::string db = ReadFile(DbPath());
  const std::string wal = ReadFile(DbPath() + "-wal");  // the schema's append, not checkpointed yet
  // Makes half of it longer than the 32-byte WAL header, so the three cases differ in length, and
  // with it in the directories named after them.
  ASSERT_GT(wal.size(), 64u);
  const struct {
    const char* what;
    size_t walBytes;  // of the append that reached the disk
  } cases[] = {{"append lost", 0}, {"only the WAL header", 32}, {"append torn", wal.size() / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = dir_ + "/after-crash-" + std::to_string(c.walBytes);
    fs::create_directories(dir);
    WriteFile(dir + "/prefs.db", db);
    // With nothing of the append left there is no WAL file at all.
    if (c.walBytes > 0) WriteFile(dir + "/prefs.db-wal", wal.substr(0, c.walBytes));
    {
      auto again = OpenStore(dir);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(again->notice(), "");
      EXPECT_TRUE(again->Entries().empty());
      again->SetInt("i", 7);
      ASSERT_TRUE(again->Flush());
    }
    EXPECT_EQ(OpenStore(dir)->GetInt("i"), 7);
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_FALSE(IsMovedAsideName(e.path().filename().string()));
  }
}

TEST_F(PreferenceStoreTest, DirectoryInPlaceOfTheFileIsMovedAside) {
  fs::create_directory(DbPath());
  // A file inside proves that the directory was moved as a whole and not emptied or replaced.
  WriteFile(DbPath() + "/inside", "keep me");
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const std::vector<std::string> moved = MovedAside();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadFile(dir_ + "/" + moved[0] + "/inside"), "keep me");
  EXPECT_EQ(log_.lines(), std::vector<std::string>{store->notice()});
  store->SetInt("a", 1);
  EXPECT_TRUE(store->Flush());
}

TEST_F(PreferenceStoreTest, BadOpensInTheSameSecondGetDistinctNames) {
  // Names for the coming seconds are taken already, so each bad open must pick a numbered one.
  const std::time_t now = std::time(nullptr);
  std::map<std::string, std::string> placeholders;
  // From one second back to ten ahead, so the opens below meet a taken name whichever of these
  // seconds they fall in.
  for (std::time_t t = now - 1; t <= now + 10; ++t) {
    std::string name = "prefs.db.bad-" + StampAt(t);
    placeholders[name] = "placeholder " + name;
    WriteFile(dir_ + "/" + name, placeholders[name]);
  }

  const std::string first = RandomBytes(1000, 10), second = RandomBytes(1000, 11);
  WriteFile(DbPath(), first);
  auto a = OpenStore();
  ASSERT_NE(a, nullptr);
  a.reset();
  WriteFile(DbPath(), second);
  auto b = OpenStore();
  ASSERT_NE(b, nullptr);

  std::vector<std::string> fresh;
  for (const std::string& name : MovedAside()) {
    if (!placeholders.count(name)) fresh.push_back(name);
  }
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_NE(fresh[0], fresh[1]);
  std::vector<std::string> contents = {ReadFile(dir_ + "/" + fresh[0]), ReadFile(dir_ + "/" + fresh[1])};
  // Sorted on both sides, because the names do not have to tell which file came first.
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
  // Numbering starts at 2. Two opens within one second get -2 and -3; if the second changes in
  // between, both may be -2.
  for (const std::string& name : fresh) EXPECT_THAT(name, ::testing::MatchesRegex(R"(.*-[23])"));
  for (const auto& [name, bytes] : placeholders) EXPECT_EQ(ReadFile(dir_ + "/" + name), bytes) << name;
  EXPECT_EQ(log_.lines().size(), 2u);
}

// --- save directory ---------------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, MissingSaveDirectoryIsCreatedWithParents) {
  const std::string nested = dir_ + "/a/b/c";
  auto store = OpenStore(nested);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->path(), nested + "/prefs.db");
  store->SetInt("x", 1);
  ASSERT_TRUE(store->Flush());
  EXPECT_TRUE(fs::is_regular_file(nested + "/prefs.db"));
}

TEST_F(PreferenceStoreTest, UnusableSaveDirectoryGivesNullAndOneLine) {
  // Tests run as root, so permissions cannot stop us; a regular file in the way can.
  const std::string file = dir_ + "/afile";
  WriteFile(file, "not a directory");
  // Once the file stands in the middle of the path, once it is the directory asked for.
  for (const std::string& dir : {file + "/sub", file}) {
    SCOPED_TRACE(dir);
    std::string error;
    EXPECT_EQ(PreferenceStore::Open(dir, &error), nullptr);
    EXPECT_THAT(error, ::testing::StartsWith("Cannot use save directory " + dir + ": "));
    EXPECT_GT(error.size(), ("Cannot use save directory " + dir + ": ").size());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(ReadFile(file), "not a directory");
  EXPECT_EQ(PreferenceStore::Open(file + "/sub", nullptr), nullptr);
}

// --- failed flushes ---------------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, FlushBlockedByAnotherWriterKeepsEveryChange) {
  auto store = OpenStore();
  store->SetInt("old", 1);
  ASSERT_TRUE(store->Flush());
  store->DeleteAll();
  store->SetInt("a", 1);
  store->SetString("b", "x");
  ASSERT_EQ(store->PendingCount(), 3u);

  auto holder = std::make_unique<RawDb>(DbPath());
  // Takes SQLite's write lock without changing anything, so the store's flush cannot begin its own
  // write.
  holder->Exec("BEGIN IMMEDIATE");
  log_.Clear();
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(store->PendingCount(), 3u);
  EXPECT_EQ(store->GetInt("a"), 1);
  // Memory keeps the new state although the file still has "old".
  EXPECT_FALSE(store->HasKey("old"));
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_THAT(log_.lines()[0], HasSubstr("Preference store " + DbPath() + " could not be saved ("));
  holder->Exec("ROLLBACK");
  holder.reset();

  // The same changes go through now without being set again, the clearing included.
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(store->PendingCount(), 0u);
  auto reopened = OpenStore();
  EXPECT_FALSE(reopened->HasKey("old"));
  EXPECT_EQ(reopened->GetInt("a"), 1);
  EXPECT_EQ(reopened->GetString("b"), "x");
}

TEST_F(PreferenceStoreTest, FlushFailingPartWayWritesNothingAndKeepsEveryChange) {
  auto store = OpenStore();
  store->SetInt("before", 1);
  ASSERT_TRUE(store->Flush());
  // Another program's trigger refuses one row, after the others in the same flush were written.
  RawDb(DbPath()).Exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");

  // Three changes: one row that goes in, one deletion and the row the trigger refuses.
  store->SetInt("first", 1);
  store->DeleteKey("before");
  store->SetInt("boom", 2);
  log_.Clear();
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(store->PendingCount(), 3u);
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_THAT(log_.lines()[0], HasSubstr("refused"));
  {
    // A fresh store shows the file as it was before the flush: the parts that succeeded were
    // rolled back with the one that failed.
    auto other = OpenStore();
    EXPECT_TRUE(other->HasKey("before"));
    EXPECT_FALSE(other->HasKey("first"));
    EXPECT_FALSE(other->HasKey("boom"));
  }

  RawDb(DbPath()).Exec("DROP TRIGGER refuse");
  ASSERT_TRUE(store->Flush());
  auto reopened = OpenStore();
  EXPECT_FALSE(reopened->HasKey("before"));
  EXPECT_EQ(reopened->GetInt("first"), 1);
  EXPECT_EQ(reopened->GetInt("boom"), 2);
}

// --- the running game's store -----------------------------------------------------------------------

TEST(PreferenceStoreCurrent, FallsBackToOneInMemoryStore) {
  PreferenceStore* fallback = PreferenceStore::Current();
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(fallback->path().empty());
  PreferenceStore mine;
  PreferenceStore::SetCurrent(&mine);
  EXPECT_EQ(PreferenceStore::Current(), &mine);
  PreferenceStore::Current()->SetInt("k", 1);
  EXPECT_EQ(mine.GetInt("k"), 1);
  // mine is about to go out of scope, so it is taken out first; the fallback comes back as the
  // same object.
  PreferenceStore::SetCurrent(nullptr);
  EXPECT_EQ(PreferenceStore::Current(), fallback);
  // What was set while another store was current did not leak into the fallback.
  EXPECT_FALSE(fallback->HasKey("k"));
}

}  // namespace
}  // namespace engine
