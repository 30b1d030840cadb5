/*
 * Builds one complete car in the engine from a plain description and returns pointers to its
 * parts, so a test states just the fields it cares about. MakeCar puts the properties on one
 * object and the wheel slots on child objects, filling them between BeginBuild and EndBuild so the
 * values are in place when the build ends. Option makes separate option data that is not attached
 * to any car.
 */
#pragma once
// A whole car made in code, the way a car template carries its properties: rarity, model, doors, hood,
// four wheel slots, spoiler, paint, glass and the price.
#include <array>
#include <memory>
#include <string>

#include "engine/core/curve.h"
#include "fixture.h"
#include "game/cars/car_cost_property.h"
#include "game/cars/car_properties.h"
#include "game/customization/option_data.h"
#include "game/items/item.h"
#include "game/items/item_property.h"

namespace cars_testing {

using namespace Assets::Core::Cars;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::CarMaterialData;
using Core::CollectableItems::Items::Factorys::GlassColorData;
using Core::CollectableItems::Items::Factorys::SpoilerData;
using Core::CollectableItems::Items::Factorys::WheelData;
using Core::CollectableItems::Items::Properties::RarityProperty;

struct CarSpec {
  int rarity = 2;
  int id = 0;
  std::string model = "Hatch";
  bool leftBroken = false, rightBroken = false, hoodBroken = false;
  // Entry i goes to wheel slot i.
  std::array<float, 4> pumping{1, 1, 1, 1};
  bool withDoors = true, withHood = true, withWheels = true, withOptions = true;
  engine::AnimationCurve collapseCurve{{{0, 0, 1, 1}, {1, 1, 1, 1}}};  // the factor is the collapse
};

// Plain pointers to objects created through the engine; nothing here frees them. A part whose
// with-flag was off stays null, and without wheels so do the four slots.
struct Car {
  engine::GameObject* go = nullptr;
  Item* item = nullptr;
  CarProperty* car = nullptr;
  DoorsProperty* doors = nullptr;
  HoodProperty* hood = nullptr;
  WheelsProperty* wheels = nullptr;
  std::array<WheelSlot*, 4> slots{};
  SpoilerProperty* spoiler = nullptr;
  CarMaterialProperty* paint = nullptr;
  GlassColorProperty* glass = nullptr;
  CarCostProperty* cost = nullptr;
};

inline Car MakeCar(engine::Engine& e, const CarSpec& s = {}) {
  Car c;
  e.BeginBuild();
  c.go = e.CreateGameObject("Car_" + s.model);
  c.go->AddComponent<RarityProperty>()->_rarity = s.rarity;
  c.car = c.go->AddComponent<CarProperty>();
  c.car->_id = s.id;
  c.car->_modelName = s.model;
  if (s.withDoors) {
    c.doors = c.go->AddComponent<DoorsProperty>();
    c.doors->_leftDoorIsBroken = s.leftBroken;
    c.doors->_rightDoorIsBroken = s.rightBroken;
  }
  if (s.withHood) {
    c.hood = c.go->AddComponent<HoodProperty>();
    c.hood->_hoodIsBroken = s.hoodBroken;
  }
  if (s.withWheels) {
    c.wheels = c.go->AddComponent<WheelsProperty>();
    for (int i = 0; i < 4; ++i) {
      c.slots[static_cast<size_t>(i)] = e.CreateGameObject("Wheel" + std::to_string(i), &c.go->transform())->AddComponent<WheelSlot>();
      c.slots[static_cast<size_t>(i)]->_pumping = s.pumping[static_cast<size_t>(i)];
      // Even slots are left and odd ones right: 0 and 2 left, 1 and 3 right.
      c.slots[static_cast<size_t>(i)]->_side = i % 2 ? DetailSide::Right : DetailSide::Left;
      // Appended in index order, so _wheelSlots[i] and slots[i] are the same slot.
      c.wheels->_wheelSlots.emplace_back(c.slots[static_cast<size_t>(i)]);
    }
  }
  if (s.withOptions) {
    c.spoiler = c.go->AddComponent<SpoilerProperty>();
    c.paint = c.go->AddComponent<CarMaterialProperty>();
    c.glass = c.go->AddComponent<GlassColorProperty>();
  }
  // Cost and item are added whatever the flags say.
  c.cost = c.go->AddComponent<CarCostProperty>();
  c.cost->_collapseCostCurve = s.collapseCurve;
  c.item = c.go->AddComponent<Item>();
  e.EndBuild();
  return c;
}

// T needs _id, _addedCost and _name. Option<WheelData>(3, 50) gives id 3, added cost 50 and the
// name "Option3".
template <class T>
std::shared_ptr<T> Option(int id, int addedCost) {
  auto o = std::make_shared<T>();
  o->_id = id;
  o->_addedCost = addedCost;
  o->_name = "Option" + std::to_string(id);
  return o;
}

}  // namespace cars_testing
