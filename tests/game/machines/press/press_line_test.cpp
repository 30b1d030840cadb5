// The press line: stages chained by collections hold each car for their work time and hand it on; a
// full output blocks a stage, a filter picks what it takes, and cars or whole lines that go away at
// awkward moments leave the line sound.
#include <gtest/gtest.h>

#include <vector>

#include "press_fixture.h"

namespace press_testing {
namespace {

using Entry = WorkLog::Entry;

class PressLineTest : public PressWorld {
 protected:
  // Steps until the item is gone (destroyed at the end of some frame); that frame, or -1.
  int64_t StepUntilGone(const engine::Ref<Item>& item, int maxFrames) {
    // The Ref turns empty once its item is destroyed, so the loop needs the caller's Ref; a raw
    // pointer would not show it.
    for (int f = 0; f < maxFrames; ++f) {
      Step();
      if (!item) return Frame();
    }
    return -1;
  }
};

TEST_F(PressLineTest, ThreeStagesHoldACarForTheirWorkTimeEachAndTheSinkTakesItAfterSixSeconds) {
  Line line = MakeLine({.stages = 3, .workTime = 2.f});
  Step();  // the line links its stages when it starts
  for (size_t i = 0; i < line.stages.size(); ++i)
    EXPECT_EQ(line.stages[i]->SourceCollection(), i == 0 ? line.input : line.outs[i - 1]) << "stage " << i;
  // Watching starts before the drop because the first stage begins work inside the Drop call, in
  // frame f.
  WorkLog work;
  work.Watch(*world, line.stages);
  int destroyedAt = -1;
  engine::ScopedConnection c = line.destroyer->ItemDestroyEvent.Connect([&] { destroyedAt = static_cast<int>(Frame()); });

  engine::Ref<Item> car = ScrapCar();
  ASSERT_TRUE(Drop(line, car.get()));
  const int64_t f = Frame();
  EXPECT_TRUE(line.slots[0]->Contains(car.get())) << "pulled from the input at once";
  EXPECT_TRUE(line.input->IsEmpty());

  const int64_t gone = StepUntilGone(car, 400);
  // 2 s is 120 frames; each stage starts in the frame the one before it finished.
  EXPECT_EQ(work.entries, (std::vector<Entry>{{0, true, f},
                                              {0, false, f + 120},
                                              {1, true, f + 120},
                                              {1, false, f + 240},
                                              {2, true, f + 240},
                                              {2, false, f + 360}}));
  // The third stage finishes at f + 360 and hands over in that same frame, which leaves one frame
  // for the sink.
  EXPECT_EQ(destroyedAt, f + 361) << "the sink destroys one frame after the arrival";
  EXPECT_EQ(gone, f + 361);
  for (ItemsCollection* c2 : line.slots) EXPECT_TRUE(c2->IsEmpty());
  for (ItemsCollection* c2 : line.outs) EXPECT_TRUE(c2->IsEmpty());
}

TEST_F(PressLineTest, FlightsBetweenTheCollectionsComeOnTopOfTheWorkTimes) {
  constexpr float kTravel = 0.25f;
  Line line = MakeLine({.stages = 3, .workTime = 2.f, .travel = kTravel});
  Step();
  WorkLog work;
  work.Watch(*world, line.stages);
  engine::Ref<Item> car = ScrapCar();
  ASSERT_TRUE(Drop(line, car.get()));
  const int64_t dropped = Frame();

  const int64_t gone = StepUntilGone(car, 600);
  ASSERT_GT(gone, 0);
  // Seven flights: into the input, then into each slot and each output.
  const double expected = (3 * 2.0 + 7 * kTravel) * 60 + 1;
  // 6 s of work and 1.75 s of flight make 465 frames, and the sink's own frame makes 466; the
  // result may differ by three frames either way.
  EXPECT_NEAR(static_cast<double>(gone - dropped), expected, 3.0);
  ASSERT_EQ(work.entries.size(), 6u);
  // Entries alternate between start and end, hence the step of two. A gap of 120 shows that time
  // in flight is not counted as work.
  for (size_t i = 0; i + 1 < work.entries.size(); i += 2)
    EXPECT_EQ(work.entries[i + 1].frame - work.entries[i].frame, 120) << "stage " << work.entries[i].stage;
  // A flight of 0.25 s is 15 frames, so work cannot start before about frame 30; one frame is
  // allowed for rounding.
  EXPECT_GE(work.entries[0].frame - dropped, 2 * 15 - 1) << "it flew into the input and then into the slot";
}

TEST_F(PressLineTest, ACarWaitsInTheInputForAFreeSlotAndTheLatestArrivalGoesFirst) {
  // Without a destroyer the pressed cars stay in the output, where they can be counted at the end.
  Line line = MakeLine({.stages = 1, .workTime = 1.f, .outSize = 10, .destroyer = false});
  Step();
  Item* a = ScrapCar();
  Item* b = ScrapCar();
  Item* c = ScrapCar();
  ASSERT_TRUE(Drop(line, a));
  ASSERT_TRUE(Drop(line, b));
  ASSERT_TRUE(Drop(line, c));
  EXPECT_TRUE(line.slots[0]->Contains(a));
  EXPECT_EQ(line.input->ContainedCount(), 2) << "the slot holds one";

  // One second is 60 frames, so after 59 the first car must still be in its slot.
  Step(59);
  EXPECT_TRUE(line.slots[0]->Contains(a));
  Step();  // a second after the first arrival
  EXPECT_TRUE(line.outs[0]->Contains(a));
  EXPECT_TRUE(line.slots[0]->Contains(c)) << "taken from the back of the input";
  EXPECT_TRUE(line.input->Contains(b));
  EXPECT_TRUE(line.stages[0]->IsWork());
  // The cars are pressed in the order a, c, b: a found the slot free, and c lay behind b in the
  // input.
  Step(60);
  EXPECT_TRUE(line.slots[0]->Contains(b));
  Step(60);
  EXPECT_EQ(line.outs[0]->ContainedCount(), 3);
  EXPECT_FALSE(line.stages[0]->IsWork());
  EXPECT_TRUE(line.input->IsEmpty());
}

TEST_F(PressLineTest, AFullOutputKeepsTheCarInTheSlotAndItMovesOnWithinATenthOfASecondOfRoom) {
  Line line = MakeLine({.stages = 1, .workTime = 0.5f, .outSize = 1, .destroyer = false});
  Step();
  Item* blocker = ScrapCar();
  // Registering alone, without adding, already counts as contained, which is enough to fill an
  // output of size one.
  ASSERT_TRUE(line.outs[0]->TryRegisterItem(blocker, true));
  ASSERT_EQ(line.outs[0]->ContainedCount(), 1);
  WorkLog work;
  work.Watch(*world, line.stages);
  Item* car = ScrapCar();
  ASSERT_TRUE(Drop(line, car));
  const int64_t f = Frame();

  // 30 frames of work followed by 60 frames of waiting at the full output; the log must show an
  // end at f + 30 and nothing after it.
  Step(30 + 60);
  EXPECT_EQ(work.entries, (std::vector<Entry>{{0, true, f}, {0, false, f + 30}})) << "blocked is not working";
  EXPECT_TRUE(line.slots[0]->Contains(car));
  EXPECT_FALSE(line.outs[0]->Contains(car));

  line.outs[0]->RemoveItem(blocker);
  const int64_t freed = Frame();
  int64_t movedAt = -1;
  // The loop runs longer than the 7 frames allowed below, so a slightly late move is reported with
  // its frame count.
  for (int i = 0; i < 10 && movedAt < 0; ++i) {
    Step();
    if (line.outs[0]->Contains(car)) movedAt = Frame();
  }
  ASSERT_GT(movedAt, 0);
  EXPECT_LE(movedAt - freed, 7) << "retried every 0.1 s (6 frames)";
  EXPECT_FALSE(line.slots[0]->Contains(car));
  EXPECT_EQ(work.entries.size(), 2u) << "handing on is not work";
}

TEST_F(PressLineTest, AStageTakesOnlyWhatItsFilterPasses) {
  ItemFilter* scrapOnly = FilterFor<ScrapCarProperty>();
  Line line = MakeLine({.stages = 1, .workTime = 1.f, .outSize = 5, .destroyer = false, .filter = scrapOnly});
  Step();
  Item* cash = assets->Instantiate<Item>(kMoney, {0, 0, 0});
  Item* car = ScrapCar();
  // The input accepts the cash because the filter belongs to the stage, not to the collection
  // before it.
  ASSERT_TRUE(Drop(line, cash));
  EXPECT_TRUE(line.slots[0]->IsEmpty());
  ASSERT_TRUE(Drop(line, car));
  EXPECT_TRUE(line.slots[0]->Contains(car));
  Step(120);
  EXPECT_TRUE(line.outs[0]->Contains(car));
  EXPECT_TRUE(line.input->Contains(cash)) << "never taken";
  // The slot is free again here, so the cash stays behind because of the filter and not for lack
  // of room.
  EXPECT_TRUE(line.slots[0]->IsEmpty());
}

TEST_F(PressLineTest, ACarDestroyedWhilePressedEndsThatWorkAndTheNextCarGetsTheFullTime) {
  Line line = MakeLine({.stages = 1, .workTime = 2.f, .outSize = 5, .destroyer = false});
  Step();
  WorkLog work;
  work.Watch(*world, line.stages);
  Item* a = ScrapCar();
  Item* b = ScrapCar();
  ASSERT_TRUE(Drop(line, a));
  const int64_t f = Frame();
  ASSERT_TRUE(Drop(line, b));
  Step(60);
  a->Dispose();
  // Both cars were dropped in frame f, so this step is f + 61: the work on a ends and the work on
  // b starts in the same frame d.
  Step();
  const int64_t d = Frame();
  EXPECT_TRUE(line.slots[0]->Contains(b)) << "the freed slot takes the next car";
  EXPECT_TRUE(line.stages[0]->IsWork());
  // The timer of a would have run out at f + 120, which is d + 59. 150 steps go past that and past
  // the proper end of b at d + 120, so a leftover timer would show as an early entry.
  Step(150);
  EXPECT_EQ(work.entries, (std::vector<Entry>{{0, true, f}, {0, false, d}, {0, true, d}, {0, false, d + 120}}))
      << "the destroyed car's timer does not end the next car's work";
  EXPECT_TRUE(line.outs[0]->Contains(b));
  EXPECT_EQ(line.outs[0]->Count(), 1);
}

TEST_F(PressLineTest, ADeactivatedStageStopsAndPressesItsCarAgainWhenBackOn) {
  Line line = MakeLine({.stages = 1, .workTime = 2.f, .outSize = 5, .destroyer = false});
  Step();
  Item* car = ScrapCar();
  ASSERT_TRUE(Drop(line, car));
  Step(30);
  // Switching the stage off ends the work at once, without a step, but the car keeps its place in
  // the slot.
  line.stages[0]->gameObject()->SetActive(false);
  EXPECT_FALSE(line.stages[0]->IsWork());
  Step(60);
  line.stages[0]->gameObject()->SetActive(true);
  EXPECT_TRUE(line.stages[0]->IsWork());
  const int64_t back = Frame();
  // Had the 30 frames already worked been kept, the car would have left after 90 more; still being
  // there at 119 shows a full restart.
  Step(119);
  EXPECT_TRUE(line.slots[0]->Contains(car)) << "the work starts over";
  Step();
  EXPECT_EQ(Frame() - back, 120);
  EXPECT_TRUE(line.outs[0]->Contains(car));
  EXPECT_FALSE(line.stages[0]->IsWork());
}

TEST_F(PressLineTest, DestroyingTheLineMidWorkOrItsInputLeavesNothingRunning) {
  // Taken before any line exists, so the last comparison covers the routines of both lines.
  const size_t baseline = world->routines().LiveCount();
  Line line = MakeLine({.stages = 3, .workTime = 1.f, .travel = 0.2f});
  Step();
  int destroyed = 0;
  engine::ScopedConnection c = line.destroyer->ItemDestroyEvent.Connect([&] { ++destroyed; });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Drop(line, ScrapCar()));
  Step(100);  // the first car is past the input, the others are in it or flying out of it
  ASSERT_GT(world->routines().LiveCount(), baseline);
  world->Destroy(line.input->gameObject());
  Step(240);
  EXPECT_GE(destroyed, 1) << "what had left the input goes on to the sink";
  // The stage must report no source once its input is gone, rather than keep pointing at a
  // destroyed collection.
  EXPECT_EQ(line.stages[0]->SourceCollection(), nullptr);

  Line second = MakeLine({.stages = 3, .workTime = 1.f, .travel = 0.2f}, "Second");
  Step();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Drop(second, ScrapCar()));
  Step(100);
  // The first line goes without its input, which was destroyed earlier, and the second goes whole
  // with cars still under way; both must stop their routines.
  world->Destroy(line.root);
  world->Destroy(second.root);
  Step(2);
  EXPECT_EQ(world->routines().LiveCount(), baseline);
  Step(200);  // nothing left to fire
}

}  // namespace
}  // namespace press_testing
