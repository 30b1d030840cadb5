// The kept cast answers as dynamic_cast does, for every shape of class graph components come in, on
// the first (worked out) and later (kept) asks alike.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/type_cast.h"

namespace {

using namespace engine;

struct IFirst {
  virtual ~IFirst() = default;
  int first = 1;
};
struct ISecond {
  virtual ~ISecond() = default;
  int second = 2;
};
class Plain : public Component {};
class Derived : public Plain {};
// The interfaces sit after Component, so casts to them move the pointer.
class Both : public Component, public IFirst, public ISecond {};
class OnlySecond : public Component, public ISecond {
 public:
  double pad[3] = {};
};

template <class T>
void ExpectSameAsTheRuntime(Component* c, const char* what) {
  T* want = dynamic_cast<T*>(c);
  for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(TypeCast<T>(c), want) << what << ", ask " << ask;
  const Component* cc = c;
  for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(TypeCast<const T>(cc), want) << what << " (const), ask " << ask;
}

TEST(TypeCast, AnswersAsDynamicCastForEveryPairOfTypesAskedRepeatedly) {
  Engine engine;
  GameObject* go = engine.CreateGameObject("Casts");
  std::vector<Component*> all{go->AddComponent<Plain>(), go->AddComponent<Derived>(), go->AddComponent<Both>(),
                              go->AddComponent<OnlySecond>()};
  // Interleaved, so each target's kept answers for several types stand side by side.
  for (int round = 0; round < 2; ++round)
    for (Component* c : all) {
      const char* what = typeid(*c).name();
      ExpectSameAsTheRuntime<Plain>(c, what);
      ExpectSameAsTheRuntime<Derived>(c, what);
      ExpectSameAsTheRuntime<Both>(c, what);
      ExpectSameAsTheRuntime<IFirst>(c, what);
      ExpectSameAsTheRuntime<ISecond>(c, what);
      ExpectSameAsTheRuntime<OnlySecond>(c, what);
    }
  auto* both = go->GetComponent<Both>();
  ASSERT_NE(both, nullptr);
  ISecond* viaCast = TypeCast<ISecond>(static_cast<Component*>(both));
  ASSERT_NE(viaCast, nullptr);
  EXPECT_EQ(viaCast->second, 2) << "the moved pointer reaches the interface's own data";
  EXPECT_EQ(TypeCast<Plain>(static_cast<Component*>(nullptr)), nullptr);
  // From an interface back to the component, as a giver's handle is made.
  EXPECT_EQ(TypeCast<Component>(static_cast<ISecond*>(both)), static_cast<Component*>(both));
}

TEST(TypeCast, SceneSearchesFindEveryComponentOfATypeThroughItsBasesAndInterfaces) {
  Engine engine;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = engine.CreateGameObject("Holder");
    go->AddComponent<Derived>();
    go->AddComponent<OnlySecond>();
    if (i == 1) go->AddComponent<Both>();
  }
  std::vector<Plain*> plains;
  engine.FindObjectsOfType(plains);
  EXPECT_EQ(plains.size(), 3u);
  std::vector<ISecond*> seconds;
  engine.FindObjectsOfType(seconds);
  EXPECT_EQ(seconds.size(), 4u);
  for (ISecond* s : seconds) EXPECT_EQ(s->second, 2);
  std::vector<IFirst*> firsts;
  engine.FindObjectsOfType(firsts);
  ASSERT_EQ(firsts.size(), 1u);
  EXPECT_EQ(firsts[0]->first, 1);
}

}  // namespace
