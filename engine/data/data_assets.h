#pragma once
// Data assets: JSON files under assets/ read into typed structs by loaders registered per C++ type.
// A bad file throws DataError whose what() is one line naming the file, the field and what was
// expected, e.g.
//   assets/Items/ItemsSpawnSettings.json: field "weights[2].weight": expected a number, got a string
// Start-up catches it, logs it and stops; nothing here falls back to a default on its own.
#include <array>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/core/curve.h"
#include <vector>

namespace engine {

class DataError : public std::runtime_error {
 public:
  // field may be empty (syntax errors, unreadable files, a problem with the whole document).
  DataError(std::string file, std::string field, const std::string& line)
      : std::runtime_error(line), file_(std::move(file)), field_(std::move(field)) {}
  const std::string& file() const { return file_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_;
  std::string field_;
};

namespace data_detail {
struct Document;
}

// One node of a parsed file. It knows its file and its field path, so every error names both.
// Only valid while the loader it was handed to runs: it points into the parsed document.
// Every field a loader touches (read, Has, Keys) counts as used; a field of the file that the loader
// never touched is reported as "unknown field" after the loader returns, so a misspelt optional
// field cannot quietly fall back to its default.
class JsonNode {
 public:
  // Required fields of an object node. Ints accept 3.0 as 3 but not 3.5; bools only true/false.
  int Int(std::string_view field) const;
  float Float(std::string_view field) const;
  bool Bool(std::string_view field) const;
  std::string String(std::string_view field) const;
  // Inclusive ranges: "expected a number from 0 to 1, got 3".
  int IntIn(std::string_view field, int min, int max) const;
  float FloatIn(std::string_view field, float min, float max) const;
  // [x, y, z]; anything but exactly three numbers is an error.
  std::array<float, 3> Vec3(std::string_view field) const;
  // A curve as its keys, [[time, value, inTangent, outTangent], ...]: at least two, each time from 0
  // to maxTime.
  AnimationCurve Curve(std::string_view field, float maxTime) const;

  // Only for fields documented as optional. A present field is checked exactly like a required one.
  int IntOr(std::string_view field, int fallback) const;
  float FloatOr(std::string_view field, float fallback) const;
  bool BoolOr(std::string_view field, bool fallback) const;
  std::string StringOr(std::string_view field, std::string fallback) const;

  JsonNode Object(std::string_view field) const;
  std::vector<JsonNode> Array(std::string_view field) const;
  bool Has(std::string_view field) const;
  // The keys of this object node, in sorted order; all of them count as used.
  std::vector<std::string> Keys() const;

  // The node itself, for array elements, map values and documents that are not objects.
  int AsInt() const;
  int AsIntIn(int min, int max) const;
  float AsFloat() const;
  float AsFloatIn(float min, float max) const;
  bool AsBool() const;
  std::string AsString() const;
  std::vector<JsonNode> AsArray() const;

  // Field path from the document root, e.g. weights[2].weight; empty for the root itself.
  const std::string& path() const { return path_; }
  const std::string& file() const;

  // For a loader's own checks. `what` is the whole text after the field, written like the engine's
  // own: node.Fail("weights", "expected at least one entry"). An empty field means this node.
  [[noreturn]] void Fail(std::string_view fieldOrEmpty, std::string_view what) const;

 private:
  friend class DataAssets;
  JsonNode(const nlohmann::json* value, data_detail::Document* doc, std::string path)
      : value_(value), doc_(doc), path_(std::move(path)) {}

  // The member, marked used; fails with "missing (expected <expectation>)" when absent.
  JsonNode Field(std::string_view field, std::string_view expectation) const;
  const nlohmann::json* Find(std::string_view field) const;
  const nlohmann::json& RequireObject() const;
  std::string ChildPath(std::string_view field) const;
  std::string TypeName() const;

  const nlohmann::json* value_;
  data_detail::Document* doc_;
  std::string path_;
};

// Loaders by C++ type, and the loaded assets by file. Start-up code, single-threaded.
class DataAssets {
 public:
  // The assets/ folder; the resource path "Items/X" is the file "<root>/Items/X.json", and error
  // lines name the file by exactly that string. Defaults to "assets".
  static void SetRoot(std::string dir);
  static const std::string& Root();

  // A second call for the same type replaces the loader; assets it already loaded stay cached.
  template <class T>
  static void RegisterLoader(std::function<T(const JsonNode&)> loader) {
    RegisterErased(typeid(T), [loader = std::move(loader)](const JsonNode& node) -> std::shared_ptr<void> {
      return std::make_shared<T>(loader(node));
    });
  }

  // Cached by (type, file): the same pointer every time until ClearCache. nullptr when the file does
  // not exist (the caller decides whether that is fatal); DataError when it exists but is bad;
  // std::logic_error when no loader is registered for T.
  template <class T>
  static const T* Load(std::string_view path) {
    return static_cast<const T*>(LoadErased(typeid(T), path));
  }

  // Every *.json directly in <root>/<folder>, in file-name order; empty when the folder is absent.
  template <class T>
  static std::vector<const T*> LoadAll(std::string_view folder) {
    std::vector<const T*> out;
    for (const std::string& path : ListFolder(folder)) {
      if (const T* asset = Load<T>(path)) out.push_back(asset);
    }
    return out;
  }

  // Frees every cached asset; pointers handed out before are dangling afterwards. For tests.
  static void ClearCache();

 private:
  using ErasedLoader = std::function<std::shared_ptr<void>(const JsonNode&)>;
  static void RegisterErased(std::type_index type, ErasedLoader loader);
  static const void* LoadErased(std::type_index type, std::string_view path);
  // Resource paths (folder/stem) of the folder's *.json files, sorted by file name.
  static std::vector<std::string> ListFolder(std::string_view folder);
};

}  // namespace engine
