#pragma once
// An engine with an event system, a 1080 x 1920 screen and one root canvas; frames are fed through
// Input the way the platform feeds them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace ui_test {

using namespace engine;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Input::Instance().SetScreenSize(1080, 1920);
    canvas = CreateCanvas(engine, "Canvas");
  }

  // One frame with the pointer in this state.
  void Frame(bool down, Vector2 p) {
    Input& in = Input::Instance();
    in.BeginFrame();
    in.SetPointer(down, p);
    engine.Tick(1 / 60.f);
  }
  void Tap(Vector2 p) {
    Frame(true, p);
    Frame(false, p);
  }

  // An image of a fixed size placed at an anchor of its parent (the canvas when none is given).
  Image* AddImage(const std::string& name, Vector2 anchor, Vector2 size, Vector2 position = {0, 0},
                  Transform* parent = nullptr) {
    GameObject* go = CreateUIObject(engine, name, parent ? parent : &canvas->transform());
    go->GetComponent<RectTransform>()->PlaceAt(anchor, size, position);
    return go->AddComponent<Image>();
  }
  Button* AddButton(const std::string& name, Vector2 anchor, Vector2 size, Vector2 position = {0, 0},
                    Transform* parent = nullptr) {
    Image* img = AddImage(name, anchor, size, position, parent);
    return img->gameObject()->AddComponent<Button>();
  }
  std::string HitName(Vector2 p) const {
    GameObject* go = events.Raycast(p);
    return go ? go->name() : "";
  }

  // Destroyed in reverse: the event system leaves the engine before the engine goes.
  Engine engine;
  EventSystem events{engine};
  Canvas* canvas = nullptr;
};

}  // namespace ui_test
