// The pieces every yard builder uses: layers, labels, obstacles, zone rings and pads, stacks and spots,
// and the UI's objects, buttons, popups and upgrade rows.
#include "content/yard_build.h"

namespace content::yard_build {

// Turns a layer name into its index. A negative index means the name is not known: the miss is
// logged and Default returned, so a misspelt name still builds, but the object then meets whatever
// Default meets.
int Layer(const char* name) {
  const int layer = engine::PhysicsLayers::NameToLayer(name);
  if (layer >= 0) return layer;
  engine::Log(std::string("Yard: no physics layer \"") + name + "\" in Config/Physics.json; using Default");
  return engine::PhysicsLayers::kDefault;
}

// Rises from 0 to 1 at half time and falls back to 0, so a height multiplied by it adds nothing at
// either end: an item starts and lands exactly on its places.
engine::AnimationCurve Arc() { return engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}); }

// The position is in world space and set after parenting, so the same numbers mean the same place
// under whatever parent. Callers with an offset must add the parent's position themselves, as
// AddZoneRing does.
engine::GameObject* Make(engine::Engine& e, const std::string& name, engine::Transform* parent,
                         const Vector3& at) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetPosition(at);
  return go;
}

// The height goes into the label's offset and leaves the object where it is, so a sign can carry
// its own label. AddMirroredLabel passes 0, because its object already stands where the text
// belongs.
engine::WorldLabel* AddLabel(engine::GameObject* go, const std::string& text, float size, const Vector4& color,
                             float height) {
  auto* l = go->AddComponent<engine::WorldLabel>();
  l->text = text;
  l->size = size;
  l->color = color;
  l->bold = true;
  l->offset = {0, height, 0};
  return l;
}

// Returns the Text, which is what game components write to; LabelFromText on the same object
// carries it over to the world label. Until the first copy the label shows the prefix alone.
engine::Text* AddMirroredLabel(engine::Engine& e, engine::Transform* parent, const std::string& name,
                               const Vector3& at, float size, const Vector4& color, const std::string& prefix) {
  engine::GameObject* go = Make(e, name, parent, at);
  auto* text = go->AddComponent<engine::Text>();
  auto* label = AddLabel(go, prefix, size, color, 0);
  auto* mirror = go->AddComponent<LabelFromText>();
  mirror->_source = text;
  mirror->_label = label;
  mirror->_prefix = prefix;
  return text;
}

// The half width comes from the longer ground side of the car's box: a footprint of 1 by 2 gives 1
// metre each side.
void AddLabelKeepOut(engine::GameObject* go, ItemsCollection* stack) {
  auto* keep = go->AddComponent<StackKeepOut>();
  keep->_keepOut = go->AddComponent<engine::LabelKeepOut>();
  keep->_stack = stack;
  // A car lies across or along, whichever way its stack turns it.
  keep->_halfWidth = std::max(ScrapCarBox().x, ScrapCarBox().z) * 0.5f;
}

// The centre has to be raised by half the height for a box that stands on the ground: height 3
// with centre 1.5 covers 0 to 3.
engine::NavObstacle* AddObstacle(engine::GameObject* go, const Vector3& size, const Vector3& center) {
  auto* o = go->AddComponent<engine::NavObstacle>();
  o->SetSize(size);
  o->SetCenter(center);
  return o;
}

// The ring lies at 0.05, above both layers of AddPad (0.02 and 0.03), so the two can share a zone.
// At 16 particles a second living at most 1.1 seconds, about 18 are alive at once, well under the
// cap of 40.
engine::ParticleSystem* AddZoneRing(engine::Engine& e, engine::Transform* parent, float radius) {
  auto* fx = Make(e, "Ring", parent, parent->position() + Vector3{0, 0.05f, 0})->AddComponent<engine::ParticleSystem>();
  fx->rateOverTime = 16;
  fx->maxParticles = 40;
  fx->radius = radius;
  fx->coneAngle = 0;
  fx->startSpeed = {0.5f, 0.9f};
  fx->startLifetime = {0.8f, 1.1f};
  fx->startSize = {0.25f, 0.35f};
  fx->endSize = 0.4f;
  fx->additive = true;
  return fx;
}

