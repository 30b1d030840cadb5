// Transforms: world values derived from the parent chain, reparenting, point conversions, LookAt and
// sibling order.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::Euler;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using ::testing::ElementsAre;

// The tolerance is an absolute distance of 1e-4, whatever the size of the vectors. On failure the
// listener prints the actual value.
MATCHER_P(Near, expected, "") {
  if (engine::Distance(arg, expected) < 1e-4f) return true;
  *result_listener << "is (" << arg.x << ", " << arg.y << ", " << arg.z << ")";
  return false;
}
// Same rotation (either sign of the quaternion).
MATCHER_P(SameRotation, expected, "") {
  // For unit quaternions the dot product is the cosine of half the angle between them, hence the
  // normalizing. The 1e-5 margin lets through differences of up to about half a degree.
  float d = std::fabs(glm::dot(glm::normalize(arg), glm::normalize(expected)));
  if (d > 1 - 1e-5f) return true;
  *result_listener << "differs by " << engine::Angle(arg, expected) << " degrees";
  return false;
}

using TransformTest = EngineTest;

// Angles are in degrees. childLocal serves twice, as the child's local position and as a point
// handed to the parent, and both must land on expectedWorld.
struct PoseCase {
  const char* name;
  Vector3 parentPos, parentEuler, parentScale, childLocal, expectedWorld;
};
class WorldPositionTest : public EngineTest, public testing::WithParamInterface<PoseCase> {};

// Three routes to the same point must agree: the child's position, the parent's TransformPoint and
// the child's matrix applied to its origin. In the "All" case (1, 0, 0) is scaled to (2, 0, 0),
// turned by the yaw to (0, 0, -2) and moved by (1, 2, 3) to (1, 2, 1), so a different order of
// scale, turn and move would show.
TEST_P(WorldPositionTest, ChildWorldPositionComesFromTheParentPose) {
  const PoseCase& c = GetParam();
  GameObject* parent = Make("parent");
  parent->transform().SetLocalPosition(c.parentPos);
  parent->transform().SetLocalEulerAngles(c.parentEuler);
  parent->transform().SetLocalScale(c.parentScale);
  GameObject* child = Make("child", &parent->transform());
  child->transform().SetLocalPosition(c.childLocal);
  EXPECT_THAT(child->transform().position(), Near(c.expectedWorld));
  EXPECT_THAT(parent->transform().TransformPoint(c.childLocal), Near(c.expectedWorld));
  EXPECT_THAT(Vector3(child->transform().localToWorldMatrix() * engine::Vector4(0, 0, 0, 1)),
              Near(c.expectedWorld));
}

// Expected values worked out by hand: yaw 90 turns +x into -z, pitch 90 turns +z into -y.
INSTANTIATE_TEST_SUITE_P(
    Poses, WorldPositionTest,
    testing::Values(PoseCase{"Identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                    PoseCase{"Translated", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {2, 2, 3}},
                    PoseCase{"Scaled", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
                    PoseCase{"Yawed", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}},
                    PoseCase{"Pitched", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, -1, 0}},
                    PoseCase{"All", {1, 2, 3}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {1, 2, 1}}),
    [](const testing::TestParamInfo<PoseCase>& i) { return std::string(i.param.name); });

// b's offset of 5 along a's z adds to a's 10 on world x, giving 15. c's offset of 1 is doubled by
// b's scale, giving y = 2. Scale and rotation set on different ancestors both have to reach c.
TEST_F(TransformTest, GrandchildComposesBothParents) {
  GameObject* a = Make("a");
  a->transform().SetLocalPosition({10, 0, 0});
  a->transform().SetLocalEulerAngles({0, 90, 0});
  GameObject* b = Make("b", &a->transform());
  b->transform().SetLocalPosition({0, 0, 5});  // a's +z is world +x
  b->transform().SetLocalScale({2, 2, 2});
  GameObject* c = Make("c", &b->transform());
  c->transform().SetLocalPosition({0, 1, 0});
  EXPECT_THAT(b->transform().position(), Near(Vector3(15, 0, 0)));
  EXPECT_THAT(c->transform().position(), Near(Vector3(15, 2, 0)));
  EXPECT_THAT(c->transform().rotation(), SameRotation(Euler(0, 90, 0)));
  EXPECT_THAT(c->transform().lossyScale(), Near(Vector3(2, 2, 2)));
  EXPECT_THAT(c->transform().forward(), Near(Vector3(1, 0, 0)));
}

