// The parking lot: waiting cars in order, browsing, selling, and the stored list across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/items/items_collection.h"
#include "game/parking/car_to_parking_mover.h"
#include "parking_fixture.h"

namespace {

using namespace parking_testing;
using Core::CollectableItems::ItemsCollection;

class ParkingTest : public ParkingWorld {
 protected:
  // The lot's way in as the yard builds it: a drop-off for four, the one-car space, the mover between.
  std::pair<ItemsCollection*, ItemsCollection*> DropOffAndLot() {
    world->BeginBuild();
    auto* one = world->CreateGameObject("DropOff")->AddComponent<ItemsCollection>();
    one->_size = 4;
    auto* two = world->CreateGameObject("Lot")->AddComponent<ItemsCollection>();
    two->_size = 1;
    auto* mover = world->CreateGameObject("Mover")->AddComponent<Assets::Core::Cars::CarToParkingMover>();
    mover->_collectionOne = one;
    mover->_collectionTwo = two;
    world->EndBuild();
    return {one, two};
  }
};

TEST_F(ParkingTest, ThreeCarsAreStoredAndComeBackInOrderAfterARestart) {
  Park({2, 0, 2});
  EXPECT_EQ(store.GetInt("CarsInParkingCount", -1), 3);
  EXPECT_EQ(StoredIds(), (std::vector<int>{2, 0, 2}));

  Restart();
  EXPECT_EQ(parking->CountCars(), 3);
  EXPECT_EQ(parking->CarIds(), (std::vector<int>{2, 0, 2}));
  EXPECT_EQ(ParkedModels(), (std::vector<int>{2, 0, 2}));
  // Waiting hidden, far under the yard, at the lot's scale.
  for (int i = 0; i < 3; ++i) {
    Item* car = parking->CarAt(i);
    EXPECT_FALSE(car->gameObject()->activeSelf());
    EXPECT_EQ(car->Transform().parent(), &parking->CarHolder()->transform());
    EXPECT_NEAR(car->Transform().position().y, -1000.f, 1e-3f);
    EXPECT_NEAR(car->Transform().localScale().x, 1.f / 1.5f, 1e-6f);
  }
  // A restored list is not saved again by the load itself, and comes back unchanged after another start.
  Restart();
  EXPECT_EQ(ParkedModels(), (std::vector<int>{2, 0, 2}));
}

TEST_F(ParkingTest, AddingAnnouncesCountThenCurrentThenSaves) {
  std::vector<std::string> seen;
  engine::ScopedConnection a = parking->CarCountChangedEvent.Connect([&](int n) {
    seen.push_back("count " + std::to_string(n));
    EXPECT_EQ(store.GetInt("CarsInParkingCount", 0), n - 1) << "saved after the events";
  });
  engine::ScopedConnection b = parking->CurrentCarChangedEvent.Connect([&] { seen.push_back("current"); });
  Park({1});
  EXPECT_EQ(seen, (std::vector<std::string>{"count 1", "current"}));
  EXPECT_TRUE(log.Contains("SAVING...."));
  EXPECT_EQ(StoredIds(), (std::vector<int>{1}));
}

TEST_F(ParkingTest, SellingOneOfTwoSameModelCarsLeavesTheSameList) {
  for (int which : {0, 2}) {
    store.DeleteAll();
    Restart(false);
    ASSERT_EQ(parking->CountCars(), 0);
    std::vector<Item*> cars = Park({2, 0, 2});
    engine::Ref<Item> sold = cars[static_cast<size_t>(which)];
    int counts = -1;
    engine::ScopedConnection c = parking->CarCountChangedEvent.Connect([&](int n) { counts = n; });
    parking->RemoveCar(cars[static_cast<size_t>(which)]);
    EXPECT_EQ(counts, 2) << which;
    EXPECT_EQ(StoredIds(), (std::vector<int>{0, 2})) << "sold car " << which;
    EXPECT_EQ(parking->CountCars(), 2);
    Step();
    EXPECT_FALSE(sold) << "a sold car is destroyed";
  }
}

TEST_F(ParkingTest, RemovingACarThatIsNotParkedChangesNothing) {
  Park({1, 2});
  Item* stranger = NewCar(1);
  int events = 0;
  engine::ScopedConnection c = parking->CarCountChangedEvent.Connect([&](int) { ++events; });
  parking->RemoveCar(stranger);
  parking->RemoveCar(nullptr);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(StoredIds(), (std::vector<int>{1, 2}));
  EXPECT_EQ(parking->CountCars(), 2);
}

TEST_F(ParkingTest, BrowsingWrapsBothWays) {
  std::vector<Item*> cars = Park({0, 1, 2});
  int changes = 0;
  engine::ScopedConnection c = parking->CurrentCarChangedEvent.Connect([&] { ++changes; });
  struct Step {
    bool next;
    int expected;
  } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
  for (const Step& s : steps) {
    Item* got = s.next ? parking->GetNextCar() : parking->GetPrevCar();
    EXPECT_EQ(got, cars[static_cast<size_t>(s.expected)]);
    EXPECT_EQ(parking->GetCurrentCar(), got);
  }
  EXPECT_EQ(changes, static_cast<int>(std::size(steps)));
}

TEST_F(ParkingTest, AnEmptyLotAnswersNone) {
  EXPECT_EQ(parking->GetCurrentCar(), nullptr);
  EXPECT_EQ(parking->GetNextCar(), nullptr);
  EXPECT_EQ(parking->GetPrevCar(), nullptr);
  EXPECT_EQ(parking->GetPrevCar(), nullptr);
  // Browsing the empty lot leaves the index inside, so the first car parked later is the current one.
  Item* first = Park({1})[0];
  EXPECT_EQ(parking->GetCurrentCar(), first);
}

TEST_F(ParkingTest, AfterTheCurrentLastCarGoesTheFirstIsCurrent) {
  std::vector<Item*> cars = Park({0, 1, 2});
  parking->GetPrevCar();  // the last
  ASSERT_EQ(parking->GetCurrentCar(), cars[2]);
  parking->RemoveCar(cars[2]);
  EXPECT_EQ(parking->CurrentIndex(), 2);
  EXPECT_EQ(parking->GetCurrentCar(), cars[0]);
}

TEST_F(ParkingTest, AStoredModelNoTemplateKnowsIsSkippedAndKept) {
  store.SetInt("CarsInParkingCount", 3);
  store.SetInt("CarsInParking0", 1);
  store.SetInt("CarsInParking1", 7);
  store.SetInt("CarsInParking2", 0);
  log.Clear();
  Restart(false);
  EXPECT_EQ(ParkedModels(), (std::vector<int>{1, 0}));
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "Parking: no car model 7 to bring back; skipped"), 1);
  saveLoad->Save();
  EXPECT_EQ(StoredIds(), (std::vector<int>{1, 7, 0})) << "the store stays as it was";
}

