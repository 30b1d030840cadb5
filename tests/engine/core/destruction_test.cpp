// Deferred destruction and the weak handles that see it: callbacks before memory, children with their
// parent, references that empty only once the frame is over, and freed slots reused with a new
// generation.
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DestructionTest = EngineTest;

TEST_F(DestructionTest, RefStaysValidUntilTheEndOfTheFrameThenEmpties) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Ref<GameObject> goRef(go);
  Ref<Recorder> compRef(a);
  // Filled in from inside the callback, because go and a are freed by the time Frame returns.
  bool validInLateUpdate = false, destroyingInLateUpdate = false;
  // Destroy in Update only marks the object. Its LateUpdate still runs in the same frame, which is
  // where the handles are checked.
  a->onUpdate = [&] { engine.Destroy(go); };
  a->onLateUpdate = [&] {
    validInLateUpdate = goRef.get() == go && compRef.get() == a;
    destroyingInLateUpdate = go->isDestroying();
  };
  Frame();
  EXPECT_TRUE(validInLateUpdate);
  EXPECT_TRUE(destroyingInLateUpdate);
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(goRef.get(), nullptr);
  EXPECT_EQ(engine.objects().size(), 0u);
}

TEST_F(DestructionTest, DestroyOutsideAFrameHappensAtTheEndOfTheNextFrame) {
  GameObject* go = Make("go");
  Rec(go, "A");
  Ref<GameObject> ref(go);
  // Drops the Awake and OnEnable lines, so the empty log checked below shows that Destroy itself
  // ran no callback.
  Take();
  engine.Destroy(go);
  EXPECT_TRUE(ref);
  EXPECT_THAT(log, IsEmpty());
  Frame();
  EXPECT_FALSE(ref);
  // The object was queued before the frame: it gets no more updates, only the destroy callbacks.
  EXPECT_THAT(Only(Take(), {"OnDisable", "OnDestroy"}), ElementsAre("OnDisable A", "OnDestroy A"));
}

TEST_F(DestructionTest, ChildrenGoWithTheirParentDisablesFirstThenDestroys) {
  GameObject* root = Make("root");
  GameObject* child = Make("child", &root->transform());
  GameObject* grandchild = Make("grandchild", &child->transform());
  Rec(root, "R");
  Rec(child, "C");
  Rec(grandchild, "G");
  Ref<GameObject> childRef(child), grandRef(grandchild);
  Frame();
  Take();
  engine.Destroy(root);
  // The mark reaches the whole subtree at once, while the callbacks wait for the end of the frame.
  EXPECT_TRUE(child->isDestroying());
  EXPECT_TRUE(grandchild->isDestroying());
  Frame();
  // Two passes from parent to child: the whole tree is disabled before the first OnDestroy, so no
  // OnDestroy here runs while a relative is still enabled.
  EXPECT_THAT(Only(Take(), {"OnDisable", "OnDestroy"}),
              ElementsAre("OnDisable R", "OnDisable C", "OnDisable G", "OnDestroy R", "OnDestroy C", "OnDestroy G"));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
}

TEST_F(DestructionTest, DestroyingAChildDetachesItFromTheParent) {
  GameObject* root = Make("root");
  GameObject* a = Make("a", &root->transform());
  Make("b", &root->transform());
  engine.Destroy(a);
  // The child still counts until the frame ends; its removal from the parent is deferred like the
  // rest.
  EXPECT_EQ(root->transform().childCount(), 2u);
  Frame();
  ASSERT_EQ(root->transform().childCount(), 1u);
  EXPECT_EQ(root->transform().GetChild(0)->gameObject()->name(), "b");
}

TEST_F(DestructionTest, DestroyCalledTwiceRunsTheCallbacksOnce) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  GameObject* other = Make("other");
  Recorder* b = Rec(other, "B");
  Take();
  engine.Destroy(go);
  engine.Destroy(go);
  // The same holds for a single component: here its object lives on and only B goes.
  engine.Destroy(b);
  engine.Destroy(b);
  (void)a;
  Frame();
  // Unordered, because the test is about how often the callbacks run, not about which of the two
  // goes first.
  EXPECT_THAT(Only(Take(), {"OnDestroy"}), testing::UnorderedElementsAre("OnDestroy A", "OnDestroy B"));
}