// The world setters must undo the parent's pose to find the local values. The target lies (0, 0,
// -4) from the parent; undoing the yaw makes that (4, 0, 0), and undoing the scale of 2 makes it
// (2, 0, 0). For the rotation, 180 less the parent's 90 leaves 90.
TEST_F(TransformTest, SettingWorldValuesUnderAParentKeepsThemInWorldSpace) {
  GameObject* parent = Make("parent");
  parent->transform().SetLocalPosition({5, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* child = Make("child", &parent->transform());
  child->transform().SetPosition({5, 0, -4});
  child->transform().SetRotation(Euler(0, 180, 0));
  EXPECT_THAT(child->transform().position(), Near(Vector3(5, 0, -4)));
  EXPECT_THAT(child->transform().localPosition(), Near(Vector3(2, 0, 0)));
  EXPECT_THAT(child->transform().rotation(), SameRotation(Euler(0, 180, 0)));
  EXPECT_THAT(child->transform().localRotation(), SameRotation(Euler(0, 90, 0)));
}

struct ReparentCase {
  const char* name;
  bool worldPositionStays;
};
class SetParentTest : public EngineTest, public testing::WithParamInterface<ReparentCase> {};

TEST_P(SetParentTest, KeepsWorldPoseOrLocalValuesAsAsked) {
  GameObject* parent = Make("parent");
  parent->transform().SetLocalPosition({3, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  GameObject* go = Make("go");
  go->transform().SetLocalPosition({1, 2, 3});
  go->transform().SetLocalEulerAngles({0, 30, 0});
  // These are taken before any reparenting, because they are what each mode is held to afterwards.
  const Vector3 worldPos = go->transform().position();
  const Quaternion worldRot = go->transform().rotation();
  const Vector3 localPos = go->transform().localPosition();

  go->transform().SetParent(&parent->transform(), GetParam().worldPositionStays);
  ASSERT_EQ(go->transform().parent(), &parent->transform());
  if (GetParam().worldPositionStays) {
    EXPECT_THAT(go->transform().position(), Near(worldPos));
    EXPECT_THAT(go->transform().rotation(), SameRotation(worldRot));
    // The parent doubles everything below it, so the local scale has to become 0.5 for the world
    // scale to stay 1.
    EXPECT_THAT(go->transform().lossyScale(), Near(Vector3(1, 1, 1)));
  } else {
    EXPECT_THAT(go->transform().localPosition(), Near(localPos));
    // With the local values kept, the world position becomes whatever the new parent makes of
    // them.
    EXPECT_THAT(go->transform().position(), Near(parent->transform().TransformPoint(localPos)));
  }

  // Detaching uses the same mode, so a world pose that is kept must survive the trip both into the
  // parent and out again.
  go->transform().SetParent(nullptr, GetParam().worldPositionStays);
  EXPECT_EQ(go->transform().parent(), nullptr);
  // The link has two ends: the old parent's child list must drop the object as well.
  EXPECT_EQ(parent->transform().childCount(), 0u);
  if (GetParam().worldPositionStays) {
    EXPECT_THAT(go->transform().position(), Near(worldPos));
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SetParentTest,
                         testing::Values(ReparentCase{"WorldPositionStays", true}, ReparentCase{"KeepLocal", false}),
                         [](const testing::TestParamInfo<ReparentCase>& i) { return std::string(i.param.name); });

// Both refused calls must leave the tree as it was. The first would hang a below its own
// grandchild, the second below itself. Either would close a loop, and a walk up the parents, such
// as the one to the root, would never end.
TEST_F(TransformTest, SetParentRefusesCycles) {
  GameObject* a = Make("a");
  GameObject* b = Make("b", &a->transform());
  GameObject* c = Make("c", &b->transform());
  a->transform().SetParent(&c->transform());
  a->transform().SetParent(&a->transform());
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_EQ(c->transform().root(), &a->transform());
  EXPECT_TRUE(c->transform().IsChildOf(&a->transform()));
  EXPECT_FALSE(a->transform().IsChildOf(&c->transform()));
}

// An uneven scale on a with a turned child b shears space below it, which a single position,
// rotation and scale for b cannot describe. The conversions must therefore agree with the full
// matrix and still undo each other.
TEST_F(TransformTest, TransformPointAndInverseRoundTrip) {
  GameObject* a = Make("a");
  a->transform().SetLocalPosition({1, -2, 3});
  a->transform().SetLocalEulerAngles({10, 20, 30});
  a->transform().SetLocalScale({2, 0.5f, 3});
  GameObject* b = Make("b", &a->transform());
  b->transform().SetLocalPosition({-4, 1, 0.5f});
  b->transform().SetLocalEulerAngles({45, -60, 5});
  b->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, 7, 2.5f}, {100, -50, 25}};
  for (const Vector3& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    const Vector3 world = b->transform().TransformPoint(p);
    EXPECT_THAT(b->transform().InverseTransformPoint(world), Near(p));
    EXPECT_THAT(Vector3(b->transform().localToWorldMatrix() * engine::Vector4(p, 1)), Near(world));
    // The opposite order, with p taken as a world point: the inverse must hold from both sides.
    EXPECT_THAT(b->transform().TransformPoint(b->transform().InverseTransformPoint(p)), Near(p));
  }
  // Directions ignore scale, so a unit vector should come back with its length unchanged despite
  // the uneven scales in the chain.
  const Vector3 dir = glm::normalize(Vector3(1, 2, 3));
  EXPECT_THAT(b->transform().InverseTransformDirection(b->transform().TransformDirection(dir)), Near(dir));
}

// Both from and target are world positions; parentEuler turns only the parent.
struct LookCase {
  const char* name;
  Vector3 from, target, parentEuler;
};
class LookAtTest : public EngineTest, public testing::WithParamInterface<LookCase> {};

// The forward check alone would leave the roll about the view line free. An up vector that points
// upward and a right vector that stays horizontal pin it down. Under the turned parent, LookAt has
// to take the parent's rotation out of the result for the world direction to come out right.
TEST_P(LookAtTest, ForwardPointsAtTheTargetWithUpKeptUp) {
  const LookCase& c = GetParam();
  GameObject* parent = Make("parent");
  parent->transform().SetLocalEulerAngles(c.parentEuler);
  GameObject* go = Make("go", &parent->transform());
  go->transform().SetPosition(c.from);
  go->transform().LookAt(c.target);
  EXPECT_THAT(go->transform().forward(), Near(glm::normalize(c.target - c.from)));
  EXPECT_GT(go->transform().up().y, 0.f);
  EXPECT_NEAR(engine::Dot(go->transform().right(), Vector3(0, 1, 0)), 0.f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Targets, LookAtTest,
                         testing::Values(LookCase{"Ahead", {0, 0, 0}, {0, 0, 5}, {0, 0, 0}},
                                         LookCase{"Behind", {0, 0, 0}, {0, 0, -5}, {0, 0, 0}},
                                         LookCase{"RightAndUp", {1, 1, 1}, {4, 3, 2}, {0, 0, 0}},
                                         LookCase{"UnderRotatedParent", {1, 0, 0}, {-2, 1, 3}, {20, 70, -10}}),
                         [](const testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

// The direction to its own position has zero length and cannot be normalized, so the rotation must
// stay as it was instead of turning into NaN.
TEST_F(TransformTest, LookAtItsOwnPositionChangesNothing) {
  GameObject* go = Make("go");
  go->transform().SetLocalEulerAngles({0, 45, 0});
  go->transform().LookAt(go->transform().position());
  EXPECT_THAT(go->transform().rotation(), SameRotation(Euler(0, 45, 0)));
}

// After the yaw, forward is world +x. A pitch about the object's own x takes forward to its own
// -y, which is still world -y. The same pitch about world x would leave forward at +x, so the
// result tells the two spaces apart.
TEST_F(TransformTest, RotateTurnsInLocalSpace) {
  GameObject* go = Make("go");
  go->transform().SetLocalEulerAngles({0, 90, 0});
  go->transform().Rotate({90, 0, 0});  // pitch about the object's own x, which is world -z
  EXPECT_THAT(go->transform().forward(), Near(Vector3(0, -1, 0)));
}

TEST_F(TransformTest, SiblingIndexFollowsCreationAndMoves) {
  GameObject* p = Make("p");
  GameObject* a = Make("a", &p->transform());
  GameObject* b = Make("b", &p->transform());
  GameObject* c = Make("c", &p->transform());
  // Reads the child list afresh on each call, so every check sees the order left by the moves
  // before it.
  auto names = [&] {
    std::vector<std::string> n;
    for (Transform* t : p->transform().children()) n.push_back(t->gameObject()->name());
    return n;
  };
  EXPECT_THAT(names(), ElementsAre("a", "b", "c"));
  EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
  c->transform().SetAsFirstSibling();
  EXPECT_THAT(names(), ElementsAre("c", "a", "b"));
  c->transform().SetAsLastSibling();
  EXPECT_THAT(names(), ElementsAre("a", "b", "c"));
  // The index is the place after the move: a is taken out, leaving b and c, and goes back in at 1,
  // between them.
  a->transform().SetSiblingIndex(1);
  EXPECT_THAT(names(), ElementsAre("b", "a", "c"));
  a->transform().SetSiblingIndex(99);  // clamped
  EXPECT_THAT(names(), ElementsAre("b", "c", "a"));
  EXPECT_EQ(a->transform().GetSiblingIndex(), 2);
  EXPECT_EQ(p->transform().GetChild(0), &b->transform());
  // Reparenting appends at the end.
  GameObject* q = Make("q");
  GameObject* d = Make("d", &q->transform());
  d->transform().SetParent(&p->transform());
  EXPECT_THAT(names(), ElementsAre("b", "c", "a", "d"));
}

// A plain name is looked up among direct children only, and each slash goes one level down. The
// second "hand" shows that a bare name must not reach the one below arm. A path that breaks off at
// any level gives null.
TEST_F(TransformTest, FindWalksDirectChildrenAndPaths) {
  GameObject* root = Make("root");
  GameObject* arm = Make("arm", &root->transform());
  GameObject* hand = Make("hand", &arm->transform());
  Make("hand", &root->transform());  // a direct child named like the grandchild
  EXPECT_EQ(root->transform().Find("arm"), &arm->transform());
  EXPECT_EQ(root->transform().Find("arm/hand"), &hand->transform());
  EXPECT_NE(root->transform().Find("hand"), &hand->transform());
  EXPECT_EQ(root->transform().Find("arm/foot"), nullptr);
  EXPECT_EQ(root->transform().Find("leg"), nullptr);
}

// A version covers the whole chain above a transform: the child's must change when only its parent
// moved, and again when the child itself is scaled.
TEST_F(TransformTest, VersionChangesWhenTheObjectOrAnAncestorMoves) {
  GameObject* p = Make("p");
  GameObject* c = Make("c", &p->transform());
  uint64_t v0 = c->transform().version();
  p->transform().SetLocalPosition({1, 0, 0});
  uint64_t v1 = c->transform().version();
  EXPECT_NE(v1, v0);
  c->transform().SetLocalScale({2, 2, 2});
  EXPECT_NE(c->transform().version(), v1);
}

// Writing what a transform already holds is no change: neither it nor anything below is stamped. A
// real change, however small, still is.
TEST_F(TransformTest, WritingTheValueItHoldsStampsNothing) {
  // These values must match the ones the "same" writers below put in, or those writes would be
  // real changes.
  GameObject* p = Make("p");
  GameObject* c = Make("c", &p->transform());
  p->transform().SetLocalPosition({1, 2, 3});
  p->transform().SetLocalEulerAngles({0, 30, 0});
  p->transform().SetLocalScale({2, 2, 2});
  // Each row pairs a write that changes nothing with one that does. The rotation rows write back
  // what they have just read, so they still hold after an earlier row has turned the object. p has
  // no parent, so its world rotation can be written back without a conversion through one.
  struct Write {
    const char* name;
    void (*same)(Transform&);
    void (*moved)(Transform&);
  } writes[] = {
      {"local position", [](Transform& t) { t.SetLocalPosition({1, 2, 3}); },
       [](Transform& t) { t.SetLocalPosition({1, 2, 3.0001f}); }},
      {"local rotation", [](Transform& t) { t.SetLocalRotation(t.localRotation()); },
       [](Transform& t) { t.SetLocalEulerAngles({0, 31, 0}); }},
      {"world rotation of a root", [](Transform& t) { t.SetRotation(t.rotation()); },
       [](Transform& t) { t.SetEulerAngles({0, 32, 0}); }},
      {"local scale", [](Transform& t) { t.SetLocalScale({2, 2, 2}); }, [](Transform& t) { t.SetLocalScale({2, 2, 3}); }},
  };
  for (const Write& w : writes) {
    // Read anew for each row, since the previous row's real change has already raised both
    // versions.
    const uint64_t parentBefore = p->transform().version(), childBefore = c->transform().version();
    w.same(p->transform());
    EXPECT_EQ(p->transform().version(), parentBefore) << w.name;
    EXPECT_EQ(c->transform().version(), childBefore) << w.name;
    w.moved(p->transform());
    EXPECT_GT(p->transform().version(), parentBefore) << w.name;
    EXPECT_GT(c->transform().version(), childBefore) << w.name << ": the child moved with it";
  }
}

// root > mid > leaf > below, with aside a sibling of mid and outside another root. Each case changes one
// of them; the leaf's version must change exactly when the leaf or one of its ancestors changed.
struct Chain {
  // The test fills this by position, so the order of the fields matters.
  Transform *root, *mid, *leaf, *below, *aside, *outside;
};
// The change is a plain function pointer: the lambdas in the table capture nothing and reach the
// tree only through the Chain they are given.
struct VersionCase {
  const char* name;
  void (*change)(const Chain&);
  bool leafChanges;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// VersionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionTest : public EngineTest, public testing::WithParamInterface<VersionCase> {};

// The extra child of the leaf is touched by no case. It shows whether a change reaches further
// down than the leaf, even when below is the one being moved or taken away.
TEST_P(VersionTest, LeafVersionAndMatrixFollowItsOwnChainOnly) {
  const VersionCase& c = GetParam();
  GameObject* outside = Make("outside");
  GameObject* root = Make("root");
  GameObject* mid = Make("mid", &root->transform());
  GameObject* aside = Make("aside", &root->transform());
  GameObject* leaf = Make("leaf", &mid->transform());
  GameObject* below = Make("below", &leaf->transform());
  GameObject* extra = Make("extra", &leaf->transform());
  // Every transform has moved once, outside first and mid last, so their stamps differ.
  for (GameObject* g : {outside, aside, root, leaf, below, extra, mid})
    g->transform().SetLocalPosition({1, 0, 0});
  const Chain chain{&root->transform(),  &mid->transform(),   &leaf->transform(),
                    &below->transform(), &aside->transform(), &outside->transform()};
  // The version and matrix are read before the change so that anything kept from those reads is
  // already there to go stale.
  const uint64_t leafBefore = leaf->transform().version();
  const uint64_t extraBefore = extra->transform().version();
  const engine::Matrix4 leafMatrixBefore = leaf->transform().localToWorldMatrix();
  // The result is dropped on purpose: the call is there only so that the matrix has been worked
  // out once before the change.
  extra->transform().localToWorldMatrix();
  c.change(chain);
  EXPECT_EQ(leaf->transform().version() != leafBefore, c.leafChanges);
  if (c.leafChanges) {
    EXPECT_GT(leaf->transform().version(), leafBefore) << "versions only grow";
    EXPECT_NE(extra->transform().version(), extraBefore) << "the leaf's other child moved with it";
  } else {
    // Compared exactly, not within a tolerance: a leaf whose chain did not change must give the
    // very same matrix.
    EXPECT_EQ(leaf->transform().localToWorldMatrix(), leafMatrixBefore);
  }
  // The matrices, asked for before the change, follow it; position() walks the chain on its own.
  for (GameObject* g : {leaf, extra, mid, root})
    EXPECT_THAT(Vector3(g->transform().localToWorldMatrix() * engine::Vector4(0, 0, 0, 1)),
                Near(g->transform().position()))
        << g->name();
  // With w = 0 the translation drops out, leaving the matrix's z axis. That must be the turned
  // unit axis times the world scale, so a stale rotation or scale shows even where the position is
  // right.
  EXPECT_THAT(Vector3(extra->transform().localToWorldMatrix() * engine::Vector4(0, 0, 1, 0)),
              Near(extra->transform().TransformDirection({0, 0, 1}) * extra->transform().lossyScale().z));
}

// MidReparented keeps the local values, so the leaf really moves: mid goes from x = 2 under root
// to x = 3 under aside. ChildReparented alters the leaf's list of children but not its pose, so
// its version must stand still.
INSTANTIATE_TEST_SUITE_P(
    Changes, VersionTest,
    testing::Values(
        VersionCase{"RootMoved", [](const Chain& c) { c.root->SetLocalPosition({5, 0, 0}); }, true},
        VersionCase{"RootTurned", [](const Chain& c) { c.root->SetLocalEulerAngles({0, 30, 0}); }, true},
        VersionCase{"MidScaled", [](const Chain& c) { c.mid->SetLocalScale({2, 1, 1}); }, true},
        VersionCase{"LeafPlaced", [](const Chain& c) { c.leaf->SetPosition({0, 3, 0}); }, true},
        VersionCase{"MidReparented", [](const Chain& c) { c.mid->SetParent(c.aside, false); }, true},
        VersionCase{"RootReparented", [](const Chain& c) { c.root->SetParent(c.outside); }, true},
        VersionCase{"SiblingMoved", [](const Chain& c) { c.aside->SetLocalPosition({9, 9, 9}); }, false},
        VersionCase{"ChildMoved", [](const Chain& c) { c.below->SetLocalPosition({9, 9, 9}); }, false},
        VersionCase{"ChildReparented", [](const Chain& c) { c.below->SetParent(c.outside); }, false},
        VersionCase{"OtherRootMoved", [](const Chain& c) { c.outside->SetLocalPosition({9, 9, 9}); }, false}),
    [](const testing::TestParamInfo<VersionCase>& i) { return std::string(i.param.name); });

// Versions read after every step of a run of changes, in a tree where some transforms are read often
// and others seldom: each one changes exactly when it or one of its ancestors did in that step.
TEST_F(TransformTest, VersionsReadBetweenChangesFollowEveryStep) {
  // The tree starts as a > b > c > d with e also under a, and f as a separate root.
  GameObject* a = Make("a");
  GameObject* b = Make("b", &a->transform());
  GameObject* c = Make("c", &b->transform());
  GameObject* d = Make("d", &c->transform());
  GameObject* e = Make("e", &a->transform());
  GameObject* f = Make("f");
  // seen runs parallel to this list: entry i holds the last version read from all[i].
  std::vector<GameObject*> all{a, b, c, d, e, f};
  std::vector<uint64_t> seen;
  for (GameObject* g : all) seen.push_back(g->transform().version());
  struct Step {
    const char* name;
    std::function<void()> change;
    GameObject* changed;  // the transform whose subtree moves
  };
  // The steps build on each other, so their order matters. Once c hangs under e, moving b touches
  // b alone, and turning e carries c and d along. After d goes to the root, the last move of e
  // reaches c but no longer d.
  const Step steps[] = {
      {"c moved", [&] { c->transform().SetLocalPosition({0, 1, 0}); }, c},
      {"a moved", [&] { a->transform().SetLocalPosition({1, 0, 0}); }, a},
      {"d moved", [&] { d->transform().SetLocalScale({2, 2, 2}); }, d},
      {"c under e", [&] { c->transform().SetParent(&e->transform()); }, c},
      {"e turned", [&] { e->transform().SetLocalEulerAngles({0, 45, 0}); }, e},
      {"b moved", [&] { b->transform().SetLocalPosition({0, 0, 2}); }, b},
      {"a under f", [&] { a->transform().SetParent(&f->transform()); }, a},
      {"f moved", [&] { f->transform().SetLocalPosition({0, 3, 0}); }, f},
      {"d to the root", [&] { d->transform().SetParent(nullptr); }, d},
      {"e moved", [&] { e->transform().SetLocalPosition({5, 0, 0}); }, e},
  };
  for (size_t k = 0; k < std::size(steps); ++k) {
    // Some of the tree is read half-way through, so caches of different ages meet the next change.
    if (k % 2) {
      (void)d->transform().version();
      (void)b->transform().localToWorldMatrix();
    }
    steps[k].change();
    for (size_t i = 0; i < all.size(); ++i) {
      const uint64_t now = all[i]->transform().version();
      // Asked after the change, so it goes by the new tree. It relies on IsChildOf being true for
      // a transform and itself; otherwise the changed one would be expected to stand still.
      const bool moved = all[i]->transform().IsChildOf(&steps[k].changed->transform());
      if (moved)
        EXPECT_GT(now, seen[i]) << steps[k].name << ": " << all[i]->name();
      else
        EXPECT_EQ(now, seen[i]) << steps[k].name << ": " << all[i]->name();
      // Reading must not stamp anything, or a cache that compares versions would never find a
      // match.
      EXPECT_EQ(all[i]->transform().version(), now) << "a second read agrees";
      EXPECT_THAT(Vector3(all[i]->transform().localToWorldMatrix() * engine::Vector4(0, 0, 0, 1)),
                  Near(all[i]->transform().position()))
          << steps[k].name << ": " << all[i]->name();
      // Each step is then measured against the one before it, not against the start.
      seen[i] = now;
    }
  }
}

// Builds the expected matrix alongside the chain, one link at a time, and compares every element,
// so shear from uneven scales is covered too. The last pose mirrors x with a scale of -1.
TEST_F(TransformTest, LocalToWorldMatrixComposesTranslateRotateScaleUpTheChain) {
  struct Pose {
    Vector3 position, euler, scale;
  };
  const Pose poses[] = {{{3, -1, 2}, {10, 40, -25}, {2, 0.5f, 1.5f}},
                        {{0, 4, -3}, {-60, 15, 80}, {1, 3, 0.25f}},
                        {{-2, 0.5f, 7}, {5, -120, 30}, {-1, 2, 2}}};
  // Null for the first link, which makes it a root; after that each new object hangs under the one
  // before.
  GameObject* parent = nullptr;
  engine::Matrix4 expected(1);
  for (const Pose& p : poses) {
    GameObject* go = Make("link", parent ? &parent->transform() : nullptr);
    go->transform().SetLocalPosition(p.position);
    go->transform().SetLocalEulerAngles(p.euler);
    go->transform().SetLocalScale(p.scale);
    // glm applies the rightmost factor first: scale, then rotation, then translation, and then
    // everything from the parents on the left. The rotation is read back from the transform, so
    // this checks the composition and not the conversion from Euler angles.
    expected = expected * glm::translate(engine::Matrix4(1), p.position) *
               glm::mat4_cast(go->transform().localRotation()) * glm::scale(engine::Matrix4(1), p.scale);
    const engine::Matrix4 m = go->transform().localToWorldMatrix();
    // glm matrices are indexed by column first, then row.
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row)
        EXPECT_NEAR(m[col][row], expected[col][row], 1e-4f) << col << "," << row;
    EXPECT_THAT(Vector3(m * engine::Vector4(1, 2, 3, 1)), Near(go->transform().TransformPoint({1, 2, 3})));
    parent = go;
  }
}

TEST_F(TransformTest, TransformRefEmptiesWithItsObject) {
  GameObject* go = Make("go");
  engine::TransformRef ref(&go->transform());
  EXPECT_EQ(ref.get(), &go->transform());
  // The ref is checked only after a frame has run, since a destroyed object is freed at the frame
  // end. From then on go must not be used, while the ref can still be asked and answers null.
  engine.Destroy(go);
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
}

}  // namespace
}  // namespace core_test
