// A whole car's properties, their change events and comparisons, and the price kept from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "cars_fixture.h"

namespace {

using namespace cars_testing;

class CarPropertyTest : public testing_support::GameTest {};

// Rarity 2 gives 800, two whole doors 100, the hood 50 and four full tyres 5 apiece. The tyre at
// 1.2 earns no more than one at 1, and the fitted disk and paint are priced 0, so the sum is 970.
TEST_F(CarPropertyTest, AnIntactRarityTwoCarCosts970BeforeAnyCollapse) {
  auto plain = Option<WheelData>(0, 0);
  auto paint = Option<CarMaterialData>(0, 0);
  Car c = MakeCar(*world, {.rarity = 2, .pumping = {1, 1.2f, 1, 1}});
  c.wheels->SetWheelData(plain.get());
  c.paint->SetCarMaterialData(paint.get());
  EXPECT_EQ(c.cost->Cost(), 800 + 100 + 50 + 20);
  EXPECT_EQ(c.cost->CollapseCostPart(), 0);
}

// The expected sums are written part by part. In the second row rarity 3 gives 1200, the doors
// 100, the broken hood nothing, and only the two tyres at 1 pay 5 each, which makes 1310. A tyre
// at 0.999 already counts as flat, and out-of-range rarities are clamped to the table's ends, so 9
// is priced like 3.
TEST_F(CarPropertyTest, PartsFollowTheCarsState) {
  struct Case {
    const char* what;
    CarSpec build;
    int expected;
  } cases[] = {
      {"rarity 1, both doors broken", {.rarity = 1, .leftBroken = true, .rightBroken = true}, 500 + 0 + 50 + 20},
      {"rarity 3, hood broken, two flat tyres", {.rarity = 3, .hoodBroken = true, .pumping = {0, 1, 0.5f, 1}}, 1200 + 100 + 10},
      {"rarity 0, a tyre at 0.999", {.rarity = 0, .pumping = {0.999f, 1, 1, 1}}, 100 + 50 + 15},
      {"rarity above the table is its top", {.rarity = 9}, 1200 + 170},
      {"negative rarity is the bottom", {.rarity = -1}, 170},
      {"no doors, hood or wheels", {.rarity = 1, .withDoors = false, .withHood = false, .withWheels = false}, 500},
  };
  for (const Case& k : cases) {
    Car c = MakeCar(*world, k.build);
    EXPECT_EQ(c.cost->Cost(), k.expected) << k.what;
  }
}

// One write each, from a car with both doors and the hood broken and flat-ish tyres.
TEST_F(CarPropertyTest, EachWriteRaisesThePriceOnlyWhenItShould) {
  // The second argument is the option's price. The prices differ so that a delta shows which part
  // was counted: swapping spoiler A for B gives 70 - 40 = 30.
  auto spoilerA = Option<SpoilerData>(0, 40);
  auto spoilerB = Option<SpoilerData>(1, 70);
  auto paintA = Option<CarMaterialData>(0, 30);
  auto glassA = Option<GlassColorData>(0, 25);
  // Fitted to the whole set, this disk adds 60 once and not once per wheel, because the price
  // reads the disk of the first wheel. That is also why a disk on slot 2 alone changes nothing.
  auto wheelA = Option<WheelData>(0, 60);
  struct Case {
    const char* what;
    // Null when the starting car already suits the case.
    std::function<void(Car&)> before;  // not counted
    std::function<void(Car&)> write;
    // Counted apart from the delta, since an event can come without a price change: setting the
    // same paint again raises once with a delta of 0, while the same spoiler or glass raises
    // nothing.
    int raises;
    int delta;
  } cases[] = {
      {"repair one of two broken doors", nullptr, [](Car& c) { c.doors->SetLeftDoorIsBroken(false); }, 1, 50},
      {"break a broken door again", nullptr, [](Car& c) { c.doors->SetRightDoorIsBroken(true); }, 0, 0},
      {"repair the hood", nullptr, [](Car& c) { c.hood->SetHoodIsBroken(false); }, 1, 50},
      {"a tyre from 0.99 to 1", nullptr, [](Car& c) { c.slots[0]->SetPumping(1.f); }, 1, 5},
      {"a full tyre pumped further", [](Car& c) { c.slots[0]->SetPumping(1.f); }, [](Car& c) { c.slots[0]->SetPumping(1.3f); }, 0, 0},
      {"a flat tyre a little fuller", nullptr, [](Car& c) { c.slots[1]->SetPumping(0.5f); }, 0, 0},
      {"a full tyre let down", [](Car& c) { c.slots[0]->SetPumping(1.f); }, [](Car& c) { c.slots[0]->SetPumping(0.9f); }, 1, -5},
      {"a spoiler", nullptr, [&](Car& c) { c.spoiler->SetSpoilerData(spoilerA.get()); }, 1, 40},
      {"the same spoiler again", [&](Car& c) { c.spoiler->SetSpoilerData(spoilerA.get()); },
       [&](Car& c) { c.spoiler->SetSpoilerData(spoilerA.get()); }, 0, 0},
      {"another spoiler", [&](Car& c) { c.spoiler->SetSpoilerData(spoilerA.get()); },
       [&](Car& c) { c.spoiler->SetSpoilerData(spoilerB.get()); }, 1, 30},
      {"the spoiler taken off", [&](Car& c) { c.spoiler->SetSpoilerData(spoilerA.get()); },
       [](Car& c) { c.spoiler->SetSpoilerData(nullptr); }, 1, -40},
      {"the same paint again", [&](Car& c) { c.paint->SetCarMaterialData(paintA.get()); },
       [&](Car& c) { c.paint->SetCarMaterialData(paintA.get()); }, 1, 0},
      {"the same glass again", [&](Car& c) { c.glass->SetGlassColorData(glassA.get()); },
       [&](Car& c) { c.glass->SetGlassColorData(glassA.get()); }, 0, 0},
      {"glass", nullptr, [&](Car& c) { c.glass->SetGlassColorData(glassA.get()); }, 1, 25},
      {"disks on every wheel", nullptr, [&](Car& c) { c.wheels->SetWheelData(wheelA.get()); }, 1, 60},
      {"a disk on a wheel but the first", nullptr, [&](Car& c) { c.slots[2]->SetWheelData(wheelA.get()); }, 0, 0},
      {"a collapse on a wheel but the first", nullptr, [](Car& c) { c.slots[3]->SetCollapse(0.5f); }, 0, 0},
      {"a collapse on the first wheel", nullptr, [](Car& c) { c.slots[0]->SetCollapse(0.5f); }, 1, 25},
  };
  for (const Case& k : cases) {
    // A fresh car for each row keeps the writes of one case out of the next. Its doors and hood
    // earn nothing and two tyres are full; the first, at 0.99, needs only a small write to cross
    // the threshold and earn its 5.
    Car c = MakeCar(*world, {.leftBroken = true, .rightBroken = true, .hoodBroken = true, .pumping = {0.99f, 0, 1, 1}});
    if (k.before) k.before(c);
    int raises = 0;
    // Connected after the preparation, so its events are not counted. The handler refers to the
    // counter above, and being declared later the connection ends before that counter does.
    engine::ScopedConnection count = c.cost->CostChangedEvent.Connect([&] { ++raises; });
    // Taken after the preparation as well, so the delta belongs to the one write under test.
    const int was = c.cost->Cost();
    k.write(c);
    EXPECT_EQ(raises, k.raises) << k.what;
    EXPECT_EQ(c.cost->Cost() - was, k.delta) << k.what;
  }
}

// Unlike the spoiler and the glass, paint does not filter out a repeated value: two writes of the
// same option give two events and two log lines.
TEST_F(CarPropertyTest, PaintIsAnnouncedOnEveryWriteWithALogLine) {
  auto paint = Option<CarMaterialData>(4, 10);
  Car c = MakeCar(*world);
  int announced = 0;
  CarMaterialData* last = nullptr;
  engine::ScopedConnection s = c.paint->CarMaterialDataChangedEvent.Connect([&](CarMaterialData* d) {
    ++announced;
    last = d;
  });
  // Drops whatever was logged while the car was made, so the count at the end covers the two
  // writes alone.
  log.Clear();
  c.paint->SetCarMaterialData(paint.get());
  c.paint->SetCarMaterialData(paint.get());
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(last, paint.get());
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "====SET MATERIAL===="), 2);
}