TEST_F(ParkingTest, MissingKeysReadAsAnEmptyLotAndLeftoverKeysStay) {
  saveLoad->Load();
  EXPECT_EQ(parking->CountCars(), 0);
  store.SetInt("CarsInParking5", 2);  // from a longer list of an earlier run
  Park({1});
  EXPECT_EQ(store.GetInt("CarsInParkingCount", -1), 1);
  EXPECT_EQ(store.GetInt("CarsInParking5", -1), 2);
}

TEST_F(ParkingTest, ParkedCarsSurviveASceneLoad) {
  world->RegisterScene(0, "A", [](engine::Engine& e) { e.CreateGameObject("A"); });
  world->RegisterScene(1, "B", [](engine::Engine& e) { e.CreateGameObject("B"); });
  world->LoadSceneAsync(0);
  Step(2);
  engine::Ref<Item> car = Park({2})[0];
  world->LoadSceneAsync(1);
  Step(3);
  ASSERT_NE(world->Find("B"), nullptr);
  EXPECT_TRUE(car);
  EXPECT_NE(parking->CarHolder(), nullptr);
  EXPECT_EQ(parking->GetCurrentCar(), car.get());
}

TEST_F(ParkingTest, TheMoverTakesADroppedCarThroughTheLotIntoTheParking) {
  auto [one, two] = DropOffAndLot();

  Item* a = NewCar(1);
  Item* b = NewCar(2);
  ASSERT_TRUE(one->TryRegisterItem(a, true) && one->TryAddItem(a));
  EXPECT_FALSE(one->Contains(a));
  EXPECT_TRUE(two->Contains(a)) << "registered in the lot, on its way";
  // The lot is full while a is driving: b waits at the drop-off.
  ASSERT_TRUE(one->TryRegisterItem(b, true) && one->TryAddItem(b));
  EXPECT_TRUE(one->Contains(b));
  EXPECT_EQ(parking->CountCars(), 0);
  ASSERT_TRUE(two->TryAddItem(a));  // arrived
  EXPECT_FALSE(two->Contains(a));
  EXPECT_EQ(parking->CountCars(), 1);
  EXPECT_EQ(parking->GetCurrentCar(), a);
  EXPECT_EQ(StoredIds(), (std::vector<int>{1}));
}

// Cars dropped while another drives in used to stay on the drop-off for good, until it was full and the
// lot took no more: each one follows when the way is free, in the order they were dropped.
TEST_F(ParkingTest, CarsThatWaitedAtTheDropOffFollowInTurn) {
  auto [one, two] = DropOffAndLot();

  std::vector<Item*> cars = {NewCar(1), NewCar(2), NewCar(0)};
  for (Item* car : cars) ASSERT_TRUE(one->TryRegisterItem(car, true) && one->TryAddItem(car));
  EXPECT_EQ(one->Count(), 2) << "the first drives in, two wait";
  const int waitingAfter[] = {1, 0, 0};  // at the drop-off once car i has parked
  for (size_t i = 0; i < cars.size(); ++i) {
    ASSERT_TRUE(two->Contains(cars[i])) << "car " << i << " is on its way";
    ASSERT_TRUE(two->TryAddItem(cars[i]));
    EXPECT_EQ(parking->CountCars(), static_cast<int>(i) + 1);
    EXPECT_EQ(one->Count(), waitingAfter[i]) << "after car " << i;
  }
  EXPECT_TRUE(one->IsEmpty());
  EXPECT_EQ(StoredIds(), (std::vector<int>{1, 2, 0}));
}

}  // namespace
