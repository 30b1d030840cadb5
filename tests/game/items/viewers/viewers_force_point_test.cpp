// The physics pile: bodies added one frame after registration, velocities toward the point every
// frame, bodies taken away on removal, and the pile's lifetimes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/physics/physics.h"
#include "viewers_fixture.h"

namespace viewers_testing {
namespace {

using engine::Rigidbody;

// Runs once, in the late phase of its first frame.
class LateHook : public engine::Component {
 public:
  std::function<void()> run;
  void LateUpdate() override {
    // The function is moved out before it is called, so later frames find nothing to run. The
    // reset afterwards matters because a moved-from std::function is not guaranteed to be empty.
    if (auto f = std::move(run)) f();
    run = nullptr;
  }
};

class ForcePointTest : public ViewersWorld {
 protected:
  void SetUp() override {
    ViewersWorld::SetUp();
    // Without gravity the pull is all that moves a body, so its path can be checked.
    engine::Physics::SetGravity({0, 0, 0});
  }
  void TearDown() override {
    ViewersWorld::TearDown();
  }
  // The point is a child of the pile's root but is placed in world space. Tests step once after
  // this call, because the viewer only handles items registered after it has started.
  ForcePointItemCollectionViewer* MakePile(float force, const Vector3& point = {0, 1, 0}) {
    world->BeginBuild();
    root = world->CreateGameObject("Pile");
    collection = root->AddComponent<ItemsCollection>();
    collection->_size = 10;
    slot = world->CreateGameObject("Point", &root->transform())->AddComponent<ItemSlot>();
    slot->transform().SetPosition(point);
    auto* v = root->AddComponent<ForcePointItemCollectionViewer>();
    v->_itemsCollection = collection;
    v->_slot = slot;
    v->_force = force;
    world->EndBuild();
    return v;
  }
  // The position is set before registration, since joining the point keeps the world pose and the
  // pull starts from there.
  Item* At(const char* name, const Vector3& at) {
    Item* item = MakeMoney(name, 1);
    item->Transform().SetPosition(at);
    return item;
  }
  // Returns null while the item has no body, which the tests use to see whether a pull-in has
  // happened.
  static Rigidbody* BodyOf(Item* item) { return item->GetComponent<Rigidbody>(); }

