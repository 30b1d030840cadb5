// Painting by touch: the pointer's ray from the main camera paints the nearest paintable mesh while
// the pointer is held, strokes have no gaps, UI presses and a disabled painter paint nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "painting_fixture.h"
#include "support/allocation_counter.h"

namespace {

using namespace engine;
using painting_test::PaintingFixture;

constexpr float kRadius = 0.3f;
constexpr float kDisc = 3.14159265f * kRadius * kRadius;

class ScreenPainting : public PaintingFixture {
 protected:
  ScreenPainting() {
    camera = AddTopCamera(5);
    ground = AddPaintable("Ground", MeshBuilder::Plane(4, 4), {0, 0, 0}, 256);
    GameObject* go = engine.CreateGameObject("Painter");
    brush = go->AddComponent<PaintBrush>();
    brush->radius = kRadius;
    painter = go->AddComponent<ScreenPainter>();
  }

  // Where a screen point's ray meets the ground plane.
  Vector3 OnGround(Vector2 screen) const {
    Vector3 o, d;
    camera->ScreenPointToRay(screen, o, d);
    return o + d * (-o.y / d.y);
  }
  // Covered share of the 16 m2 ground.
  float Share(float area) const { return area / 16.f; }

  Camera* camera;
  PaintableMesh* ground;
  PaintBrush* brush;
  ScreenPainter* painter;
};

TEST_F(ScreenPainting, AHeldPointerPaintsADiscWhereItsRayMeetsTheMesh) {
  const Vector2 p = ScreenCenter() + Vector2(100, 200);
  Frame(true, p);
  EXPECT_TRUE(painter->hitThisFrame());
  EXPECT_NEAR(ground->coverage(), Share(kDisc), Share(kDisc) * 0.08f);
  // The paint is where the ray met the ground: a brush there adds nothing, one elsewhere does.
  EXPECT_EQ(ground->PaintSphere(OnGround(p), kRadius * 0.9f, brush->color), 0);
  EXPECT_GT(ground->PaintSphere(OnGround(p) + Vector3(1, 0, 0), kRadius, brush->color), 0);
}

TEST_F(ScreenPainting, AFastDragLeavesAStrokeWithoutGapsAndALiftEndsIt) {
  const Vector2 a = ScreenCenter() - Vector2(0, 600), b = ScreenCenter() + Vector2(0, 600);
  Frame(true, a);
  Frame(true, b);  // 1200 pixels in one frame
  const float length = Distance(OnGround(a), OnGround(b));
  ASSERT_GT(length, 4 * kRadius) << "the two ends are far apart";
  const float stroke = Share(length * 2 * kRadius + kDisc);
  EXPECT_NEAR(ground->coverage(), stroke, stroke * 0.08f);

  // Lifted, then pressed again to one side: a new disc, not a line back to the old stroke.
  Frame(false, b);
  EXPECT_FALSE(painter->hitThisFrame());
  const Vector2 c = ScreenCenter() + Vector2(400, 0);
  Frame(true, c);
  EXPECT_NEAR(ground->coverage(), stroke + Share(kDisc), stroke * 0.08f);
}

TEST_F(ScreenPainting, NothingIsPaintedWhereTheRayMissesWhenDisabledOrWhenThePressBeganOnUI) {
  // Off the ground at the top of the screen.
  Frame(true, {540, 1900});
  EXPECT_FALSE(painter->hitThisFrame());
  Frame(false, {540, 1900});

  painter->SetEnabled(false);
  Frame(true, ScreenCenter());
  Frame(false, ScreenCenter());
  painter->SetEnabled(true);

  Canvas* canvas = CreateCanvas(engine, "Canvas");
  GameObject* button = CreateUIObject(engine, "Card", &canvas->transform());
  button->GetComponent<RectTransform>()->PlaceAt({0.5f, 0.5f}, {300, 300});
  button->AddComponent<Image>();
  button->AddComponent<Button>();
  Frame(true, ScreenCenter());
  Frame(true, ScreenCenter() + Vector2(0, 400));  // dragged off the card onto the ground
  Frame(false, ScreenCenter() + Vector2(0, 400));
  EXPECT_EQ(ground->coverage(), 0.f);

  // The same press off the card paints.
  Frame(true, ScreenCenter() + Vector2(0, 400));
  EXPECT_GT(ground->coverage(), 0.f);
}

TEST_F(ScreenPainting, OnlyTheNearestMeshUnderItsRootTakesThePaint) {
  // A board floating between the camera and the ground covers the centre of the screen.
  PaintableMesh* board = AddPaintable("Board", MeshBuilder::Plane(1, 1), {0, 1, 0});
  Frame(true, ScreenCenter());
  Frame(false, ScreenCenter());
  EXPECT_GT(board->coverage(), 0.f);
  EXPECT_EQ(ground->coverage(), 0.f);

  // With a root, meshes outside it are not even considered: the ray passes the board.
  painter->root = ground->gameObject();
  board->Clear();
  Frame(true, ScreenCenter());
  Frame(false, ScreenCenter());
  EXPECT_EQ(board->coverage(), 0.f);
  EXPECT_NEAR(ground->coverage(), Share(kDisc), Share(kDisc) * 0.08f);

  // A root that is gone paints nothing rather than everything.
  GameObject* gone = engine.CreateGameObject("Gone");
  painter->root = gone;
  engine.Destroy(gone);
  Frame(false, ScreenCenter());
  ground->Clear();
  Frame(true, ScreenCenter());
  EXPECT_EQ(ground->coverage(), 0.f);
  EXPECT_EQ(board->coverage(), 0.f);
}

TEST_F(ScreenPainting, AClearerWipesWhatIsUnderItsRootOrEverything) {
  PaintableMesh* other = AddPaintable("Other", MeshBuilder::Plane(1, 1), {10, 0, 0});
  ground->PaintSphere({0, 0, 0}, 1, brush->color);
  other->PaintSphere({10, 0, 0}, 1, brush->color);
  auto* clearer = painter->gameObject()->AddComponent<PaintClearer>();
  clearer->root = other->gameObject();
  clearer->ClearAll();
  EXPECT_EQ(other->coverage(), 0.f);
  EXPECT_GT(ground->coverage(), 0.f);
  clearer->root = nullptr;
  clearer->ClearAll();
  EXPECT_EQ(ground->coverage(), 0.f);
}

TEST_F(ScreenPainting, AMovedOrTurnedMeshIsPaintedWhereItIsNow) {
  // The ground slid 1 m along x and turned: the centre of the screen now meets its local (-1, 0, 0).
  ground->transform().SetPosition({1, 0, 0});
  ground->transform().SetRotation(Euler(0, 180, 0));
  Frame(true, ScreenCenter());
  EXPECT_GT(ground->coverage(), 0.f);
  const Vector3 local = ground->transform().InverseTransformPoint(OnGround(ScreenCenter()));
  EXPECT_NEAR(local.x, 1.f, 1e-3f);
  EXPECT_EQ(ground->PaintSphere(OnGround(ScreenCenter()), kRadius * 0.9f, brush->color), 0) << "painted there already";
}

TEST_F(ScreenPainting, AStrokeAfterItsFirstFrameTakesNoHeapMemory) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "allocation counting is off under the sanitizers";
  Frame(true, ScreenCenter());
  test_support::CountAllocations count;
  for (int i = 0; i < 120; ++i) {
    brush->color = i % 2 ? Vector4(1, 0, 0, 1) : Vector4(0, 1, 0, 1);
    Frame(true, ScreenCenter() + Vector2(static_cast<float>(i % 40) * 10 - 200, static_cast<float>(i % 7) * 30));
  }
  EXPECT_EQ(count.count(), 0);
  EXPECT_GT(ground->coverage(), Share(kDisc) * 4) << "the frames painted";
}

}  // namespace
