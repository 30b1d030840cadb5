// The engine's object list: after every frame it holds the live objects in creation order with no
// gaps, whichever objects went and in whatever order, and each object still knows its own place, so
// destroying it later frees it and no other.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::GameObject;

using Names = std::vector<std::string>;

struct ListCase {
  const char* what;
  std::vector<std::vector<int>>
      frames;  // per frame, the objects (by creation number) destroyed, in call order
};

class ObjectListTest : public EngineTest, public ::testing::WithParamInterface<ListCase> {
 protected:
  Names Listed() const {
    Names out;
    for (const auto& go : engine.objects()) out.push_back(go ? go->name() : "(gap)");
    return out;
  }
};

TEST_P(ObjectListTest, StaysInCreationOrderWithoutGapsAndEveryObjectFreesOnlyItself) {
  std::vector<GameObject*> made;
  Names alive;
  auto make = [&](const std::string& name) {
    made.push_back(Make(name));
    alive.push_back(name);
  };
  for (int i = 0; i < 6; ++i) make("o" + std::to_string(i));
  int added = 0;
  for (const std::vector<int>& frame : GetParam().frames) {
    for (int i : frame) {
      engine.Destroy(made[i]);
      std::erase(alive, made[i]->name());
    }
    make("new" + std::to_string(added++));  // made in the same frame, after the holes
    Frame();
    ASSERT_EQ(Listed(), alive) << GetParam().what;
  }
  // Then every survivor, first to last, one per frame.
  while (!alive.empty()) {
    engine.Destroy(engine.objects().front().get());
    alive.erase(alive.begin());
    Frame();
    ASSERT_EQ(Listed(), alive) << GetParam().what;
  }
}

const ListCase kListCases[] = {
    {"the first", {{0}}},
    {"the last", {{5}}},
    {"two in the middle", {{2, 4}}},
    {"two in the middle, the later one first", {{4, 2}}},
    {"a lower one in a later frame", {{3}, {1}}},
    {"one per frame, all over", {{1}, {4}, {0}}},
    {"all of them at once", {{0, 1, 2, 3, 4, 5}}},
    {"none", {{}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ObjectListTest, ::testing::ValuesIn(kListCases), [](const auto& info) {
  std::string out;
  for (const char* p = info.param.what; *p; ++p)
    out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return out;
});

}  // namespace
}  // namespace core_test
