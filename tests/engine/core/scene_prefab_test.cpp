// Scenes by build index with asynchronous loads and survivors, and prefabs by resource path.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/core/log.h"

namespace core_test {
namespace {

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SceneTest : public EngineTest {
 protected:
  // Registers two scenes of the same shape, a root with one child that logs as "S0" or "S1".
  // Registering only stores the builder, so builds counts actual loads.
  void SetUp() override {
    engine::AddLogSink(&lines);
    for (int i = 0; i < 2; ++i) {
      // The index is captured by value because the builder runs at load time, when the loop
      // variable is gone.
      engine.RegisterScene(i, "scene" + std::to_string(i), [this, i](engine::Engine& e) {
        ++builds[i];
        GameObject* root = e.CreateGameObject("root" + std::to_string(i));
        e.CreateGameObject("child" + std::to_string(i), &root->transform())->AddComponent<Recorder>(
            &log, "S" + std::to_string(i));
      });
    }
  }
  // The sink is a member of this fixture, so it must be unregistered before the fixture is
  // destroyed.
  void TearDown() override { engine::RemoveLogSink(&lines); }

  engine::MemoryLogSink lines;
  int builds[2] = {0, 0};
};

TEST_F(SceneTest, AsyncLoadCompletesInALaterFrameAndReportsDone) {
  EXPECT_EQ(engine.sceneCount(), 2);
  auto op = engine.LoadSceneAsync(1);
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->isDone());
  // The request alone builds nothing; the builder first runs in the frame below.
  EXPECT_EQ(builds[1], 0);
  Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  EXPECT_EQ(builds[1], 1);
  ASSERT_NE(engine.activeScene(), nullptr);
  EXPECT_EQ(engine.activeScene()->buildIndex(), 1);
  EXPECT_EQ(engine.activeScene()->name(), "scene1");
  EXPECT_TRUE(engine.activeScene()->isLoaded());
  GameObject* root = engine.Find("root1");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->scene(), engine.activeScene());
  // The scene's objects woke after it was built and ran their first frame right away.
  EXPECT_THAT(Take(), ElementsAre("Awake S1", "OnEnable S1", "Start S1", "FixedUpdate S1", "Update S1",
                                  "LateUpdate S1"));
}

TEST_F(SceneTest, LoadRequestedDuringAFrameIsNotDoneInThatFrame) {
  Recorder* r = Rec(Make("loader"), "L");
  std::shared_ptr<engine::AsyncOperation> op;
  // Starts as true so that the test fails if the LateUpdate callback never gets to store its
  // answer.
  bool doneInLateUpdate = true;
  r->onUpdate = [&] {
    // Requests the load once; without the test on op each further Update would ask for another.
    if (!op) op = engine.LoadSceneAsync(0);
  };
  r->onLateUpdate = [&] {
    // LateUpdate comes after Update in the same frame, so this looks at the operation while its
    // request is only moments old. The test on builds stops it from overwriting the answer once
    // the scene exists.
    if (op && builds[0] == 0) doneInLateUpdate = op->isDone();
  };
  Frame();
  EXPECT_FALSE(doneInLateUpdate);
  EXPECT_FALSE(op->isDone());
  Frame();
  EXPECT_TRUE(op->isDone());
}

