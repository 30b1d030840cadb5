/*
 * Drives the hood and door repair stages by hand, from Enter through presses of the fix button to
 * Exit, and checks the car, the parts stock, the camera and the messages they publish. A test
 * first parks a car with chosen damage and sets the stock, then builds the stage, since Enter
 * decides from both whether to run or to pass on. Results are read from the message types recorded
 * by the fixture and from the car's own properties. Time moves only through Step, so the pauses
 * are checked by stepping to just before and just after they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/platform/haptics.h"
#include "engine/reactive/message_broker.h"
#include "engine/render/virtual_camera.h"
#include "game/garage/stages/body_tuning_states.h"
#include "garage_world.h"

namespace garage_testing {
namespace {

using Assets::Core::Cars::DetailSide;
using Assets::Core::Cars::DoorsProperty;
using Assets::Core::Cars::HoodProperty;
using Assets::Core::TuningState::DoorTuningState;
using Assets::Core::TuningState::HoodTuningState;

// Which parts start broken, in the order hood, left door, right door.
struct Damage {
  bool hood, left, right;
};

class BodyStages : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    engine::Haptics::SetEnabled(true);
    // The types are kept in order of arrival, and the count of one type tells whether a stage
    // ended, skipped or stayed.
    messages = engine::MessageBroker::Default().Receive<Message>().Subscribe(
        [this](const Message& m) { published.push_back(m.Type()); });
  }
  void TearDown() override {
    // The handler captures this and the broker is a shared default one, so the subscription has to
    // end before the fixture goes away.
    messages.Dispose();
    GarageWorld::TearDown();
  }

  // A parked car with this damage, current in the parking.
  void ParkCar(Damage d) {
    // The damage is captured by value because the builder runs later, when the car is made.
    // Registering again under the same path gives the next ParkCar its own damage, so this must
    // come before Park.
    world->RegisterPrefab(Path(0), [d](engine::Engine& e) {
      engine::GameObject* go = e.CreateGameObject("BodyModel");
      go->AddComponent<CarProperty>();
      auto* hood = go->AddComponent<HoodProperty>();
      hood->_hoodIsBroken = d.hood;
      hood->_hoodSlot = &e.CreateGameObject("HoodSlot", &go->transform())->transform();
      auto* doors = go->AddComponent<DoorsProperty>();
      doors->_leftDoorIsBroken = d.left;
      doors->_rightDoorIsBroken = d.right;
      doors->_leftDoorSlot = &e.CreateGameObject("LeftDoorSlot", &go->transform())->transform();
      doors->_rightDoorSlot = &e.CreateGameObject("RightDoorSlot", &go->transform())->transform();
      go->AddComponent<Item>();
      return go;
    });
    car = Park({0})[0];
  }
  // Canvas and camera start switched off, so finding them on later is the work of Enter. The
  // turntable starts turned by 40 degrees for the same reason: a reset to rest can be seen.
  template <class Stage>
  Stage* Make() {
    engine::GameObject* go = world->CreateGameObject("Stage");
    auto* stage = go->AddComponent<Stage>();
    engine::GameObject* ui = engine::CreateCanvas(*world, "StageCanvas")->gameObject();
    ui->SetActive(false);
    stage->canvas = ui;
    auto* cam = world->CreateGameObject("StageCamera")->AddComponent<engine::VirtualCamera>();
    cam->SetEnabled(false);
    stage->vcamera = cam;
    stage->centrePoint = &world->CreateGameObject("Turntable")->transform();
    stage->centrePoint->SetLocalRotation(engine::Euler(0, 40, 0));
    button = MakeButton("FixButton", &ui->transform());
    // The two stages name their button field differently. With if constexpr the branch for the
    // other stage is not instantiated, so neither needs the other's field.
    if constexpr (std::is_same_v<Stage, HoodTuningState>)
      stage->_fixHood = button;
    else
      stage->_fixDoorButton = button;
    Step();
    return stage;
  }
  int Published(MessageType type) const { return static_cast<int>(std::count(published.begin(), published.end(), type)); }
  // Looked up from the current car on each call, so the answer follows car when another one is
  // parked.
  HoodProperty* Hood() const { return car->GetProperty<HoodProperty>(); }
  DoorsProperty* Doors() const { return car->GetProperty<DoorsProperty>(); }
  void Press() { button->onClick.Raise(); }

  engine::Disposable messages;
  std::vector<MessageType> published;
  Item* car = nullptr;
  engine::Button* button = nullptr;
};

TEST_F(BodyStages, EachSkipsItselfWithNothingBrokenOrNoPartsInStock) {
  struct Case {
    bool door;
    Damage damage;
    int stock;
    bool skipped;
  };
  // Either reason is enough to skip: the part this stage handles is whole, or the stock is 0.
  // Damage elsewhere does not count, so the hood stage skips a car with two broken doors. The
  // first row skips for lack of stock even though a hood repair uses none up.
  const Case cases[] = {
      {false, {true, false, false}, 0, true},  {false, {false, true, true}, 5, true},
      {false, {true, false, false}, 1, false}, {true, {true, false, false}, 5, true},
      {true, {false, true, false}, 0, true},   {true, {false, false, true}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.door ? "doors" : "hood") << " stock " << c.stock);
    ParkCar(c.damage);
    money->CountDetails.SetValue(c.stock);
    // The rows share one list, so messages from the row before must go before this stage enters.
    published.clear();
    // The two arms have different pointer types, and casting one to the base gives the conditional
    // a common type.
    TuningStateBase* stage = c.door ? static_cast<TuningStateBase*>(Make<DoorTuningState>()) : Make<HoodTuningState>();
    stage->Enter();
    EXPECT_EQ(Published(MessageType::NEXT_STATE), c.skipped ? 1 : 0);
    EXPECT_EQ(Published(MessageType::STATE_DONT_SKIP), c.skipped ? 0 : 1);
    EXPECT_EQ(stage->canvas->activeSelf(), !c.skipped);
    EXPECT_EQ(stage->vcamera->enabled(), !c.skipped);
    stage->Exit();
    parking->RemoveCar(car);
  }
}

TEST_F(BodyStages, TheHoodIsRepairedFreeByOnePressAndTheStageEndsAfterItsPause) {
  ParkCar({true, false, false});
  money->CountDetails.SetValue(2);
  auto* stage = Make<HoodTuningState>();
  stage->Enter();
  EXPECT_TRUE(Hood()->IsShowOutline.Value());
  EXPECT_EQ(stage->vcamera->lookAt.get(), Hood()->HoodSlot());
  EXPECT_EQ(stage->centrePoint->localRotation(), engine::Quaternion(1, 0, 0, 0)) << "the car faces its rest";
  Press();
  // The second press comes at once, while the stage is still in its pause. If it started another
  // repair, a second TUNING_DONE would show up below.
  Press();
  EXPECT_FALSE(Hood()->HoodIsBroken());
  EXPECT_FALSE(Hood()->IsShowOutline.Value());
  EXPECT_EQ(money->CountDetails.Value(), 2) << "a hood takes no part from the stock";
  EXPECT_EQ(stage->vcamera->lookAt.get(), nullptr);
  // Stepping 1.4 s and then 0.2 s more brackets the pause: it ends somewhere between 1.4 and 1.6 s
  // after the press.
  Step(Steps(1.4f));
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 0);
  Step(Steps(0.2f));
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 1) << "once, however often it was pressed";
  EXPECT_FALSE(stage->canvas->activeSelf());
}

// One part for two broken doors: the left repair takes the stock from 1 to 0, and the stage then
// ends instead of waiting for a part for the right door.
TEST_F(BodyStages, TwoBrokenDoorsWithOnePartRepairTheLeftAndEndWithTheRightStillBroken) {
  ParkCar({false, true, true});
  money->CountDetails.SetValue(1);
  auto* stage = Make<DoorTuningState>();
  stage->Enter();
  EXPECT_EQ(stage->Side(), DetailSide::Left) << "the left door comes first";
  EXPECT_TRUE(Doors()->IsShowOutlineLeft.Value());
  EXPECT_FALSE(Doors()->IsShowOutlineRight.Value());
  Press();
  EXPECT_FALSE(Doors()->LeftDoorIsBroken());
  EXPECT_EQ(money->CountDetails.Value(), 0);
  Step(Steps(0.35f));
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 1);
  EXPECT_TRUE(Doors()->RightDoorIsBroken());
  EXPECT_FALSE(stage->canvas->activeSelf());
}

// Timeline from the first press: at 0.25 s the camera is still on the left door, at 0.35 s it is
// on the right, at 0.6 s a press is ignored, and at 0.75 s one is accepted.
TEST_F(BodyStages, ThePressIsGuardedForAWhileAndTheCameraTurnsToTheNextDoorSoonAfter) {
  ParkCar({false, true, true});
  money->CountDetails.SetValue(5);
  auto* stage = Make<DoorTuningState>();
  stage->Enter();
  auto* cam = stage->vcamera.get();
  EXPECT_EQ(cam->follow.get(), Doors()->LeftDoorSlot());
  // The yaw is the shared orbit value plus a bias for the side, so turning to the other door
  // changes only the bias.
  EXPECT_FLOAT_EQ(cam->orbitYaw, DoorTuningState::OrbitAxisValue + DoorTuningState::LeftHeadingBias);
  Press();
  Step(Steps(0.25f));
  EXPECT_EQ(cam->follow.get(), Doors()->LeftDoorSlot()) << "not yet at 0.25 s";
  Step(Steps(0.1f));
  EXPECT_EQ(cam->follow.get(), Doors()->RightDoorSlot());
  EXPECT_FLOAT_EQ(stage->HeadingBias(), DoorTuningState::RightHeadingBias);
  EXPECT_FLOAT_EQ(cam->orbitYaw, DoorTuningState::OrbitAxisValue + DoorTuningState::RightHeadingBias);
  EXPECT_TRUE(Doors()->IsShowOutlineRight.Value());
  EXPECT_FALSE(Doors()->IsShowOutlineLeft.Value());
  Step(Steps(0.25f));  // 0.6 s after the press
  Press();
  EXPECT_TRUE(Doors()->RightDoorIsBroken()) << "inside 0.7 s the press is ignored";
  // The ignored press must not cost a part either: 5 less one for the left door is still 4.
  EXPECT_EQ(money->CountDetails.Value(), 4);
  Step(Steps(0.15f));
  Press();
  EXPECT_FALSE(Doors()->RightDoorIsBroken());
  EXPECT_EQ(money->CountDetails.Value(), 3) << "one part per door";
  // Parts are left, but no door is broken any more, so the stage ends after the same short wait
  // that otherwise leads to the next door.
  Step(Steps(0.35f));
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 1);
  stage->Exit();
  EXPECT_FALSE(Doors()->IsShowOutlineRight.Value());
}

}  // namespace
}  // namespace garage_testing
