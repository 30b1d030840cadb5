// The Engine's modules: each made once, on first use, for that Engine alone; a module that is a System
// joins the frame; all are destroyed with the Engine, after its objects, newest first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "core_fixture.h"

namespace core_test {
namespace {

using engine::Engine;
using ::testing::ElementsAre;

Log* g_log = nullptr;  // modules are made with an Engine& only: they write here

template <char Tag>
struct Plain {
  explicit Plain(Engine& e) : engine(&e) { g_log->push_back(std::string("make ") + Tag); }
  ~Plain() { g_log->push_back(std::string("free ") + Tag); }
  Engine* engine;
  int value = 0;
};

// Makes another module while being made: that one is older, so it outlives this one.
struct Dependent {
  explicit Dependent(Engine& e) : inner(&e.Module<Plain<'i'>>()) { g_log->push_back("make dependent"); }
  ~Dependent() {
    g_log->push_back("free dependent, inner " + std::to_string(inner->value));
  }
  Plain<'i'>* inner;
};

struct FrameModule : engine::System {
  explicit FrameModule(Engine&) { g_log->push_back("make frame"); }
  ~FrameModule() override { g_log->push_back("free frame"); }
  void OnEndOfFrame() override { g_log->push_back("end of frame"); }
  void OnEngineDestroyed(Engine&) override { g_log->push_back("engine destroyed"); }
};

// Uses a module from its OnDestroy, as a collider leaving its world does.
class UsesModule : public engine::Component {
 public:
  void OnDestroy() override {
    g_log->push_back("OnDestroy uses module " + std::to_string(gameObject()->engine()->Module<Plain<'a'>>().value));
  }
};

class EngineModulesTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  Log log;
};

TEST_F(EngineModulesTest, AModuleIsMadeOnFirstUseAndOnlyOnce) {
  Engine e;
  EXPECT_EQ(e.FindModule<Plain<'a'>>(), nullptr) << "looking does not make one";
  EXPECT_TRUE(log.empty());
  Plain<'a'>& first = e.Module<Plain<'a'>>();
  first.value = 7;
  Plain<'a'>& again = e.Module<Plain<'a'>>();
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(again.value, 7);
  EXPECT_EQ(first.engine, &e);
  EXPECT_EQ(e.FindModule<Plain<'a'>>(), &first);
  EXPECT_EQ(e.FindModule<Plain<'b'>>(), nullptr) << "another type is another module";
  EXPECT_THAT(log, ElementsAre("make a"));
}

TEST_F(EngineModulesTest, ModulesGoAfterTheObjectsNewestFirst) {
  {
    Engine e;
    e.CreateGameObject("user")->AddComponent<UsesModule>();
    e.Module<Plain<'a'>>().value = 3;
    e.Module<Dependent>().inner->value = 5;  // makes i, then itself
    e.Module<Plain<'b'>>();
    log.push_back("destroy engine");
  }
  EXPECT_THAT(log, ElementsAre("make a", "make i", "make dependent", "make b", "destroy engine",
                               "OnDestroy uses module 3", "free b", "free dependent, inner 5", "free i",
                               "free a"));
}

TEST_F(EngineModulesTest, AModuleThatIsASystemJoinsTheFrameAndHearsTheEnd) {
  {
    Engine e;
    e.Module<FrameModule>();
    e.Tick(1.f / 60.f);
    log.push_back("destroy engine");
  }
  EXPECT_THAT(log, ElementsAre("make frame", "end of frame", "destroy engine", "engine destroyed", "free frame"));
}

TEST_F(EngineModulesTest, EachEngineHasItsOwnAndANewOneAtTheSameAddressStartsClean) {
  {
    Engine a, b;
    a.Module<Plain<'a'>>().value = 1;
    EXPECT_EQ(b.FindModule<Plain<'a'>>(), nullptr);
    EXPECT_EQ(b.Module<Plain<'a'>>().value, 0);
    EXPECT_NE(&a.Module<Plain<'a'>>(), &b.Module<Plain<'a'>>());
  }
  alignas(Engine) unsigned char storage[sizeof(Engine)];
  Engine* first = new (storage) Engine();
  first->Module<Plain<'a'>>().value = 9;
  first->~Engine();
  Engine* second = new (storage) Engine();
  EXPECT_EQ(second->FindModule<Plain<'a'>>(), nullptr);
  EXPECT_EQ(second->Module<Plain<'a'>>().value, 0);
  second->~Engine();
}

}  // namespace
}  // namespace core_test