TEST_F(SceneTest, LoadReplacesObjectsExceptThoseMarkedToSurvive) {
  engine.LoadSceneAsync(0);
  Frame();
  GameObject* keeper = Make("keeper");
  GameObject* keeperChild = Make("keeperChild", &keeper->transform());
  Rec(keeper, "K");
  Rec(keeperChild, "KC");
  engine.DontDestroyOnLoad(keeperChild);  // marks its root
  // A Ref turns false when its object is destroyed, whereas a plain pointer would dangle, so the
  // references are taken before the load.
  Ref<GameObject> oldRoot(engine.Find("root0"));
  Ref<GameObject> keeperRef(keeper), keeperChildRef(keeperChild);
  ASSERT_TRUE(oldRoot);
  // Drops what the setup logged, so that the log below holds only the frame of the load.
  Take();

  auto op = engine.LoadSceneAsync(1);
  Frame();
  ASSERT_TRUE(op->isDone());
  Log l = Take();
  // Neither K nor KC appears, so the survivors were not even disabled and enabled again during the
  // load.
  EXPECT_THAT(Only(l, {"OnDestroy", "OnDisable"}), ElementsAre("OnDisable S0", "OnDestroy S0"));
  EXPECT_FALSE(oldRoot);
  EXPECT_TRUE(keeperRef);
  EXPECT_TRUE(keeperChildRef);
  EXPECT_NE(engine.Find("root1"), nullptr);
  EXPECT_EQ(engine.Find("root0"), nullptr);
  // Survivors belong to no scene; they never point at the scene that was unloaded.
  EXPECT_EQ(keeper->scene(), nullptr);
  EXPECT_EQ(keeperChild->scene(), nullptr);
  // Survivors and newly built objects both get an Update in the frame that completes the load.
  EXPECT_THAT(Only(l, {"Update"}), testing::IsSupersetOf({"Update K", "Update KC", "Update S1"}));
}

TEST_F(SceneTest, ObjectsCreatedBeforeAnySceneAreReplacedByTheFirstLoad) {
  Ref<GameObject> loose(Make("loose"));
  engine.LoadSceneAsync(0);
  Frame();
  EXPECT_FALSE(loose);
}

TEST_F(SceneTest, ReloadingTheSameSceneBuildsItAgain) {
  engine.LoadSceneAsync(0);
  Frame();
  Ref<GameObject> first(engine.Find("root0"));
  engine.LoadSceneAsync(0);
  Frame();
  EXPECT_EQ(builds[0], 2);
  EXPECT_FALSE(first);
  EXPECT_NE(engine.Find("root0"), nullptr);
  // One root and one child; had the first build stayed, there would be four.
  EXPECT_EQ(engine.objects().size(), 2u);
}

TEST_F(SceneTest, UnknownBuildIndexLogsAndReturnsNull) {
  EXPECT_EQ(engine.LoadSceneAsync(7), nullptr);
  EXPECT_TRUE(lines.Contains("Scene with build index 7 is not in the build")) << testing::PrintToString(lines.lines());
  Frame();
  // The rejected request leaves nothing pending, so the frame after it loads no scene.
  EXPECT_EQ(engine.activeScene(), nullptr);
}

TEST_F(SceneTest, SceneBuilderRunsInsideABuildScope) {
  struct Configured : engine::Component {
    int value = 0, seen = -1;
    // Keeps the value as it was when Awake ran; -1 means that Awake has not run.
    void Awake() override { seen = value; }
  };
  Configured* made = nullptr;
  engine.RegisterScene(2, "configured", [&](engine::Engine& e) {
    made = e.CreateGameObject("c")->AddComponent<Configured>();
    // Set after AddComponent has returned, yet Awake must see 9: waking is held back until the
    // builder is done. An Awake inside AddComponent would have seen 0.
    made->value = 9;
  });
  engine.LoadSceneAsync(2);
  Frame();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->seen, 9);
}

// --- Prefabs -------------------------------------------------------------------------------------------

class PrefabTest : public EngineTest {
 protected:
  struct Crate : engine::Component {
    int weight = 0, weightInAwake = -1;
    // Tells three states apart: -1 before Awake, 0 if Awake ran ahead of the builder's assignment,
    // and 12 if it ran after it.
    void Awake() override { weightInAwake = weight; }
  };
  void SetUp() override {
    engine::AddLogSink(&lines);
    engine.RegisterPrefab("Items/Crate", [](engine::Engine& e) {
      GameObject* root = e.CreateGameObject("Crate");
      root->AddComponent<Crate>()->weight = 12;
      e.CreateGameObject("Lid", &root->transform())->transform().SetLocalPosition({0, 1, 0});
      return root;
    });
  }
  void TearDown() override { engine::RemoveLogSink(&lines); }
  engine::MemoryLogSink lines;
};

