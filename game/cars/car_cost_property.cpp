/*
 * Keeps a car's price as nine cached parts that Cost adds up. Awake finds the sibling components,
 * connects to their change events and fills in the parts; later an event reruns the Compute method
 * of the part it affects. That method stores the new value before it raises CostChangedEvent, so a
 * listener that calls Cost gets the updated sum. A sibling that was never found leaves its part at
 * 0.
 */
#include "game/cars/car_cost_property.h"

#include <algorithm>
#include <cmath>

#include "game/items/item_property.h"

namespace Assets::Core::Cars {

using ::Core::CollectableItems::Items::Properties::RarityProperty;

void CarCostProperty::Awake() {
  _rarityProp = GetComponent<RarityProperty>();
  // Rarity has no change event connected, so its part stays as computed here.
  ComputeRarity();

  _doorsProp = GetComponent<DoorsProperty>();
  if (DoorsProperty* doors = _doorsProp.get())
    _subscriptions.push_back(doors->StrengthChangedEvent.Connect([this] { ComputeDoors(); }));
  ComputeDoors();

  _hoodProp = GetComponent<HoodProperty>();
  if (HoodProperty* hood = _hoodProp.get())
    _subscriptions.push_back(hood->StrengthChangedEvent.Connect([this] { ComputeHood(); }));
  ComputeHood();

  _wheelsProp = GetComponent<WheelsProperty>();
  if (WheelsProperty* wheels = _wheelsProp.get()) {
    // Disk and tilt are priced from the first slot alone, so one connection each is enough.
    // Pressure is priced per wheel, so the loop below connects to each slot.
    if (WheelSlot* first = wheels->FirstSlot()) {
      _subscriptions.push_back(first->CollapseChangedEvent.Connect([this](float c) { ComputeCollapse(c); }));
      _subscriptions.push_back(first->WheelDataChangedEvent.Connect([this](WheelData*) { ComputeWheelsType(); }));
    }
    for (const auto& ref : wheels->WheelSlots())
      if (WheelSlot* slot = ref.get())
        _subscriptions.push_back(slot->PumpingChangedEvent.Connect([this](float) { ComputeWheelsPumping(); }));
  }
  ComputeWheelsType();
  ComputeWheelsPumping();

  _spoilerProp = GetComponent<SpoilerProperty>();
  if (SpoilerProperty* spoiler = _spoilerProp.get())
    _subscriptions.push_back(spoiler->SpoilerDataChangedEvent.Connect([this](SpoilerData*) { ComputeSpoiler(); }));
  ComputeSpoiler();

  _carMaterialProp = GetComponent<CarMaterialProperty>();
  if (CarMaterialProperty* material = _carMaterialProp.get())
    _subscriptions.push_back(material->CarMaterialDataChangedEvent.Connect([this](CarMaterialData*) { ComputeMaterial(); }));
  ComputeMaterial();

  _glassColorProp = GetComponent<GlassColorProperty>();
  if (GlassColorProperty* glass = _glassColorProp.get())
    _subscriptions.push_back(glass->GlassColorDataChangedEvent.Connect([this](GlassColorData*) { ComputeGlass(); }));
  ComputeGlass();
}

// The callbacks capture a raw this. Dropping the connections keeps a sibling that outlives this
// component from calling into it.
void CarCostProperty::OnDestroy() { _subscriptions.clear(); }

int CarCostProperty::Cost() const {
  return _rarityCost + _doorsCost + _hoodCost + _wheelsTypeCost + _wheelsPumpingCost + _spoilerCost + _materialCost +
         _glassCost + _collapseCost;
}

int CarCostProperty::CollapsePart(float factor) {
  const float p = factor * static_cast<float>(CarPropertyCosts::CollapseCost);
  const float below = std::floor(p);
  const float diff = p - below;
  float r = below;
  // Halves go to the even neighbour. Factor 0.75 gives 37.5: below is 37, which is odd, so the
  // result is 38; factor 0.25 gives 12.5 and stays at 12. The test is != 0 because fmod of a
  // negative odd number is -1.
  if (diff > 0.5f || (diff == 0.5f && std::fmod(below, 2.f) != 0.f)) r = below + 1.f;
  return static_cast<int>(r);
}

void CarCostProperty::ComputeRarity() {
  const RarityProperty* rarity = _rarityProp.get();
  // A rarity outside the table is clamped into it.
  const int index = rarity ? std::clamp(rarity->Rarity(), 0, static_cast<int>(CarPropertyCosts::CostByRarity.size()) - 1) : -1;
  // An index of -1 stands for a missing RarityProperty and costs 0. Otherwise rarity 2 gives 800,
  // and rarity 7 is clamped to 3 and gives 1200.
  _rarityCost = index < 0 ? 0 : CarPropertyCosts::CostByRarity[static_cast<size_t>(index)];
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeDoors() {
  // Rebuilt from 0 so that repeated events do not add up: two intact doors give 100, one gives 50.
  _doorsCost = 0;
  if (const DoorsProperty* doors = _doorsProp.get()) {
    if (!doors->LeftDoorIsBroken()) _doorsCost += CarPropertyCosts::DoorCost;
    if (!doors->RightDoorIsBroken()) _doorsCost += CarPropertyCosts::DoorCost;
  }
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeHood() {
  const HoodProperty* hood = _hoodProp.get();
  _hoodCost = hood && !hood->HoodIsBroken() ? CarPropertyCosts::HoodCost : 0;
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeWheelsType() {
  const WheelsProperty* wheels = _wheelsProp.get();
  const WheelSlot* first = wheels ? wheels->FirstSlot() : nullptr;
  _wheelsTypeCost = first && first->GetWheelData() ? first->GetWheelData()->AddedCost() : 0;
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeWheelsPumping() {
  const WheelsProperty* wheels = _wheelsProp.get();
  // Without a wheels property the part keeps its value and no event is raised.
  if (!wheels) return;
  int cost = 0;
  for (const auto& ref : wheels->WheelSlots())
    if (const WheelSlot* slot = ref.get(); slot && !slot->IsBroken()) cost += CarPropertyCosts::WheelPumpingCost;
  // Pressure can change in many small steps, but the price moves only when the number of wheels
  // below 1 changes. With four wheels, one at 0.6 gives 15; raising it to 0.8 still gives 15 and
  // stays silent, and reaching 1 gives 20.
  if (cost == _wheelsPumpingCost) return;
  _wheelsPumpingCost = cost;
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeSpoiler() {
  const SpoilerProperty* spoiler = _spoilerProp.get();
  _spoilerCost = spoiler && spoiler->GetSpoilerData() ? spoiler->GetSpoilerData()->AddedCost() : 0;
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeMaterial() {
  const CarMaterialProperty* material = _carMaterialProp.get();
  _materialCost = material && material->GetCarMaterialData() ? material->GetCarMaterialData()->AddedCost() : 0;
  // The paint event also comes for an option that is already set, so this can fire with an
  // unchanged sum.
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeGlass() {
  const GlassColorProperty* glass = _glassColorProp.get();
  _glassCost = glass && glass->GetGlassColorData() ? glass->GetGlassColorData()->AddedCost() : 0;
  CostChangedEvent.Raise();
}

void CarCostProperty::ComputeCollapse(float collapse) {
  // The curve turns the tilt into a factor of CollapseCost: a factor of 1 gives 50, 0.5 gives 25.
  _collapseCost = CollapsePart(_collapseCostCurve.Evaluate(collapse));
  CostChangedEvent.Raise();
}

}  // namespace Assets::Core::Cars