// Both orders of destroying an object and one of its components in the same frame.
class ObjectAndComponentTest : public EngineTest, public testing::WithParamInterface<bool> {};

// A is queued twice, by itself and through its object, and must still be torn down once. B is
// reached through the object alone.
TEST_P(ObjectAndComponentTest, OnDestroyRunsExactlyOnceForEveryComponent) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Rec(go, "B");
  Frame();
  Take();
  if (GetParam()) {
    engine.Destroy(go);
    engine.Destroy(a);
  } else {
    engine.Destroy(a);
    engine.Destroy(go);
  }
  Frame();
  // Counted by tag rather than compared as a list, since the two parameter values may give
  // different orders.
  Log destroyed = Only(Take(), {"OnDestroy", "OnDisable"});
  EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "OnDestroy A"), 1);
  EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "OnDestroy B"), 1);
  EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "OnDisable A"), 1);
  EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), "OnDisable B"), 1);
}

INSTANTIATE_TEST_SUITE_P(Orders, ObjectAndComponentTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "ObjectFirst" : "ComponentFirst");
                         });

TEST_F(DestructionTest, DestroyingAComponentLeavesItsObjectAndSiblings) {
  GameObject* go = Make("go");
  Recorder* a = Rec(go, "A");
  Rec(go, "B");
  Ref<Recorder> aRef(a);
  Frame();
  Take();
  engine.Destroy(a);
  Frame();
  Log l = Take();
  EXPECT_THAT(Only(l, {"OnDisable", "OnDestroy"}), ElementsAre("OnDisable A", "OnDestroy A"));
  EXPECT_THAT(Only(l, {"Update"}), ElementsAre("Update B"));  // a destroyed component is not updated
  EXPECT_FALSE(aRef);
  EXPECT_EQ(go->components().size(), 1u);
  // A second frame shows that the component is gone for good and that its sibling still updates.
  Frame();
  EXPECT_THAT(Only(Take(), {"Update"}), ElementsAre("Update B"));
}

TEST_F(DestructionTest, DestroyInOnDestroyChainsWithinTheSameFrame) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  GameObject* c = Make("c");
  // Only a is destroyed from outside. Each OnDestroy queues the next object while the destruction
  // is already under way, and a single frame has to finish all three.
  Rec(a, "A")->onDestroy = [&] { engine.Destroy(b); };
  Rec(b, "B")->onDestroy = [&] { engine.Destroy(c); };
  Rec(c, "C");
  Ref<GameObject> cRef(c);
  Take();
  engine.Destroy(a);
  Frame();
  EXPECT_THAT(Only(Take(), {"OnDestroy"}), ElementsAre("OnDestroy A", "OnDestroy B", "OnDestroy C"));
  EXPECT_FALSE(cRef);
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(DestructionTest, DestroyDuringUpdateOfAnotherObjectKeepsTheWalkIntact) {
  // A destroys B (later in the update list) and creates D; the walk neither skips C nor crashes.
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  GameObject* c = Make("c");
  Recorder* ra = Rec(a, "A");
  Rec(b, "B");
  Rec(c, "C");
  Frame();
  Take();
  bool done = false;
  ra->onUpdate = [&] {
    // Without the flag the next frame's update would pass b, freed by then, to Destroy again.
    if (done) return;
    done = true;
    engine.Destroy(b);
    Rec(Make("d"), "D");
  };
  Frame();
  // A superset, so whether B or the new D also updates in this frame is left open. The following
  // frame is compared exactly.
  EXPECT_THAT(Only(Take(), {"Update", "OnDestroy"}), testing::IsSupersetOf({"Update A", "Update C", "OnDestroy B"}));
  Frame();
  EXPECT_THAT(Only(Take(), {"Update"}), ElementsAre("Update A", "Update C", "Update D"));
}

