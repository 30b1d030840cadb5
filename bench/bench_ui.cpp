// The UI hit test a held pointer costs each frame: a screen of panels and cards like the game's (a
// card is an image with an icon and a label), the pointer moving over it. Also the same test in
// frames where the world's shape changes (an item moves from one stack to another), which makes the
// event system take a fresh look at the canvases.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/floating_joystick.h"
#include "engine/ui/ui.h"

namespace {

// `cards` cards in rows of four on panels of eight, a hidden popup with as many again, and a
// full-screen joystick on top whose images catch no taps.
engine::Canvas* BuildScreen(engine::Engine& engine, int cards) {
  engine::Input::Instance().SetScreenSize(1080, 1920);
  engine::Canvas* canvas = engine::CreateCanvas(engine, "Canvas");
  auto image = [&engine](const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                         engine::Vector2 size, bool target) {
    engine::GameObject* go = engine::CreateUIObject(engine, name, parent);
    go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size);
    go->AddComponent<engine::Image>()->raycastTarget = target;
    return go;
  };
  auto panels = [&](engine::Transform* under, const std::string& prefix) {
    engine::GameObject* panel = nullptr;
    for (int i = 0; i < cards; ++i) {
      if (i % 8 == 0)
        panel = image(prefix + "Panel", under, {0.5f, 0.9f - 0.1f * (i / 8)}, {1000, 180}, false);
      const engine::Vector2 at{0.125f + 0.25f * (i % 4), (i % 8) < 4 ? 0.75f : 0.25f};
      engine::GameObject* card = image(prefix + "Card", &panel->transform(), at, {200, 80}, true);
      image("Icon", &card->transform(), {0.2f, 0.5f}, {60, 60}, false);
      engine::GameObject* label = engine::CreateUIObject(engine, "Label", &card->transform());
      label->GetComponent<engine::RectTransform>()->PlaceAt({0.6f, 0.5f}, {120, 60});
      label->AddComponent<engine::Text>()->text = "100";
    }
  };
  panels(&canvas->transform(), "");
  engine::GameObject* popup = engine::CreateUIObject(engine, "Popup", &canvas->transform());
  popup->GetComponent<engine::RectTransform>()->StretchToParent();
  panels(&popup->transform(), "Popup");
  popup->SetActive(false);
  engine::FloatingJoystick::Create(engine, &canvas->transform());
  return canvas;
}

void BM_HitTest(benchmark::State& state) {
  const int cards = static_cast<int>(state.range(0));
  const bool reshape = state.range(1) != 0;
  engine::Engine engine;
  engine::EventSystem events(engine);
  BuildScreen(engine, cards);
  engine::Transform* shelves[2] = {&engine.CreateGameObject("ShelfA")->transform(),
                                   &engine.CreateGameObject("ShelfB")->transform()};
  engine::GameObject* item = engine.CreateGameObject("Item");
  int frame = 0;
  for (auto _ : state) {
    if (reshape) item->transform().SetParent(shelves[frame % 2]);
    // Down the screen and back, over cards and gaps.
    const float y = static_cast<float>(100 + (frame * 37) % 1700);
    const float x = static_cast<float>(50 + (frame * 53) % 980);
    ++frame;
    benchmark::DoNotOptimize(events.Raycast({x, y}));
  }
  state.counters["objects"] = static_cast<double>(cards * 3 + (cards + 7) / 8 + 4);
}
// 16 and 64 cards on screen (about 50 and 200 objects), with and without a change of shape in between.
BENCHMARK(BM_HitTest)->ArgsProduct({{16, 64}, {0, 1}})->ArgNames({"cards", "reshape"});

}  // namespace

BENCHMARK_MAIN();
