// Blend shapes: weighted deltas on a shared mesh, weights held by each renderer.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_counter.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"

namespace {

using namespace engine;

// A unit box whose top can be pressed down ("Squash") and pushed forward ("Lean").
MeshPtr PressableBox() {
  MeshPtr m = MeshBuilder::Box({1, 1, 1});
  BlendShape squash{"Squash", {}, {}}, lean{"Lean", {}, {}};
  // The box is centred on the origin, so p.y > 0 picks the top vertices. Full squash takes them
  // from y = 0.5 to -0.3, still above the bottom at -0.5.
  for (const Vector3& p : m->positions) {
    squash.deltaPositions.push_back(p.y > 0 ? Vector3(0, -0.8f, 0) : Vector3(0));
    lean.deltaPositions.push_back(p.y > 0 ? Vector3(0, 0, 1) : Vector3(0));
  }
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
  // compile in a function that returns one.
  EXPECT_TRUE(m->AddBlendShape(std::move(squash)));
  EXPECT_TRUE(m->AddBlendShape(std::move(lean)));
  return m;
}

float TopY(const std::vector<Vector3>& positions) {
  float y = -1e9f;
  for (const Vector3& p : positions) y = std::max(y, p.y);
  return y;
}

// Expected results are linear in the clamped weights: topY = 0.5 - 0.8 * w0 / 100 and topZShift =
// w1 / 100. Weights {25, 50} give 0.3 and 0.5.
struct WeightCase {
  std::vector<float> weights;
  float topY;
  float topZShift;  // of the top front corner
};

TEST(BlendShapes, PositionsFollowTheWeightsOfEveryShape) {
  MeshPtr m = PressableBox();
  const WeightCase cases[] = {
      {{}, 0.5f, 0},                // no weights: the base mesh
      {{0, 0}, 0.5f, 0},
      {{100}, -0.3f, 0},            // the missing second weight reads 0
      {{50, 0}, 0.1f, 0},
      {{150, 0}, -0.3f, 0},         // clamped to 100
      {{-50, 0}, 0.5f, 0},          // clamped to 0
      {{100, 100}, -0.3f, 1},       // shapes add up
      {{25, 50}, 0.3f, 0.5f},
  };
  // Shared by all the cases, so the size checks also catch an evaluation that appends to the last
  // result instead of replacing it.
  std::vector<Vector3> pos, nrm;
  for (const WeightCase& c : cases) {
    m->EvaluateBlendShapes(c.weights, pos, nrm);
    ASSERT_EQ(pos.size(), m->vertexCount());
    ASSERT_EQ(nrm.size(), m->vertexCount());
    EXPECT_NEAR(TopY(pos), c.topY, 1e-5f) << "weights " << ::testing::PrintToString(c.weights);
    for (size_t v = 0; v < pos.size(); ++v) {
      const Vector3& base = m->positions[v];
      if (base.y < 0) EXPECT_EQ(pos[v], base) << "bottom vertices never move";
      else EXPECT_NEAR(pos[v].z - base.z, c.topZShift, 1e-5f);
    }
  }
}

TEST(BlendShapes, NormalsAreRecomputedFromTheBlendedSurfaceUnlessTheShapeCarriesThem) {
  MeshPtr m = PressableBox();
  std::vector<Vector3> pos, nrm;
  m->EvaluateBlendShapes(std::vector<float>{0, 0}, pos, nrm);
  EXPECT_EQ(nrm, m->normals);

  // Leaning the top forward by a full box height tilts the front face by 45 degrees.
  m->EvaluateBlendShapes(std::vector<float>{0, 100}, pos, nrm);
  // Counts the matches, so the test cannot pass by finding no front vertex at all.
  int tilted = 0;
  for (size_t v = 0; v < pos.size(); ++v) {
    if (m->normals[v] != Vector3(0, 0, 1)) continue;
    // The front face now rises along (0, 1, 1), so its outward normal is (0, -1, 1) / sqrt(2).
    EXPECT_NEAR(nrm[v].y, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(nrm[v].z, std::sqrt(0.5f), 1e-4f);
    ++tilted;
  }
  EXPECT_EQ(tilted, 4);

  // A shape with its own normal deltas uses them.
  MeshPtr tinted = MeshBuilder::Box();
  // The position deltas are zero, so normals recomputed from the surface would come out unturned.
  // The delta is 2 long because a length of 1 would cancel the (-1, 0, 0) normals to zero, which
  // has no direction.
  BlendShape turn{"Turn", std::vector<Vector3>(tinted->vertexCount(), Vector3(0)),
                  std::vector<Vector3>(tinted->vertexCount(), Vector3(2, 0, 0))};
  ASSERT_TRUE(tinted->AddBlendShape(std::move(turn)));
  tinted->EvaluateBlendShapes(std::vector<float>{100}, pos, nrm);
  for (size_t v = 0; v < nrm.size(); ++v) {
    EXPECT_NEAR(glm::length(nrm[v]), 1, 1e-5f);
    EXPECT_EQ(nrm[v], Normalized(tinted->normals[v] + Vector3(2, 0, 0)));
  }
}

TEST(BlendShapes, BoundsCoverEveryReachableShape) {
  MeshPtr m = PressableBox();
  // Lean pushes the top to z = 1.5; squash can only lower the top, which the base already covers.
  EXPECT_NEAR(m->bounds().max().z, 1.5f, 1e-5f);
  EXPECT_NEAR(m->bounds().min().z, -0.5f, 1e-5f);
  EXPECT_NEAR(m->bounds().max().y, 0.5f, 1e-5f);
  BlendShape grow{"Grow", std::vector<Vector3>(m->vertexCount(), Vector3(0, 2, 0)), {}};
  ASSERT_TRUE(m->AddBlendShape(std::move(grow)));
  EXPECT_NEAR(m->bounds().max().y, 2.5f, 1e-5f);
  EXPECT_NEAR(m->bounds().min().y, -0.5f, 1e-5f);  // the bottom never moves down
}

TEST(BlendShapes, ShapesThatDoNotFitTheMeshAreRefused) {
  MeshPtr m = MeshBuilder::Box();
  const uint64_t version = m->version();
  // Deltas must match the vertex count one for one. Normal deltas may be left empty, as in "Fits"
  // below, but a partial list is refused.
  EXPECT_FALSE(m->AddBlendShape({"Short", std::vector<Vector3>(3), {}}));
  EXPECT_FALSE(m->AddBlendShape({"BadNormals", std::vector<Vector3>(m->vertexCount()), std::vector<Vector3>(2)}));
  EXPECT_EQ(m->blendShapeCount(), 0);
  EXPECT_EQ(m->version(), version);
  EXPECT_TRUE(m->AddBlendShape({"Fits", std::vector<Vector3>(m->vertexCount()), {}}));
  EXPECT_EQ(m->GetBlendShapeIndex("Fits"), 0);
  EXPECT_EQ(m->GetBlendShapeIndex("Missing"), -1);
  EXPECT_GT(m->version(), version);
}

TEST(BlendShapes, RendererWeightsClampAndCountOnlyRealChanges) {
  MeshRenderer r;
  EXPECT_EQ(r.GetBlendShapeWeight(3), 0);
  // Must not bump the version or grow the list, since the weight read back stays the same.
  r.SetBlendShapeWeight(3, 0);  // reads 0 already
  EXPECT_EQ(r.blendShapeVersion(), 0u);
  EXPECT_TRUE(r.blendShapeWeights().empty());
  r.SetBlendShapeWeight(1, 250);
  EXPECT_EQ(r.GetBlendShapeWeight(1), 100);
  EXPECT_EQ(r.GetBlendShapeWeight(0), 0);
  const uint64_t v = r.blendShapeVersion();
  EXPECT_GT(v, 0u);
  // The 250 was stored as 100, so this changes nothing. The -4 below clamps to 0, which does
  // differ from 100 and counts.
  r.SetBlendShapeWeight(1, 100);
  EXPECT_EQ(r.blendShapeVersion(), v);
  r.SetBlendShapeWeight(1, -4);
  EXPECT_EQ(r.GetBlendShapeWeight(1), 0);
  EXPECT_GT(r.blendShapeVersion(), v);
  // A negative index is ignored; the list keeps the two entries that setting index 1 gave it.
  r.SetBlendShapeWeight(-1, 50);
  EXPECT_EQ(r.blendShapeWeights().size(), 2u);
}

TEST(BlendShapes, EvaluationReusesItsBuffers) {
  MeshPtr m = PressableBox();
  std::vector<Vector3> pos, nrm;
  const std::vector<float> weights{30, 60};
  // The first call grows pos and nrm to size, so it has to run before counting starts. The weights
  // are built beforehand too, as a vector made inside the loop would be counted.
  m->EvaluateBlendShapes(weights, pos, nrm);
  render_test::StartCountingAllocations();
  for (int i = 0; i < 100; ++i) m->EvaluateBlendShapes(weights, pos, nrm);
  EXPECT_EQ(render_test::StopCountingAllocations(), 0);
}

}  // namespace
