// The counts over stacks read above the cars they count, and the cars on the worker's back or on the
// press's pile keep the labels behind them off: the keep-out box around them holds every car. Both are
// laid out in drawn frames only.
#include <string>
#include <vector>

#include "content/items_content.h"
#include "content/yard_settings.h"
#include "engine/core/camera.h"
#include "engine/render/render_scene.h"
#include "engine/ui/world_label.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "yard/yard_fixture.h"

namespace yard_view_testing {
namespace {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;

TEST_F(YardSight, CountsSitOverTheTopOfTheirStacksAndTheKeepOutHoldsEveryCar) {
  struct Case {
    const char* stack;  // the collection's object
    const char* label;  // the count over it
  };
  const Case cases[] = {{names::kPlayerStack, "StackLabel"}, {"PressInputPile", "InputLabel"}};
  Load([&] { Buy("Press"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    engine::GameObject* go = Find(c.stack);
    ASSERT_NE(go, nullptr);
    auto* stack = go->GetComponent<ItemsCollection>();
    auto* keepOut = go->GetComponent<engine::LabelKeepOut>();
    engine::GameObject* labelGo = Find(c.label);
    ASSERT_TRUE(stack && keepOut && labelGo);
    auto* label = labelGo->GetComponent<engine::WorldLabel>();
    host.StepFrames(2);
    EXPECT_EQ(keepOut->size, (engine::Vector3{0, 0, 0})) << "an empty stack keeps nothing out";
    for (int i = 0; i < stack->Size(); ++i) {
      engine::GameObject* car = host.engine().Instantiate("Items/Cars/ScrapCar", go->transform().position() + engine::Vector3{0, 3, 0},
                                                          engine::Quaternion{1, 0, 0, 0});
      ASSERT_TRUE(stack->TryRegisterItem(car->GetComponent<Item>(), true));
    }
    host.StepFrames(90);  // landed (the press may have taken one off its pile meanwhile)
    ASSERT_GE(stack->Count(), 2);
    // Unseen, as headless, the count and the keep-out are laid out by nobody: only the renderer reads them.
    EXPECT_EQ(keepOut->size, (engine::Vector3{0, 0, 0})) << "laid out in a frame nobody drew";
    engine::RenderScene::Of(host.engine()).UpdateVisibility(engine::Camera::main());
    host.StepFrame();
    float top = 0;
    for (const Item* item : stack->GetEnumerator(false)) {
      const engine::Vector3 p = item->transform().position();
      top = std::max(top, p.y + item->Size());
      for (const engine::Vector3& corner : {p, p + engine::Vector3{0, item->Size(), 0}})
        for (int axis = 0; axis < 3; ++axis)
          EXPECT_LE(std::abs(corner[axis] - keepOut->centre[axis]), keepOut->size[axis] * 0.5f + 1e-4f) << "a car outside its keep-out";
    }
    // The count is over the stack (the worker's, over the worker whose back it rides), and clear of the
    // top car.
    const engine::Vector3 at = label->worldPosition();
    EXPECT_LT(std::hypot(at.x - go->transform().position().x, at.z - go->transform().position().z), 1.5f);
    EXPECT_GT(at.y - label->size * 0.5f, top) << "\"" << label->text << "\" drawn inside the cars";
  }
}

}  // namespace
}  // namespace yard_view_testing
