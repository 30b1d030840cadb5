/*
 * Reads the five option catalogues from JSON and hands out references to them. Each registered
 * loader runs LoadCatalogue, which fills the shared fields through ReadCommon and then calls a
 * reader for that kind's own colours, materials or model template. The accessors at the end go
 * through Require, which asks DataAssets for the catalogue by path and throws when it gets none.
 * The loaders have to be registered before the first accessor is called.
 */
#include "content/options_content.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/data/data_assets.h"
#include "engine/render/sprites.h"

namespace content {

namespace {

using namespace Core::CollectableItems::Items::Factorys;
using Assets::Core::Infrastructure::Services::ResType;

// Limits cost and addedCost. Their sum stays at 200 million or less, well within a 32-bit int.
constexpr int kMaxPrice = 100'000'000;

// The sprites an option's icon may name. A new sprite has to be added here before the data can use
// it, and the error message lists this same array.
const char* const kIconSprites[] = {engine::Sprites::Plain, engine::Sprites::Rounded, engine::Sprites::Pill,
                                    engine::Sprites::Circle, engine::Sprites::Ring,    engine::Sprites::Star,
                                    engine::Sprites::Gear,   engine::Sprites::WheelIcon, engine::Sprites::Coin,
                                    engine::Sprites::Check,  engine::Sprites::Plus};

// Joins the names for an error message, so the array {"a", "b"} becomes "a", "b". It takes any
// range whose elements convert to const char*, plain arrays included.
template <class Range>
std::string Quoted(const Range& names) {
  std::string s;
  for (const char* n : names) s += (s.empty() ? "\"" : ", \"") + std::string(n) + "\"";
  return s;
}

// Alpha is required too: three numbers are refused rather than completed with a default. The loop
// reads four elements, so it relies on Fail not returning when the count is wrong.
engine::Vector4 Color(const engine::JsonNode& n, std::string_view field) {
  const std::vector<engine::JsonNode> rgba = n.Array(field);
  if (rgba.size() != 4) n.Fail(field, "expected [red, green, blue, alpha], each from 0 to 1");
  engine::Vector4 c;
  for (int i = 0; i < 4; ++i) c[i] = rgba[static_cast<size_t>(i)].AsFloatIn(0.f, 1.f);
  return c;
}

OptionIcon Icon(const engine::JsonNode& n, std::string_view field) {
  const engine::JsonNode icon = n.Object(field);
  OptionIcon out;
  out.sprite = icon.String("sprite");
  // Compares the text, not the pointers, since the name comes from the data.
  if (std::none_of(std::begin(kIconSprites), std::end(kIconSprites), [&](const char* s) { return out.sprite == s; }))
    icon.Fail("sprite", "expected one of " + Quoted(kIconSprites) + ", got \"" + out.sprite + "\"");
  out.color = Color(icon, "color");
  return out;
}

// The fields every kind shares.
void ReadCommon(const engine::JsonNode& n, UnlockableOptionData& o) {
  // Only the range is checked here. Whether an id is unique can be told only across the whole
  // list, so LoadCatalogue checks that.
  o._id = n.IntIn("id", 0, 1'000'000);
  o._name = n.String("name");
  // The paint, glass and skin loaders build their material names from this one.
  if (o._name.empty()) n.Fail("name", "expected a non-empty name");
  o._cost = n.IntIn("cost", 0, kMaxPrice);
  o._isDefault = n.Bool("isDefault");
  o.SetAuthoredOpened(n.Bool("isOpened"));
  o._canMoneyOpen = n.Bool("canMoneyOpen");
  o._canAdsOpen = n.Bool("canAdsOpen");
  o._icon = Icon(n, "icon");
  o._addedCost = n.IntIn("addedCost", 0, kMaxPrice);
}

// MONEY leaves the switch and gets the coin, as would a value outside the enum, so there is an
// icon for whatever is passed.
OptionIcon ResIcon(ResType type) {
  switch (type) {
    case ResType::DETAIL: return {engine::Sprites::Gear, {0.75f, 0.78f, 0.82f, 1}};
    case ResType::WHEEL: return {engine::Sprites::WheelIcon, {0.9f, 0.9f, 0.9f, 1}};
    case ResType::SPOILER: return {engine::Sprites::Star, {1.f, 0.35f, 0.3f, 1}};
    case ResType::MONEY: break;
  }
  return {engine::Sprites::Coin, {1, 1, 1, 1}};
}

// The pay-per-use form is optional: an option without it is only ever unlocked, never paid per use.
void ReadPayPerUse(const engine::JsonNode& n, PayPerUseOptionData& o) {
  // With none of these fields present the option ends up with no use by ads, a use cost of 0 and
  // MONEY as its resource.
  o._canAdsUse = n.BoolOr("canAdsUse", false);
  o._useCost = n.IntOr("useCost", 0);
  if (o._useCost < 0) n.Fail("useCost", "expected a number from 0, got " + std::to_string(o._useCost));
  const std::string res = n.StringOr("resType", "MONEY");
  static const char* const kRes[] = {"MONEY", "DETAIL", "WHEEL", "SPOILER"};
  const auto it = std::find_if(std::begin(kRes), std::end(kRes), [&](const char* r) { return res == r; });
  if (it == std::end(kRes)) n.Fail("resType", "expected one of " + Quoted(kRes) + ", got \"" + res + "\"");
  // The position in kRes becomes the enum value, so the names must stay in the order ResType
  // numbers them: "WHEEL" is found at index 2 and becomes the ResType with value 2.
  o._resType = static_cast<ResType>(it - std::begin(kRes));
  o._resTypeIcon = ResIcon(o._resType);
}

// Reads a model path and accepts it only if it is in allowed. With mayBeEmpty an empty string
// passes as well, and the error message then offers it; spoilers allow that, wheels do not.
template <class Range>
std::string Template(const engine::JsonNode& n, const Range& allowed, bool mayBeEmpty) {
  const std::string t = n.String("template");
  if (t.empty() && mayBeEmpty) return t;
  if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* a) { return t == a; }))
    n.Fail("template", "expected one of " + Quoted(allowed) + (mayBeEmpty ? " or \"\"" : "") + ", got \"" + t + "\"");
  return t;
}

