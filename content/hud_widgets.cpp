/*
 * Builds the UI objects that the HUD's windows are assembled from: placed rects, text, buttons and
 * popups. Place creates an object and positions it, and the label and button builders add their
 * components on top of that. A popup comes in two stages: CenteredPopup returns its parts with no
 * Popup component yet, the caller fills the panel, and FinishPopup adds the component and wires
 * it. OpenOnClick then ties a button to the finished popup through a PopupOpener component.
 */
#include "content/hud_widgets.h"

#include "engine/render/sprites.h"

namespace content::hud {

engine::GameObject* Place(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                          engine::Vector2 size, engine::Vector2 pos) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size, pos);
  return go;
}

// The text is not a raycast target, so a label laid over a button leaves the tap to the button
// beneath it.
engine::Text* Label(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                    engine::Vector2 size, engine::Vector2 pos, const std::string& text, float fontSize,
                    const engine::Vector4& color) {
  auto* t = Place(e, name, parent, anchor, size, pos)->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = true;
  t->raycastTarget = false;
  return t;
}

ButtonParts TextButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                       engine::Vector2 size, engine::Vector2 pos, const engine::Vector4& color, const std::string& text,
                       float fontSize) {
  ButtonParts b;
  engine::GameObject* go = Place(e, name, parent, anchor, size, pos);
  b.image = go->AddComponent<engine::Image>();
  b.image->sprite = engine::Sprites::Rounded;
  b.image->color = color;
  b.button = go->AddComponent<engine::Button>();
  // The label is a child stretched over the button, so it takes whatever size the button is given.
  // A button named "Buy" gets a child named "BuyText".
  engine::GameObject* labelGo = engine::CreateUIObject(e, name + "Text", &go->transform());
  labelGo->GetComponent<engine::RectTransform>()->StretchToParent();
  b.label = labelGo->AddComponent<engine::Text>();
  b.label->text = text;
  b.label->fontSize = fontSize;
  b.label->bold = true;
  b.label->color = {1, 1, 1, 1};
  b.label->raycastTarget = false;
  return b;
}

// Everything inside scales with size. At the default 150 the icon is 90 square and sits 12 below
// the top edge, and the caption box is 150 by 45, raised 4.5 from the bottom, with a 24 font.
IconButtonParts IconButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                           engine::Vector2 pos, const char* sprite, const engine::Vector4& iconColor,
                           const std::string& caption, float size) {
  IconButtonParts b;
  engine::GameObject* go = Place(e, name, parent, anchor, {size, size}, pos);
  b.background = go->AddComponent<engine::Image>();
  b.background->sprite = engine::Sprites::Rounded;
  b.background->color = {0.1f, 0.12f, 0.16f, 0.8f};
  b.button = go->AddComponent<engine::Button>();
  b.button->targetGraphic = b.background;
  b.icon = Place(e, name + "Icon", &go->transform(), engine::Anchors::TopCenter, {size * 0.6f, size * 0.6f}, {0, -size * 0.08f})
               ->AddComponent<engine::Image>();
  b.icon->sprite = sprite;
  b.icon->color = iconColor;
  b.icon->preserveAspect = true;
  b.icon->raycastTarget = false;
  b.caption = Label(e, name + "Caption", &go->transform(), engine::Anchors::BottomCenter, {size, size * 0.3f}, {0, size * 0.03f},
                    caption, size * 0.16f);
  return b;
}

PopupParts CenteredPopup(engine::Engine& e, engine::Transform* canvas, const std::string& name, const std::string& title,
                         engine::Vector2 panelSize, const engine::Vector4& titleColor, const std::string& closeName,
                         engine::Vector2 anchor, engine::Vector2 position, float dimAlpha) {
  PopupParts p;
  // The root holds nothing but Body, and all that is visible goes under Body. Popup can then hide
  // the window through the body while the root that carries the component stays active.
  engine::GameObject* root = engine::CreateUIObject(e, name, canvas);
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  p.body = engine::CreateUIObject(e, "Body", &root->transform());
  p.body->GetComponent<engine::RectTransform>()->StretchToParent();
  auto* dim = p.body->AddComponent<engine::Image>();
  dim->color = {0, 0, 0, dimAlpha};  // catches the taps around the panel
  engine::GameObject* panel = Place(e, "Panel", &p.body->transform(), anchor, panelSize, position);
  auto* bg = panel->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Rounded;
  bg->color = {0.12f, 0.14f, 0.18f, 0.96f};
  // The title gives up 130 on each side, roughly what the close button takes on the right. A panel
  // 900 wide leaves it 640; one of 260 or less leaves no width at all.
  Label(e, "Title", &panel->transform(), engine::Anchors::TopCenter, {panelSize.x - 260, 110}, {0, -25}, title, 62, titleColor);
  ButtonParts close = TextButton(e, closeName, &panel->transform(), engine::Anchors::TopRight, {110, 110}, {-25, -25},
                                 {0.8f, 0.25f, 0.25f, 1}, "X", 56);
  p.root = root;
  p.panel = &panel->transform();
  p.close = close.button;
  return p;
}

// Expects the parts as CenteredPopup returned them. The new component is also written back into p,
// whose popup is null until then.
Internal::Utils::Popup* FinishPopup(PopupParts& p) {
  p.popup = p.root->AddComponent<Internal::Utils::Popup>();
  p.popup->_body = p.body;
  p.popup->_closePopupButton = p.close;
  return p.popup;
}

// Reads _button, which OpenOnClick sets only after AddComponent, so this relies on Awake running
// later than that assignment.
void PopupOpener::Awake() {
  if (engine::Button* b = _button.get())
    _click = b->onClick.Connect([this] {
      // The popup is looked up at click time, so the click does nothing if it is gone by then.
      if (Internal::Utils::Popup* p = _popup.get()) p->OpenPopup();
    });
}

// The button must not be null. It is returned as passed in, so the call can be wrapped around an
// expression that yields a button.
engine::Button* OpenOnClick(engine::Button* button, Internal::Utils::Popup* popup) {
  auto* opener = button->gameObject()->AddComponent<PopupOpener>();
  opener->_button = button;
  opener->_popup = popup;
  return button;
}

// Null entries are skipped. Each window is moved to the end in turn, so among siblings the last
// one listed ends up on top: {a, b} draws b over a.
void MoveWindowsToFront(std::initializer_list<engine::GameObject*> windows) {
  for (engine::GameObject* w : windows)
    if (w) w->transform().SetAsLastSibling();
}

}  // namespace content::hud
