/*
 * Holds the setters and comparisons of a car's part properties. The setters store the value before
 * raising the event, so a listener that reads the property back, as CarCostProperty does, sees the
 * new state. Except for the paint, writing an equal value raises nothing. WheelsProperty passes
 * its values on to the slots, which raise their own events. The Compare methods check the type
 * first and then the state that makes two parts alike.
 */
#include "game/cars/car_properties.h"

#include "engine/core/log.h"

namespace Assets::Core::Cars {

// CompareType first: after it the argument is known to be exactly this class.
bool CarProperty::Compare(const ItemProperty& property) const {
  // Models are matched by name; _id takes no part in it.
  return CompareType(property) && static_cast<const CarProperty&>(property).ModelName() == ModelName();
}

void DoorsProperty::SetLeftDoorIsBroken(bool value) {
  if (_leftDoorIsBroken == value) return;
  _leftDoorIsBroken = value;
  // Both doors share this event and it carries no argument, so listeners have to read both flags
  // again.
  StrengthChangedEvent.Raise();
}

void DoorsProperty::SetRightDoorIsBroken(bool value) {
  if (_rightDoorIsBroken == value) return;
  _rightDoorIsBroken = value;
  StrengthChangedEvent.Raise();
}

bool DoorsProperty::Compare(const ItemProperty& property) const {
  if (!CompareType(property)) return false;
  const auto& other = static_cast<const DoorsProperty&>(property);
  // Sides matter: a car with just the left door broken does not match one with just the right door
  // broken.
  return other.LeftDoorIsBroken() == LeftDoorIsBroken() && other.RightDoorIsBroken() == RightDoorIsBroken();
}

void HoodProperty::SetHoodIsBroken(bool value) {
  if (_hoodIsBroken == value) return;
  _hoodIsBroken = value;
  StrengthChangedEvent.Raise();
}

bool HoodProperty::Compare(const ItemProperty& property) const {
  return CompareType(property) && static_cast<const HoodProperty&>(property).HoodIsBroken() == HoodIsBroken();
}

void SpoilerProperty::SetSpoilerData(SpoilerData* value) {
  if (_spoilerData == value) return;
  _spoilerData = value;
  // The value may be null, meaning no spoiler, so listeners must accept a null argument.
  SpoilerDataChangedEvent.Raise(value);
}

bool SpoilerProperty::Compare(const ItemProperty& property) const {
  return CompareType(property) && static_cast<const SpoilerProperty&>(property).GetSpoilerData() == GetSpoilerData();
}

void CarMaterialProperty::SetCarMaterialData(CarMaterialData* value) {
  engine::Log("====SET MATERIAL====");
  // There is no equality check here: with one, setting the same paint again would reach no
  // listener.
  _carMaterialData = value;
  CarMaterialDataChangedEvent.Raise(value);
}

bool CarMaterialProperty::Compare(const ItemProperty& property) const {
  return CompareType(property) &&
         static_cast<const CarMaterialProperty&>(property).GetCarMaterialData() == GetCarMaterialData();
}

void GlassColorProperty::SetGlassColorData(GlassColorData* value) {
  if (_glassColorData == value) return;
  _glassColorData = value;
  GlassColorDataChangedEvent.Raise(value);
}

bool GlassColorProperty::Compare(const ItemProperty& property) const {
  return CompareType(property) &&
         static_cast<const GlassColorProperty&>(property).GetGlassColorData() == GetGlassColorData();
}

void WheelSlot::SetWheelData(WheelData* value) {
  if (_wheelData == value) return;
  _wheelData = value;
  WheelDataChangedEvent.Raise(value);
}

void WheelSlot::SetCollapse(float value) {
  if (_collapse == value) return;  // exact: any other float is a change
  _collapse = value;
  CollapseChangedEvent.Raise(value);
}

void WheelSlot::SetPumping(float value) {
  if (_pumping == value) return;
  // Stored without clamping. IsBroken tests for less than 1, so 0.99 still counts as flat and 1.2
  // does not.
  _pumping = value;
  PumpingChangedEvent.Raise(value);
}

void WheelsProperty::SetWheelData(WheelData* data) {
  // Slots ignore a value they already have, so in a mixed set just the wheels that really change
  // raise events.
  for (const auto& ref : _wheelSlots)
    if (WheelSlot* slot = ref.get()) slot->SetWheelData(data);
}

void WheelsProperty::SetCollapse(float collapse) {
  for (const auto& ref : _wheelSlots)
    if (WheelSlot* slot = ref.get()) slot->SetCollapse(collapse);
}

bool WheelsProperty::Compare(const ItemProperty& property) const {
  if (!CompareType(property)) return false;
  const WheelSlot* mine = FirstSlot();
  const WheelSlot* theirs = static_cast<const WheelsProperty&>(property).FirstSlot();
  // With a first slot missing on either side, the sets are equal only if both lack one.
  if (!mine || !theirs) return mine == theirs;
  // Tilt and pressure are left out, so a flat set matches a full one with the same disk.
  return mine->GetWheelData() == theirs->GetWheelData();
}

}  // namespace Assets::Core::Cars
