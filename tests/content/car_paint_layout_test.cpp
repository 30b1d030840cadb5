// Every car of a model paints on the one layout of that model's body, made off the main thread; it is
// the layout the body would get made in place.
#include <gtest/gtest.h>

#include <iterator>

#include "content/cars_content.h"
#include "engine/core/engine.h"
#include "engine/painting/painting.h"
#include "engine/render/render.h"

namespace {

using namespace engine;

TEST(CarPaintLayout, EveryCarOfAModelSharesItsModelsLayoutAsMadeInPlace) {
  Engine e;
  content::RegisterCarPrefabs(e);
  const std::shared_ptr<const PaintLayout>* first[std::size(content::kCarTemplates)] = {};
  for (size_t id = 0; id < std::size(content::kCarTemplates); ++id) {
    SCOPED_TRACE(content::kCarTemplates[id]);
    GameObject* a = e.Instantiate(content::kCarTemplates[id]);
    GameObject* b = e.Instantiate(content::kCarTemplates[id]);
    ASSERT_TRUE(a && b);
    PaintableMesh* pa = a->GetComponentInChildren<PaintableMesh>();
    PaintableMesh* pb = b->GetComponentInChildren<PaintableMesh>();
    ASSERT_TRUE(pa && pb && pa->layout);
    EXPECT_EQ(pa->layout, pb->layout) << "one layout per model";
    first[id] = &pa->layout;

    // The layout of the mesh the body is drawn with, texel for texel.
    const MeshRenderer* body = pa->renderer();
    ASSERT_TRUE(body && body->mesh);
    const int painted[] = {0};
    auto inPlace = PaintLayout::Build(UnwrapForPaint(*body->mesh, painted, 256), 256, painted);
    const PaintLayout& made = *pa->layout;
    ASSERT_EQ(made.texelCount(), inPlace->texelCount());
    EXPECT_EQ(made.totalArea(), inPlace->totalArea());
    EXPECT_EQ(made.mesh()->positions, inPlace->mesh()->positions);
    bool same = true;
    for (size_t i = 0; i < made.texelCount() && same; ++i)
      same = made.texel(i) == inPlace->texel(i) && made.position(i) == inPlace->position(i) &&
             made.area(i) == inPlace->area(i);
    EXPECT_TRUE(same);
  }
  EXPECT_NE(*first[0], *first[1]) << "each model has its own";
  EXPECT_NE((*first[0])->texelCount(), (*first[2])->texelCount());
}

}  // namespace
