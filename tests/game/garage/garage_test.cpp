// The garage: opening and closing, the car selection, the next-stage button, drag turning, the advance
// after a completed stage, and the sale.
#include <cmath>

#include "garage_world.h"

namespace garage_testing {
namespace {

// Stands in for a stage that reports to the garage. The tests look at the garage right after the
// call, so they depend on the broker delivering at once.
void Publish(MessageType type) { engine::MessageBroker::Default().Publish(Message(nullptr, type)); }

class GarageTest : public GarageWorld {};

TEST_F(GarageTest, EnteringWithAnEmptyLotDoesNothing) {
  Build();
  enter->onClick.Raise();
  EXPECT_FALSE(garage->IsOpen());
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_EQ(openedCount, 0);
  EXPECT_FALSE(input->IsInputOff());
  // -1 is the machine's answer when no state is active; a closed garage gives the same.
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), -1);
}

TEST_F(GarageTest, EnteringPutsTheCurrentCarOnTheTurntableWithItsStars) {
  Build();
  auto cars = Park({2, 0});
  enter->onClick.Raise();
  EXPECT_TRUE(garage->IsOpen());
  EXPECT_EQ(openedCount, 1);
  EXPECT_TRUE(input->IsInputOff()) << "the player stands still while the garage is open";
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_TRUE(next->gameObject()->activeSelf());
  EXPECT_EQ(label->text, "CHOOSE");
  EXPECT_EQ(Shown(), cars[0]);
  EXPECT_TRUE(cars[0]->gameObject()->activeInHierarchy());
  EXPECT_FALSE(cars[1]->gameObject()->activeInHierarchy()) << "the others wait hidden";
  EXPECT_LT(glm::distance(cars[0]->transform().position(), carPoint->position()), 1e-4f);
  int filled = 0;
  // Adds one for each image that is both enabled and showing the full sprite; model 2, parked
  // first, is expected to have three.
  for (const auto& image : stars->_images) filled += image->enabled() && image->sprite == "full";
  EXPECT_EQ(filled, 3);
  EXPECT_TRUE(log.Contains("Enter select car state"));
}

TEST_F(GarageTest, BrowsingSlidesTheCarAwayAndBringsTheNextOneIgnoringPressesMeanwhile) {
  Build();
  // With three cars a second step forward would land on index 2 and a step back on 0 or 2, so
  // ending on index 1 shows that both extra presses were dropped.
  auto cars = Park({0, 1, 2});
  garage->EnterGarage();
  const engine::Vector3 centre = carPoint->position();
  nextCar->onClick.Raise();
  nextCar->onClick.Raise();  // during the slide: ignored
  prevCar->onClick.Raise();
  EXPECT_FALSE(select->CanSelectNext());
  // The slide takes 0.25 s; two more frames let it end and let the buttons work again.
  Step(Steps(0.25f) + 2);
  EXPECT_EQ(Shown(), cars[1]) << "one step, not two";
  EXPECT_EQ(parking->CurrentIndex(), 1);
  EXPECT_FALSE(cars[0]->gameObject()->activeSelf());
  EXPECT_NEAR(cars[0]->transform().position().x - centre.x, 10.f, 1e-3f) << "it stays where it stopped";
  EXPECT_LT(glm::distance(cars[1]->transform().position(), centre), 1e-4f);
  prevCar->onClick.Raise();
  Step(Steps(0.25f) + 2);
  EXPECT_EQ(Shown(), cars[0]);
  prevCar->onClick.Raise();
  Step(Steps(0.25f) + 2);
  EXPECT_EQ(Shown(), cars[2]) << "back past the first is the last";
}

TEST_F(GarageTest, TheNextStageButtonAdvancesOncePerHalfSecond) {
  // One named stage gives three states: 0 is the selection, 1 the stage and 2 the sale.
  Build({"tune"});
  Park({0});
  garage->EnterGarage();
  next->onClick.Raise();
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 1);
  EXPECT_EQ(label->text, "NEXT") << "the selection's exit relabels the button";
  next->onClick.Raise();
  Step(Steps(0.4f));
  next->onClick.Raise();
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 1) << "presses within 0.5 s are ignored";
  // Brings the time since the accepted press just over 0.5 s. The press at 0.4 s was ignored and
  // must not have restarted the interval, or the next one would be refused too.
  Step(Steps(0.1f) + 2);
  next->onClick.Raise();
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 2);
  // The sale publishes STATE_DONT_SKIP inside its Enter: the button NextState just showed is hidden.
  EXPECT_FALSE(next->gameObject()->activeSelf());
}