// The part is 50 times the factor, rounded with halves going to the even neighbour: 0.25 gives
// 12.5 and becomes 12, while 0.35 gives 17.5 and becomes 18. Away from a half it is ordinary
// rounding, so 0.011 (0.55) becomes 1 and 0.009 (0.45) becomes 0.
TEST_F(CarPropertyTest, CollapsePartRoundsHalvesToEven) {
  struct Case {
    float factor;
    int part;
  } cases[] = {{0.25f, 12}, {0.35f, 18}, {0.45f, 22}, {0.31f, 16}, {0.26f, 13}, {0.f, 0}, {1.f, 50}, {0.011f, 1}, {0.009f, 0}};
  for (const Case& k : cases) EXPECT_EQ(CarCostProperty::CollapsePart(k.factor), k.part) << k.factor;
  // Through the template's curve: a flat curve gives its value at any collapse.
  for (const Case& k : {Case{0.25f, 12}, Case{0.35f, 18}}) {
    Car c = MakeCar(*world, {.collapseCurve = engine::AnimationCurve({{0, k.factor, 0, 0}})});
    EXPECT_EQ(c.cost->CollapseCostPart(), 0) << "not computed before a change";
    // The price uses the curve's value and not the collapse itself: 0.7 taken directly would give
    // 35, but the flat curve at 0.25 gives 12.
    c.slots[0]->SetCollapse(0.7f);
    EXPECT_EQ(c.cost->CollapseCostPart(), k.part) << k.factor;
  }
}

