// Whether a renderer is in the main camera's view is known to the game at the end of every frame,
// with or without a window.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"

namespace {

using namespace engine;

// A camera at the origin looking along +z: 60 degrees high, a square screen, far plane at 100.
class Visibility : public ::testing::Test {
 protected:
  Visibility() {
    Screen::SetSize(1000, 1000);
    GameObject* cam = engine.CreateGameObject("Camera");
    camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 60;
    camera->farClipPlane = 100;
  }
  ~Visibility() override { Screen::SetSize(540, 960); }

  MeshRenderer* AddBox(const Vector3& position, const Vector3& size = {1, 1, 1}) {
    GameObject* go = engine.CreateGameObject("Box");
    go->transform().SetPosition(position);
    return go->AddComponent<MeshRenderer>(MeshBuilder::Box(size), nullptr);
  }
  void Frame() { engine.Tick(1 / 60.f); }

  Engine engine;
  Camera* camera = nullptr;
};

struct PlaceCase {
  const char* name;
  Vector3 position;
  Vector3 size;
  bool visible;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }


class Placement : public Visibility, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(Placement, MatchesTheCameraFrustum) {
  const PlaceCase& c = GetParam();
  MeshRenderer* r = AddBox(c.position, c.size);
  EXPECT_FALSE(r->isVisible()) << "nothing is known before the first frame ends";
  Frame();
  EXPECT_EQ(r->isVisible(), c.visible) << c.name;
}

// At distance 10 the view reaches tan(30°) * 10 = 5.77 to each side.
INSTANTIATE_TEST_SUITE_P(
    Frustum, Placement,
    ::testing::Values(PlaceCase{"ahead", {0, 0, 10}, {1, 1, 1}, true}, PlaceCase{"behind", {0, 0, -10}, {1, 1, 1}, false},
                      PlaceCase{"far right", {8, 0, 10}, {1, 1, 1}, false},
                      PlaceCase{"straddling the right edge", {6.1f, 0, 10}, {1, 1, 1}, true},
                      PlaceCase{"above", {0, 7, 10}, {1, 1, 1}, false},
                      PlaceCase{"below, reaching in", {0, -7, 10}, {1, 3, 1}, true},
                      PlaceCase{"beyond the far plane", {0, 0, 101}, {1, 1, 1}, false},
                      PlaceCase{"across the near plane", {0, 0, 0}, {1, 1, 1}, true},
                      PlaceCase{"around the camera", {0, 0, 0}, {50, 50, 50}, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(Visibility, FollowsMovesTurnsAndTheScreenAspectAtTheNextFrameEnd) {
  MeshRenderer* r = AddBox({0, 0, -10});
  Frame();
  EXPECT_FALSE(r->isVisible());
  camera->transform().SetEulerAngles({0, 180, 0});  // now looking along -z
  EXPECT_FALSE(r->isVisible()) << "changes show at the end of the frame";
  Frame();
  EXPECT_TRUE(r->isVisible());

  r->transform().SetPosition({-9, 0, -10});  // left of a square view...
  Frame();
  EXPECT_FALSE(r->isVisible());
  Screen::SetSize(2000, 1000);  // ...but inside a wide one (11.5 to each side)
  Frame();
  EXPECT_TRUE(r->isVisible());
}

TEST_F(Visibility, ParentScaleAndRotationCountInTheWorldBounds) {
  GameObject* parent = engine.CreateGameObject("Parent");
  parent->transform().SetPosition({0, 0, 20});
  MeshRenderer* r = AddBox({0, 0, 0}, {1, 1, 1});
  r->transform().SetParent(&parent->transform(), false);
  r->transform().SetLocalPosition({30, 0, 0});  // far to the right of the view
  Frame();
  EXPECT_FALSE(r->isVisible());
  parent->transform().SetEulerAngles({0, -90, 0});  // swings the child behind or ahead of the camera
  Frame();
  EXPECT_EQ(r->isVisible(), r->worldBounds().center.z > 0);
  EXPECT_NEAR(std::fabs(r->worldBounds().center.z - 20), 30, 1e-3f);
  parent->transform().SetEulerAngles({0, 0, 0});
  parent->transform().SetLocalScale({0.1f, 1, 1});  // pulls the child to x = 3
  Frame();
  EXPECT_TRUE(r->isVisible());
  EXPECT_NEAR(r->worldBounds().extents.x, 0.05f, 1e-5f);
}

TEST_F(Visibility, OnlyEnabledRenderersOfThisEngineWithAMainCameraAreVisible) {
  MeshRenderer* a = AddBox({0, 0, 10});
  MeshRenderer* b = AddBox({1, 0, 10});
  Frame();
  ASSERT_TRUE(a->isVisible());
  ASSERT_TRUE(b->isVisible());
  RenderScene* scene = RenderScene::Find(engine);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->renderers(), (std::vector<MeshRenderer*>{a, b}));

  a->SetEnabled(false);
  EXPECT_FALSE(a->isVisible());
  b->gameObject()->SetActive(false);
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(scene->renderers().empty());
  a->SetEnabled(true);
  Frame();
  EXPECT_TRUE(a->isVisible());

  camera->SetEnabled(false);  // no main camera: nothing is seen
  Frame();
  EXPECT_FALSE(a->isVisible());
  camera->SetEnabled(true);
  a->mesh.reset();  // nothing to draw
  Frame();
  EXPECT_FALSE(a->isVisible());
}

// World poses and bounds are kept between frames while nothing under them changes; each case changes
// one thing about a renderer that stood still, in view or out of it, for a few frames, and the next
// frame end must show the change as if nothing had been kept.
struct Held {
  MeshRenderer* r;
  Transform* parent;       // r's
  Transform* grandparent;  // parent's
  Transform* spare;        // an object far to the right
};
struct StaleCase {
  const char* name;
  bool visibleBefore;
  void (*change)(const Held&);
  bool visibleAfter;
  Vector3 centerAfter;
  Vector3 extentsAfter;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class KeptPose : public Visibility, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(KeptPose, IsRecomputedInTheFrameAfterAChange) {
  const StaleCase& c = GetParam();
  GameObject* spare = engine.CreateGameObject("Spare");
  spare->transform().SetPosition({40, 0, 10});
  GameObject* grandparent = engine.CreateGameObject("Grandparent");
  GameObject* parent = engine.CreateGameObject("Parent");
  parent->transform().SetParent(&grandparent->transform());
  MeshRenderer* r = AddBox({0, 0, 0});
  r->transform().SetParent(&parent->transform());
  r->transform().SetLocalPosition({0, 0, 10});
  grandparent->transform().SetPosition({c.visibleBefore ? 0.f : 30.f, 0, 0});
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(r->isVisible(), c.visibleBefore);

  c.change({r, &parent->transform(), &grandparent->transform(), &spare->transform()});
  EXPECT_EQ(r->isVisible(), c.visibleBefore) << "the answer holds until the frame ends";
  Frame();
  EXPECT_EQ(r->isVisible(), c.visibleAfter);
  EXPECT_NEAR(Distance(r->worldBounds().center, c.centerAfter), 0, 1e-4f);
  EXPECT_NEAR(Distance(r->worldBounds().extents, c.extentsAfter), 0, 1e-4f);
  const Vector3 origin(r->localToWorld() * Vector4(0, 0, 0, 1));
  EXPECT_NEAR(Distance(origin, r->transform().position()), 0, 1e-4f) << "the kept matrix is the drawn one";
  Frame();
  EXPECT_EQ(r->isVisible(), c.visibleAfter) << "and stays so while nothing changes";
}

constexpr Vector3 kUnitHalf{0.5f, 0.5f, 0.5f};
INSTANTIATE_TEST_SUITE_P(
    Changes, KeptPose,
    ::testing::Values(
        StaleCase{"GrandparentMovesItIntoView", false,
                  [](const Held& h) { h.grandparent->SetPosition({0, 0, 0}); }, true, {0, 0, 10}, kUnitHalf},
        StaleCase{"GrandparentTurnsItBehindTheCamera", true,
                  [](const Held& h) { h.grandparent->SetEulerAngles({0, 180, 0}); }, false, {0, 0, -10},
                  kUnitHalf},
        StaleCase{"ParentShrinksIt", true, [](const Held& h) { h.parent->SetLocalScale(kUnitHalf); }, true,
                  {0, 0, 5}, {0.25f, 0.25f, 0.25f}},
        StaleCase{"ReparentedOutOfView", true,
                  [](const Held& h) { h.r->transform().SetParent(h.spare, false); }, false, {40, 0, 20},
                  kUnitHalf},
        StaleCase{"MeshSwappedForOneReachingIntoView", false,
                  [](const Held& h) { h.r->mesh = MeshBuilder::Box({60, 1, 1}); }, true, {30, 0, 10},
                  {30, 0.5f, 0.5f}},
        StaleCase{"MeshSwappedWhereTheOldOneWas", true,
                  [](const Held& h) {
                    h.r->mesh.reset();  // the new mesh may well be built in the freed memory
                    h.r->mesh = MeshBuilder::Box({3, 3, 3});
                  },
                  true, {0, 0, 10}, {1.5f, 1.5f, 1.5f}},
        StaleCase{"MeshEditedInPlace", true,
                  [](const Held& h) {
                    for (Vector3& p : h.r->mesh->positions) p += Vector3(30, 0, 0);
                    h.r->mesh->MarkChanged();
                  },
                  false, {30, 0, 10}, kUnitHalf},
        StaleCase{"MeshRemoved", true, [](const Held& h) { h.r->mesh.reset(); }, false, {0, 0, 10},
                  {0, 0, 0}},
        StaleCase{"MovedWhileDisabledThenEnabled", false,
                  [](const Held& h) {
                    h.r->SetEnabled(false);
                    h.grandparent->SetPosition({0, 0, 0});
                    h.r->SetEnabled(true);
                  },
                  true, {0, 0, 10}, kUnitHalf},
        StaleCase{"ParentDeactivatedMovedAndReactivated", false,
                  [](const Held& h) {
                    h.parent->gameObject()->SetActive(false);
                    h.parent->SetLocalPosition({-30, 0, 0});
                    h.parent->gameObject()->SetActive(true);
                  },
                  true, {0, 0, 10}, kUnitHalf}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

TEST_F(Visibility, ARendererThatStandsStillIsTestedAgainstTheCameraOfEachFrame) {
  MeshRenderer* r = AddBox({0, 0, 10});
  Frame();
  ASSERT_TRUE(r->isVisible());
  camera->transform().SetEulerAngles({0, 90, 0});
  Frame();
  EXPECT_FALSE(r->isVisible());
  camera->transform().SetEulerAngles({0, 0, 0});
  Frame();
  EXPECT_TRUE(r->isVisible());
  camera->SetEnabled(false);
  Frame();
  EXPECT_FALSE(r->isVisible());
}

// A headless frame end works out only the renderers someone reads; the renderer's walk before drawing
// answers for all of them, and reads after it watch nothing.
TEST_F(Visibility, OnlyReadRenderersAreKeptAtTheFrameEndAndADrawnFrameAnswersForAll) {
  MeshRenderer* read = AddBox({0, 0, 10});
  MeshRenderer* unread = AddBox({30, 0, 10});  // out of view
  Frame();
  RenderScene* scene = RenderScene::Find(engine);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->watchedCount(), 0u);
  EXPECT_TRUE(read->isVisible()) << "a first read between frames answers for the last frame end";
  EXPECT_EQ(scene->watchedCount(), 1u);
  read->transform().SetPosition({30, 0, 10});
  EXPECT_TRUE(read->isVisible()) << "a watched renderer's answer holds until the frame ends";
  Frame();
  EXPECT_FALSE(read->isVisible());

  unread->transform().SetPosition({0, 0, 10});  // into view, never read
  scene->UpdateVisibility(camera);
  EXPECT_TRUE(unread->isVisible());
  EXPECT_NEAR(Distance(unread->worldBounds().center, Vector3(0, 0, 10)), 0, 1e-4f);
  EXPECT_EQ(scene->watchedCount(), 1u) << "reads after a full walk watch nothing";

  read->SetEnabled(false);
  EXPECT_EQ(scene->watchedCount(), 0u);
  read->transform().SetPosition({0, 0, 10});
  read->SetEnabled(true);
  EXPECT_EQ(scene->watchedCount(), 1u) << "watching survives a disable";
  EXPECT_FALSE(read->isVisible()) << "enabled after the frame ended: not known yet";
  Frame();
  EXPECT_TRUE(read->isVisible());
}

// Drawing() tells eye-only motion whether anyone looks: a drawn frame counts through the next tick and
// one catch-up tick after it, then lapses; a scene never drawn is never drawing.
TEST_F(Visibility, DrawingHoldsFromADrawnFrameThroughOneUndrawnTickThenLapses) {
  AddBox({0, 0, 10});
  Frame();
  EXPECT_FALSE(RenderScene::Drawing(engine)) << "never drawn";
  RenderScene::Of(engine).UpdateVisibility(camera);
  const bool expected[] = {true, true, false, false};
  for (bool e : expected) {
    EXPECT_EQ(RenderScene::Drawing(engine), e);
    Frame();
  }
  RenderScene::Of(engine).UpdateVisibility(camera);
  EXPECT_TRUE(RenderScene::Drawing(engine)) << "drawing again";
  Engine other;
  EXPECT_FALSE(RenderScene::Drawing(other)) << "another engine was not drawn";
}

// The view is taken at the frame end and tested only when a renderer is read: whatever moves between
// the frame end and that read (the camera, its lens, the screen, the renderer) shows only at the next
// frame end.
struct AfterEndCase {
  const char* name;
  void (*change)(Camera&, MeshRenderer&);
};
void PrintTo(const AfterEndCase& c, std::ostream* os) { *os << c.name; }

class ReadAfterTheFrameEnd : public Visibility, public ::testing::WithParamInterface<AfterEndCase> {};

TEST_P(ReadAfterTheFrameEnd, AnswersForTheViewOfTheFrameEnd) {
  MeshRenderer* r = AddBox({3, 0, 10});
  r->WatchVisibility();
  Frame();
  ASSERT_TRUE(r->isVisible());
  camera->transform().SetPosition({0, 0, -1});  // a new view at the next frame end, not yet tested
  Frame();
  GetParam().change(*camera, *r);
  EXPECT_TRUE(r->isVisible()) << "in view when the frame ended";
  EXPECT_TRUE(r->isVisible()) << "and read again";
  Frame();
  EXPECT_FALSE(r->isVisible()) << "the change shows at the next frame end";
  Frame();
  EXPECT_FALSE(r->isVisible()) << "and holds while nothing changes";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReadAfterTheFrameEnd,
    ::testing::Values(
        AfterEndCase{"CameraTurnsAway", [](Camera& c, MeshRenderer&) { c.transform().SetEulerAngles({0, 180, 0}); }},
        AfterEndCase{"CameraMovesPastIt", [](Camera& c, MeshRenderer&) { c.transform().SetPosition({0, 0, 20}); }},
        AfterEndCase{"LensNarrows", [](Camera& c, MeshRenderer&) { c.fieldOfView = 10; }},
        AfterEndCase{"FarPlaneComesIn", [](Camera& c, MeshRenderer&) { c.farClipPlane = 5; }},
        AfterEndCase{"ScreenNarrows", [](Camera&, MeshRenderer&) { Screen::SetSize(100, 1000); }},
        AfterEndCase{"CameraDisabled", [](Camera& c, MeshRenderer&) { c.SetEnabled(false); }},
        AfterEndCase{"RendererMovesOut", [](Camera&, MeshRenderer& r) { r.transform().SetPosition({30, 0, 10}); }},
        AfterEndCase{"MeshRemoved", [](Camera&, MeshRenderer& r) { r.mesh.reset(); }}),
    [](const ::testing::TestParamInfo<AfterEndCase>& info) { return std::string(info.param.name); });

// A still camera keeps its view; the view a renderer was tested against still holds when it comes back
// into the watched list only if nothing changed meanwhile.
TEST_F(Visibility, AStillCameraKeepsEveryAnswerAndAMovedOneRetestsStillRenderers) {
  MeshRenderer* near = AddBox({0, 0, 10});
  MeshRenderer* side = AddBox({8, 0, 10});
  near->WatchVisibility();
  side->WatchVisibility();
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_TRUE(near->isVisible());
    EXPECT_FALSE(side->isVisible());
  }
  camera->transform().SetEulerAngles({0, 40, 0});  // turns towards the side box, away from the near one
  Frame();
  EXPECT_FALSE(near->isVisible());
  EXPECT_TRUE(side->isVisible());
  side->SetEnabled(false);
  Frame();
  EXPECT_FALSE(side->isVisible()) << "off";
  side->SetEnabled(true);
  Frame();
  EXPECT_TRUE(side->isVisible()) << "tested again once back, under the same view";
  camera->transform().SetEulerAngles({0, 0, 0});
  Frame();
  EXPECT_TRUE(near->isVisible());
  EXPECT_FALSE(side->isVisible());
}

// Enabled in this frame and read before it ends: the last frame end did not see it.
TEST_F(Visibility, ARendererEnabledSinceTheFrameEndedReadsAsNotVisible) {
  Frame();
  MeshRenderer* r = AddBox({0, 0, 10});
  EXPECT_FALSE(r->isVisible());
  Frame();
  EXPECT_TRUE(r->isVisible());
}

TEST_F(Visibility, ASteadyFrameOfRenderersAndEffectsAllocatesNothing) {
  for (int i = 0; i < 200; ++i) AddBox({static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20) * 3 + 5});
  GameObject* fx = engine.CreateGameObject("Sparks");
  fx->AddComponent<ParticleSystem>()->rateOverTime = 50;
  for (int i = 0; i < 60; ++i) Frame();
  render_test::StartCountingAllocations();
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(render_test::StopCountingAllocations(), 0);
  int visible = 0;
  for (MeshRenderer* r : RenderScene::Find(engine)->renderers()) visible += r->isVisible();
  EXPECT_GT(visible, 0);
  EXPECT_LT(visible, 200);
}

}  // namespace