TEST_F(GarageTest, MessagesFromStagesDriveTheGarage) {
  Build({"tune"});
  Park({0});
  garage->EnterGarage();
  // Takes effect at once, unlike TUNING_DONE below, which advances after 0.4 s.
  Publish(MessageType::NEXT_STATE);
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 1);
  Publish(MessageType::STATE_DONT_SKIP);
  EXPECT_FALSE(next->gameObject()->activeSelf());
  Publish(MessageType::TUNING_DONE);
  // Two frames short of the delay, then three more to cross it, which pins the moment down to a
  // few frames.
  Step(Steps(0.4f) - 2);
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 1) << "not before 0.4 s";
  Step(3);
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 2);
  Publish(MessageType::EXIT_GARAGE);
  EXPECT_FALSE(garage->IsOpen());
  EXPECT_EQ(closedCount, 1);
}

TEST_F(GarageTest, ACompletionJustBeforeLeavingDoesNotAdvanceTheClosedGarage) {
  Build({"tune"});
  Park({0});
  garage->EnterGarage();
  garage->NextState();
  Publish(MessageType::TUNING_DONE);
  garage->ExitGarage();
  // Removes the entries written on the way in and out, so anything recorded from here on comes
  // from the pending advance.
  journal.clear();
  Step(Steps(0.5f));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), -1);
}

TEST_F(GarageTest, LeavingExitsTheStageOnceAndTheNextVisitStartsAtTheSelection) {
  Build({"tune"});
  Park({0});
  garage->EnterGarage();
  garage->NextState();
  garage->ExitGarage();
  EXPECT_FALSE(input->IsInputOff());
  EXPECT_FALSE(canvas->activeSelf());
  EXPECT_FALSE(next->gameObject()->activeSelf());
  garage->EnterGarage();
  // The journal covers both visits. Reading it after the second EnterGarage also catches a stage
  // left active by the first visit and exited again on the way in.
  EXPECT_EQ(journal, (std::vector<std::string>{"enter tune", "exit tune"})) << "a stage is never exited twice";
  EXPECT_EQ(garage->Machine()->GetIdActiveState(), 0);
}

TEST_F(GarageTest, DraggingTurnsTheCarAndLeavingTurnsItBackToRest) {
  Build();
  auto cars = Park({0});
  garage->EnterGarage();
  Step();
  Drag(0.25f);
  // Gives the turntable time to catch up with the drag: 0.25 of the width times 360 is 90 degrees.
  Step(30);
  const float turned = AngleFromRest(*carPoint);
  EXPECT_NEAR(turned, 90.f, 3.f) << "a quarter of the screen at 360 degrees per width";
  EXPECT_NEAR(glm::degrees(glm::angle(cars[0]->transform().rotation())), turned, 0.5f) << "the car rides the turntable";
  garage->ExitGarage();
  EXPECT_TRUE(log.Contains("Stop rotate"));
  // Halfway through the 0.8 s return the angle must lie strictly between rest and where it
  // started, which rules out a snap.
  Step(Steps(0.4f));
  EXPECT_GT(AngleFromRest(*carPoint), 5.f);
  EXPECT_LT(AngleFromRest(*carPoint), turned);
  Step(Steps(0.4f) + 2);
  // Compared exactly, so the return has to finish by setting the rest rotation and not merely by
  // coming close to it.
  EXPECT_EQ(carPoint->rotation(), engine::QuatIdentity()) << "exactly at rest after 0.8 s";
  Drag(0.25f);
  Step(10);
  EXPECT_EQ(carPoint->rotation(), engine::QuatIdentity()) << "a closed garage does not turn";
}

TEST_F(GarageTest, ADragThatStartsOverBlockingUiDoesNotTurnTheCar) {
  Build();
  Park({0});
  garage->EnterGarage();
  Step();
  UIRaycast(true);
  Drag(0.25f);
  Step(10);
  EXPECT_EQ(carPoint->rotation(), engine::QuatIdentity());
  // The same drag is repeated with the UI out of the way, which proves that the blocking stopped
  // the first one. Half of the expected 90 degrees is enough to tell.
  UIRaycast(false);
  Drag(0.25f);
  Step(10);
  EXPECT_GT(AngleFromRest(*carPoint), 45.f);
}

// --- the sale -------------------------------------------------------------------------------------------

class SaleTest : public GarageWorld {
 protected:
  // Opens the garage on the first parked car and goes to the sale.
  void ToSale() {
    // Needs Build without named stages and at least one parked car: the sale then directly follows
    // the selection, and one press reaches it.
    garage->EnterGarage();
    next->onClick.Raise();
    ASSERT_EQ(garage->Machine()->ActiveState(), sale);
  }
  void SellAndWait() {
    sell->onClick.Raise();
    // Covers the drive and the pause after it, with four frames to spare for the removal and the
    // return to the selection.
    Step(Steps(sale->_duration + sale->_waitTime) + 4);
  }
};