TEST_F(DestructionTest, ObjectThatNeverWokeGetsNoDestroyCallbacks) {
  GameObject* go = Make("go");
  // Made inactive before the component is added, so A never wakes. The log is not emptied
  // beforehand, so the check covers Awake as well.
  go->SetActive(false);
  Rec(go, "A");
  Ref<GameObject> ref(go);
  engine.Destroy(go);
  Frame();
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_FALSE(ref);
}

TEST_F(DestructionTest, InactiveButAwokenObjectGetsOnDestroyWithoutOnDisable) {
  GameObject* go = Make("go");
  Rec(go, "A");
  // Here the component is added first and has woken; its OnDisable runs now and is dropped with
  // the log, leaving only OnDestroy for later.
  go->SetActive(false);
  Take();
  engine.Destroy(go);
  Frame();
  EXPECT_THAT(Take(), ElementsAre("OnDestroy A"));
}

TEST_F(DestructionTest, ChildMovedOutOfADestroyedParentSurvives) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", &parent->transform());
  Rec(child, "C");
  Ref<GameObject> ref(child);
  engine.Destroy(parent);
  ASSERT_TRUE(child->isDestroying());
  // The child was marked only through its parent, so leaving the parent before the frame ends
  // takes the mark away.
  child->transform().SetParent(nullptr);
  EXPECT_FALSE(child->isDestroying());
  Take();
  Frame();
  EXPECT_TRUE(ref);
  EXPECT_THAT(Only(Take(), {"OnDestroy"}), IsEmpty());
  EXPECT_EQ(engine.Find("child"), child);
}

TEST_F(DestructionTest, ChildDestroyedItselfStillGoesWhenMovedOutOfADestroyedParent) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", &parent->transform());
  Rec(child, "C");
  Ref<GameObject> ref(child);
  engine.Destroy(parent);
  // The child now has a request of its own besides the inherited one, and moving it out lifts only
  // the inherited one.
  engine.Destroy(child);
  child->transform().SetParent(nullptr);
  EXPECT_TRUE(child->isDestroying());
  Take();
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_THAT(Only(Take(), {"OnDestroy"}), ElementsAre("OnDestroy C"));
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(DestructionTest, ObjectMovedUnderADestroyedParentGoesWithIt) {
  GameObject* parent = Make("parent");
  GameObject* go = Make("go");
  Rec(go, "G");
  Ref<GameObject> ref(go);
  engine.Destroy(parent);
  // The mark is passed on in this direction too: an object that nobody destroyed takes it over
  // from its new parent.
  go->transform().SetParent(&parent->transform());
  EXPECT_TRUE(go->isDestroying());
  Take();
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_THAT(Only(Take(), {"OnDestroy"}), ElementsAre("OnDestroy G"));
}

TEST_F(DestructionTest, ChildCreatedInOnDestroyOfADyingObjectIsFreedWithIt) {
  GameObject* parent = Make("parent");
  Ref<GameObject> late;
  // Runs in the middle of the parent's teardown, so the new child joins a subtree whose
  // destruction has already begun.
  Rec(parent, "P")->onDestroy = [&] { late = Make("late", &parent->transform()); };
  engine.Destroy(parent);
  Frame();
  Take();
  EXPECT_FALSE(late);
  // If the late child survived, it would be left with a parent that no longer exists.
  EXPECT_TRUE(engine.objects().empty());
  // The engine's lists hold nothing freed: further frames and new objects run normally.
  Rec(Make("next"), "N");
  Frame();
  EXPECT_THAT(Only(Take(), {"Update"}), ElementsAre("Update N"));
}

// --- Handles -----------------------------------------------------------------------------------------

