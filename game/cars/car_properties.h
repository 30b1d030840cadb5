#pragma once
// What a whole car is, as item properties on its object: its model, the state of its doors and hood,
// its wheels, spoiler, paint and glass. Each property announces its changes; the car's price
// (CarCostProperty) and the car's viewers follow them. Options are referred to by identity (the
// catalogue's objects live for the whole run), so "the same option" is the same pointer.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reactive/reactive_property.h"
#include "game/customization/option_data.h"
#include "game/items/item_property.h"

namespace Assets::Core::Cars {

using ::Core::CollectableItems::Items::Factorys::CarMaterialData;
using ::Core::CollectableItems::Items::Factorys::GlassColorData;
using ::Core::CollectableItems::Items::Factorys::SpoilerData;
using ::Core::CollectableItems::Items::Factorys::WheelData;
using ::Core::CollectableItems::Items::Properties::ItemProperty;

enum class DetailSide : int32_t { Left = 0, Right = 1 };

// The car model: its number is the key parked cars are stored and recreated by (the index of its
// template in the spawn settings' car list).
class CarProperty final : public ItemProperty {
 public:
  int _id = 0;
  std::string _modelName;

  int Id() const { return _id; }
  const std::string& ModelName() const { return _modelName; }
  bool Compare(const ItemProperty& property) const override;
};

class DoorsProperty final : public ItemProperty {
 public:
  engine::Event<> StrengthChangedEvent;  // only on a real change of either flag
  bool _leftDoorIsBroken = false;
  bool _rightDoorIsBroken = false;
  engine::TransformRef _leftDoorSlot;
  engine::TransformRef _rightDoorSlot;
  // Raised by the door stage of the garage to outline a door; the door viewers follow them.
  engine::ReactiveProperty<bool> IsShowOutlineLeft{false};
  engine::ReactiveProperty<bool> IsShowOutlineRight{false};

  bool LeftDoorIsBroken() const { return _leftDoorIsBroken; }
  bool RightDoorIsBroken() const { return _rightDoorIsBroken; }
  void SetLeftDoorIsBroken(bool value);
  void SetRightDoorIsBroken(bool value);
  engine::Transform* LeftDoorSlot() const { return _leftDoorSlot.get(); }
  engine::Transform* RightDoorSlot() const { return _rightDoorSlot.get(); }
  bool Compare(const ItemProperty& property) const override;
};

class HoodProperty final : public ItemProperty {
 public:
  engine::Event<> StrengthChangedEvent;
  engine::ReactiveProperty<bool> IsShowOutline{false};
  bool _hoodIsBroken = false;
  engine::TransformRef _hoodSlot;

  bool HoodIsBroken() const { return _hoodIsBroken; }
  void SetHoodIsBroken(bool value);
  engine::Transform* HoodSlot() const { return _hoodSlot.get(); }
  bool Compare(const ItemProperty& property) const override;
};

class SpoilerProperty final : public ItemProperty {
 public:
  engine::Event<SpoilerData*> SpoilerDataChangedEvent;  // only when another option is set
  SpoilerData* _spoilerData = nullptr;  // none: no spoiler
  engine::TransformRef _spoilerSlot;

  SpoilerData* GetSpoilerData() const { return _spoilerData; }
  void SetSpoilerData(SpoilerData* value);
  engine::Transform* SpoilerSlot() const { return _spoilerSlot.get(); }
  bool Compare(const ItemProperty& property) const override;
};

class CarMaterialProperty final : public ItemProperty {
 public:
  // Raised on every write, also of the option already set: the painting stage re-applies a paint.
  engine::Event<CarMaterialData*> CarMaterialDataChangedEvent;
  // The paint-coverage counter of the body, read by the painting stage; set on templates that can be
  // painted by touch.
  engine::Ref<engine::Component> channelCounter;
  CarMaterialData* _carMaterialData = nullptr;

  CarMaterialData* GetCarMaterialData() const { return _carMaterialData; }
  void SetCarMaterialData(CarMaterialData* value);
  bool Compare(const ItemProperty& property) const override;
};

class GlassColorProperty final : public ItemProperty {
 public:
  engine::Event<GlassColorData*> GlassColorDataChangedEvent;  // only when another option is set
  GlassColorData* _glassColorData = nullptr;

  GlassColorData* GetGlassColorData() const { return _glassColorData; }
  void SetGlassColorData(GlassColorData* value);
  bool Compare(const ItemProperty& property) const override;
};

// One wheel of a car: its disk, its tilt and its tyre pressure.
class WheelSlot final : public engine::Component {
 public:
  engine::Event<WheelData*> WheelDataChangedEvent;
  engine::Event<float> CollapseChangedEvent;
  engine::Event<float> PumpingChangedEvent;
  float _pumping = 1.f;  // 0 flat, 1 full; may pass 1 while being pumped
  WheelData* _wheelData = nullptr;
  float _collapse = 0.f;  // 0 upright, 1 full tilt
  DetailSide _side = DetailSide::Left;

  WheelData* GetWheelData() const { return _wheelData; }
  void SetWheelData(WheelData* value);
  float Collapse() const { return _collapse; }
  void SetCollapse(float value);
  float Pumping() const { return _pumping; }
  void SetPumping(float value);
  DetailSide Side() const { return _side; }
  bool IsBroken() const { return _pumping < 1.f; }
};

class WheelsProperty final : public ItemProperty {
 public:
  std::vector<engine::Ref<WheelSlot>> _wheelSlots;  // at least one; the first speaks for the set

  const std::vector<engine::Ref<WheelSlot>>& WheelSlots() const { return _wheelSlots; }
  WheelSlot* FirstSlot() const { return _wheelSlots.empty() ? nullptr : _wheelSlots.front().get(); }
  void SetWheelData(WheelData* data);
  void SetCollapse(float collapse);
  bool Compare(const ItemProperty& property) const override;
};

}  // namespace Assets::Core::Cars