// The slot compares the new value with the stored one without a tolerance, and stays silent when
// they are equal. Listeners may read the slot inside the handler, because the value is stored
// first.
TEST_F(CarPropertyTest, WheelSlotRaisesOnlyOnAnExactChange) {
  Car c = MakeCar(*world, {.pumping = {0, 1, 1, 1}});
  WheelSlot* slot = c.slots[0];
  int pumpings = 0, collapses = 0;
  // Starts at a value that is not written here, so a handler that did not run would be noticed.
  float seen = -1;
  engine::ScopedConnection a = slot->PumpingChangedEvent.Connect([&](float v) {
    ++pumpings;
    seen = slot->Pumping();  // stored before the event
    EXPECT_EQ(v, seen);
  });
  engine::ScopedConnection b = slot->CollapseChangedEvent.Connect([&](float) { ++collapses; });
  slot->SetPumping(0.4f);
  slot->SetPumping(0.4f);
  EXPECT_EQ(pumpings, 1);
  EXPECT_FLOAT_EQ(seen, 0.4f);
  slot->SetCollapse(0.f);  // already upright
  slot->SetCollapse(0.3f);
  slot->SetCollapse(0.3f);
  // Only the first write of 0.3 counts: the write of 0 matched the starting value, and the second
  // 0.3 matched the first.
  EXPECT_EQ(collapses, 1);
  struct Case {
    float pumping;
    bool broken;
  } cases[] = {{1.f, false}, {1.5f, false}, {0.9999f, true}, {0.f, true}, {-0.2f, true}};
  // A wheel is broken at any pressure below exactly 1, so 0.9999 is broken and an overfilled 1.5
  // is not. The handler connected above still runs on these writes and checks the stored value
  // again.
  for (const Case& k : cases) {
    slot->SetPumping(k.pumping);
    EXPECT_EQ(slot->IsBroken(), k.broken) << k.pumping;
  }
}