TEST_F(DestructionTest, FreedSlotIsReusedWithANewGenerationAndOldHandlesStayEmpty) {
  GameObject* first = Make("first");
  // Copied by value, since first is freed before the comparison.
  const engine::Handle old = first->handle();
  Ref<GameObject> oldRef(first);
  engine.Destroy(first);
  Frame();
  ASSERT_FALSE(oldRef);
  // Make objects until one lands in the freed slot.
  GameObject* reuser = nullptr;
  // The freed slot need not be the next one handed out, so up to 64 objects are made. They stay
  // alive, so each takes a different slot.
  for (int i = 0; i < 64 && !reuser; ++i) {
    GameObject* go = Make("n" + std::to_string(i));
    if (go->handle().index == old.index) reuser = go;
  }
  ASSERT_NE(reuser, nullptr) << "freed slot never reused";
  // The index alone cannot tell the old object from the new one; the changed generation is what
  // keeps old handles empty.
  EXPECT_NE(reuser->handle().generation, old.generation);
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(engine::Object::Resolve(old), nullptr);
  Ref<GameObject> newRef(reuser);
  EXPECT_EQ(newRef.get(), reuser);
  // Both refs carry the same slot index, so comparing indexes alone would call them equal.
  EXPECT_FALSE(newRef == oldRef);
}

TEST_F(DestructionTest, RefToAComponentDoesNotResolveToAnObjectInItsReusedSlot) {
  Recorder* a = Rec(Make("a"), "A");
  Ref<Recorder> compRef(a);
  // A ref to the base class made from the derived one must go empty along with it.
  Ref<Component> baseRef(compRef);
  const uint32_t slot = a->handle().index;
  engine.Destroy(a);
  Frame();
  GameObject* reuser = nullptr;
  for (int i = 0; i < 64 && !reuser; ++i) {
    GameObject* go = Make("n");
    // Components and objects draw on the same slots, so a GameObject can land where the Recorder
    // was. A ref that ignored the generation would then resolve to an object of the wrong type.
    if (go->handle().index == slot) reuser = go;
  }
  ASSERT_NE(reuser, nullptr);
  EXPECT_EQ(compRef.get(), nullptr);
  EXPECT_EQ(baseRef.get(), nullptr);
}

TEST_F(DestructionTest, LiveCountReturnsToWhereItWasAfterDestruction) {
  // LiveCount is not tied to one engine, so the test compares with a starting value instead of
  // expecting zero.
  const size_t before = engine::Object::LiveCount();
  GameObject* go = Make("go");
  Rec(go, "A");
  Rec(Make("child", &go->transform()), "B");
  // Two objects and two Recorders make 4; their transforms add nothing to the count.
  EXPECT_EQ(engine::Object::LiveCount(), before + 4);
  engine.Destroy(go);
  Frame();
  EXPECT_EQ(engine::Object::LiveCount(), before);
}

TEST_F(DestructionTest, DefaultAndNullRefsAreEmpty) {
  Ref<GameObject> a;
  Ref<GameObject> b(nullptr);
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), nullptr);
  // A default Handle must not match any slot, even while live objects exist.
  EXPECT_EQ(engine::Object::Resolve(engine::Handle{}), nullptr);
  GameObject* go = Make("go");
  Ref<GameObject> c(go);
  c.Reset();
  EXPECT_FALSE(c);
}

// Its own Engine, not the fixture's: one Engine runs at a time.
TEST(EngineShutdownTest, RunsDestroyCallbacksOfEveryObject) {
  // Declared outside the block because the components write to it from the engine's destructor.
  Log shutdownLog;
  {
    engine::Engine local;
    GameObject* root = local.CreateGameObject("root");
    root->AddComponent<Quiet>(&shutdownLog, "R");
    local.CreateGameObject("child", &root->transform())->AddComponent<Quiet>(&shutdownLog, "C");
  }
  // No frame runs, so there is no Start line. Shutdown keeps the order of a normal destruction:
  // disables first, then destroys, parent before child.
  EXPECT_THAT(shutdownLog, ElementsAre("Awake R", "OnEnable R", "Awake C", "OnEnable C", "OnDisable R", "OnDisable C",
                                       "OnDestroy R", "OnDestroy C"));
}

}  // namespace
}  // namespace core_test
