#pragma once
// A whole car's sale price: nine parts, each kept up to date from a sibling property's change events.
#include <array>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "game/cars/car_properties.h"

namespace Core::CollectableItems::Items::Properties {
class RarityProperty;
}

namespace Assets::Core::Cars {

struct CarPropertyCosts {
  static constexpr std::array<int, 4> CostByRarity{0, 500, 800, 1200};
  static constexpr int DoorCost = 50;          // per intact door
  static constexpr int HoodCost = 50;          // an intact hood
  static constexpr int WheelPumpingCost = 5;   // per wheel that is not flat
  static constexpr int CollapseCost = 50;      // scale of the wheel-collapse part
};

class CarCostProperty final : public ItemProperty {
 public:
  engine::Event<> CostChangedEvent;
  // Wheel collapse to a factor of CollapseCost; set on the template.
  engine::AnimationCurve _collapseCostCurve;

  // Finds the siblings, subscribes to them and computes every part but the collapse part, which stays
  // 0 until the first wheel's collapse changes.
  void Awake() override;
  void OnDestroy() override;

  int Cost() const;

  int RarityCost() const { return _rarityCost; }
  int DoorsCost() const { return _doorsCost; }
  int HoodCost() const { return _hoodCost; }
  int WheelsTypeCost() const { return _wheelsTypeCost; }
  int WheelsPumpingCost() const { return _wheelsPumpingCost; }
  int SpoilerCost() const { return _spoilerCost; }
  int MaterialCost() const { return _materialCost; }
  int GlassCost() const { return _glassCost; }
  int CollapseCostPart() const { return _collapseCost; }

  // The collapse part for a curve factor f: f x CollapseCost in single precision, rounded to the
  // nearest integer with halves to even (12.5 gives 12, 17.5 gives 18).
  static int CollapsePart(float factor);

 private:
  void ComputeRarity();
  void ComputeDoors();
  void ComputeHood();
  void ComputeWheelsType();
  void ComputeWheelsPumping();
  void ComputeSpoiler();
  void ComputeMaterial();
  void ComputeGlass();
  void ComputeCollapse(float collapse);

  int _rarityCost = 0;
  int _doorsCost = 0;
  int _hoodCost = 0;
  int _wheelsTypeCost = 0;
  int _wheelsPumpingCost = 0;
  int _spoilerCost = 0;
  int _materialCost = 0;
  int _glassCost = 0;
  int _collapseCost = 0;

  // Siblings found in Awake; each may be missing.
  engine::Ref<::Core::CollectableItems::Items::Properties::RarityProperty> _rarityProp;
  engine::Ref<DoorsProperty> _doorsProp;
  engine::Ref<HoodProperty> _hoodProp;
  engine::Ref<WheelsProperty> _wheelsProp;
  engine::Ref<SpoilerProperty> _spoilerProp;
  engine::Ref<CarMaterialProperty> _carMaterialProp;
  engine::Ref<GlassColorProperty> _glassColorProp;
  std::vector<engine::ScopedConnection> _subscriptions;
};

}  // namespace Assets::Core::Cars