// Two flat squares make a bordered pad: the inner one has 55% of the colour and is 0.5 smaller,
// which leaves a rim of 0.25 on each side (2.4 gives 1.9 inside). The size must therefore be above
// 0.5. The inner square lies 0.01 higher, as two planes at one height would flicker.
void AddPad(engine::Engine& e, engine::Transform* parent, float size, const Vector4& color) {
  looks::AddMesh(e, parent, "Pad", engine::MeshBuilder::Plane(size, size, 1, 1, color, 1), looks::Unlit(color),
                 {0, 0.02f, 0})
      ->castShadow = false;
  const Vector4 inner{color.x * 0.55f, color.y * 0.55f, color.z * 0.55f, 1};
  looks::AddMesh(e, parent, "PadInner", engine::MeshBuilder::Plane(size - 0.5f, size - 0.5f, 1, 1, inner, 1),
                 looks::Unlit(inner), {0, 0.03f, 0})
      ->castShadow = false;
}

// size is how many items the stack takes at first, slots how many places it has to show them. They
// differ for a stack whose size grows later: slots must then cover the largest size, since none
// are added afterwards.
ItemsCollection* MakeStack(engine::Engine& e, engine::GameObject* go, int size, int slots, float flight,
                           bool arc) {
  auto* c = go->AddComponent<ItemsCollection>();
  c->_size = size;
  auto* mover = go->AddComponent<BallisticLerpItemMover>();
  mover->_itemsCollection = c;
  mover->_moveDuration = flight;
  // Without an arc the mover keeps its own default height and curve.
  if (arc) {
    mover->_high = 1.5f;
    mover->_hightCurve = Arc();
  }
  auto* viewer = go->AddComponent<StackItemCollectionViewer>();
  viewer->_itemsCollection = c;
  viewer->_itemMover = mover;
  viewer->_refreshPositionsDuration = 0.12f;
  // The slots are children of the stack, so they move and turn with it.
  for (int i = 0; i < slots; ++i)
    viewer->_slots.push_back(e.CreateGameObject("Slot" + std::to_string(i), &go->transform())->AddComponent<ItemSlot>());
  return c;
}

// A stack for a single item: size 1 and one slot, with a mover of another kind. Unlike Make, it
// takes a position local to the parent, so a spot can be given in its machine's own coordinates.
ItemsCollection* MakeSpot(engine::Engine& e, const std::string& name, engine::Transform* parent, const Vector3& local,
                          float travel) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetLocalPosition(local);
  auto* c = go->AddComponent<ItemsCollection>();
  c->_size = 1;
  auto* mover = go->AddComponent<DirectionLerpItemMover>();
  mover->_moveDuration = travel;
  mover->_itemsCollection = c;
  auto* viewer = go->AddComponent<OnePointItemCollectionViewer>();
  viewer->_itemsCollection = c;
  viewer->_itemMover = mover;
  viewer->_slot = e.CreateGameObject(name + "Slot", &go->transform())->AddComponent<ItemSlot>();
  return c;
}

// The offset counts from the anchor with y upward, so at a right or top anchor negative numbers
// move the element inward: {-30, -30} at the top right is 30 in from both edges.
engine::GameObject* UiObject(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                             engine::Vector2 size, engine::Vector2 pos) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size, pos);
  return go;
}

engine::Text* UiText(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                     engine::Vector2 size, engine::Vector2 pos, const std::string& text, float fontSize,
                     const Vector4& color) {
  auto* t = UiObject(e, name, parent, anchor, size, pos)->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  t->bold = true;
  return t;
}

// Hands back image, button and label, so that the caller can wire them and change what is set
// here. The label fills the whole button; a caller that adds an icon has to re-place it to make
// room.
UiButton MakeButton(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                    engine::Vector2 size, engine::Vector2 pos, const Vector4& color, const std::string& text) {
  UiButton b;
  engine::GameObject* go = UiObject(e, name, parent, anchor, size, pos);
  b.image = go->AddComponent<engine::Image>();
  b.image->sprite = engine::Sprites::Rounded;
  b.image->color = color;
  b.button = go->AddComponent<engine::Button>();
  engine::GameObject* labelGo = engine::CreateUIObject(e, name + "Text", &go->transform());
  labelGo->GetComponent<engine::RectTransform>()->StretchToParent();
  b.label = labelGo->AddComponent<engine::Text>();
  b.label->text = text;
  b.label->fontSize = 44;
  b.label->bold = true;
  b.label->color = {1, 1, 1, 1};
  return b;
}