// One catalogue: a non-empty "options" array, ids unique (two options of one kind with one id would
// share one stored unlock flag).
template <class T, class Read>
OptionCatalogue<T> LoadCatalogue(const engine::JsonNode& n, Read read) {
  OptionCatalogue<T> c;
  std::set<int> ids;
  const std::vector<engine::JsonNode> entries = n.Array("options");
  if (entries.empty()) n.Fail("options", "expected at least one option");
  for (const engine::JsonNode& e : entries) {
    auto o = std::make_shared<T>();
    // Must come before read, because the readers use _name for their materials' names.
    ReadCommon(e, *o);
    read(e, *o);
    // The insert reports false for an id already in the set, so the error lands on the repeated
    // entry: with ids 3, 5, 3 it is the third that fails.
    if (!ids.insert(o->_id).second) e.Fail("id", "id " + std::to_string(o->_id) + " is used twice; ids are save keys");
    c.options.push_back(std::move(o));
  }
  return c;
}

// Turns a null result into a DataError that names the file, so callers get a reference and need no
// null check. The file name is the data root, the path and ".json" joined together.
template <class T>
const T& Require(const char* path) {
  const T* t = engine::DataAssets::Load<T>(path);
  if (!t) {
    const std::string file = engine::DataAssets::Root() + "/" + path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *t;
}

}  // namespace

