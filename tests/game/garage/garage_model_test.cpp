// The car model: the damage pattern drawn while it assembles itself, its cursors, the spoiler mount,
// what a missing catalogue id does, and the wheel's repair movement.
#include <string>
#include <vector>

#include "garage_fixture.h"

namespace garage_testing {
namespace {

using Assets::Core::Cars::DetailSide;
using Assets::Core::Cars::Door;
using Assets::Core::Cars::Spoiler;
using Assets::Core::Cars::Wheel;

class CarModelTest : public CatalogueWorld {};

TEST_F(CarModelTest, EachWheelDrawLeavesOnlyThatSlotAsItsTemplateMadeIt) {
  // A draw from 0 to 3 names the one slot left broken, and 4 names none. With a draw of 2, slots
  // 0, 1 and 3 are repaired and slot 2 stays flat.
  for (int r = 0; r <= 4; ++r) {
    SCOPED_TRACE("wheel draw " + std::to_string(r));
    // The test names the draw it needs and leaves finding a seed that produces it to SeedWhere, so
    // no seed is tied to an outcome here.
    Car* car = MakeCar(SeedWhere([r](const Draws& d) { return d.wheels == r; }));
    ASSERT_NE(car, nullptr);
    for (int i = 0; i < 4; ++i) {
      Wheel* w = car->_wheels[static_cast<size_t>(i)].get();
      ASSERT_NE(w, nullptr);
      // The template is broken: only the drawn slot keeps that; a draw of 4 repairs all four.
      EXPECT_EQ(w->IsBroken(), i == r) << "slot " << i;
      EXPECT_EQ(w->transform().parent(), car->_wheelPoints[static_cast<size_t>(i)].get());
      // The blend weight runs from 0 for a full tyre to 100 for a flat one, so a repair has to
      // change the shape as well as the flag.
      EXPECT_EQ(w->_mesh->GetBlendShapeWeight(0), i == r ? 100.f : 0.f) << "a repaired tyre is full";
    }
  }
}

TEST_F(CarModelTest, EachDoorAndHoodDrawRepairsWhatItShould) {
  struct Case {
    int doorDraw;
    bool leftBroken, rightBroken;
  };
  // Draw 0 repairs the left door, draw 1 the right door, and draw 2 repairs neither.
  const Case cases[] = {{0, false, true}, {1, true, false}, {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("door draw " + std::to_string(c.doorDraw));
    Car* car = MakeCar(SeedWhere([&](const Draws& d) { return d.doors == c.doorDraw; }));
    ASSERT_NE(car, nullptr);
    Door* left = car->_doors[0].get();
    Door* right = car->_doors[1].get();
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->IsBroken(), c.leftBroken);
    EXPECT_EQ(right->IsBroken(), c.rightBroken);
    // The shown panel follows the flag.
    EXPECT_EQ(left->meshFilter->mesh, left->detailMesh[c.leftBroken ? 1 : 0]);
    // A door keeps its whole panel at index 0 and its broken one at index 1.
    EXPECT_EQ(right->meshFilter->mesh, right->detailMesh[c.rightBroken ? 1 : 0]);
    EXPECT_EQ(left->Side(), DetailSide::Left);
    EXPECT_EQ(right->Side(), DetailSide::Right);
  }
  // 5 and 6 sit on either side of the limit: draws up to 5 repair the hood and higher ones leave
  // it broken.
  for (int h : {0, 5, 6, 9}) {
    SCOPED_TRACE("hood draw " + std::to_string(h));
    Car* car = MakeCar(SeedWhere([h](const Draws& d) { return d.hood == h; }));
    ASSERT_NE(car->GetHood(), nullptr);
    EXPECT_EQ(car->GetHood()->IsBroken(), h > 5);
    EXPECT_EQ(car->GetHood()->transform().parent(), car->_hoodPoint.get());
  }
}

TEST_F(CarModelTest, ReplacingDetailsDestroysTheOldOnesAndLogsEachSet) {
  Car* car = MakeCar(3);
  Step();
  // A Ref turns false once its object is destroyed, so it can still be tested after the
  // replacement, where a raw pointer would dangle.
  engine::Ref<Wheel> oldWheel = car->_wheels[2];
  engine::Ref<Door> oldDoor = car->_doors[0];
  // Lines written while the car was being built must not count towards the single line expected
  // from each set below.
  log.Clear();
  car->SetWheels(0);
  car->SetDoor(0);
  car->SetHood(0, {0, 0.1f, 0});
  // Destroyed details are checked only after a frame has passed, which gives the destruction time
  // to take effect.
  Step();
  EXPECT_FALSE(oldWheel) << "the car owns its details";
  EXPECT_FALSE(oldDoor);
  EXPECT_NE(car->_wheels[2].get(), nullptr);
  // The second argument of SetHood ends up as the hood's local position under its mount point.
  EXPECT_EQ(car->GetHood()->transform().localPosition(), engine::Vector3(0, 0.1f, 0));
  EXPECT_EQ(LinesWith("<color=green>Wheels succ!</color>"), 1);
  EXPECT_EQ(LinesWith("<color=green>Doors succ!</color>"), 1);
  EXPECT_EQ(LinesWith("<color=green>Hood succ!</color>"), 1);
}

TEST_F(CarModelTest, AnIdTheCatalogueLacksKeepsTheCurrentDetails) {
  Car* car = MakeCar(3);
  Step();
  engine::Ref<Wheel> wheel = car->_wheels[1];
  engine::Ref<Door> door = car->_doors[1];
  auto hood = car->_hoods[0];
  log.Clear();
  car->SetWheels(42);
  car->SetDoor(42);
  car->SetHood(42, {0, 0, 0});
  Step();
  // Both checks are needed for each detail: the car must hold the same reference, and the object
  // behind it must still be alive.
  EXPECT_EQ(car->_wheels[1], wheel);
  EXPECT_TRUE(wheel);
  EXPECT_EQ(car->_doors[1], door);
  EXPECT_TRUE(door);
  EXPECT_EQ(car->_hoods[0], hood);
  // The streamed message is evaluated only when the check fails, so front is not called on an
  // empty log.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(CarModelTest, CursorsStepWrapAndRestart) {
  Car* car = MakeCar(5);
  auto wheel = [&](int i) { return car->_wheels[static_cast<size_t>(i)].get(); };
  auto door = [&](int i) { return car->_doors[static_cast<size_t>(i)].get(); };
  // A fresh car's door cursor is -2 after building; the first step wraps to door 0.
  EXPECT_EQ(car->GetDoor(), door(0));
  EXPECT_EQ(car->GetDoor(), door(1));
  EXPECT_EQ(car->GetDoor(), door(0));
  std::vector<Wheel*> walked;
  // Five calls over four wheels show the wrap from the last back to the first.
  for (int i = 0; i < 5; ++i) walked.push_back(car->GetWheel());
  EXPECT_EQ(walked, (std::vector<Wheel*>{wheel(0), wheel(1), wheel(2), wheel(3), wheel(0)}));
  // After a clear the next wheel is the last one, not the first. The door cursor does the same and
  // gives door 1 of its two.
  car->ClearWheelIndex();
  EXPECT_EQ(car->GetWheel(), wheel(3));
  car->ClearDoorIndex();
  EXPECT_EQ(car->GetDoor(), door(1));
}

TEST_F(CarModelTest, CollapseTiltsBothSidesTheirOwnWay) {
  Car* car = MakeCar(5);
  // The tilt scales with the amount: at 0.5 the angles 10 and 20 become 5 about x and 10 about z.
  // Yaw comes from the side instead, -90 for points 0 and 1 and 90 for points 2 and 3.
  car->_wheelsCollapse = {10, 0, 20};
  car->SetCollapse(0.5f);
  for (int i = 0; i < 4; ++i) {
    const float yaw = i < 2 ? -90.f : 90.f;
    const engine::Quaternion want = engine::Euler(5, yaw, 10);
    const engine::Quaternion got = car->_wheelPoints[static_cast<size_t>(i)]->localRotation();
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 rather than the components.
    EXPECT_NEAR(std::abs(glm::dot(want, got)), 1.f, 1e-5f) << "point " << i;
  }
}

TEST_F(CarModelTest, SpoilerMountsOnceAndSwapsTheOldOneOut) {
  Car* car = MakeCar(5);
  Spoiler* first = details->GetSpoiler(0);
  Spoiler* second = details->GetSpoiler(0);
  ASSERT_TRUE(first && second);
  // The spoiler starts inactive, so finding it active after mounting proves that SetSpoiler
  // switched it on.
  first->gameObject()->SetActive(false);
  log.Clear();
  car->SetSpoiler(first);
  car->SetSpoiler(first);
  EXPECT_EQ(LinesWith("<color=green>Spoiler succ!</color>"), 1) << "the same spoiler twice changes nothing";
  EXPECT_EQ(first->transform().parent(), car->PointForSpoiler());
  EXPECT_TRUE(first->gameObject()->activeInHierarchy());
  car->SetSpoiler(second);
  EXPECT_EQ(car->_spoiler.get(), second);
  // A swapped-out spoiler is detached and hidden but stays alive, unlike replaced wheels and
  // doors, which the car destroys.
  EXPECT_EQ(first->transform().parent(), nullptr);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  // Setting the mounted spoiler again is ignored, so it has to be unmounted first for the next
  // call to count. The three lines come from first, second and the second mounting of second.
  car->DisableSpoiler();
  car->SetSpoiler(second);
  EXPECT_EQ(LinesWith("<color=green>Spoiler succ!</color>"), 3) << "an unmounted spoiler mounts again";
}

TEST_F(CarModelTest, PaintAndTintReachBodyHoodDoorsAndWindows) {
  Car* car = MakeCar(5);
  auto paint = engine::Material::Create({1, 0, 0, 1});
  auto tint = engine::Material::Create({0, 0, 0, 0.5f});
  car->SetColor({paint});
  car->SetGlassColor(tint);
  EXPECT_EQ(car->Mesh()->materials.front(), paint);
  EXPECT_EQ(car->GetHood()->_meshes[0]->materials.front(), paint);
  for (const auto& d : car->_doors) {
    EXPECT_EQ(d->_meshes[0]->materials.front(), paint);
    // Window tint goes to slot 0 of each door's glass mesh but to slot 2 of the body mesh, whose
    // front slot holds the paint.
    EXPECT_EQ(d->_glassMesh->materials[0], tint);
  }
  EXPECT_EQ(car->_bodyMesh->materials[2], tint);
}

class WheelRepairTest : public CatalogueWorld {
 protected:
  Wheel* BrokenWheel() {
    Wheel* w = details->GetWheel(0);
    // This is EXPECT rather than ASSERT because a fatal gtest assertion can only be used in a
    // function that returns void.
    EXPECT_TRUE(w->IsBroken());
    return w;
  }
};

TEST_F(WheelRepairTest, ABrokenWheelStartsFlatAndLowered) {
  Wheel* w = BrokenWheel();
  EXPECT_EQ(w->_mesh->GetBlendShapeWeight(0), 100.f);
  // _up is the height the wheel is currently heading for. While broken it starts one _yOffset
  // below the rest position, and the wheel is placed there.
  EXPECT_EQ(w->_up, w->_defaultPos - engine::Vector3(0, w->_yOffset, 0));
  EXPECT_EQ(w->transform().localPosition(), w->_up);
}

TEST_F(WheelRepairTest, FixShortOfRestKeepsItBrokenAndReachingRestClearsIt) {
  Wheel* w = BrokenWheel();
  const float half = w->_yOffset * 0.5f;
  w->Fix(half);
  // The frame count treats _speed as the seconds a movement lasts at 60 frames a second, with
  // three frames to spare so that the move has finished.
  Step(static_cast<int>(w->_speed * 60) + 3);
  EXPECT_TRUE(w->IsBroken());
  EXPECT_NEAR(w->transform().localPosition().y, w->_defaultPos.y - half, 1e-5f);
  // Halfway up, the weight should be about halfway between 100 and 0. The tolerance of 8 leaves
  // room for the two not moving exactly together.
  EXPECT_NEAR(w->BlendValue, 50.f, 8.f) << "the tyre fills as the wheel rises";
  // The two halves add up to the full offset, so this second call is the one that reaches rest and
  // clears the broken flag.
  w->Fix(half);
  Step(static_cast<int>(w->_speed * 60) + 3);
  EXPECT_FALSE(w->IsBroken());
  EXPECT_EQ(w->_up, w->_defaultPos) << "the target snaps back to rest";
}

TEST_F(WheelRepairTest, ADetailWithoutMeshesNeverChangesItsMesh) {
  Spoiler* s = details->GetSpoiler(0);
  auto* renderer = s->_meshes[0].get();
  // The filter is given a real renderer, so that ChangeMesh has a target and an unchanged mesh
  // means something.
  s->meshFilter = renderer;
  const engine::MeshPtr before = renderer->mesh;
  s->isBroken = true;
  s->ChangeMesh();
  // FixDetail still clears the flag even though there is no other mesh to show.
  s->FixDetail();
  EXPECT_EQ(renderer->mesh, before);
  EXPECT_FALSE(s->IsBroken());
}

}  // namespace
}  // namespace garage_testing
