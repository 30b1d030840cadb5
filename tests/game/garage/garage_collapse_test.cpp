/*
 * Drives the camber stage on a parked car whose four wheel slots and price come from a small
 * prefab made here. Entering the stage copies the first wheel's collapse to the slider, and from
 * then until Exit each slider change is written to all four wheels. The price is read back from
 * the car's cost property, so the last test covers the path from slider to wheels to cost.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/curve.h"
#include "game/garage/stages/collapse_wheel_state.h"
#include "garage_world.h"

namespace garage_testing {
namespace {

using Assets::Core::Cars::WheelSlot;
using Assets::Core::Cars::WheelsProperty;
using Assets::Core::TuningState::CollapseWheelState;

class CollapseStage : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    // The prefab must be registered before Park, which builds the car from it.
    world->RegisterPrefab(Path(0), [](engine::Engine& e) {
      engine::GameObject* go = e.CreateGameObject("CamberModel");
      go->AddComponent<CarProperty>();
      auto* wheels = go->AddComponent<WheelsProperty>();
      for (int i = 0; i < 4; ++i) {
        auto* slot = e.CreateGameObject("Wheel" + std::to_string(i), &go->transform())->AddComponent<WheelSlot>();
        // The first slot differs from the rest, so a slider that starts at 0.25 can only have read
        // slot 0, and a slot 1 still at 0 shows that entering wrote nothing.
        slot->_collapse = i == 0 ? 0.25f : 0.f;  // only the first speaks for the set
        wheels->_wheelSlots.emplace_back(slot);
      }
      go->AddComponent<CarCostProperty>()->_collapseCostCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
      go->AddComponent<Item>();
      return go;
    });
    car = Park({0})[0];
    car->gameObject()->SetActive(true);  // shown on the turntable, as the selection does
    engine::GameObject* ui = engine::CreateCanvas(*world, "CamberCanvas")->gameObject();
    stage = world->CreateGameObject("Camber")->AddComponent<CollapseWheelState>();
    stage->canvas = ui;
    slider = engine::CreateUIObject(*world, "CollapseSlider", &ui->transform())->AddComponent<engine::Slider>();
    stage->_slider = slider;
    // The canvas starts hidden, so finding it active later proves that Enter showed it.
    ui->SetActive(false);
    Step();
  }
  float CollapseOf(int i) const { return car->GetProperty<WheelsProperty>()->WheelSlots()[static_cast<size_t>(i)]->Collapse(); }

  Item* car = nullptr;
  CollapseWheelState* stage = nullptr;
  engine::Slider* slider = nullptr;
};

TEST_F(CollapseStage, TheSliderStartsAtTheFirstWheelAndMovingItTiltsAllFour) {
  stage->Enter();
  EXPECT_TRUE(stage->canvas->activeSelf());
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FLOAT_EQ(CollapseOf(1), 0.f) << "entering alone changes no wheel";
  slider->SetValue(0.8f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(CollapseOf(i), 0.8f) << "wheel " << i;
  stage->Exit();
  // The slider can still be moved after Exit. The wheels keep 0.8 because the stage no longer
  // listens to it.
  slider->SetValue(0.1f);
  EXPECT_FLOAT_EQ(CollapseOf(2), 0.8f) << "the slider is let go on exit";
  EXPECT_FALSE(stage->canvas->activeSelf());
}

TEST_F(CollapseStage, TheTiltShowsInThePrice) {
  const int before = car->GetProperty<CarCostProperty>()->Cost();
  stage->Enter();
  slider->SetValue(1.f);
  EXPECT_EQ(car->GetProperty<CarCostProperty>()->Cost(), before + CarCostProperty::CollapsePart(1.f));
  // Without this check a collapse part of zero would let the line above pass with an unchanged
  // price.
  EXPECT_GT(CarCostProperty::CollapsePart(1.f), 0);
}

}  // namespace
}  // namespace garage_testing
