/*
 * Turns the physics layer data into PhysicsLayerSettings and later hands them to the engine. The
 * registered loader reads the layer names first, because both names of an ignored pair are checked
 * against them, and a bad value ends the load through JsonNode::Fail. ApplyPhysicsLayers asks for
 * the result by path, so the loader has to be registered before it runs; a failed load ends in a
 * log line there instead of an exception.
 */
#include "content/physics_content.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/data/data_assets.h"
#include "engine/physics/physics.h"
#include "game/items/create/loot_item.h"
#include "game/items/item.h"

namespace content {

namespace {

// The layers the game's code finds by name; without them it would quietly keep objects where they are.
constexpr const char* kRequiredLayers[] = {Core::CollectableItems::Create::LootItem::ItemGiverLayerName};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The error texts follow the engine's own: what was expected, then what the file has.
std::vector<std::string> ReadLayers(const engine::JsonNode& n) {
  const std::vector<engine::JsonNode> items = n.Array("layers");
  if (items.empty()) n.Fail("layers", "expected at least one layer, \"Default\" first, got none");
  if (items.size() > static_cast<size_t>(engine::PhysicsLayers::kCount))
    n.Fail("layers", "expected at most " + std::to_string(engine::PhysicsLayers::kCount) + " layers, got " +
                         std::to_string(items.size()));
  std::vector<std::string> names;
  names.reserve(items.size());
  // The position in the file is the layer number, so an unnamed layer still takes up an entry:
  // "Default", "", "Loot" puts "Loot" on layer 2.
  for (size_t i = 0; i < items.size(); ++i) {
    std::string name = items[i].AsString();
    if (i == 0 && name != "Default") items[i].Fail("", "expected \"Default\", got " + Quoted(name));
    if (!name.empty()) {
      // Only earlier entries are in names by now, so a repeat is reported at its second use:
      // "Default", "A", "A" fails at entry 2 and the message points to layer 1.
      for (size_t j = 0; j < names.size(); ++j)
        if (names[j] == name)
          items[i].Fail("", "expected a name no other layer has, got " + Quoted(name) +
                                ", the name of layer " + std::to_string(j));
    }
    names.push_back(std::move(name));
  }
  for (const char* required : kRequiredLayers) {
    bool found = false;
    for (const std::string& name : names) found = found || name == required;
    if (!found)
      n.Fail("layers", "expected a layer named " + Quoted(required) + " (the game looks it up), got none");
  }
  return names;
}

// Finds the pair's name among the layers already read. The empty string is refused explicitly:
// unnamed layers are stored as "", so a plain comparison would accept it as a match.
std::string ReadLayerName(const engine::JsonNode& pair, std::string_view field,
                          const std::vector<std::string>& names) {
  std::string name = pair.String(field);
  for (const std::string& n : names)
    if (!name.empty() && n == name) return name;
  pair.Fail(field, "expected a layer named in \"layers\", got " + Quoted(name));
}

}  // namespace

void RegisterPhysicsDataLoaders() {
  engine::DataAssets::RegisterLoader<PhysicsLayerSettings>([](const engine::JsonNode& n) {
    PhysicsLayerSettings s;
    s.layers = ReadLayers(n);
    for (const engine::JsonNode& pair : n.Array("ignoredPairs")) {
      std::string a = ReadLayerName(pair, "a", s.layers);
      std::string b = ReadLayerName(pair, "b", s.layers);
      pair.StringOr("reason", "");  // for the reader of the file only
      s.ignoredPairs.emplace_back(std::move(a), std::move(b));
    }
    // The range starts at 1, so a file cannot state 0; that value is left to mean that the field
    // was absent.
    if (n.Has("sleepSteps")) s.sleepSteps = n.IntIn("sleepSteps", 1, 100000);
    return s;
  });
}

void ApplyPhysicsLayers() {
  const PhysicsLayerSettings* s = nullptr;
  try {
    s = engine::DataAssets::Load<PhysicsLayerSettings>(PhysicsLayerSettings::Path);
  } catch (const std::exception& e) {
    engine::Log(std::string("Physics layers not applied: ") + e.what());
    return;
  }
  if (!s) {
    engine::Log(std::string("Physics layers not applied: no ") + PhysicsLayerSettings::Path);
    return;
  }
  if (s->sleepSteps > 0) engine::Physics::SetSleepSteps(s->sleepSteps);
  std::string error;
  if (!engine::Physics::ConfigureLayers(s->layers, s->ignoredPairs, &error))
    engine::Log("Physics layers not applied: expected " + error);
}

}  // namespace content