void RegisterOptionDataLoaders() {
  engine::DataAssets::RegisterLoader<CarMaterialCatalogue>([](const engine::JsonNode& n) {
    return LoadCatalogue<CarMaterialData>(n, [](const engine::JsonNode& e, CarMaterialData& o) {
      ReadPayPerUse(e, o);
      o._color = Color(e, "color");
      // One material is created per option while the catalogue loads. A paint named "Red" gets the
      // material name "Paint_Red".
      o._material = engine::Material::Create(o._color, engine::MaterialMode::Lit);
      o._material->name = "Paint_" + o._name;
    });
  });
  engine::DataAssets::RegisterLoader<GlassColorCatalogue>([](const engine::JsonNode& n) {
    return LoadCatalogue<GlassColorData>(n, [](const engine::JsonNode& e, GlassColorData& o) {
      ReadPayPerUse(e, o);
      o._color = Color(e, "color");
      // Glass is see-through: the colour's alpha says how much.
      o._material = engine::Material::Create(o._color, engine::MaterialMode::Transparent);
      o._material->name = "Glass_" + o._name;
    });
  });
  engine::DataAssets::RegisterLoader<SpoilerCatalogue>([](const engine::JsonNode& n) {
    return LoadCatalogue<SpoilerData>(n, [](const engine::JsonNode& e, SpoilerData& o) {
      ReadPayPerUse(e, o);
      o._template = Template(e, kSpoilerModels, true);
    });
  });
  engine::DataAssets::RegisterLoader<WheelCatalogue>([](const engine::JsonNode& n) {
    return LoadCatalogue<WheelData>(n, [](const engine::JsonNode& e, WheelData& o) {
      ReadPayPerUse(e, o);
      o._template = Template(e, kWheelModels, false);
    });
  });
  engine::DataAssets::RegisterLoader<PlayerMaterialCatalogue>([](const engine::JsonNode& n) {
    return LoadCatalogue<PlayerMaterialData>(n, [](const engine::JsonNode& e, PlayerMaterialData& o) {
      const std::vector<engine::JsonNode> groups = e.Array("materials");
      // Checked before the loop, which indexes groups up to kMaterialCount.
      if (groups.size() != PlayerMaterialData::kMaterialCount)
        e.Fail("materials", "expected " + std::to_string(PlayerMaterialData::kMaterialCount) +
                                " colours (one per group of the character's meshes), got " + std::to_string(groups.size()));
      // MaterialAt counts from 1 while the JSON array counts from 0, so the first group fills slot
      // 1. For an option named "Blue" that material is called "Skin_Blue_1".
      for (int i = 0; i < PlayerMaterialData::kMaterialCount; ++i) {
        const engine::JsonNode& g = groups[static_cast<size_t>(i)];
        // Each group is a bare array inside an array, with no field name to pass to Color, so the
        // same four-number check is repeated here.
        const std::vector<engine::JsonNode> rgba = g.AsArray();
        if (rgba.size() != 4) g.Fail("", "expected [red, green, blue, alpha], each from 0 to 1");
        engine::Vector4 c;
        for (int k = 0; k < 4; ++k) c[k] = rgba[static_cast<size_t>(k)].AsFloatIn(0.f, 1.f);
        *o.MaterialAt(i + 1) = engine::Material::Create(c, engine::MaterialMode::Lit);
        (*o.MaterialAt(i + 1))->name = "Skin_" + o._name + "_" + std::to_string(i + 1);
      }
      // A separate field of the option; it is not derived from the material colours above.
      o._color = Color(e, "color");
    });
  });
}

// The returned references are dropped, since the calls are made for their loading and for the
// exception. The first catalogue that fails ends the sequence, and the later ones are not tried.
void RequireOptionData() {
  CarMaterials();
  GlassColors();
  Spoilers();
  Wheels();
  PlayerMaterials();
}

// No pointer is kept here: each call asks DataAssets again by path, and can throw just as the
// first one can.
const CarMaterialCatalogue& CarMaterials() { return Require<CarMaterialCatalogue>(OptionCataloguePaths::CarMaterials); }
const GlassColorCatalogue& GlassColors() { return Require<GlassColorCatalogue>(OptionCataloguePaths::GlassColors); }
const SpoilerCatalogue& Spoilers() { return Require<SpoilerCatalogue>(OptionCataloguePaths::Spoilers); }
const WheelCatalogue& Wheels() { return Require<WheelCatalogue>(OptionCataloguePaths::Wheels); }
const PlayerMaterialCatalogue& PlayerMaterials() { return Require<PlayerMaterialCatalogue>(OptionCataloguePaths::PlayerMaterials); }

}  // namespace content
