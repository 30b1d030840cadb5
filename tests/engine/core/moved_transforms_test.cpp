// The list of watched transforms that changed: what lists an object, what does not, once per reading,
// and objects gone before the list is read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/core/moved_transforms.h"

namespace core_test {
namespace {

using engine::GameObject;
using engine::MovedTransforms;
using engine::Vector3;

class Moved : public EngineTest {
 protected:
  MovedTransforms& list() { return MovedTransforms::Of(engine); }
  // Names of the objects listed since the last reading, in listing order.
  std::vector<std::string> Read() {
    std::vector<std::string> names;
    list().Drain([&](GameObject& go) { names.push_back(go.name()); });
    return names;
  }
};

using Names = std::vector<std::string>;
struct Plain : engine::Component {};

// A watched child under a parent, with a watched sibling of the parent that nothing touches.
struct Case {
  const char* name;
  std::function<void(engine::Engine&, GameObject* parent, GameObject* child)> act;
  Names listed;
};
class Changes : public Moved, public ::testing::WithParamInterface<Case> {};

TEST_P(Changes, ListTheWatchedObjectsTheyReach) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", &parent->transform());
  GameObject* other = Make("other");
  list().Watch(parent->transform());
  list().Watch(child->transform());
  list().Watch(other->transform());
  parent->transform().SetPosition(Vector3(1, 2, 3));
  child->transform().SetLocalPosition(Vector3(0, 1, 0));
  Read();

