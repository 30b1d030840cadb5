// The structure stamp: a cache of which objects hang where, with which components, is good exactly
// while it stands still, so it must move with every change of shape and with every switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::GameObject;

using StructureStampTest = EngineTest;

TEST_F(StructureStampTest, MovesWithEveryChangeOfShapeAndEverySwitch) {
  GameObject* root = Make("root");
  GameObject* a = Make("a", &root->transform());
  GameObject* b = Make("b", &root->transform());
  // Inactive, with no components: freeing it switches nothing.
  GameObject* bare = Make("bare", &root->transform());
  bare->SetActive(false);
  Recorder* r = Rec(a, "A");
  Frame();
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Case> cases{
      {"an object created", [&] { Make("loose"); }},
      {"an object created under a parent", [&] { Make("child", &b->transform()); }},
      {"reparented", [&] { b->transform().SetParent(&a->transform()); }},
      {"unparented", [&] { b->transform().SetParent(nullptr); }},
      {"moved among its siblings", [&] { bare->transform().SetAsFirstSibling(); }},
      {"a component attached", [&] { Rec(b, "B"); }},
      {"a component disabled", [&] { r->SetEnabled(false); }},
      {"an object deactivated", [&] { a->SetActive(false); }},
      {"a build finished",
       [&] {
         engine.BeginBuild();
         engine.EndBuild();
       }},
      {"an inactive bare object freed at the frame end",
       [&] {
         engine.Destroy(bare);
         Frame();
       }},
  };
  for (const Case& c : cases) {
    const uint64_t before = engine.structure();
    c.act();
    EXPECT_GT(engine.structure(), before) << c.what;
  }
  Frame();
  const uint64_t steady = engine.structure();
  Frame(5);
  EXPECT_EQ(engine.structure(), steady) << "steady frames";
  a->transform().SetParent(&root->transform());
  const uint64_t placed = engine.structure();
  a->transform().SetParent(&root->transform());
  a->transform().SetLocalPosition({1, 2, 3});
  a->SetName("renamed");
  r->SetEnabled(false);  // already disabled
  EXPECT_EQ(engine.structure(), placed)
      << "no change of shape: same parent, a move, a name, a same-value switch";
}

}  // namespace
}  // namespace core_test