// Compare looks only at what its own class stands for: the model name for the car, the damage for
// doors and hood, the chosen option for spoiler, paint and glass, and the first disk for the
// wheels. Given a property of another class it answers false.
TEST_F(CarPropertyTest, ComparisonsPerClass) {
  auto spoilerA = Option<SpoilerData>(0, 0), spoilerB = Option<SpoilerData>(1, 0);
  auto paintA = Option<CarMaterialData>(0, 0), paintB = Option<CarMaterialData>(1, 0);
  auto glassA = Option<GlassColorData>(0, 0), glassB = Option<GlassColorData>(1, 0);
  auto wheelA = Option<WheelData>(0, 0), wheelB = Option<WheelData>(1, 0);
  // The two cars differ only in id, so the first row shows that the id plays no part in the
  // comparison.
  Car a = MakeCar(*world, {.id = 0, .model = "Hatch"});
  Car b = MakeCar(*world, {.id = 1, .model = "Hatch"});
  struct Case {
    const char* what;
    // These functions capture the cars and options by reference, so they must not outlive this
    // test body. Null means the cars are compared as they stand.
    std::function<void()> change;  // applied to b before comparing
    std::function<bool()> compare;
    bool equal;
  } cases[] = {
      {"same model name, other id", nullptr, [&] { return a.car->Compare(*b.car); }, true},
      {"other model name", [&] { b.car->_modelName = "Sedan"; }, [&] { return a.car->Compare(*b.car); }, false},
      {"same door damage", nullptr, [&] { return a.doors->Compare(*b.doors); }, true},
      {"other door damage", [&] { b.doors->SetRightDoorIsBroken(true); }, [&] { return a.doors->Compare(*b.doors); }, false},
      {"other hood", [&] { b.hood->SetHoodIsBroken(true); }, [&] { return a.hood->Compare(*b.hood); }, false},
      {"no spoilers", nullptr, [&] { return a.spoiler->Compare(*b.spoiler); }, true},
      {"same spoiler", [&] { a.spoiler->SetSpoilerData(spoilerA.get()), b.spoiler->SetSpoilerData(spoilerA.get()); },
       [&] { return a.spoiler->Compare(*b.spoiler); }, true},
      {"other spoiler", [&] { a.spoiler->SetSpoilerData(spoilerA.get()), b.spoiler->SetSpoilerData(spoilerB.get()); },
       [&] { return a.spoiler->Compare(*b.spoiler); }, false},
      {"same paint", [&] { a.paint->SetCarMaterialData(paintA.get()), b.paint->SetCarMaterialData(paintA.get()); },
       [&] { return a.paint->Compare(*b.paint); }, true},
      {"other paint", [&] { a.paint->SetCarMaterialData(paintA.get()), b.paint->SetCarMaterialData(paintB.get()); },
       [&] { return a.paint->Compare(*b.paint); }, false},
      {"other glass", [&] { a.glass->SetGlassColorData(glassA.get()), b.glass->SetGlassColorData(glassB.get()); },
       [&] { return a.glass->Compare(*b.glass); }, false},
      {"same first disk, others differ",
       [&] { a.wheels->SetWheelData(wheelA.get()), b.wheels->SetWheelData(wheelA.get()), b.slots[3]->SetWheelData(wheelB.get()); },
       [&] { return a.wheels->Compare(*b.wheels); }, true},
      {"other first disk", [&] { a.wheels->SetWheelData(wheelA.get()), b.slots[0]->SetWheelData(wheelB.get()); },
       [&] { return a.wheels->Compare(*b.wheels); }, false},
      {"doors against a hood", nullptr, [&] { return a.doors->Compare(*b.hood); }, false},
      {"model against the price", nullptr, [&] { return a.car->Compare(*b.cost); }, false},
  };
  for (const Case& k : cases) {
    if (k.change) k.change();
    EXPECT_EQ(k.compare(), k.equal) << k.what;
    // Put both back as they were made.
    b.car->_modelName = "Hatch";
    // Both cars are shared by all rows, so any change a row can make has to be undone here; a new
    // row that touches another property needs its own reset.
    b.doors->SetRightDoorIsBroken(false);
    b.hood->SetHoodIsBroken(false);
    // Options are cleared on both cars, because some rows fit them to a as well as to b.
    for (Car* c : {&a, &b}) {
      c->spoiler->SetSpoilerData(nullptr);
      c->glass->SetGlassColorData(nullptr);
      c->paint->SetCarMaterialData(nullptr);
      c->wheels->SetWheelData(nullptr);
    }
  }
}

TEST_F(CarPropertyTest, ThePriceStopsListeningWhenItGoes) {
  Car c = MakeCar(*world);
  // On a freshly made car the price is the only listener to the doors, so the count can be
  // expected to drop to zero.
  EXPECT_EQ(c.doors->StrengthChangedEvent.SubscriberCount(), 1u);
  world->Destroy(c.cost);
  // Lets the destruction take effect before the counts are read. From here on c.cost must not be
  // used.
  Step();
  EXPECT_EQ(c.doors->StrengthChangedEvent.SubscriberCount(), 0u);
  EXPECT_EQ(c.hood->StrengthChangedEvent.SubscriberCount(), 0u);
  // Pressure is checked on a later wheel and collapse on the first, since the price depends on the
  // pressure of all four tyres but on the collapse of the first wheel only.
  EXPECT_EQ(c.slots[2]->PumpingChangedEvent.SubscriberCount(), 0u);
  EXPECT_EQ(c.slots[0]->CollapseChangedEvent.SubscriberCount(), 0u);
  c.doors->SetLeftDoorIsBroken(true);  // nothing left to call
}

}  // namespace