  GetParam().act(engine, parent, child);
  EXPECT_EQ(Read(), GetParam().listed);
  EXPECT_EQ(Read(), Names{}) << "a reading empties the list";
}

INSTANTIATE_TEST_SUITE_P(
    Moved, Changes,
    ::testing::Values(
        Case{"ParentMoved", [](auto&, auto* p, auto*) { p->transform().SetPosition(Vector3(4, 0, 0)); },
             {"parent", "child"}},
        Case{"ParentTurned", [](auto&, auto* p, auto*) { p->transform().SetEulerAngles(Vector3(0, 30, 0)); },
             {"parent", "child"}},
        Case{"ParentScaled", [](auto&, auto* p, auto*) { p->transform().SetLocalScale(Vector3(2)); },
             {"parent", "child"}},
        Case{"ChildMoved", [](auto&, auto*, auto* c) { c->transform().SetLocalPosition(Vector3(0, 2, 0)); },
             {"child"}},
        Case{"ChildMovedTwice",
             [](auto&, auto*, auto* c) {
               c->transform().SetLocalPosition(Vector3(0, 2, 0));
               c->transform().SetLocalPosition(Vector3(0, 3, 0));
             },
             {"child"}},
        Case{"ChildReparented", [](auto&, auto*, auto* c) { c->transform().SetParent(nullptr); }, {"child"}},
        Case{"ChildLayerChanged", [](auto&, auto*, auto* c) { c->SetLayer(5); }, {"child"}},
        Case{"ParentDestroyed", [](auto& e, auto* p, auto*) { e.Destroy(p); }, {"parent", "child"}},
        Case{"ChildComponentDestroyed",
             [](auto& e, auto*, auto* c) { e.Destroy(c->template AddComponent<Plain>()); },
             {"child"}},
        // No change: the same pose written again, the same layer.
        Case{"SamePoseWritten",
             [](auto&, auto* p, auto* c) {
               p->transform().SetPosition(p->transform().position());
               c->transform().SetLocalRotation(c->transform().localRotation());
             },
             {}},
        Case{"SameLayerSet", [](auto&, auto*, auto* c) { c->SetLayer(c->layer()); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A move reaches watched transforms however deep below and through unwatched ones, and stops reaching
// them once they leave the subtree (reparented, freed) or stop being watched. root > mid > leaf, with
// leaf watched; `act` rearranges, then root and then the other root "away" are moved.
struct DeepCase {
  const char* name;
  std::function<void(engine::Engine&, GameObject* mid, GameObject* leaf, GameObject* away)> act;
  Names listedByRoot, listedByAway;
};
class DeepWatches : public Moved, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DeepWatches, FollowTheSubtreeTheWatchedObjectIsIn) {
  GameObject* root = Make("root");
  GameObject* mid = Make("mid", &root->transform());
  Make("sibling", &root->transform());
  GameObject* leaf = Make("leaf", &mid->transform());
  GameObject* away = Make("away");
  list().Watch(leaf->transform());
  GetParam().act(engine, mid, leaf, away);
  Frame();
  Read();
  root->transform().SetPosition(Vector3(1, 0, 0));
  EXPECT_EQ(Read(), GetParam().listedByRoot);
  away->transform().SetPosition(Vector3(0, 0, 1));
  EXPECT_EQ(Read(), GetParam().listedByAway);
}

INSTANTIATE_TEST_SUITE_P(
    Moved, DeepWatches,
    ::testing::Values(
        DeepCase{"Untouched", [](auto&, auto*, auto*, auto*) {}, {"leaf"}, {}},
        DeepCase{"LeafMovedAway", [](auto&, auto*, auto* l, auto* a) { l->transform().SetParent(&a->transform()); },
                 {}, {"leaf"}},
        DeepCase{"MidMovedAway", [](auto&, auto* m, auto*, auto* a) { m->transform().SetParent(&a->transform()); },
                 {}, {"leaf"}},
        DeepCase{"MidWatchedTooThenLeafUnwatched",
                 [](auto& e, auto* m, auto* l, auto*) {
                   MovedTransforms::Of(e).Watch(m->transform());
                   MovedTransforms::Of(e).Unwatch(l->transform());
                 },
                 {"mid"}, {}},
        DeepCase{"LeafUnwatched", [](auto& e, auto*, auto* l, auto*) { MovedTransforms::Of(e).Unwatch(l->transform()); },
                 {}, {}},
        DeepCase{"LeafFreed", [](auto& e, auto*, auto* l, auto*) { e.Destroy(l); }, {}, {}},
        DeepCase{"MidFreedAfterLeafLeft",
                 [](auto& e, auto* m, auto* l, auto* a) {
                   l->transform().SetParent(&a->transform());
                   e.Destroy(m);
                 },
                 {}, {"leaf"}},
        DeepCase{"NewWatchedChildOfAway",
                 [](auto& e, auto*, auto*, auto* a) {
                   GameObject* n = e.CreateGameObject("new", &a->transform());
                   MovedTransforms::Of(e).Watch(n->transform());
                 },
                 {"leaf"}, {"new"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Moved, OnlyWatchedObjectsAreListedAndWatchesAreCounted) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  list().Watch(a->transform());
  list().Watch(a->transform());
  a->transform().SetPosition(Vector3(1, 0, 0));
  b->transform().SetPosition(Vector3(1, 0, 0));
  EXPECT_EQ(Read(), Names{"a"});

  list().Unwatch(a->transform());
  EXPECT_TRUE(MovedTransforms::IsWatched(a->transform())) << "one watch is still on";
  a->transform().SetPosition(Vector3(2, 0, 0));
  EXPECT_EQ(Read(), Names{"a"});

  list().Unwatch(a->transform());
  list().Unwatch(a->transform());  // one too many does no harm
  EXPECT_FALSE(MovedTransforms::IsWatched(a->transform()));
  a->transform().SetPosition(Vector3(3, 0, 0));
  EXPECT_EQ(Read(), Names{});
  list().Watch(a->transform());
  a->transform().SetPosition(Vector3(4, 0, 0));
  EXPECT_EQ(Read(), Names{"a"}) << "a new watch counts from one";
}

// Freed with its entry still in the list; the handle registry slot it had is taken by a new object,
// which is watched and moved too. Only the living objects are handed over, each once.
TEST_F(Moved, AnObjectFreedBeforeTheReadingIsLeftOut) {
  GameObject* doomed = Make("doomed");
  GameObject* stays = Make("stays");
  list().Watch(doomed->transform());
  list().Watch(stays->transform());
  doomed->transform().SetPosition(Vector3(1, 0, 0));
  stays->transform().SetPosition(Vector3(1, 0, 0));
  engine.Destroy(doomed);
  Frame();  // freed at the end of the frame
  GameObject* newcomer = Make("newcomer");
  list().Watch(newcomer->transform());
  newcomer->transform().SetPosition(Vector3(5, 0, 0));
  EXPECT_EQ(list().pending(), 3u);
  EXPECT_EQ(Read(), (Names{"stays", "newcomer"}));
}

TEST_F(Moved, WhatIsListedWhileReadingWaitsForTheNextReading) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  list().Watch(a->transform());
  list().Watch(b->transform());
  a->transform().SetPosition(Vector3(1, 0, 0));
  Names first;
  list().Drain([&](GameObject& go) {
    first.push_back(go.name());
    b->transform().SetPosition(Vector3(1, 0, 0));
    go.transform().SetPosition(Vector3(2, 0, 0));  // moved again while handed over
  });
  EXPECT_EQ(first, Names{"a"});
  EXPECT_EQ(Read(), (Names{"b", "a"}));
}

}  // namespace
}  // namespace core_test
