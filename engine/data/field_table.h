#pragma once
// A data asset's numbers described once, as a table of fields: the JSON name, the member it fills, the
// accepted range and its unit. Reading and range checking follow from the table, so a tuning value lives
// in its JSON file alone and the struct keeps no second copy of it. Structure (lists whose lengths must
// agree, names, points) stays with the loader.
#include <string_view>
#include <vector>

#include "engine/data/data_assets.h"

namespace engine {

template <class T>
struct DataField {
  enum class Kind { kFloat, kInt, kFloatList, kIntList };

  constexpr DataField(std::string_view name, float T::*member, float min, float max, std::string_view unit)
      : name(name), kind(Kind::kFloat), floatMember(member), min(min), max(max), unit(unit) {}
  constexpr DataField(std::string_view name, int T::*member, int min, int max, std::string_view unit)
      : name(name), kind(Kind::kInt), intMember(member), min(min), max(max), unit(unit) {}
  // Lists: every entry in the range.
  constexpr DataField(std::string_view name, std::vector<float> T::*member, float min, float max, std::string_view unit)
      : name(name), kind(Kind::kFloatList), floatList(member), min(min), max(max), unit(unit) {}
  constexpr DataField(std::string_view name, std::vector<int> T::*member, int min, int max, std::string_view unit)
      : name(name), kind(Kind::kIntList), intList(member), min(min), max(max), unit(unit) {}

  std::string_view name;
  Kind kind;
  float T::*floatMember = nullptr;
  int T::*intMember = nullptr;
  std::vector<float> T::*floatList = nullptr;
  std::vector<int> T::*intList = nullptr;
  double min, max;
  std::string_view unit;  // for the reader of the table: "s", "m", "deg/s", "money", "count", "0..1"
};

// Fills out's members from n, in table order; the first field out of range fails the load.
template <class T, size_t N>
void ReadFields(const JsonNode& n, T& out, const DataField<T> (&fields)[N]) {
  using Kind = typename DataField<T>::Kind;
  for (const DataField<T>& f : fields) {
    const auto fmin = static_cast<float>(f.min), fmax = static_cast<float>(f.max);
    const auto imin = static_cast<int>(f.min), imax = static_cast<int>(f.max);
    switch (f.kind) {
      case Kind::kFloat:
        out.*f.floatMember = n.FloatIn(f.name, fmin, fmax);
        break;
      case Kind::kInt:
        out.*f.intMember = n.IntIn(f.name, imin, imax);
        break;
      case Kind::kFloatList:
        (out.*f.floatList).clear();
        for (const JsonNode& e : n.Array(f.name)) (out.*f.floatList).push_back(e.AsFloatIn(fmin, fmax));
        break;
      case Kind::kIntList:
        (out.*f.intList).clear();
        for (const JsonNode& e : n.Array(f.name)) (out.*f.intList).push_back(e.AsIntIn(imin, imax));
        break;
    }
  }
}

}  // namespace engine
