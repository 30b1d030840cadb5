// Searches by component type go through the Engine's index: what they return, and in which order, must
// be what a walk over the objects in creation order (each object's components in order) returns,
// through creation, destruction, reparenting and components added to old objects.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Part : engine::Component {
  explicit Part(std::string t) : tag(std::move(t)) {}
  std::string tag;
};
struct Gear : Part {
  using Part::Part;
};
struct Spring : Part {
  using Part::Part;
};
struct Plain : engine::Component {};

template <class T>
std::vector<std::string> Found(const engine::Engine& e, bool includeInactive = false) {
  std::vector<T*> out;
  e.FindObjectsOfType(out, includeInactive);
  std::vector<std::string> tags;
  for (T* p : out) tags.push_back(p->tag);
  return tags;
}

// The answer a full walk of the scene gives, as the search gave it before it had an index.
template <class T>
std::vector<std::string> Walked(const engine::Engine& e, bool includeInactive) {
  std::vector<std::string> tags;
  for (const auto& go : e.objects()) {
    if (!go || go->isDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
    std::vector<T*> mine;
    go->GetComponents(mine);
    for (T* p : mine) tags.push_back(p->tag);
  }
  return tags;
}

class FindByType : public EngineTest {};

TEST_F(FindByType, AnObjectIsFoundAtOnceAndNoLongerOnceQueuedForDestruction) {
  engine::GameObject* a = Make("A");
  a->AddComponent<Gear>("a");
  Frame();
  engine::GameObject* b = Make("B");
  b->AddComponent<Gear>("b");
  EXPECT_THAT(Found<Gear>(engine), ElementsAre("a", "b")) << "made in this frame, found by the next search";

  engine.Destroy(a);
  EXPECT_THAT(Found<Gear>(engine), ElementsAre("b")) << "queued: still in memory, no longer found";
  Frame();
  EXPECT_THAT(Found<Gear>(engine), ElementsAre("b"));
  EXPECT_EQ(engine.FindObjectOfType<Gear>()->tag, "b");

  auto* lone = b->AddComponent<Spring>("s");
  engine.Destroy(lone);
  EXPECT_THAT(Found<Spring>(engine), IsEmpty()) << "a component queued alone";
  Frame();
  EXPECT_THAT(Found<Part>(engine), ElementsAre("b"));
  EXPECT_EQ(engine.FindObjectOfType<Spring>(), nullptr);
}

TEST_F(FindByType, DisabledComponentsAreFoundInactiveObjectsOnlyWhenAsked) {
  engine::GameObject* root = Make("Root");
  root->AddComponent<Gear>("root");
  engine::GameObject* child = Make("Child", &root->transform());
  child->AddComponent<Gear>("child")->SetEnabled(false);
  Make("Other")->AddComponent<Gear>("other");

  EXPECT_THAT(Found<Gear>(engine), ElementsAre("root", "child", "other")) << "disabled on its own: still found";
  root->SetActive(false);
  EXPECT_THAT(Found<Gear>(engine), ElementsAre("other"));
  EXPECT_THAT(Found<Gear>(engine, true), ElementsAre("root", "child", "other"));
  EXPECT_EQ(engine.FindObjectOfType<Gear>()->tag, "other");
  EXPECT_EQ(engine.FindObjectOfType<Gear>(true)->tag, "root");
}

TEST_F(FindByType, ABaseTypeSearchKeepsObjectOrderAcrossTypesAndLateComponents) {
  engine::GameObject* first = Make("First");
  first->AddComponent<Spring>("first.spring");
  engine::GameObject* second = Make("Second");
  second->AddComponent<Gear>("second.gear");
  // Added after the second object was made, yet the first object comes first, and within an object
  // the components keep their attach order whatever their types.
  first->AddComponent<Gear>("first.gear");
  first->AddComponent<Spring>("first.spring2");

  EXPECT_THAT(Found<Part>(engine), ElementsAre("first.spring", "first.gear", "first.spring2", "second.gear"));
  EXPECT_THAT(Found<Gear>(engine), ElementsAre("first.gear", "second.gear"));
  EXPECT_EQ(engine.FindObjectOfType<Part>()->tag, "first.spring");
  EXPECT_EQ(engine.FindObjectOfType<Plain>(), nullptr) << "a type nobody has";
}

TEST_F(FindByType, ATypeSearchedWhileNoneLivesIsFoundWhenOneIsMadeAgain) {
  auto* go = Make("Short");
  go->AddComponent<Spring>("old");
  engine.Destroy(go);
  Frame();
  EXPECT_THAT(Found<Part>(engine), IsEmpty());
  EXPECT_THAT(Found<Spring>(engine), IsEmpty());
  Make("New")->AddComponent<Spring>("new");
  EXPECT_THAT(Found<Part>(engine), ElementsAre("new"));
  EXPECT_THAT(Found<Spring>(engine), ElementsAre("new"));
}

TEST_F(FindByType, ComponentsMadeAndFreedInsideCallbacksAreTracked) {
  // A component that adds a sibling as it wakes and one more as it is destroyed: both land in the
  // index, and the one made while its object was being freed goes with it.
  struct Breeder : Part {
    using Part::Part;
    void Awake() override { gameObject()->AddComponent<Gear>(tag + ".woke"); }
    void OnDestroy() override { gameObject()->AddComponent<Spring>(tag + ".dying"); }
  };
  engine::GameObject* go = Make("Breeder");
  go->AddComponent<Breeder>("b");
  engine.BeginBuild();
  engine::GameObject* built = Make("Built");
  built->AddComponent<Breeder>("c");
  EXPECT_THAT(Found<Part>(engine), ElementsAre("b", "b.woke", "c")) << "inside a build: found, not yet awake";
  engine.EndBuild();
  EXPECT_THAT(Found<Part>(engine), ElementsAre("b", "b.woke", "c", "c.woke"));

  engine.Destroy(go);
  Frame();
  EXPECT_THAT(Found<Part>(engine), ElementsAre("c", "c.woke"));
  EXPECT_EQ(engine.componentCount(), 2u) << "nothing of the freed object is left in the index";
}

// A scripted mix of creation, destruction, reparenting and activation, checked against the full walk
// after every step: the index must never drift from the scene.
TEST_F(FindByType, MatchesAFullWalkThroughAScriptedSession) {
  std::vector<engine::GameObject*> made;
  auto add = [&](int i) {
    engine::Transform* parent = i % 3 == 0 && !made.empty() ? &made[(i * 7) % made.size()]->transform() : nullptr;
    engine::GameObject* go = Make("O" + std::to_string(i), parent);
    if (i % 2 == 0) go->AddComponent<Gear>("g" + std::to_string(i));
    if (i % 5 != 1) go->AddComponent<Spring>("s" + std::to_string(i));
    if (i % 4 == 3) go->AddComponent<Plain>();
    made.push_back(go);
  };
  for (int step = 0; step < 120; ++step) {
    add(step);
    engine::GameObject* some = made[(step * 13) % made.size()];
    switch (step % 6) {
      case 1: engine.Destroy(some); break;
      case 2: some->SetActive(!some->activeSelf()); break;
      case 3: some->AddComponent<Gear>("late" + std::to_string(step)); break;
      case 4: some->transform().SetParent(step % 12 == 4 ? nullptr : &made[(step / 2) % made.size()]->transform()); break;
      case 5:
        if (auto* s = some->GetComponent<Spring>()) engine.Destroy(s);
        break;
      default: break;
    }
    for (bool inactive : {false, true}) {
      ASSERT_EQ(Found<Part>(engine, inactive), Walked<Part>(engine, inactive)) << "step " << step;
      ASSERT_EQ(Found<Gear>(engine, inactive), Walked<Gear>(engine, inactive)) << "step " << step;
    }
    if (step % 4 == 0) {
      Frame();
      // Frees what was queued: only objects still in the scene are touched again.
      made.clear();
      for (const auto& go : engine.objects())
        if (go) made.push_back(go.get());
      if (made.empty()) add(1000 + step);
    }
  }
  EXPECT_FALSE(Found<Part>(engine, true).empty());
}

}  // namespace
}  // namespace core_test
