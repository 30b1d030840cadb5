// The paths movers take: the hop's arc, the glide's overshoot, following a moving slot, and scaling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "movers_fixture.h"

namespace movers_testing {
namespace {

// Most tests here run a whole flight through Fly and then check the recorded samples against poses
// worked out from the mover's settings. The tests whose slot moves step the frames themselves,
// because Fly leaves the slot where it is.
class MoverPathTest : public MoversWorld {
 protected:
  // The item's pose after Move and after each following frame, until the flight has ended.
  struct Track {
    // The four lists grow together, so one index gives position, rotation, scale and arrival of
    // the same frame.
    std::vector<Vector3> positions;
    std::vector<Quaternion> rotations;
    std::vector<Vector3> scales;
    std::vector<bool> arrived;
  };
  // Sample 0 is taken after Move but before any Step, and it already shows one frame of progress.
  // Sample f therefore stands at (f + 1) / 60 seconds, and the tests use that offset. At most
  // maxFrames + 1 samples are taken, so a flight that never ends cannot hang the test.
  Track Fly(ItemMover* mover, Item* item, engine::Transform* slot, int maxFrames = 120) {
    Track t;
    mover->Move(item, slot);
    for (int f = 0; f <= maxFrames; ++f) {
      t.positions.push_back(item->Transform().position());
      t.rotations.push_back(item->Transform().rotation());
      t.scales.push_back(item->Transform().localScale());
      t.arrived.push_back(Arrived(item));
      // Leaving only after the pose is stored makes the landed pose the last sample.
      if (mover->FlightCount() == 0) break;
      Step();
    }
    return t;
  }
  // At 60 frames a second a 0.5 s flight is half done at sample 14 (t = 15 / 60).
  static constexpr int kMid = 14;
};

TEST_F(MoverPathTest, AHopOfHeightTwoPassesTwoAboveTheLineAtMidFlightAndLandsExactly) {
  const Vector3 start(0, 1, 0), target(6, 3, 0);
  const Quaternion turned = engine::Euler(0, 90, 0);
  struct Case {
    const char* what;
    std::function<BallisticLerpItemMover*(MoverPathTest&)> make;
  };
  const std::vector<Case> cases = {
      {"hop", [](MoverPathTest& w) { return w.MakeMover<BallisticLerpItemMover>(); }},
      {"hop with scaling", [](MoverPathTest& w) { return w.MakeMover<BallisticLerpAndScaleItemMover>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BallisticLerpItemMover* mover = c.make(*this);
    mover->SetMoveDuration(0.5f);
    mover->_high = 2;
    mover->_hightCurve = Arc();
    Item* item = Registered(std::string("Item ") + c.what, start);
    engine::Transform* slot = MakeSlot(target, turned);
    const Track t = Fly(mover, item, slot);
    // Guards the fixed index below: a flight that ends too early fails here instead of reading
    // past the end of the vector.
    ASSERT_GT(t.positions.size(), static_cast<size_t>(kMid));
    EXPECT_TRUE(Near(t.positions[kMid], Vector3(3, 2 + 2, 0), 1e-3f)) << "2 above the line's midpoint (3, 2, 0)";
    EXPECT_TRUE(Near(t.rotations[kMid], engine::Lerp(engine::QuatIdentity(), turned, 0.5f)));
    // The last sample is left out because it is the landing, which is checked on its own after the
    // loop.
    for (size_t f = 0; f + 1 < t.positions.size(); ++f) {
      // For f = 0 this is 1 / 60 / 0.5 = 1/30, so the point on the line is x = 0.2, y = 1.067
      // before the arc's lift is added.
      const float p = (f + 1) / 60.f / 0.5f;
      const float m = engine::Clamp01(p);
      const Vector3 onLine = start + (target - start) * m;
      EXPECT_TRUE(Near(t.positions[f], onLine + Vector3(0, 2 * Arc().Evaluate(p), 0), 1e-3f)) << "frame " << f;
    }
    EXPECT_TRUE(InSlot(item, slot));
    // Compared with ==, not Near: the landing must put the item on the target itself, with no
    // remainder left over from interpolation.
    EXPECT_EQ(item->Transform().position(), target);
    EXPECT_TRUE(Arrived(item));
  }
}

TEST_F(MoverPathTest, AGlideFollowsAnOvershootingCurveButAHopAndEveryRotationStopAtTheSlot) {
  const Vector3 target(6, 0, 0);
  const Quaternion turned = engine::Euler(0, 90, 0);
  struct Case {
    const char* what;
    std::function<ItemMover*(MoverPathTest&)> make;
    float farthest;  // the largest share of the way reached
  };
  const std::vector<Case> cases = {
      {"glide", [](MoverPathTest& w) -> ItemMover* {
         return w.MakeMover<DirectionLerpItemMover>([](DirectionLerpItemMover* m) {
           m->_moveDuration = 0.5f;
           // Both movers get the same curve, so a difference in the result comes from the mover
           // and not from its settings.
           m->_moveCurve = Hump(1.2f);
         });
       },
       1.2f},
      {"hop", [](MoverPathTest& w) -> ItemMover* {
         return w.MakeMover<BallisticLerpItemMover>([](BallisticLerpItemMover* m) {
           m->_moveDuration = 0.5f;
           m->_moveCurve = Hump(1.2f);
         });
       },
       1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Item* item = Registered(std::string("Item ") + c.what);
    engine::Transform* slot = MakeSlot(target, turned);
    const Track t = Fly(c.make(*this), item, slot);
    float farthest = 0;
    for (size_t f = 0; f < t.positions.size(); ++f) {
      // Dividing by target.x gives the share of the way only because the item starts at x = 0. The
      // glide should peak at 7.2 / 6 = 1.2 and the hop at 6 / 6 = 1.
      farthest = std::max(farthest, t.positions[f].x / target.x);
      // The angle is bounded in every sample, not just at the peak; the extra 0.05 degrees absorbs
      // float error.
      EXPECT_LE(engine::Angle(engine::QuatIdentity(), t.rotations[f]), 90.f + 0.05f) << "frame " << f;
    }
    EXPECT_NEAR(farthest, c.farthest, 1e-3f);
    EXPECT_NEAR(t.positions[kMid].x, 6 * c.farthest, 1e-3f) << "the peak of the curve is at mid-flight";
    EXPECT_TRUE(Near(t.rotations[kMid], turned)) << "turned fully, not beyond";
    EXPECT_TRUE(InSlot(item, slot));
    EXPECT_TRUE(Near(item->Transform().position(), target, 1e-6f));
  }
}

TEST_F(MoverPathTest, ASlotThatMovesDuringTheFlightIsMetWhereItEndsUp) {
  const MoverKind kinds[] = {
      {"hop", [](MoversWorld& w, float d) -> ItemMover* {
         return w.MakeMover<BallisticLerpItemMover>([d](BallisticLerpItemMover* m) {
           m->_moveDuration = d;
           m->_high = 1.5f;
           m->_hightCurve = Arc();
         });
       }, true},
      {"hop with scaling", [](MoversWorld& w, float d) -> ItemMover* {
         return w.MakeMover<BallisticLerpAndScaleItemMover>(
             [d](BallisticLerpAndScaleItemMover* m) { m->_moveDuration = d; });
       }, true},
      {"glide", [](MoversWorld& w, float d) -> ItemMover* {
         return w.MakeMover<DirectionLerpItemMover>([d](DirectionLerpItemMover* m) { m->_moveDuration = d; });
       }, true},
      {"grow", [](MoversWorld& w, float d) -> ItemMover* {
         return w.MakeMover<ScaleCreateItemMover>([d](ScaleCreateItemMover* m) { m->_scaleDuration = d; });
       }, false},
  };
  for (const MoverKind& k : kinds) {
    SCOPED_TRACE(k.name);
    ItemMover* mover = k.make(*this, 0.3f);
    Item* item = Registered(std::string("Item ") + k.name, Vector3(-4, 0, 0));
    engine::Transform* slot = MakeSlot(Vector3(0, 0, 3));
    mover->Move(item, slot);
    int frames = 0;
    // The cap of 60 frames turns a flight that never lands into a failed assertion below instead
    // of an endless loop.
    while (mover->FlightCount() > 0 && frames < 60) {
      // The slot moves before Step, so the mover sees the new pose in the same frame, and the pose
      // checked after the loop is the one it last saw.
      slot->SetPosition(slot->position() + Vector3(0.1f, 0.02f, 0));
      slot->Rotate(Vector3(0, 3, 0));
      Step();
      ++frames;
    }
    ASSERT_EQ(mover->FlightCount(), 0u);
    // 0.3 s is 18 frames, so by the landing the slot has gone at least 1.8 along x and 0.36 up,
    // and has turned 54 degrees. A mover that kept its first aim would miss clearly.
    EXPECT_GE(frames, 18);
    EXPECT_TRUE(InSlot(item, slot));
    EXPECT_TRUE(Near(item->Transform().position(), slot->position()));
    EXPECT_TRUE(Near(item->Transform().rotation(), slot->rotation()));
    // No Step follows this move, so the item can only keep up by hanging under the slot; the mover
    // has no part in it.
    slot->SetPosition(Vector3(10, 0, 0));
    EXPECT_TRUE(Near(item->Transform().position(), Vector3(10, 0, 0))) << "and rides along afterwards";
  }
}

TEST_F(MoverPathTest, AGlideAimsAtTheSlotsCurrentPositionEveryFrame) {
  auto* mover = MakeMover<DirectionLerpItemMover>([](DirectionLerpItemMover* m) { m->_moveDuration = 0.5f; });
  const Vector3 start(0, 0, 0);
  Item* item = Registered("Glider", start);
  engine::Transform* slot = MakeSlot(Vector3(4, 0, 0));
  mover->Move(item, slot);
  // Stops at f = 28, where p is 29/30, so each check falls before the landing.
  for (int f = 1; f < 29; ++f) {
    slot->SetPosition(Vector3(4, 0, 0.2f * f));
    Step();
    const float p = (f + 1) / 60.f / 0.5f;
    // The line is drawn afresh from the fixed start to wherever the slot is now. At f = 14 the
    // slot is at z = 2.8 and p is 0.5, so the item must be at (2, 0, 1.4).
    EXPECT_TRUE(Near(item->Transform().position(), start + (slot->position() - start) * p, 1e-4f)) << "frame " << f;
  }
}

// With an entry: across at the item's height to over the entry, square with the slot by then, down
// onto it, then straight into the slot; never the straight line from start to slot.
TEST_F(MoverPathTest, AGlideThroughAnEntryCrossesAtItsHeightDropsOntoItAndSlidesIn) {
  const Vector3 start(0, 2, 0), entryAt(4, 0, 0), target(4, 0, 4);
  const Quaternion turned = engine::Euler(0, 90, 0);
  engine::Transform* entry = MakeSlot(entryAt, engine::QuatIdentity(), "Entry");
  auto* mover = MakeMover<DirectionLerpItemMover>([&](DirectionLerpItemMover* m) {
    m->_moveDuration = 1.f;
    m->_entry = entry;
  });
  // The item starts a quarter turn away from the slot's rotation, so the check over the entry
  // fails if the turn is late or missing.
  Item* item = Registered("Car", start, turned);
  engine::Transform* slot = MakeSlot(target);
  const Track t = Fly(mover, item, slot);
  // Makes sure the loop has a real flight to look at; with few or no samples its checks would
  // prove little.
  ASSERT_GT(t.positions.size(), 50u);
  bool passedOver = false, passedOn = false;
  for (size_t i = 0; i < t.positions.size(); ++i) {
    const Vector3& p = t.positions[i];
    SCOPED_TRACE("sample " + std::to_string(i));
    // Legs of lengths 4, 2 and 4 share the second: the first 40 % cross at height 2.
    if (p.x < 4.f - 1e-3f) {
      EXPECT_NEAR(p.y, 2.f, 1e-3f) << "crosses at its own height";
      EXPECT_NEAR(p.z, 0.f, 1e-3f);
    } else if (p.z < 1e-3f) {
      // Height is not checked on this leg, since the item is dropping from 2 to 0 here.
      EXPECT_TRUE(Near(t.rotations[i], engine::QuatIdentity(), 1e-3f)) << "square with the slot over the entry";
    } else {
      EXPECT_NEAR(p.y, 0.f, 1e-3f) << "slides in along the ground";
    }
    // The path is 10 long and takes 60 frames, about 0.167 a frame, so some sample comes within
    // 0.084 of any point on it. The tolerance of 0.1 just covers that; a faster flight would need
    // a wider one.
    passedOver = passedOver || Near(p, Vector3(4, 2, 0), 0.1f);
    passedOn = passedOn || Near(p, entryAt, 0.1f);
  }
  EXPECT_TRUE(passedOver);
  EXPECT_TRUE(passedOn);
  EXPECT_TRUE(InSlot(item, slot));
  EXPECT_TRUE(Arrived(item));
}

// A cross height above the item's own: straight up first, across only at that height, so an item that
// leaves a low place never sweeps through what stands between it and the entry.
TEST_F(MoverPathTest, AGlideWithACrossHeightRisesBeforeItCrosses) {
  const Vector3 start(0, 1, 0), entryAt(4, 0, 0), target(4, 0, 4);
  engine::Transform* entry = MakeSlot(entryAt, engine::QuatIdentity(), "Entry");
  auto* mover = MakeMover<DirectionLerpItemMover>([&](DirectionLerpItemMover* m) {
    m->_moveDuration = 1.f;
    m->_entry = entry;
    m->_crossHeight = 3.f;
  });
  Item* item = Registered("Car", start);
  engine::Transform* slot = MakeSlot(target);
  const Track t = Fly(mover, item, slot);
  ASSERT_GT(t.positions.size(), 50u);
  bool reachedTop = false;
  for (size_t i = 0; i < t.positions.size(); ++i) {
    const Vector3& p = t.positions[i];
    SCOPED_TRACE("sample " + std::to_string(i));
    // The ends are excluded because at x = 0 and x = 4 the item is climbing or dropping. An item
    // that starts across while still below 3 fails here.
    if (p.x > 1e-3f && p.x < 4.f - 1e-3f) EXPECT_NEAR(p.y, 3.f, 1e-3f) << "crosses at the cross height";
    if (p.y < 3.f - 1e-3f && p.x < 1e-3f) EXPECT_NEAR(p.x, 0.f, 1e-3f) << "rises straight up";
    // The legs are 2 up, 4 across, 3 down and 4 in, 13 in all. Shared evenly over the second, the
    // ninth frame has climbed 1.95, to a height of 2.95, which is within the 0.1 allowed.
    reachedTop = reachedTop || Near(p, Vector3(0, 3, 0), 0.1f);
  }
  EXPECT_TRUE(reachedTop);
  EXPECT_TRUE(InSlot(item, slot));
}

TEST_F(MoverPathTest, TheHopScalesTowardItsFinishScaleUnclamped) {
  auto* mover = MakeMover<BallisticLerpAndScaleItemMover>([](BallisticLerpAndScaleItemMover* m) {
    m->SetMoveDuration(0.5f);
    // An absolute scale, not a factor: the item starts at 2 and must end at 0.5, not at 1.
    m->_finishScale = Vector3(0.5f, 0.5f, 0.5f);
    m->_scaleCurve = Hump(1.5f);
  });
  Item* item = Registered("Shrinking", Vector3(0, 0, 4));
  item->Transform().SetLocalScale(Vector3(2));
  engine::Transform* slot = MakeSlot(Vector3(0, 0, 0));
  const Track t = Fly(mover, item, slot);
  EXPECT_TRUE(Near(t.scales[kMid], Vector3(2 + (0.5f - 2) * 1.5f), 1e-3f)) << "past the finish scale, to -0.25";
  // The curve carries the scale past the finish in mid-flight, yet the landing must leave exactly
  // the finish scale.
  EXPECT_EQ(item->Transform().localScale(), Vector3(0.5f));
  EXPECT_TRUE(InSlot(item, slot));
  EXPECT_TRUE(Arrived(item));
}

TEST_F(MoverPathTest, GrowingInPlaceSitsInTheSlotFromTheStartAndEndsAtFullSize) {
  auto* mover = MakeMover<ScaleCreateItemMover>([](ScaleCreateItemMover* m) {
    m->_scaleDuration = 0.5f;
    m->_scaleCurve = Hump(1.3f);
  });
  Item* item = Registered("Sprout", Vector3(5, 5, 5), engine::Euler(0, 40, 0));
  engine::Transform* slot = MakeSlot(Vector3(1, 0, 1), engine::Euler(0, 90, 0));
  const Track t = Fly(mover, item, slot);
  EXPECT_TRUE(Near(t.positions[0], Vector3(1, 0, 1))) << "in the slot at once";
  // One frame of a 0.5 s growth is 1/30 of the way, and the curve's value there is used directly
  // as the scale.
  EXPECT_TRUE(Near(t.scales[0], Vector3(Hump(1.3f).Evaluate(1.f / 30.f))));
  EXPECT_TRUE(Near(t.scales[kMid], Vector3(1.3f), 1e-3f)) << "not clamped";
  // Being in the slot is not enough to count as arrived: the item sits there from sample 0, but
  // arrival waits for the growth to end.
  EXPECT_FALSE(t.arrived[kMid]) << "registered, not arrived, while growing";
  EXPECT_EQ(item->Transform().localScale(), Vector3(1));
  EXPECT_TRUE(InSlot(item, slot));
  EXPECT_TRUE(Arrived(item));
}

}  // namespace
}  // namespace movers_testing
