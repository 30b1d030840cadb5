// The yard's parking viewers: the current car's price, the garage button with the car count, the crane.
#include <gtest/gtest.h>

#include "cars_fixture.h"
#include "engine/ui/ui.h"
#include "game/items/items_collection.h"
#include "game/ui/counters/car_cost_viewer.h"
#include "game/ui/counters/crane_viewer.h"
#include "game/ui/counters/in_parking_cars_count_viwer.h"
#include "parking_fixture.h"

namespace {

using namespace parking_testing;
using cars_testing::Car;
using cars_testing::MakeCar;
using cars_testing::Option;
using Core::CollectableItems::ItemsCollection;
using IdleByTovrin::GameLogic::CarCostViewer;
using IdleByTovrin::GameLogic::CraneViewer;
using IdleByTovrin::GameLogic::InParkingCarsCountViwer;

// Sets a price text and a garage button on one canvas over the parking world, and checks that
// their viewers follow the lot. Tests change the lot or a car's parts, let frames pass and read
// the texts, the button and the body's scale. The price and the scale take several frames to
// arrive, while the button's state and the car count are read right after the change. The crane
// test builds its own rail and hook and drives them through an items collection instead of the
// parking.
class ParkingViewersTest : public ParkingWorld {
 protected:
  void SetUp() override {
    // The base set-up registers the parking lot, which the viewers are not handed through any
    // field below, so it has to run before they are built.
    ParkingWorld::SetUp();
    world->BeginBuild();
    engine::Canvas* canvas = engine::CreateCanvas(*world, "Ui", 0);
    engine::GameObject* go = engine::CreateUIObject(*world, "Price", &canvas->gameObject()->transform());
    stable = go->AddComponent<engine::Text>();
    added = engine::CreateUIObject(*world, "Added", &go->transform())->AddComponent<engine::Text>();
    price = go->AddComponent<CarCostViewer>();
    price->_stableCostTextField = stable;
    price->_addedCostTextField = added;
    engine::GameObject* buttonGo = engine::CreateUIObject(*world, "GarageButton", &canvas->gameObject()->transform());
    button = buttonGo->AddComponent<engine::Button>();
    body = engine::CreateUIObject(*world, "Body", &buttonGo->transform());
    countText = body->AddComponent<engine::Text>();
    count = buttonGo->AddComponent<InParkingCarsCountViwer>();
    count->_body = &body->transform();
    count->_garageButton = button;
    count->_text = countText;
    world->EndBuild();
  }
  // Park() would make cars from the fixture's templates, which carry no doors or hood. MakeCar()
  // hands back those parts, so a test can break or mend them after parking and watch the price.
  Car ParkCar(cars_testing::CarSpec build = {}) {
    Car c = MakeCar(*world, build);
    parking->AddCar(c.item);
    return c;
  }
  // Forty frames are two thirds of a second, enough for a running price count to reach its end.
  void Settle() { Step(40); }