TEST_F(PrefabTest, InstantiateByPathBuildsTheTreeAndWakesAfterTheBuilder) {
  EXPECT_TRUE(engine.HasPrefab("Items/Crate"));
  GameObject* a = engine.Instantiate("Items/Crate");
  GameObject* b = engine.Instantiate("Items/Crate");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetComponent<Crate>()->weightInAwake, 12);
  ASSERT_NE(a->transform().Find("Lid"), nullptr);
  // Two instances of two objects each, a crate and its lid, with nothing shared between them.
  EXPECT_EQ(engine.objects().size(), 4u);
}

TEST_F(PrefabTest, InstantiateWithParentAndPoseSetsTheWorldPose) {
  GameObject* shelf = Make("shelf");
  shelf->transform().SetLocalPosition({10, 0, 0});
  shelf->transform().SetLocalEulerAngles({0, 90, 0});
  // Position and rotation are world values. The shelf is moved and turned by 90 degrees, so using
  // them as local values would put the crate somewhere else.
  GameObject* crate = engine.Instantiate("Items/Crate", {1, 2, 3}, engine::Euler(0, 45, 0), &shelf->transform());
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->transform().parent(), &shelf->transform());
  EXPECT_LT(engine::Distance(crate->transform().position(), {1, 2, 3}), 1e-4f);
  EXPECT_LT(engine::Angle(crate->transform().rotation(), engine::Euler(0, 45, 0)), 0.1f);
  // This overload takes no pose, so the crate keeps the builder's local position at the origin and
  // lands where the shelf is.
  GameObject* plain = engine.Instantiate("Items/Crate", &shelf->transform());
  EXPECT_LT(engine::Distance(plain->transform().position(), {10, 0, 0}), 1e-4f);  // local pose kept
}

TEST_F(PrefabTest, InstantiateUnderAnInactiveParentWakesOnActivation) {
  GameObject* hidden = Make("hidden");
  hidden->SetActive(false);
  GameObject* crate = engine.Instantiate("Items/Crate", &hidden->transform());
  Crate* c = crate->GetComponent<Crate>();
  // The builder has already set the weight to 12, but Awake waits for the object to become active
  // in the hierarchy.
  EXPECT_EQ(c->weightInAwake, -1);
  hidden->SetActive(true);
  // No frame runs in between, so Awake must happen inside SetActive.
  EXPECT_EQ(c->weightInAwake, 12);
}

TEST_F(PrefabTest, MissingPathLogsAndReturnsNull) {
  EXPECT_FALSE(engine.HasPrefab("Items/Barrel"));
  EXPECT_EQ(engine.Instantiate("Items/Barrel"), nullptr);
  EXPECT_EQ(engine.Instantiate("Items/Barrel", {0, 0, 0}, engine::QuatIdentity()), nullptr);
  // Three calls but two lines: HasPrefab asks without logging, while each failed Instantiate logs
  // once, whichever overload is used.
  EXPECT_THAT(lines.lines(), ElementsAre("No prefab at \"Items/Barrel\"", "No prefab at \"Items/Barrel\""));
  EXPECT_TRUE(engine.objects().empty());
}

TEST_F(PrefabTest, PrefabInstantiatedFromAwakeOfAnotherPrefabWakesToo) {
  engine.RegisterPrefab("Nest", [this](engine::Engine& e) {
    GameObject* root = e.CreateGameObject("Nest");
    // The callback can be set after the component is added because Awake waits for the builder to
    // return. The crate is therefore instantiated while the outer prefab is being woken, and must
    // still be woken itself.
    Rec(root, "N")->onAwake = [&e] { e.Instantiate("Items/Crate"); };
    return root;
  });
  engine.Instantiate("Nest");
  // Crate logs nothing, so only the outer object's lines show here; its weight below proves that
  // it woke.
  EXPECT_THAT(Take(), ElementsAre("Awake N", "OnEnable N"));
  Crate* crate = engine.FindObjectOfType<Crate>();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->weightInAwake, 12);
}

}  // namespace
}  // namespace core_test