TEST_F(SaleTest, PaysThePriceTimesTheBonusTakenUpAndRemovesTheCar) {
  struct Case {
    int model;
    float coefficient;
    int pays;
  };
  // Model 0 costs 7, and 7 x 1.5 = 10.5 is taken up to 11. Model 1 is worth nothing with or
  // without a bonus. Model 2 costs 1200; 1.1 as a float is a little over 1.1, so taking the
  // product up in higher precision would pay 1321 instead of 1320.
  const Case cases[] = {{0, 1.f, 7}, {0, 1.5f, 11}, {1, 1.f, 0}, {1, 1.5f, 0}, {2, 1.1f, 1320}};
  Build();
  for (const Case& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + " x " + std::to_string(c.coefficient));
    // The second car stays behind, so the lot and the stored count should both end at 1.
    Park({c.model, 1});
    const int before = Money();
    sale->SetMoneyBonusCoefficient(c.coefficient);
    ToSale();
    Item* car = Shown() ? Shown() : parking->GetCurrentCar();
    // A Ref turns false once its object is destroyed, which the raw pointer cannot show.
    engine::Ref<Item> carRef = car;
    SellAndWait();
    EXPECT_EQ(Money() - before, c.pays);
    EXPECT_FALSE(carRef) << "the sold car is destroyed";
    EXPECT_EQ(parking->CountCars(), 1);
    EXPECT_EQ(store.GetInt("CarsInParkingCount", -1), 1) << "the stored list shrinks by the car";
    EXPECT_EQ(garage->Machine()->GetIdActiveState(), 0) << "back at the selection";
    garage->ExitGarage();
    // Clear the lot for the next case.
    while (parking->CountCars() > 0) parking->RemoveCar(parking->CarAt(0));
    Step();
  }
}

TEST_F(SaleTest, TheCarDrivesOffAlongItsForwardBeforeItGoes) {
  Build();
  auto cars = Park({0});
  ToSale();
  const engine::Vector3 start = cars[0]->transform().position();
  sell->onClick.Raise();
  // Stops right after the drive and before the pause runs out, while the car still exists to be
  // measured. It was parked at rest, so forward is +z.
  Step(Steps(sale->_duration) + 1);
  ASSERT_TRUE(cars[0]);
  const engine::Vector3 moved = cars[0]->transform().position() - start;
  EXPECT_NEAR(moved.z, SellTheCar::DriveDistance, 0.05f);
  EXPECT_NEAR(moved.x, 0.f, 1e-3f);
}

TEST_F(SaleTest, ASaleWaitsForTheTurnedCarToComeBackToRestAndIgnoresMorePresses) {
  Build();
  Park({0});
  ToSale();
  Step();
  // A drag of 0.2 of the width is worth 72 degrees, enough to make the return to rest take
  // noticeable time.
  Drag(0.2f);
  Step(20);
  ASSERT_GT(AngleFromRest(*carPoint), 30.f);
  const int before = Money();
  sell->onClick.Raise();
  sell->onClick.Raise();
  Step(Steps(0.5f));
  EXPECT_EQ(Money(), before) << "still turning back";
  EXPECT_TRUE(sale->Selling());
  // Together with the 0.5 s above this completes the 0.8 s return, and the money arrives then,
  // without waiting for the drive.
  Step(Steps(0.3f) + 3);
  EXPECT_EQ(Money(), before + 7);
  // Pressed while the sale is still running, after the payment; a second payment would show up in
  // the total below.
  sell->onClick.Raise();
  Step(Steps(sale->_duration + sale->_waitTime) + 4);
  EXPECT_EQ(Money(), before + 7) << "paid once";
  EXPECT_FALSE(sale->Selling());
}

TEST_F(SaleTest, SellingTheLastCarLeavesAnEmptySelectionWithOnlyTheExit) {
  Build();
  Park({2});
  ToSale();
  SellAndWait();
  EXPECT_EQ(parking->CountCars(), 0);
  EXPECT_EQ(garage->Machine()->ActiveState(), select);
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_FALSE(next->gameObject()->activeSelf()) << "nothing to choose";
  for (const auto& image : stars->_images) EXPECT_FALSE(image->enabled());
  // Browsing with no cars must leave the selection empty, with no index to step to.
  nextCar->onClick.Raise();
  Step(30);
  EXPECT_EQ(Shown(), nullptr);
  exit->onClick.Raise();
  EXPECT_FALSE(garage->IsOpen());
  enter->onClick.Raise();
  EXPECT_FALSE(garage->IsOpen()) << "an empty lot keeps the garage shut";
}

}  // namespace
}  // namespace garage_testing