  engine::Text* stable = nullptr;
  engine::Text* added = nullptr;
  CarCostViewer* price = nullptr;
  engine::Button* button = nullptr;
  engine::GameObject* body = nullptr;
  engine::Text* countText = nullptr;
  InParkingCarsCountViwer* count = nullptr;
};

TEST_F(ParkingViewersTest, AnEmptyLotShowsNoPriceAndShrinksTheButtonAway) {
  Step();
  EXPECT_EQ(stable->text, "0");
  EXPECT_EQ(added->text, "");
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(countText->text, "0");
  Step(16);  // 0.25 s and the frame the shrink starts in
  EXPECT_NEAR(body->transform().localScale().x, 0.f, 1e-5f);
}

TEST_F(ParkingViewersTest, APrice900RisingTo950WithA30PreviewShows900Plus80) {
  // Rarity 2, the left door broken, hood whole, every tyre flat: 800 + 50 + 50 = 900.
  Car car = ParkCar({.rarity = 2, .leftBroken = true, .pumping = {0, 0, 0, 0}});
  Settle();
  EXPECT_EQ(stable->text, "900");
  // From here the stable text holds 900 and any gain goes to the added text, until the mode is
  // switched off.
  price->ActivateAddedMode();
  Settle();
  EXPECT_EQ(added->text, "") << "nothing added yet";
  EXPECT_TRUE(added->gameObject()->activeSelf());
  // The preview and the real gain add up: mending the door lifts the price from 900 to 950, and 50
  // + 30 shows as +80.
  price->SetBonusCost(30);
  car.doors->SetLeftDoorIsBroken(false);  // 950
  Settle();
  EXPECT_EQ(stable->text, "900");
  EXPECT_EQ(added->text, "+80");
  // The bonus was only a preview, so once it is cleared and the mode is left the stable text takes
  // just the real 50 and ends at 950.
  price->SetBonusCost(0);
  price->DeactivateAddedMode();
  Settle();
  EXPECT_EQ(stable->text, "950");
  EXPECT_EQ(added->text, "");
  EXPECT_FALSE(added->gameObject()->activeSelf());
}

TEST_F(ParkingViewersTest, ThePriceCountsTowardANewValueAndFollowsTheCurrentCar) {
  Car a = ParkCar({.rarity = 1});  // 500 + 150 + 20
  Car b = ParkCar({.rarity = 3});  // 1200 + 170
  Settle();
  EXPECT_EQ(stable->text, "670") << "the current car is the first";
  parking->GetNextCar();
  // Ten frames catch the count on its way, strictly between the old 670 and the new 1370.
  Step(10);
  EXPECT_GT(price->ViewedStableResCount(), 670);
  EXPECT_LT(price->ViewedStableResCount(), 1370);
  Settle();
  EXPECT_EQ(price->ViewedStableResCount(), 1370);
  // The first car drops by 50 while it is not shown, so 1370 must stay. The loss appears only at
  // the end of the test, as 670 - 50 = 620.
  a.hood->SetHoodIsBroken(true);  // not the shown car
  Settle();
  EXPECT_EQ(price->ViewedStableResCount(), 1370);
  b.hood->SetHoodIsBroken(true);
  Settle();
  EXPECT_EQ(price->ViewedStableResCount(), 1320);
  // The current car was the last in the list, so its removal makes the lot fall back to the first
  // one.
  parking->RemoveCar(b.item);
  Settle();
  EXPECT_EQ(price->ViewedStableResCount(), 620) << "back to the first car";
}

TEST_F(ParkingViewersTest, TheGarageButtonWorksWithACarAndPulsesOnEachChange) {
  // Lets the empty lot's shrink finish, so the body grows from zero when the car arrives.
  Settle();
  ParkCar();
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(countText->text, "1");
  // The pulse rises above full size and comes back, so its top has to be gathered frame by frame;
  // the final scale alone would not show it.
  float peak = 0;
  for (int i = 0; i < 70; ++i) {
    Step();
    peak = std::max(peak, body->transform().localScale().x);
  }
  EXPECT_NEAR(peak, 1.1f, 0.02f) << "pulsed";
  EXPECT_NEAR(body->transform().localScale().x, 1.f, 1e-5f);
  Car second = ParkCar();
  EXPECT_EQ(countText->text, "2");
  parking->RemoveCar(second.item);
  // No frame has passed since the second car arrived, so the shrink to zero has to win over the
  // changes announced just before it.
  parking->RemoveCar(parking->GetCurrentCar());
  EXPECT_FALSE(button->interactable);
  Step(20);
  EXPECT_NEAR(body->transform().localScale().x, 0.f, 1e-5f);
}

TEST_F(ParkingViewersTest, TheCraneTurnsBackAtOnceWhenTheItemLandsFirst) {
  world->BeginBuild();
  auto* lot = world->CreateGameObject("Lot")->AddComponent<ItemsCollection>();
  lot->_size = 4;
  engine::GameObject* rail = world->CreateGameObject("Rail");
  // The hook is a child of the rail and travels with it along z, while its own height is checked
  // separately.
  engine::GameObject* hook = world->CreateGameObject("Hook", &rail->transform());
  rail->transform().SetPosition({0, 0, 0});
  hook->transform().SetPosition({0, 6, 0});
  auto* crane = world->CreateGameObject("Crane")->AddComponent<CraneViewer>();
  crane->_itemsCollection = lot;
  crane->_horizontalMover = &rail->transform();
  crane->_verticalMover = &hook->transform();
  world->EndBuild();
  Step();
  Item* car = NewCar(1);
  car->Transform().SetPosition({0, 1, 10});
  // Registering announces an item on its way and sends the crane out; TryAddItem() below means it
  // has landed and sends the crane home.
  ASSERT_TRUE(lot->TryRegisterItem(car, true));
  Step(20);  // raised, and sliding toward z = 10
  // Kept to prove the turn: one step after the landing the rail may not be any further out than
  // this.
  const float reached = rail->transform().position().z;
  EXPECT_GT(reached, 0.5f);
  ASSERT_TRUE(lot->TryAddItem(car));
  Step();
  EXPECT_LT(rail->transform().position().z, reached + 1e-4f) << "on its way back";
  Step(40);
  EXPECT_NEAR(rail->transform().position().z, 0.f, 1e-4f);
  EXPECT_NEAR(hook->transform().position().y, 6.f, 1e-4f);

  // Given time, it meets the item and rides along with it.
  Item* next = NewCar(2);
  next->Transform().SetPosition({0, 1, 8});
  ASSERT_TRUE(lot->TryRegisterItem(next, true));
  // One second is enough to slide to z = 8 and lower the hook from 6 to the item's height of 1.
  Step(60);
  EXPECT_TRUE(crane->IsFollowing());
  EXPECT_NEAR(rail->transform().position().z, 8.f, 1e-4f);
  EXPECT_NEAR(hook->transform().position().y, 1.f, 1e-4f);
  // While following there is no easing: a single step puts the rail at the item's z of 5 and the
  // hook at its height of 2.
  next->Transform().SetPosition({0, 2, 5});
  Step();
  EXPECT_NEAR(rail->transform().position().z, 5.f, 1e-4f);
  EXPECT_NEAR(hook->transform().position().y, 2.f, 1e-4f);
}

}  // namespace
