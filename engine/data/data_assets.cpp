/*
 * Loads JSON assets on request and keeps them in one process-wide registry. A request is answered
 * from the registry if possible; otherwise the file is read and parsed, the loader registered for
 * the type turns the root node into an object, and members it left untouched are rejected before
 * the object is stored. The nodes of a file share one document record where member lookups mark
 * what they find, and the closing check reads it. A loader must be registered before its type is
 * first loaded, and a failed load stores nothing for that file.
 */
#include "engine/data/data_assets.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace engine {

using nlohmann::json;
namespace fs = std::filesystem;

namespace data_detail {
// Lives for one load and is shared by the nodes of that file. The set holds addresses inside the
// parsed tree, so the tree must not move or change while a loader runs.
struct Document {
  std::string file;
  // Members a loader has touched; whatever is left after it returns is an unknown field.
  std::unordered_set<const json*> used;
};
}  // namespace data_detail

namespace {

std::string TypeNameOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value";
  }
}

// Without a precision, std::to_chars gives the fewest digits that read back to the same value of
// that type, so 0.7f prints as 0.7. It writes no terminator, hence the string is cut at the
// returned end pointer.
template <class F>
std::string Shortest(F value) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

// The number as the file wrote it: 3 stays 3, 3.5 stays 3.5.
std::string NumberText(const json& v) {
  // Tested first because is_number_integer is also true for unsigned values; 18446744073709551615
  // would otherwise come out as -1.
  if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  return Shortest(v.get<double>());
}

std::string RangeText(int min, int max) {
  return " from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string RangeText(float min, float max) { return " from " + Shortest(min) + " to " + Shortest(max); }

// The demangled text comes from malloc, so it is copied and then released with free. When
// demangling fails or the header is absent, the raw name is returned.
std::string Demangle(const char* name) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status == 0 && plain) {
    std::string out = plain;
    std::free(plain);
    return out;
  }
#endif
  return name;
}

// A slash is added only where needed, so the roots "assets" and "assets/" both give
// "assets/Items/X" and share cache entries.
std::string FilePath(const std::string& root, std::string_view path) {
  std::string out = root;
  if (!out.empty() && out.back() != '/') out += '/';
  out += path;
  return out;
}

DataError SyntaxError(const std::string& file, const std::string& text, const json::exception& e,
                      std::size_t byte) {
  // nlohmann's what() is "[json.exception.parse_error.101] parse error at ...: syntax error while
  // parsing X - <reason>"; the file and position are ours, only the reason is kept.
  std::string what = e.what();
  std::string reason;
  if (auto dash = what.find(" - "); dash != std::string::npos) {
    reason = what.substr(dash + 3);
  } else if (auto colon = what.find(": "); colon != std::string::npos) {
    reason = what.substr(colon + 2);
  } else {
    reason = what;
  }
  std::string line = file + ": ";
  // Zero means the exception carried no position; the message then names the file alone.
  if (byte > 0) {
    // byte is 1-based and points at the last character read; columns count characters, not bytes.
    const std::size_t at = std::min(byte - 1, text.size());
    int row = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++row;
        column = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        // UTF-8 continuation bytes start with the bits 10 and are skipped, so a two-byte letter
        // moves the column by one.
        ++column;
      }
    }
    line += "line " + std::to_string(row) + ", column " + std::to_string(column) + ": ";
  }
  line += "syntax error: " + reason;
  return DataError(file, "", line);
}

// Walks the tree depth first and throws at the first object member whose address is not in the
// used set. Touching a member does not cover what is inside it: a loader that reads an object but
// ignores its field x still fails on that x.
void RejectUnused(const json& value, const data_detail::Document& doc, const std::string& path) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      const std::string child = path.empty() ? key : path + "." + key;
      if (!doc.used.count(&member)) {
        throw DataError(doc.file, child, doc.file + ": field \"" + child + "\": unknown field");
      }
      RejectUnused(member, doc, child);
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Elements are not checked themselves, since AsArray does not mark them; only object members
      // further down are.
      RejectUnused(value[i], doc, path + "[" + std::to_string(i) + "]");
    }
  }
}

