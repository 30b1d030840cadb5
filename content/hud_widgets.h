#pragma once
// Small UI building blocks of the HUD's own windows (settings, skin shop, awards roll): labels, round
// icon buttons and a centred popup panel with a close button.
#include <initializer_list>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/ui/popup.h"

namespace content::hud {

engine::GameObject* Place(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                          engine::Vector2 size, engine::Vector2 pos);
engine::Text* Label(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                    engine::Vector2 size, engine::Vector2 pos, const std::string& text, float fontSize,
                    const engine::Vector4& color = {1, 1, 1, 1});

struct ButtonParts {
  engine::Button* button = nullptr;
  engine::Image* image = nullptr;
  engine::Text* label = nullptr;  // stretched over the button
};
// A rounded button with a centred label.
ButtonParts TextButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                       engine::Vector2 size, engine::Vector2 pos, const engine::Vector4& color, const std::string& text,
                       float fontSize = 44);

struct IconButtonParts {
  engine::Button* button = nullptr;
  engine::Image* background = nullptr;
  engine::Image* icon = nullptr;
  engine::Text* caption = nullptr;  // under the icon, inside the button
};
// A square HUD button: an icon over a short caption.
IconButtonParts IconButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                           engine::Vector2 pos, const char* sprite, const engine::Vector4& iconColor,
                           const std::string& caption, float size = 150);

struct PopupParts {
  Internal::Utils::Popup* popup = nullptr;  // set by FinishPopup
  engine::GameObject* root = nullptr;
  engine::GameObject* body = nullptr;
  engine::Transform* panel = nullptr;
  engine::Button* close = nullptr;
};
// A window centred on the screen over a dimmed backdrop that swallows taps, so nothing behind it is
// steered or pressed while it is up. Fill the panel, then call FinishPopup.
// The panel sits at anchor (centred by default); the skin shop's keeps to the bottom so the worker
// stays in view above it.
PopupParts CenteredPopup(engine::Engine& e, engine::Transform* canvas, const std::string& name, const std::string& title,
                         engine::Vector2 panelSize, const engine::Vector4& titleColor, const std::string& closeName,
                         engine::Vector2 anchor = engine::Anchors::Center, engine::Vector2 position = {0, 0},
                         float dim = 0.45f);
// Adds the Popup last: its creation hides the body, and the body's own components must have been
// created (their Awake run in creation order) while it was still shown.
Internal::Utils::Popup* FinishPopup(PopupParts& parts);

// Opens a popup when its button is clicked.
class PopupOpener : public engine::Component {
 public:
  engine::Ref<engine::Button> _button;
  engine::Ref<Internal::Utils::Popup> _popup;

  void Awake() override;
  void OnDestroy() override { _click.Reset(); }

 private:
  engine::ScopedConnection _click;
};
engine::Button* OpenOnClick(engine::Button* button, Internal::Utils::Popup* popup);

// Windows are drawn (and hit) after everything else of the HUD, so no HUD button pokes through them.
void MoveWindowsToFront(std::initializer_list<engine::GameObject*> windows);

}  // namespace content::hud