  engine::GameObject* root = nullptr;
  ItemsCollection* collection = nullptr;
  ItemSlot* slot = nullptr;
};

// Registration alone leaves the item registered but not yet contained. The next frame adds the
// body, parents the item to the point and counts it as contained, all without moving it; the first
// pull comes a frame later.
TEST_F(ForcePointTest, ARegisteredItemGetsAHeavyBodyOneFrameLaterJoinsThePointAndArrives) {
  auto* viewer = MakePile(5.f);
  Step();
  Item* a = At("A", {4, 1, 3});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  EXPECT_EQ(BodyOf(a), nullptr);
  EXPECT_EQ(collection->ContainedCount(), 0);
  Step();
  Rigidbody* body = BodyOf(a);
  ASSERT_NE(body, nullptr);
  EXPECT_FLOAT_EQ(body->mass(), 100.f);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_EQ(a->Transform().parent(), &slot->Transform());
  EXPECT_TRUE(Near(a->Transform().position(), Vector3(4, 1, 3))) << "parented keeping its world pose";
  EXPECT_EQ(collection->ContainedCount(), 1);
  ASSERT_EQ(viewer->Bodies().size(), 1u);
  EXPECT_EQ(viewer->Bodies()[0].get(), body);
}

// The expected velocity is the unit direction from start to point times the force, whatever the
// distance. From (0, -1, -2) the offset is (0, 2, 2), its direction (0, 0.7071, 0.7071), and the
// speed 5. Closer than 1e-5 the velocity is zero, since so short an offset gives no usable
// direction; the last case is about 5.7e-6 away.
struct PullCase {
  const char* name;
  Vector3 start;     // the point is at (0, 1, 0)
  Vector3 velocity;  // with _force 5
};

TEST_F(ForcePointTest, EveryBodyIsSentStraightAtThePointAtTheForceSpeed) {
  const PullCase cases[] = {
      {"two units aside", {2, 1, 0}, {-5, 0, 0}},
      {"behind and below", {0, -1, -2}, {0, 5 * 0.70710678f, 5 * 0.70710678f}},
      {"a diagonal", {3, 5, 1}, glm::normalize(Vector3(-3, -4, -1)) * 5.f},
      {"on the point", {0, 1, 0}, {0, 0, 0}},
      {"within 1e-5 of it", {4e-6f, 1, 4e-6f}, {0, 0, 0}},
  };
  auto* viewer = MakePile(5.f);
  Step();
  std::vector<Item*> items;
  for (const PullCase& c : cases) {
    items.push_back(At(c.name, c.start));
    ASSERT_TRUE(collection->TryRegisterItem(items.back(), true));
  }
  Step(2);  // bodies added, then the first pull
  ASSERT_EQ(viewer->Bodies().size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(Near(BodyOf(items[i])->velocity(), cases[i].velocity));
  }
}

TEST_F(ForcePointTest, ABodyTwoUnitsOutCoversTheDistanceAtTheForceSpeed) {
  MakePile(5.f);
  Step();
  Item* a = At("A", {2, 1, 0});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  Step(2);
  const float x0 = a->Transform().position().x;
  Step(12);  // 0.2 s
  const Vector3 p = a->Transform().position();
  EXPECT_NEAR(x0 - p.x, 1.f, 0.15f);  // ten fixed steps of 0.02 s, give or take one
  EXPECT_NEAR(p.y, 1.f, 1e-5f) << "straight, no sideways drift";
  EXPECT_NEAR(p.z, 0.f, 1e-5f);
  Step(60);
  EXPECT_LT(glm::length(a->Transform().position() - Vector3(0, 1, 0)), 0.15f) << "it stays at the point";
}

// The item is registered before the first frame, when the viewer has not started. It stays
// registered, but gets no body and no parent.
TEST_F(ForcePointTest, ItemsAlreadyThereAtStartAreLeftAlone) {
  auto* viewer = MakePile(5.f);
  Item* a = At("A", {2, 1, 0});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  Step(3);
  EXPECT_EQ(BodyOf(a), nullptr);
  EXPECT_TRUE(viewer->Bodies().empty());
  EXPECT_EQ(collection->RegisteredCount(), 1);
  EXPECT_EQ(a->Transform().parent(), nullptr);
}

TEST_F(ForcePointTest, ARemovedItemLosesItsBody) {
  auto* viewer = MakePile(5.f);
  Step();
  Item* a = At("A", {2, 1, 0});
  Item* b = At("B", {-2, 1, 0});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  ASSERT_TRUE(collection->TryRegisterItem(b, true));
  Step(3);
  // The viewer drops the body from its list during this call, while the component itself is only
  // gone after the next step. That is why the list is checked at once and the body a frame later.
  collection->RemoveItem(a);
  ASSERT_EQ(viewer->Bodies().size(), 1u);
  EXPECT_EQ(viewer->Bodies()[0].get(), BodyOf(b));
  Step();
  EXPECT_EQ(BodyOf(a), nullptr);
  // Taken after the body is gone, so any later movement would mean something still drives the
  // item.
  const Vector3 left = a->Transform().position();
  Step(5);
  EXPECT_TRUE(Near(a->Transform().position(), left)) << "nothing pulls it any more";
  EXPECT_NE(BodyOf(b), nullptr);
}

// All three changes happen in the frame of registration, while the pull-ins are waiting. After the
// wait a pull-in has to find its item alive and still registered, and it must not add a second
// body when an earlier wait has already served the item.
TEST_F(ForcePointTest, AnItemThatLeavesOrDiesDuringTheWaitGetsNoBody) {
  auto* viewer = MakePile(5.f);
  Step();
  Item* gone = At("Gone", {2, 1, 0});
  Item* dying = At("Dying", {-2, 1, 0});
  Item* back = At("Back", {0, 1, 2});
  for (Item* i : {gone, dying, back}) ASSERT_TRUE(collection->TryRegisterItem(i, true));
  collection->RemoveItem(gone);
  dying->Dispose();
  // Out and straight back in: two waits for one item, still one body.
  collection->RemoveItem(back);
  ASSERT_TRUE(collection->TryRegisterItem(back, true));
  Step(2);
  EXPECT_EQ(BodyOf(gone), nullptr);
  EXPECT_EQ(gone->Transform().parent(), nullptr);
  EXPECT_EQ(collection->Count(), 1);
  ASSERT_EQ(viewer->Bodies().size(), 1u);
  EXPECT_EQ(viewer->Bodies()[0].get(), BodyOf(back));
  std::vector<Rigidbody*> bodies;
  // Lists all the bodies on the object, because GetComponent would return one and hide a
  // duplicate.
  back->gameObject()->GetComponents(bodies);
  EXPECT_EQ(bodies.size(), 1u);
}

// A body already on the item is taken over instead of doubled: it is made non-kinematic, so that a
// velocity can move it, and its mass is set to 100.
TEST_F(ForcePointTest, AnItemWithABodyOfItsOwnIsPulledByThatOne) {
  auto* viewer = MakePile(5.f);
  Step();
  Item* a = At("A", {2, 1, 0});
  a->gameObject()->AddComponent<Rigidbody>()->SetKinematic(true);
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  Step(2);
  std::vector<Rigidbody*> bodies;
  a->gameObject()->GetComponents(bodies);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_FALSE(bodies[0]->isKinematic());
  EXPECT_FLOAT_EQ(bodies[0]->mass(), 100.f);
  EXPECT_EQ(viewer->Bodies().size(), 1u);
}

TEST_F(ForcePointTest, AnItemDestroyedInThePileDropsOut) {
  auto* viewer = MakePile(5.f);
  Step();
  Item* a = At("A", {2, 1, 0});
  Item* b = At("B", {-2, 1, 0});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  ASSERT_TRUE(collection->TryRegisterItem(b, true));
  Step(3);
  // The item dies without a RemoveItem call from the test, and its body must still leave the
  // viewer's list, so that no later frame steers a destroyed body.
  a->Dispose();
  Step(2);
  ASSERT_EQ(viewer->Bodies().size(), 1u);
  EXPECT_EQ(viewer->Bodies()[0].get(), BodyOf(b));
}

TEST_F(ForcePointTest, ADestroyedPileStopsItsBodiesAndItsPendingPullIns) {
  auto* viewer = MakePile(5.f);
  // The pile's viewer on its own object, so the items (children of the point) outlive it.
  Step();
  Item* a = At("A", {2, 1, 0});
  ASSERT_TRUE(collection->TryRegisterItem(a, true));
  Step(3);
  // Registered late in a frame, after the routine step, with the viewer going at that frame's end.
  Item* late = At("Late", {-2, 1, 0});
  auto* hook = world->CreateGameObject("Hook")->AddComponent<LateHook>();
  hook->run = [&] {
    EXPECT_TRUE(collection->TryRegisterItem(late, true));
    world->Destroy(viewer);
  };
  // The first frame registers the late item and ends with the viewer destroyed; the second is the
  // one in which its body would have been added.
  Step(2);
  EXPECT_EQ(collection->ItemRegisteredEvent.SubscriberCount(), 0u);
  EXPECT_EQ(collection->ItemRemoveEvent.SubscriberCount(), 0u);
  EXPECT_EQ(BodyOf(late), nullptr) << "its pull-in was stopped with the viewer";
  ASSERT_NE(BodyOf(a), nullptr);
  // A body keeps its last velocity when nothing changes it, and there is no gravity or steering to
  // do so here, so without this stop it would drift on through the point.
  EXPECT_TRUE(Near(BodyOf(a)->velocity(), Vector3(0))) << "nobody steers it now, so it was stopped";
  collection->RemoveItem(a);
  Step();
  EXPECT_NE(BodyOf(a), nullptr) << "removals reach no viewer";
}

// Collection, point and viewer sit on separate objects, so each can be destroyed while the others
// go on.
TEST_F(ForcePointTest, APileWhoseCollectionOrPointIsGoneDoesNoHarm) {
  world->BeginBuild();
  auto* store = world->CreateGameObject("Store")->AddComponent<ItemsCollection>();
  store->_size = 5;
  auto* point = world->CreateGameObject("Point")->AddComponent<ItemSlot>();
  auto* viewer = world->CreateGameObject("Pile")->AddComponent<ForcePointItemCollectionViewer>();
  viewer->_itemsCollection = store;
  viewer->_slot = point;
  viewer->_force = 3.f;
  world->EndBuild();
  Step();
  Item* a = At("A", {2, 1, 0});
  ASSERT_TRUE(store->TryRegisterItem(a, true));
  Step(2);
  ASSERT_EQ(viewer->Bodies().size(), 1u);
  world->Destroy(point->gameObject());  // a sits under the point and goes with it
  Step(2);
  EXPECT_TRUE(viewer->Bodies().empty());
  // With the point gone the pull-in still gives b a body and counts it as contained; only the
  // parenting is left out.
  Item* b = At("B", {2, 1, 0});
  ASSERT_TRUE(store->TryRegisterItem(b, true));
  Step(2);
  EXPECT_EQ(b->Transform().parent(), nullptr) << "no point to join";
  EXPECT_EQ(store->ContainedCount(), 1);
  world->Destroy(store->gameObject());
  Step(3);
  ASSERT_EQ(viewer->Bodies().size(), 1u) << "b keeps its body; only the collection is gone";
  EXPECT_EQ(viewer->Bodies()[0].get(), BodyOf(b));
}

}  // namespace
}  // namespace viewers_testing