// An asset as asked for (type and resource path under the current root), found without building
// the file's name: settings are read this way from per-frame code.
struct Request {
  std::type_index type;
  std::string_view path;
};
// Owns its text, because an entry in the served map outlives the string view a caller passed in.
struct RequestKey {
  std::type_index type;
  std::string path;
};
// Equal requests must hash alike in both forms, so the owning key is hashed through its view.
// Together with the tag in RequestEq, is_transparent lets find take a Request directly without
// allocating a string.
struct RequestHash {
  using is_transparent = void;
  size_t operator()(const Request& r) const {
    return std::hash<std::string_view>{}(r.path) ^ (r.type.hash_code() * 0x9E3779B97F4A7C15ull);
  }
  size_t operator()(const RequestKey& k) const { return (*this)(Request{k.type, k.path}); }
};
struct RequestEq {
  using is_transparent = void;
  static Request View(const Request& r) { return r; }
  static Request View(const RequestKey& k) { return {k.type, k.path}; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    const Request x = View(a), y = View(b);
    return x.type == y.type && x.path == y.path;
  }
};

// The cache owns the assets; served holds plain pointers into it and must be emptied whenever
// cached assets are freed.
struct Registry {
  std::string root = "assets";
  std::unordered_map<std::type_index, std::function<std::shared_ptr<void>(const JsonNode&)>> loaders;
  // Keyed by the file as named, so changing the root never serves an asset from the old one.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
  // What the cache served for each request under the current root; emptied with the root or cache.
  std::unordered_map<RequestKey, const void*, RequestHash, RequestEq> served;
};

// Built on first use, so loaders can be registered during static initialisation in whatever order
// that runs.
Registry& State() {
  static Registry registry;
  return registry;
}

}  // namespace

// ---- JsonNode ----

const std::string& JsonNode::file() const { return doc_->file; }

std::string JsonNode::TypeName() const { return TypeNameOf(*value_); }

std::string JsonNode::ChildPath(std::string_view field) const {
  if (path_.empty()) return std::string(field);
  std::string out = path_;
  out += '.';
  out += field;
  return out;
}

// With path weights[2] and field weight, the error names weights[2].weight. At the root with no
// field, the field part is left out of the line.
void JsonNode::Fail(std::string_view fieldOrEmpty, std::string_view what) const {
  const std::string field = fieldOrEmpty.empty() ? path_ : ChildPath(fieldOrEmpty);
  std::string line = doc_->file + ": ";
  if (!field.empty()) line += "field \"" + field + "\": ";
  line += what;
  throw DataError(doc_->file, field, line);
}

const json& JsonNode::RequireObject() const {
  if (!value_->is_object()) Fail("", "expected an object, got " + TypeName());
  return *value_;
}

// Marks the member as soon as it is found, which is why a mere Has counts as a use. Returns
// nullptr for an absent member, but throws if this node is not an object.
const json* JsonNode::Find(std::string_view field) const {
  const json& object = RequireObject();
  auto it = object.find(field);
  if (it == object.end()) return nullptr;
  doc_->used.insert(&*it);
  return &*it;
}

JsonNode JsonNode::Field(std::string_view field, std::string_view expectation) const {
  const json* member = Find(field);
  if (!member) Fail(field, "missing (expected " + std::string(expectation) + ")");
  return JsonNode(member, doc_, ChildPath(field));
}

bool JsonNode::Has(std::string_view field) const { return Find(field) != nullptr; }

std::vector<std::string> JsonNode::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, member] : RequireObject().items()) {
    // Only the listed members are marked; fields inside their values still have to be touched by
    // the loader.
    doc_->used.insert(&member);
    keys.push_back(key);
  }
  return keys;
}

// The parser stores a number as floating, unsigned or signed, and each form is compared in its own
// type before it is narrowed to int.
int JsonNode::AsIntIn(int min, int max) const {
  const json& v = *value_;
  const std::string range = RangeText(min, max);
  if (!v.is_number()) Fail("", "expected a number" + range + ", got " + TypeName());
  bool inside;
  long long whole = 0;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::floor(d) != d) Fail("", "expected a whole number" + range + ", got " + NumberText(v));
    // The range is checked before the cast because converting a double too large for the target,
    // such as 1e300, is undefined.
    inside = d >= min && d <= max;
    if (inside) whole = static_cast<long long>(d);
  } else if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // A negative max has to be ruled out first: -1 converted to 64-bit unsigned becomes the
    // largest value there is and would accept everything.
    inside = max >= 0 && u <= static_cast<std::uint64_t>(max) && static_cast<long long>(u) >= min;
    if (inside) whole = static_cast<long long>(u);
  } else {
    whole = v.get<std::int64_t>();
    inside = whole >= min && whole <= max;
  }
  if (!inside) Fail("", "expected a number" + range + ", got " + NumberText(v));
  return static_cast<int>(whole);
}

int JsonNode::AsInt() const {
  // Same checks without a range in the message unless the value does not fit an int at all.
  if (!value_->is_number()) Fail("", "expected a number, got " + TypeName());
  if (value_->is_number_float()) {
    const double d = value_->get<double>();
    if (std::floor(d) != d) Fail("", "expected a whole number, got " + NumberText(*value_));
  }
  // A value such as 3000000000 is refused here, with the limits of int as the range in the
  // message.
  return AsIntIn(INT_MIN, INT_MAX);
}

