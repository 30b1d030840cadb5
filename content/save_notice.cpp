/*
 * Keeps a single notice on screen and switches it by its text. The canvas is found again by name
 * on each call, so no pointer to it is held in between; the first non-empty text builds it.
 */
#include "content/save_notice.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace content {

void SetSaveNotice(engine::Engine& e, const std::string& text) {
  engine::GameObject* canvasGo = nullptr;
  // A canvas already being destroyed does not count, so a new one can take its place.
  for (const auto& go : e.objects())
    if (go && !go->isDestroying() && go->name() == std::string(kSaveNoticeName) + "Canvas") canvasGo = go.get();
  if (!canvasGo) {
    if (text.empty()) return;
    // Above the HUD and the loading curtain.
    engine::Canvas* canvas = engine::CreateCanvas(e, std::string(kSaveNoticeName) + "Canvas", 1000);
    canvasGo = canvas->gameObject();
    e.DontDestroyOnLoad(canvasGo);
    engine::GameObject* panel = engine::CreateUIObject(e, kSaveNoticeName, &canvasGo->transform());
    panel->GetComponent<engine::RectTransform>()->PlaceAt({0.5f, 1.f}, {1000, 110}, {0, -170});  // under the HUD counters
    panel->AddComponent<engine::Image>()->color = {0.55f, 0.05f, 0.05f, 0.9f};
    engine::GameObject* labelGo = engine::CreateUIObject(e, std::string(kSaveNoticeName) + "Text", &panel->transform());
    labelGo->GetComponent<engine::RectTransform>()->PlaceAt({0.5f, 0.5f}, {980, 100}, {0, 0});
    auto* label = labelGo->AddComponent<engine::Text>();
    label->fontSize = 30;
    label->color = {1, 1, 1, 1};
    label->bold = true;
  }
  canvasGo->SetActive(!text.empty());
  // New and reused canvases both get their text here. The walk expects the label two levels down,
  // canvas, panel, label; deeper nesting would leave it unchanged.
  for (engine::Transform* panel : canvasGo->transform().children())
    for (engine::Transform* child : panel->children())
      if (auto* label = child->gameObject()->GetComponent<engine::Text>()) label->text = text;
}

}  // namespace content