// The Popup sits on the root and is given the body as a separate child, so switching the body off
// leaves the component itself running. Callers put their rows into the panel.
PopupParts MakePopup(engine::Engine& e, engine::Transform* canvas, const std::string& name, const std::string& title,
                     float height, const Vector4& color) {
  PopupParts p;
  engine::GameObject* root = engine::CreateUIObject(e, name, canvas);
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  p.body = engine::CreateUIObject(e, "Body", &root->transform());
  p.body->GetComponent<engine::RectTransform>()->StretchToParent();
  // The pivot sits on the anchor: the panel's bottom edge is this far above the screen's.
  engine::GameObject* panel = UiObject(e, "Panel", &p.body->transform(), engine::Anchors::BottomCenter, {980, height},
                                       {0, 60});
  auto* bg = panel->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Rounded;
  bg->color = {0.12f, 0.14f, 0.18f, 0.92f};
  // Only the buttons take taps: a drag that starts on the panel beside them walks the worker away,
  // since the panel lies where the thumb rests.
  bg->raycastTarget = false;
  UiText(e, "Title", &panel->transform(), engine::Anchors::TopCenter, {700, 100}, {0, -30}, title, 60, color);
  // Every popup gives its close button this same name, so a search by name has to start inside the
  // popup that is meant.
  UiButton close = MakeButton(e, names::kClosePopupButton, &panel->transform(), engine::Anchors::TopRight, {100, 100},
                              {-30, -30}, {0.8f, 0.25f, 0.25f, 1}, "X");
  p.popup = root->AddComponent<Popup>();
  p.popup->_body = p.body;
  p.popup->_closePopupButton = close.button;
  p.panel = &panel->transform();
  return p;
}

// One variable feeds both halves of the row: UpgradeCaption shows its level and
// VariableUpgradePanel sells the next one. y is measured from the panel's top, so rows lie at
// negative values; at -150 the level text is at -110, the caption at -165 and the button at -150.
void MakeUpgradeRow(engine::Engine& e, engine::Transform* panel, const std::string& caption, const std::string& buttonName,
                    float y, SaveableVariable* variable, const std::vector<int>& costs,
                    const std::vector<std::string>& valueByLevel) {
  engine::Text* level = UiText(e, caption + "Level", panel, engine::Anchors::TopLeft, {200, 50}, {60, y + 40}, "", 34,
                               {0.7f, 0.75f, 0.8f, 1});
  level->alignment = engine::TextAnchor::MiddleLeft;
  engine::Text* label = UiText(e, caption + "Caption", panel, engine::Anchors::TopLeft, {520, 90}, {60, y - 15}, caption, 44);
  label->alignment = engine::TextAnchor::MiddleLeft;
  auto* text = label->gameObject()->AddComponent<UpgradeCaption>();
  text->_variable = variable;
  text->_caption = label;
  text->_level = level;
  text->_name = caption;
  text->_valueByLevel = valueByLevel;
  UiButton b = MakeButton(e, buttonName, panel, engine::Anchors::TopRight, {320, 120}, {-50, y}, {0.2f, 0.7f, 0.3f, 1}, "");
  b.button->disabledColor = {0.45f, 0.45f, 0.45f, 0.7f};
  // Makes room for the coin: on a button 320 wide the label now covers 96 to 296, while the coin
  // covers 24 to 88. Changing one width or inset means checking the other.
  b.label->gameObject()->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleRight, {200, 120}, {-24, 0});
  b.label->alignment = engine::TextAnchor::MiddleRight;
  engine::GameObject* coin = UiObject(e, buttonName + "Coin", &b.button->transform(), engine::Anchors::MiddleLeft, {64, 64}, {24, 0});
  auto* coinImage = coin->AddComponent<engine::Image>();
  coinImage->sprite = engine::Sprites::Coin;
  coinImage->preserveAspect = true;
  // The coin lies over the button and must let taps through to it.
  coinImage->raycastTarget = false;
  auto* upgrade = b.button->gameObject()->AddComponent<VariableUpgradePanel>();
  upgrade->_variable = variable;
  upgrade->_costValues = costs;
  upgrade->_costText = b.label;
  upgrade->_upgreadButton = b.button;
}

// Gives one string per value in the same order, as the rows' valueByLevel needs; an empty list
// stays empty.
std::vector<std::string> Figures(const std::vector<int>& values) {
  std::vector<std::string> out;
  for (int v : values) out.push_back(std::to_string(v));
  return out;
}

// Like Figures, but for times, rounded to one decimal: 2 becomes "2.0s". Levels less than a tenth
// apart can read the same, as 0.48 and 0.52 both give "0.5s".
std::vector<std::string> Seconds(const std::vector<float>& values) {
  std::vector<std::string> out;
  char buf[32];
  for (float v : values) {
    std::snprintf(buf, sizeof buf, "%.1fs", static_cast<double>(v));
    out.push_back(buf);
  }
  return out;
}

}  // namespace content::yard_build