float JsonNode::AsFloatIn(float min, float max) const {
  const std::string range = RangeText(min, max);
  if (!value_->is_number()) Fail("", "expected a number" + range + ", got " + TypeName());
  // Compared as float, so a bound written as 0.7 in code accepts 0.7 written in the file.
  const float f = static_cast<float>(value_->get<double>());
  if (!(f >= min && f <= max)) Fail("", "expected a number" + range + ", got " + NumberText(*value_));
  return f;
}

float JsonNode::AsFloat() const {
  if (!value_->is_number()) Fail("", "expected a number, got " + TypeName());
  // Uses lowest() because min() of a float is its smallest positive normal value, which would shut
  // out zero and negatives.
  return AsFloatIn(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
}

bool JsonNode::AsBool() const {
  if (!value_->is_boolean()) Fail("", "expected true or false, got " + TypeName());
  return value_->get<bool>();
}

std::string JsonNode::AsString() const {
  if (!value_->is_string()) Fail("", "expected a string, got " + TypeName());
  return value_->get<std::string>();
}

// Each element's path carries its index, so an error further down reads like weights[2]. The nodes
// point into the array and do not copy it.
std::vector<JsonNode> JsonNode::AsArray() const {
  if (!value_->is_array()) Fail("", "expected an array, got " + TypeName());
  std::vector<JsonNode> items;
  items.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i) {
    items.push_back(JsonNode(&(*value_)[i], doc_, path_ + "[" + std::to_string(i) + "]"));
  }
  return items;
}

// Absence and a wrong kind are told apart: Field reports "missing", while AsInt reports what was
// found instead. The other required readers work the same way.
int JsonNode::Int(std::string_view field) const { return Field(field, "a number").AsInt(); }

float JsonNode::Float(std::string_view field) const { return Field(field, "a number").AsFloat(); }

bool JsonNode::Bool(std::string_view field) const { return Field(field, "true or false").AsBool(); }

std::string JsonNode::String(std::string_view field) const { return Field(field, "a string").AsString(); }

// The range is passed to Field as well, so the message for a missing field already tells which
// values are accepted.
int JsonNode::IntIn(std::string_view field, int min, int max) const {
  return Field(field, "a number" + RangeText(min, max)).AsIntIn(min, max);
}

float JsonNode::FloatIn(std::string_view field, float min, float max) const {
  return Field(field, "a number" + RangeText(min, max)).AsFloatIn(min, max);
}

std::array<float, 3> JsonNode::Vec3(std::string_view field) const {
  static constexpr std::string_view kExpected = "an array of 3 numbers";
  const JsonNode node = Field(field, kExpected);
  if (!node.value_->is_array()) node.Fail("", "expected " + std::string(kExpected) + ", got " + node.TypeName());
  // Checked before indexing, and reported on the array itself; a bad entry is reported by its own
  // index, such as [1].
  if (node.value_->size() != 3) {
    node.Fail("", "expected " + std::string(kExpected) + ", got an array of " +
                      std::to_string(node.value_->size()));
  }
  const std::vector<JsonNode> items = node.AsArray();
  return {items[0].AsFloat(), items[1].AsFloat(), items[2].AsFloat()};
}

AnimationCurve JsonNode::Curve(std::string_view field, float maxTime) const {
  std::vector<Keyframe> keys;
  for (const JsonNode& k : Array(field)) {
    const std::vector<JsonNode> v = k.AsArray();
    if (v.size() != 4) k.Fail("", "expected [time, value, inTangent, outTangent]");
    // Only the time is bounded, from 0 to maxTime inclusive; the value and both tangents may be
    // any float.
    keys.push_back({v[0].AsFloatIn(0.f, maxTime), v[1].AsFloat(), v[2].AsFloat(), v[3].AsFloat()});
  }
  // An empty array skips the loop and is caught here too.
  if (keys.size() < 2) Fail(field, "expected at least two keys");
  return AnimationCurve(std::move(keys));
}

// A field set to null is present, so it fails as a wrong kind and does not take the fallback.
int JsonNode::IntOr(std::string_view field, int fallback) const { return Has(field) ? Int(field) : fallback; }

float JsonNode::FloatOr(std::string_view field, float fallback) const {
  return Has(field) ? Float(field) : fallback;
}

bool JsonNode::BoolOr(std::string_view field, bool fallback) const { return Has(field) ? Bool(field) : fallback; }

std::string JsonNode::StringOr(std::string_view field, std::string fallback) const {
  return Has(field) ? String(field) : std::move(fallback);
}

