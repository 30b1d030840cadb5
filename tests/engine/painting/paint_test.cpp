// Paint on an object's mask: a sphere brush in world metres, wiping, coverage by surface area, the
// changed rectangle the renderer uploads, and a fill meter over several counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/ui/graphic.h"
#include "painting_fixture.h"

namespace {

using namespace engine;
using painting_test::PaintingFixture;

const Vector4 kRed{1, 0, 0, 1};
const Vector4 kBlue{0, 0, 1, 1};

class Paint : public PaintingFixture {};

TEST_F(Paint, ABrushOverHalfOfAFlatQuadCoversHalfAndAWipeTakesItAllAway) {
  // 2 x 2 m on the ground; a huge sphere whose surface runs along x = 0 over the quad (it bulges
  // by at most 0.005 m there) paints the x < 0 half.
  PaintableMesh* quad = AddPaintable("Quad", MeshBuilder::Plane(2, 2));
  EXPECT_NEAR(quad->countedArea(), 4.0, 1e-4);
  EXPECT_GT(quad->PaintSphere({-100, 0, 0}, 100, kRed), 0);
  EXPECT_NEAR(quad->coverage(), 0.5f, 0.02f);
  EXPECT_NEAR(quad->paintedArea(), 2.0, 0.08);

  quad->TakeDirtyRect();
  quad->Clear();
  EXPECT_EQ(quad->coverage(), 0.f);
  EXPECT_EQ(quad->paintedArea(), 0.0);
  EXPECT_TRUE(std::all_of(quad->mask().begin(), quad->mask().end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(quad->dirtyRect(), (PaintRect{0, 0, 128, 128})) << "the whole mask goes up again";
}

TEST_F(Paint, ABrushThatMissesPaintsNothing) {
  PaintableMesh* quad = AddPaintable("Quad", MeshBuilder::Plane(2, 2));
  quad->TakeDirtyRect();
  const uint64_t version = quad->maskVersion();
  // Just above the surface, beside it, and a brush of no size at its centre.
  EXPECT_EQ(quad->PaintSphere({0, 0.31f, 0}, 0.3f, kRed), 0);
  EXPECT_EQ(quad->PaintSphere({1.35f, 0, 0}, 0.3f, kRed), 0);
  EXPECT_EQ(quad->PaintSphere({0, 0, 0}, 0, kRed), 0);
  EXPECT_EQ(quad->coverage(), 0.f);
  EXPECT_TRUE(quad->dirtyRect().empty());
  EXPECT_EQ(quad->maskVersion(), version);
}

TEST_F(Paint, TheBrushMeasuresInWorldMetresWhereverTheObjectIsAndHowEverItIsScaled) {
  // A disc of radius 0.5 m on a 2 x 2 m plane moved, turned and stretched to 4 x 2 m: pi / 4 of 8.
  PaintableMesh* quad = AddPaintable("Quad", MeshBuilder::Plane(2, 2), {10, 0, 5}, 256);
  Transform& t = quad->transform();
  t.SetRotation(Euler(0, 90, 0));
  t.SetLocalScale({2, 1, 1});
  const Vector3 worldCentre = t.TransformPoint({0.2f, 0, 0.1f});
  quad->PaintSphere(worldCentre, 0.5f, kRed);
  EXPECT_NEAR(quad->coverage(), 3.14159f * 0.25f / 8.f, 0.006f);
  EXPECT_EQ(quad->PaintSphere({0.2f, 0, 0.1f}, 0.5f, kRed), 0) << "the mesh-space point is nowhere near";
}

TEST_F(Paint, CoverageIsBySurfaceSoALargePanelCountsMoreThanASmallOne) {
  // One mesh of a 3 x 3 and a 1 x 1 panel side by side; painting either one whole.
  auto twoPanels = [] {
    MeshPtr big = MeshBuilder::Plane(3, 3), small = MeshBuilder::Plane(1, 1);
    auto m = std::make_shared<Mesh>(*big);
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    for (const Vector3& p : small->positions) m->positions.push_back(p + Vector3(5, 0, 0));
    m->normals.insert(m->normals.end(), small->normals.begin(), small->normals.end());
    m->colors.insert(m->colors.end(), small->colors.begin(), small->colors.end());
    m->uvs.insert(m->uvs.end(), small->uvs.begin(), small->uvs.end());
    for (uint32_t i : small->indices) m->indices.push_back(base + i);
    m->MarkChanged();
    return m;
  };
  struct Case {
    const char* name;
    std::vector<Vector3> strokes;  // 2 m spheres
    float expected;
  } cases[] = {
      {"small panel", {{5, 0, 0}}, 0.1f},
      {"big panel", {{0, 0, 0}}, 0.9f},
      {"both", {{0, 0, 0}, {5, 0, 0}}, 1.f},
      {"neither", {}, 0.f},
  };
  for (const Case& c : cases) {
    PaintableMesh* p = AddPaintable(c.name, twoPanels());
    for (const Vector3& s : c.strokes) p->PaintSphere(s, 2.2f, kRed);
    EXPECT_NEAR(p->coverage(), c.expected, 1e-4f) << c.name;
  }
}

TEST_F(Paint, OnlyChangedTexelsAreMarkedForUploadAndRepaintingTheSameColourChangesNothing) {
  PaintableMesh* quad = AddPaintable("Quad", MeshBuilder::Plane(2, 2));
  EXPECT_EQ(quad->TakeDirtyRect(), (PaintRect{0, 0, 128, 128})) << "a new mask goes up whole";
  EXPECT_TRUE(quad->dirtyRect().empty());

  auto changedBox = [&](const std::vector<uint8_t>& before) {
    PaintRect r;
    for (size_t i = 0; i < before.size(); i += 4)
      if (!std::equal(before.begin() + long(i), before.begin() + long(i) + 4, quad->mask().begin() + long(i)))
        r.Add(static_cast<int>(i / 4 % 128), static_cast<int>(i / 4 / 128));
    return r;
  };
  std::vector<uint8_t> before = quad->mask();
  quad->PaintSphere({0.5f, 0, 0.5f}, 0.2f, kRed);
  const PaintRect first = changedBox(before);
  EXPECT_FALSE(first.empty());
  EXPECT_LT(first.width(), 40) << "a 0.4 m brush on a 2 m quad touches about a fifth of the mask";
  EXPECT_EQ(quad->TakeDirtyRect(), first);

  const double painted = quad->paintedArea();
  EXPECT_EQ(quad->PaintSphere({0.5f, 0, 0.5f}, 0.2f, kRed), 0);
  EXPECT_TRUE(quad->dirtyRect().empty());

  // Another colour over the same place: the texels change, the painted area does not.
  before = quad->mask();
  EXPECT_GT(quad->PaintSphere({0.5f, 0, 0.5f}, 0.2f, kBlue), 0);
  EXPECT_EQ(quad->dirtyRect(), changedBox(before));
  EXPECT_EQ(quad->paintedArea(), painted);
  // The paint is the brush's colour, fully opaque.
  const size_t t = (static_cast<size_t>(first.y0 + first.height() / 2) * 128 + first.x0 + first.width() / 2) * 4;
  EXPECT_EQ((std::vector<uint8_t>(quad->mask().begin() + long(t), quad->mask().begin() + long(t) + 4)),
            (std::vector<uint8_t>{0, 0, 255, 255}));
}

// A run of strokes on a car body, moved, turned and stretched, lays exactly what testing every covered
// texel against the sphere would lay, in the same order: the same mask bytes, the same painted area to
// the last bit and the same count of changed texels. Brushes of many sizes, a few colours again and
// again (so strokes meet paint of their own colour whole and in part), a wipe half-way.
TEST_F(Paint, StrokesLayWhatATexelByTexelTestLays) {
  PaintableMesh* body = AddPaintable("Body", MeshBuilder::CarBody(), {3, 0.5f, -2}, 128, {0});
  Transform& t = body->transform();
  t.SetRotation(Euler(10, 35, -5));
  t.SetLocalScale({1.3f, 0.8f, 1.1f});
  const PaintLayout& layout = *body->layout;
  std::vector<uint8_t> mask = body->mask();
  double area = 0;
  auto reference = [&](const Vector3& worldCentre, float radius, const Vector4& colour) {
    const Matrix4 toWorld = t.localToWorldMatrix();
    const Vector3 centre = Vector3(glm::inverse(toWorld) * Vector4(worldCentre, 1));
    const glm::mat3 linear(toWorld);
    const uint8_t rgba[4] = {static_cast<uint8_t>(std::lround(colour.r * 255)),
                             static_cast<uint8_t>(std::lround(colour.g * 255)),
                             static_cast<uint8_t>(std::lround(colour.b * 255)), 255};
    int changed = 0;
    for (size_t i = 0; i < layout.texelCount(); ++i) {
      const Vector3 w = linear * (layout.position(i) - centre);
      uint8_t* p = mask.data() + static_cast<size_t>(layout.texel(i)) * 4;
      if (glm::dot(w, w) > radius * radius || std::equal(rgba, rgba + 4, p)) continue;
      if (p[3] == 0) area += layout.area(i);
      std::copy(rgba, rgba + 4, p);
      for (uint32_t b : layout.border(i)) std::copy(rgba, rgba + 4, mask.data() + static_cast<size_t>(b) * 4);
      ++changed;
    }
    return changed;
  };
  const Vector4 colours[] = {kRed, kBlue, {0.2f, 0.8f, 0.3f, 1}};
  RandomStream random;
  random.Seed(17);
  int changedAtAll = 0;
  for (int stroke = 0; stroke < 60; ++stroke) {
    if (stroke == 30) {
      body->Clear();
      std::fill(mask.begin(), mask.end(), 0);
      area = 0;
    }
    // Centres on the surface and off it, in every part of the body.
    const size_t at = static_cast<size_t>(random.Range(0, static_cast<int>(layout.texelCount())));
    const Vector3 centre = t.TransformPoint(layout.position(at)) + Vector3(random.Range(-0.2f, 0.2f), random.Range(-0.2f, 0.2f), 0);
    const float radius = random.Range(0.05f, 1.2f);
    const Vector4& colour = colours[stroke % 5 < 3 ? 0 : stroke % 5 - 2];
    const int expected = reference(centre, radius, colour);
    ASSERT_EQ(body->PaintSphere(centre, radius, colour), expected) << "stroke " << stroke;
    ASSERT_TRUE(body->mask() == mask) << "stroke " << stroke;
    ASSERT_EQ(body->paintedArea(), area) << "stroke " << stroke;
    changedAtAll += expected > 0;
  }
  EXPECT_GT(changedAtAll, 30) << "most strokes lay paint";
}

TEST_F(Paint, WithoutAMeshThereIsNothingToPaintAndItIsSaidOnce) {
  MemoryLogSink log;
  AddLogSink(&log);
  GameObject* go = engine.CreateGameObject("Empty");
  auto* p = go->AddComponent<PaintableMesh>();
  EXPECT_FALSE(p->Prepare());
  EXPECT_EQ(p->PaintSphere({0, 0, 0}, 1, kRed), 0);
  EXPECT_EQ(p->coverage(), 0.f);
  RemoveLogSink(&log);
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "PaintableMesh on Empty: no mesh that can take paint"), 1);
}

TEST_F(Paint, AnUnwrappedMeshReplacesTheRenderersOwnAndASharedLayoutIsUsedAsGiven) {
  MeshPtr box = MeshBuilder::Box();
  PaintableMesh* a = AddPaintable("A", box);
  MeshRenderer* ra = a->renderer();
  EXPECT_NE(ra->mesh, box);
  EXPECT_EQ(ra->mesh, a->layout->mesh());
  EXPECT_EQ(ra->mesh->uv2.size(), ra->mesh->vertexCount());

  GameObject* go = engine.CreateGameObject("B");
  go->AddComponent<MeshRenderer>(box, nullptr);
  auto* b = go->AddComponent<PaintableMesh>();
  b->layout = a->layout;
  ASSERT_TRUE(b->Prepare());
  EXPECT_EQ(b->renderer()->mesh, a->layout->mesh());
  b->PaintSphere({0, 0, 0}, 5, kRed);
  EXPECT_NEAR(b->coverage(), 1.f, 1e-5f);
  EXPECT_EQ(a->coverage(), 0.f) << "each object keeps its own paint";
}

TEST_F(Paint, AFillMeterWeighsItsCountersByAreaAndShowsTheValueOnItsImage) {
  PaintableMesh* big = AddPaintable("Big", MeshBuilder::Plane(3, 3));
  PaintableMesh* small = AddPaintable("Small", MeshBuilder::Plane(1, 1), {10, 0, 0});
  auto* bigCounter = big->gameObject()->AddComponent<ChannelCounter>();
  GameObject* counterObject = engine.CreateGameObject("SmallCounter");
  auto* smallCounter = counterObject->AddComponent<ChannelCounter>();
  smallCounter->paintable = small;

  GameObject* meterObject = engine.CreateGameObject("Meter");
  auto* meter = meterObject->AddComponent<FillMeter>();
  auto* image = meterObject->AddComponent<Image>();
  image->type = ImageType::Filled;
  meter->image = image;
  EXPECT_EQ(meter->value(), 0.f) << "no counters";
  meter->counters = {bigCounter, smallCounter};
  EXPECT_EQ(meter->value(), 0.f);

  small->PaintSphere({10, 0, 0}, 2, kRed);
  EXPECT_NEAR(smallCounter->coverage(), 1.f, 1e-5f);
  EXPECT_NEAR(bigCounter->coverage(), 0.f, 1e-5f);
  EXPECT_NEAR(meter->value(), 0.1f, 1e-4f);
  engine.Tick(1 / 60.f);
  EXPECT_NEAR(image->fillAmount(), 0.1f, 1e-4f);
  meter->fullAt = 0.2f;  // a meter that reads full at a fifth
  engine.Tick(1 / 60.f);
  EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-4f);
  meter->fullAt = 0.05f;
  engine.Tick(1 / 60.f);
  EXPECT_EQ(image->fillAmount(), 1.f) << "never past full";
  meter->fullAt = 1;

  big->PaintSphere({0, 0, 0}, 3, kRed);
  EXPECT_NEAR(meter->value(), 1.f, 1e-4f);
  meter->counters = {smallCounter};
  small->Clear();
  EXPECT_EQ(meter->value(), 0.f) << "only what the list names is counted";

  // A counter whose paintable is gone reads 0 and weighs nothing.
  meter->counters = {bigCounter, smallCounter};
  engine.Destroy(small->gameObject());
  engine.Tick(1 / 60.f);
  EXPECT_EQ(smallCounter->coverage(), 0.f);
  EXPECT_NEAR(meter->value(), 1.f, 1e-4f);
}

}  // namespace