JsonNode JsonNode::Object(std::string_view field) const {
  JsonNode node = Field(field, "an object");
  // Checks the kind at once, so a wrong value fails here even if the caller never looks up a
  // member.
  node.RequireObject();
  return node;
}

std::vector<JsonNode> JsonNode::Array(std::string_view field) const { return Field(field, "an array").AsArray(); }

// ---- DataAssets ----

void DataAssets::SetRoot(std::string dir) {
  State().root = std::move(dir);
  // These keys hold the resource path without the root, so an old entry for "Items/X" would answer
  // for the new root. The cache keys hold the full file name and can stay, so switching back
  // reuses the loaded assets.
  State().served.clear();
}

const std::string& DataAssets::Root() { return State().root; }

void DataAssets::RegisterErased(std::type_index type, ErasedLoader loader) {
  State().loaders[type] = std::move(loader);
}

void DataAssets::ClearCache() {
  // Must go along with the cache, or its pointers would refer to freed assets.
  State().served.clear();
  State().cache.clear();
}

const void* DataAssets::LoadErased(std::type_index type, std::string_view path) {
  Registry& state = State();
  // The fast path: a repeated request builds no string and does not touch the disk.
  if (auto hit = state.served.find(Request{type, path}); hit != state.served.end()) return hit->second;
  auto found = state.loaders.find(type);
  // Comes before the disk is consulted, so an unregistered type throws even when the file does not
  // exist.
  if (found == state.loaders.end()) {
    throw std::logic_error("DataAssets: no loader registered for " + Demangle(type.name()) + " (loading \"" +
                           std::string(path) + "\")");
  }
  std::string file = FilePath(state.root, path) + ".json";
  auto key = std::make_pair(type, file);
  if (auto it = state.cache.find(key); it != state.cache.end()) {
    // Reached when the asset was loaded earlier but served was emptied by a root change; recording
    // it puts the next request back on the fast path.
    state.served.emplace(RequestKey{type, std::string(path)}, it->second.get());
    return it->second.get();
  }

  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  // Absence is not remembered, so a file created later is found by the next call. Other status
  // failures drop to the next check and throw.
  if (status.type() == fs::file_type::not_found) return nullptr;
  if (!fs::is_regular_file(status)) throw DataError(file, "", file + ": cannot open file");
  // Binary mode keeps the bytes as stored, so the parser's byte offset matches the text that
  // SyntaxError walks.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(file, "", file + ": cannot open file");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw DataError(file, "", file + ": cannot open file");

  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw SyntaxError(file, text, e, e.byte);
  } catch (const json::exception& e) {
    // Errors other than bad syntax, such as a number too large for a double, carry no byte offset,
    // so 0 is passed.
    throw SyntaxError(file, text, e, 0);
  }

  data_detail::Document doc{file, {}};
  // Copied: the loader may load other assets or re-register, either of which can touch the table.
  const ErasedLoader loader = found->second;
  std::shared_ptr<void> asset = loader(JsonNode(&root, &doc, ""));
  // Runs before the asset is stored, so a file with an unknown field is not cached and is read
  // again on the next attempt.
  RejectUnused(root, doc, "");
  // If the loader itself caused this same key to be stored, emplace keeps that entry; the pointer
  // is taken from the map so that it matches what the cache owns.
  const void* loaded = state.cache.emplace(std::move(key), std::move(asset)).first->second.get();
  state.served.emplace(RequestKey{type, std::string(path)}, loaded);
  return loaded;
}

std::vector<std::string> DataAssets::ListFolder(std::string_view folder) {
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  const std::string dir = folder.empty() ? State().root : FilePath(State().root, folder);
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (status.type() == fs::file_type::not_found) return {};
  if (!fs::is_directory(status)) throw DataError(dir, "", dir + ": cannot open folder");

  std::vector<std::string> names;
  fs::directory_iterator it(dir, ec);
  // Stepping with an error code ends the loop on failure without throwing; the check after the
  // loop turns that into a DataError. Each entry's type check has its own code, so it cannot
  // overwrite this one.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && it->path().extension() == ".json") {
      names.push_back(it->path().filename().string());
    }
  }
  if (ec) throw DataError(dir, "", dir + ": cannot open folder");
  // Sorted by whole file name, then the extension goes: the resource path has none.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) {
    // Five is the length of ".json", which the extension test above guarantees is there.
    name.resize(name.size() - 5);
    // The folder is put back so the result can be passed to Load as it is, for example "Items/X".
    if (!folder.empty()) name = std::string(folder) + "/" + name;
  }
  return names;
}

}  // namespace engine
