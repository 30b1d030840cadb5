/*
 * Builds the garage in code: the detail templates and the car model, the workshop with its
 * canvases, cameras and stages, and the loaders that turn JSON into garage settings and detail
 * data. RegisterGaragePrefabs puts the builders under their asset paths, and the details and the
 * car take their meshes and materials from the one set in Parts. BuildGarage reads its numbers
 * through GarageTuning, wires each stage to its widgets and hands the stages to Garage in order.
 * AddGarage has the factory create the garage, then adds the link that waits for the HUD and gives
 * the buttons their click sound. Loaders must be registered before the matching data is read;
 * GarageTuning sees to its own.
 */
#include "content/garage_content.h"
#include "content/garage_stages_content.h"

#include <string>
#include <vector>

#include "content/yard_looks.h"
#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"
#include "engine/render/render.h"
#include "engine/audio/audio.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/ui.h"
#include "content/sounds.h"
#include "game/garage/garage.h"
#include "game/garage/model/car.h"
#include "game/garage/stages/select_car_state.h"
#include "game/garage/stages/sell_the_car.h"
#include "game/garage/stages/viewer_done.h"
#include "game/garage/stars_viewer.h"
#include "game/infrastructure/hud.h"
#include "game/infrastructure/services/ui_service.h"
#include "game/infrastructure/ui_raycast_blocking.h"
#include "game/garage/model/detail_data.h"
#include "game/garage/model/detail_service.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/items/item.h"

namespace content {

namespace {

using Assets::Core::Cars::Car;
using Assets::Core::Cars::DetailData;
using Assets::Core::Cars::DetailService;
using Assets::Core::Cars::DetailType;
using Assets::Core::Cars::Door;
using Assets::Core::Cars::Hood;
using Assets::Core::Cars::Spoiler;
using Assets::Core::Cars::Wheel;
using looks::AddMesh;
using looks::Lit;

constexpr const char* kWheelTemplate = "Prefabs/Details/Wheels/WheelSimple";
constexpr const char* kDoorTemplate = "Prefabs/Details/Doors/DoorSimple";
constexpr const char* kHoodTemplate = "Prefabs/Details/Hoods/HoodSimple";
// The option spoilers' first model, built with the car model's spoiler detail on it (cars content).
constexpr const char* kSpoilerTemplate = Assets::Core::Infrastructure::AssetPath::SPOILER;

struct DetailTemplate {
  const char* path;
  DetailType type;
};
// The single list of paths a detail's "template" may name: IsDetailTemplate checks against it and
// TemplateList prints it in the error. A path added here also needs a prefab registered under it.
const DetailTemplate kDetailTemplates[] = {
    {kWheelTemplate, DetailType::Wheel},
    {kDoorTemplate, DetailType::Door},
    {kHoodTemplate, DetailType::Hood},
    {kSpoilerTemplate, DetailType::Spoiler},
};

// The index is the DetailType value, since the loader casts it, so the order here must stay that
// of the enum.
const char* const kTypeNames[] = {"Spoiler", "Wheel", "Door", "Hood"};

// Shared meshes and materials of the car model: one of each, however many details are built.
struct CarParts {
  engine::MeshPtr body, tyre, doorWhole, doorBroken, doorGlass, hoodWhole, hoodBroken;
  engine::MaterialPtr paint, glass, tyreMat, rust;
};

// A tyre whose blend shape 0 squashes its lower half: 100 is a flat tyre standing on its rim.
engine::MeshPtr FlatteningTyre(float radius) {
  engine::MeshPtr mesh = engine::MeshBuilder::Wheel(radius, 0.24f, 12);
  engine::BlendShape flat;
  flat.name = "Flat";
  // For the radius 0.32 used here the floor is at -0.144. A vertex at the very bottom, y = -0.32,
  // gets a delta of 0.176 and lands on the floor; one at y = -0.1 is above it and stays put.
  const float floor = -radius * 0.45f;
  // Every vertex gets a delta, zero or not, so that deltaPositions stays parallel to positions.
  for (const engine::Vector3& p : mesh->positions)
    flat.deltaPositions.push_back({0.f, p.y < floor ? (floor - p.y) : 0.f, 0.f});
  mesh->AddBlendShape(std::move(flat));
  return mesh;
}

const CarParts& Parts() {
  // Built on the first call and kept until the program ends. The pointers are shared, so changing
  // one of these materials in place would show on everything that still holds it.
  static const CarParts parts = [] {
    CarParts p;
    // The mounting points in BuildGranta are set against these sizes and have to move with them.
    // Half the width is 0.85, just inside the door points at 0.87; clearance 0.25 plus chassis 0.5
    // gives 0.75, the height of the spoiler point, with the hood point slightly above at 0.78.
    engine::MeshBuilder::CarBodyShape shape;
    shape.length = 3.6f;
    shape.width = 1.7f;
    shape.chassisHeight = 0.5f;
    shape.groundClearance = 0.25f;
    shape.cabinHeight = 0.5f;
    p.body = engine::MeshBuilder::CarBody(shape);
    p.tyre = FlatteningTyre(0.32f);
    // Goes into the broken meshes themselves, so a broken panel looks rusty while its renderer
    // keeps the same paint material.
    const engine::Vector4 rustTint{0.75f, 0.45f, 0.3f, 1};
    p.doorWhole = engine::MeshBuilder::Box({0.06f, 0.42f, 1.05f});
    p.doorBroken = engine::MeshBuilder::Box({0.1f, 0.36f, 0.95f}, rustTint);
    p.doorGlass = engine::MeshBuilder::Box({0.04f, 0.3f, 0.8f});
    p.hoodWhole = engine::MeshBuilder::Box({1.5f, 0.06f, 0.9f});
    p.hoodBroken = engine::MeshBuilder::Box({1.4f, 0.14f, 0.8f}, rustTint);
    p.paint = Lit({0.95f, 0.78f, 0.15f, 1});
    p.glass = Lit({0.55f, 0.75f, 0.85f, 1});
    p.tyreMat = Lit({1, 1, 1, 1});
    p.rust = Lit({0.62f, 0.33f, 0.18f, 1});
    return p;
  }();
  return parts;
}

// Templates start broken: the car repairs some of them at random while it is assembled.
engine::GameObject* BuildWheel(engine::Engine& e) {
  const CarParts& p = Parts();
  engine::GameObject* go = e.CreateGameObject("Wheel");
  // The axle runs along the wheel point's z; the car turns its points a quarter about y.
  engine::MeshRenderer* tyre = AddMesh(e, &go->transform(), "Tyre", p.tyre, p.tyreMat, {0, 0, 0}, {0, 90, 0});
  auto* wheel = go->AddComponent<Wheel>();
  wheel->isBroken = true;
  wheel->_mesh = tyre;
  wheel->_yOffset = 0.14f;
  wheel->_speed = 0.3f;
  return go;
}

engine::GameObject* BuildDoor(engine::Engine& e) {
  const CarParts& p = Parts();
  engine::GameObject* go = e.CreateGameObject("Door");
  engine::MeshRenderer* panel = AddMesh(e, &go->transform(), "Panel", p.doorWhole, p.paint);
  engine::MeshRenderer* window = AddMesh(e, &go->transform(), "Window", p.doorGlass, p.glass, {0.01f, 0.36f, -0.05f});
  auto* door = go->AddComponent<Door>();
  door->isBroken = true;
  door->meshFilter = panel;
  // Whole first, broken second; the hood uses the same order.
  door->detailMesh = {p.doorWhole, p.doorBroken};
  // Holds just the painted panel. The window has its own material and is handed over separately as
  // _glassMesh.
  door->_meshes = {panel};
  door->_glassMesh = window;
  return go;
}

engine::GameObject* BuildHood(engine::Engine& e) {
  const CarParts& p = Parts();
  engine::GameObject* go = e.CreateGameObject("Hood");
  engine::MeshRenderer* panel = AddMesh(e, &go->transform(), "Panel", p.hoodWhole, p.paint);
  auto* hood = go->AddComponent<Hood>();
  hood->isBroken = true;
  hood->meshFilter = panel;
  hood->detailMesh = {p.hoodWhole, p.hoodBroken};
  hood->_meshes = {panel};
  return go;
}

engine::Transform* Point(engine::Engine& e, engine::Transform* parent, const std::string& name,
                         const engine::Vector3& at, const engine::Vector3& euler = {0, 0, 0},
                         const engine::Vector3& scale = {1, 1, 1}) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  // All three values are local, so a point follows its parent when the car is moved, turned or
  // scaled.
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalEulerAngles(euler);
  go->transform().SetLocalScale(scale);
  return &go->transform();
}

// The car model: a body and the mounting points; the details come from the catalogue when it wakes.
engine::GameObject* BuildGranta(engine::Engine& e) {
  const CarParts& p = Parts();
  engine::GameObject* go = e.CreateGameObject("Granta");
  engine::Transform* t = &go->transform();
  engine::MeshRenderer* body = AddMesh(e, t, "Body", p.body, p.paint);
  // Replaces the single paint material given to AddMesh: the first slot is paint, the other two
  // are glass.
  body->materials = {p.paint, p.glass, p.glass};
  auto* car = go->AddComponent<Car>();
  // This model has one body mesh, so both fields take the same renderer.
  car->_mesh = body;
  car->_bodyMesh = body;
  // 0 and 1 on the left facing -90, 2 and 3 on the right facing +90, as SetCollapse turns them.
  const float x = 0.8f, z = 1.2f, y = 0.32f;
  // The order runs round the car, not row by row: front left, rear left, rear right, front right.
  // The front is at positive z, where the hood point is (1.3), against -1.65 for the spoiler.
  // Swapping entries across the sides would turn wheels the wrong way.
  car->_wheelPoints = {Point(e, t, "WheelPoint0", {-x, y, z}, {0, -90, 0}), Point(e, t, "WheelPoint1", {-x, y, -z}, {0, -90, 0}),
                       Point(e, t, "WheelPoint2", {x, y, -z}, {0, 90, 0}), Point(e, t, "WheelPoint3", {x, y, z}, {0, 90, 0})};
  // The right door point is mirrored: that is how a door knows its side.
  car->_doorPoints = {Point(e, t, "DoorPointL", {-0.87f, 0.55f, 0.05f}),
                      Point(e, t, "DoorPointR", {0.87f, 0.55f, 0.05f}, {0, 0, 0}, {-1, 1, 1})};
  car->_hoodPoint = Point(e, t, "HoodPoint", {0, 0.78f, 1.3f});
  car->_pointForSpoiler = Point(e, t, "SpoilerPoint", {0, 0.75f, -1.65f});
  car->_wheelsCollapse = {0, 0, 12};
  go->AddComponent<Core::CollectableItems::Items::Item>()->_size = 1.2f;
  return go;
}


// --- the workshop --------------------------------------------------------------------------------------

using Assets::Core::Infrastructure::Garage;
using Assets::Core::TuningState::SelectCarState;
using Assets::Core::TuningState::SellTheCar;
using Assets::Core::UI::StarsViewer;
using Assets::Core::UI::ViewerDone;
namespace names = garage_names;

// The label is kept beside the button because a caller may need to change the caption later: the
// next-stage button's label goes to SelectCarState.
struct UiButton {
  engine::Button* button = nullptr;
  engine::Text* label = nullptr;
};

// For widgets with a fixed size and place; Label and Panel stretch over their parent instead.
engine::GameObject* UiAt(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                         engine::Vector2 size, engine::Vector2 pos) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size, pos);
  return go;
}

engine::Text* Label(engine::Engine& e, const std::string& name, engine::Transform* parent, const std::string& text,
                    float fontSize) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  // The text fills its parent, so its place and size are set through the parent's rectangle.
  go->GetComponent<engine::RectTransform>()->StretchToParent();
  auto* t = go->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->bold = true;
  t->color = {1, 1, 1, 1};
  return t;
}

// A button that swallows its touches, so pressing it never also turns the car.
UiButton Button(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                engine::Vector2 size, engine::Vector2 pos, const engine::Vector4& color, const std::string& text,
                const char* sprite = engine::Sprites::Rounded) {
  UiButton b;
  engine::GameObject* go = UiAt(e, name, parent, anchor, size, pos);
  auto* image = go->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->color = color;
  b.button = go->AddComponent<engine::Button>();
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();
  b.label = Label(e, name + "Text", &go->transform(), text, 56);
  return b;
}

// An empty node as large as its parent. Switching it on or off shows or hides a whole group of
// widgets at once.
engine::GameObject* Panel(engine::Engine& e, const std::string& name, engine::Transform* parent) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->StretchToParent();
  return go;
}

// Lamps and the room: floor, three walls, a ceiling beam with strip lights, shelves, a bench.
void BuildRoom(engine::Engine& e, engine::Transform* root) {
  using looks::AddBox;
  // Positions are local to the garage root and boxes are placed by their centre, so a wall 6 high
  // stands on the floor at y = 3.
  const engine::Vector4 wall{0.78f, 0.8f, 0.82f, 1}, trim{0.25f, 0.3f, 0.38f, 1}, lamp{1.f, 0.97f, 0.85f, 1};
  AddMesh(e, root, "Floor", engine::MeshBuilder::Plane(18, 18, 1, 1), Lit({0.55f, 0.57f, 0.6f, 1}, engine::Sprites::Tiles));
  AddBox(e, root, "BackWall", {18, 6, 0.3f}, wall, {0, 3, 8});
  AddBox(e, root, "LeftWall", {0.3f, 6, 18}, wall, {-9, 3, 0});
  AddBox(e, root, "RightWall", {0.3f, 6, 18}, wall, {9, 3, 0});
  AddBox(e, root, "FrontWall", {18, 6, 0.3f}, wall, {0, 3, -9});
  // The sold car drives out through the roller door behind the turntable.
  AddBox(e, root, "RollerDoor", {4.6f, 3.6f, 0.12f}, {0.36f, 0.4f, 0.46f, 1}, {0, 1.8f, 7.8f});
  // Six slats from y = 0.5 to 0.5 + 5 * 0.55 = 3.25, below the door's top at 3.6. Their front is
  // at z = 7.69 and the door's at 7.74, so they stand out by 0.05.
  for (int i = 0; i < 6; ++i)
    AddBox(e, root, "DoorSlat" + std::to_string(i), {4.6f, 0.05f, 0.14f}, trim, {0, 0.5f + 0.55f * static_cast<float>(i), 7.76f});
  // Skirting and stripe reach forward to about z = 7.72, clear of the wall's face at 7.85; faces
  // in the same plane would flicker.
  AddBox(e, root, "Skirting", {18, 0.5f, 0.35f}, trim, {0, 0.25f, 7.9f});
  AddBox(e, root, "Stripe", {18, 0.25f, 0.32f}, {0.95f, 0.62f, 0.12f, 1}, {0, 2.2f, 7.88f});
  for (int i = 0; i < 3; ++i) {
    // The lamps hang at x = -5, 0 and 5.
    const float x = -5.f + 5.f * static_cast<float>(i);
    AddBox(e, root, "LampHousing" + std::to_string(i), {2.4f, 0.18f, 0.5f}, trim, {x, 5.6f, 5.5f});
    // The lamp's top, 5.48 + 0.03, meets the underside of its housing, 5.6 - 0.09, at 5.51. It is
    // unlit and casts no shadow because it stands for a light source.
    AddMesh(e, root, "Lamp" + std::to_string(i), engine::MeshBuilder::Box({2.2f, 0.06f, 0.36f}), looks::Unlit(lamp),
            {x, 5.48f, 5.5f})->castShadow = false;
  }
  AddBox(e, root, "Bench", {3.2f, 0.9f, 1.0f}, {0.45f, 0.32f, 0.2f, 1}, {-6.2f, 0.45f, 6.6f});
  AddBox(e, root, "ToolBoard", {3.0f, 1.8f, 0.08f}, {0.3f, 0.34f, 0.4f, 1}, {-6.2f, 2.3f, 7.8f});
  // The tools are 0.65 apart and tilted by -20, -5, 10 and 25 degrees, which keeps them within the
  // board's width.
  for (int i = 0; i < 4; ++i)
    AddBox(e, root, "Tool" + std::to_string(i), {0.12f, 0.9f, 0.06f}, {0.85f, 0.2f, 0.2f, 1},
           {-7.2f + 0.65f * static_cast<float>(i), 2.3f, 7.72f}, {0, 0, 15.f * static_cast<float>(i) - 20.f});
  AddBox(e, root, "Shelf", {0.6f, 3.0f, 3.0f}, {0.35f, 0.38f, 0.42f, 1}, {8.4f, 1.5f, 4.5f});
  for (int i = 0; i < 3; ++i)
    AddMesh(e, root, "SpareTyre" + std::to_string(i), engine::MeshBuilder::Wheel(0.4f, 0.3f, 12), Lit({1, 1, 1, 1}),
            {8.2f, 0.45f + 0.95f * static_cast<float>(i), 4.5f}, {0, 0, 0});
  // The showroom piece: the catalogue's car, assembled with its own random damage, on a plinth.
  AddBox(e, root, "Plinth", {2.6f, 0.3f, 4.4f}, trim, {6.0f, 0.15f, -3.5f});
  // Needs the GRANTA prefab to be registered by now; if nothing comes back, the plinth stays
  // empty. The car stands at y = 0.3, the plinth's top.
  if (engine::GameObject* show = e.Instantiate(Assets::Core::Infrastructure::AssetPath::GRANTA, root)) {
    show->SetName("ShowroomCar");
    show->transform().SetLocalPosition({6.0f, 0.3f, -3.5f});
    show->transform().SetLocalEulerAngles({0, -30, 0});
  }
}

// The banner's caption shows and fades with the banner image.
class TextFollowsImage final : public engine::Component {
 public:
  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Text> _text;
  // Runs after the frame's Update calls, so the text copies what they left on the image and
  // doesn't trail it by a frame.
  void LateUpdate() override {
    if (!_image || !_text) return;
    _text->SetEnabled(_image->enabled());
    // Only the alpha is copied; the text keeps its own colour.
    _text->color.w = _image->color.w;
  }
};

engine::VirtualCamera* StageCamera(engine::Engine& e, engine::Transform* root, const std::string& name,
                                   engine::Transform* target, const engine::Vector3& offset) {
  const GarageSettings& s = GarageTuning();
  engine::GameObject* go = e.CreateGameObject(name, root);
  // Adding the offset to a local position is right only while the target is a direct child of the
  // same root. With the look point at (0, 1, 0), an offset of (0, 2, -5) puts the camera at (0, 3,
  // -5).
  go->transform().SetLocalPosition(target->localPosition() + offset);
  auto* cam = go->AddComponent<engine::VirtualCamera>();
  cam->priority = s.cameraPriority;
  cam->lookAt = target;
  cam->SetEnabled(false);  // a stage enables its camera while it runs
  return cam;
}

engine::GameObject* BuildGarage(engine::Engine& e) {
  // Throws when the settings can't be loaded, before any object has been created.
  const GarageSettings& s = GarageTuning();
  engine::GameObject* root = e.CreateGameObject("Garage");
  engine::Transform* t = &root->transform();
  // Everything below is placed relative to the root, so this one setting moves the whole garage.
  t->SetPosition(s.position);
  BuildRoom(e, t);

  engine::GameObject* point = e.CreateGameObject(names::kCarPoint, t);
  // The turntable is 0.25 high and centred 0.125 below this point, so its top is level with the
  // point and its underside rests on the floor.
  point->transform().SetLocalPosition({0, 0.25f, 0});
  // The turntable disc turns with the car point, so a drag visibly turns the floor under the car.
  AddMesh(e, &point->transform(), "Turntable", engine::MeshBuilder::Cylinder(2.2f, 0.25f, 28), Lit({0.3f, 0.33f, 0.38f, 1}),
          {0, -0.125f, 0});
  // Off centre on purpose of visibility: a plain round disc would look the same at every angle. It
  // is 0.02 thick and centred 0.01 up, so it lies on the disc.
  AddMesh(e, &point->transform(), "TurntableMark", engine::MeshBuilder::Box({0.3f, 0.02f, 2.2f}),
          Lit({0.95f, 0.62f, 0.12f, 1}), {0, 0.01f, 1.2f});
  // A child of the root and not of the car point, so the cameras aimed at it stay still while the
  // turntable turns.
  engine::GameObject* lookPoint = e.CreateGameObject("CarLookPoint", t);
  lookPoint->transform().SetLocalPosition({0, 1.0f, 0});

  // The garage canvas: exit and next-stage buttons; each stage's own panel under it.
  engine::Canvas* canvas = engine::CreateCanvas(e, "GarageCanvas", 20);
  engine::Transform* ui = &canvas->gameObject()->transform();
  // Being under the garage root also lets AddGarage find these buttons among the garage's children
  // and give them their click.
  canvas->gameObject()->transform().SetParent(t, false);
  UiButton exit = Button(e, names::kExit, ui, engine::Anchors::TopLeft, {150, 150}, {30, -150}, {0.85f, 0.25f, 0.25f, 1}, "X");
  UiButton next = Button(e, names::kNextState, ui, engine::Anchors::BottomCenter, {560, 170}, {0, 120},
                         {0.2f, 0.72f, 0.3f, 1}, SelectCarState::_nextText);

  // Car selection.
  engine::GameObject* selectPanel = Panel(e, "SelectCarPanel", ui);
  UiButton prev = Button(e, names::kPrevCar, &selectPanel->transform(), engine::Anchors::MiddleLeft, {170, 170}, {30, -200},
                         {0.2f, 0.45f, 0.9f, 1}, "<");
  UiButton nextCar = Button(e, names::kNextCar, &selectPanel->transform(), engine::Anchors::MiddleRight, {170, 170},
                            {-200, -200}, {0.2f, 0.45f, 0.9f, 1}, ">");
  engine::GameObject* starsRow = UiAt(e, "Stars", &selectPanel->transform(), engine::Anchors::TopCenter, {600, 120}, {0, -260});
  auto* stars = starsRow->AddComponent<StarsViewer>();
  // The outline is sprite 0 and the filled star is sprite 1.
  stars->_sprites = {engine::Sprites::StarOutline, engine::Sprites::Star};
  for (int i = 0; i < 5; ++i) {
    // Steps of 122 put the fifth star at 488; with its width of 110 it ends at 598, inside the
    // row's 600.
    engine::GameObject* star = UiAt(e, "Star" + std::to_string(i), &starsRow->transform(), engine::Anchors::MiddleLeft,
                                    {110, 110}, {static_cast<float>(i) * 122.f, 0});
    auto* image = star->AddComponent<engine::Image>();
    image->sprite = engine::Sprites::Star;
    image->color = {1.f, 0.8f, 0.15f, 1};
    // A star is only a picture and must not catch touches meant for what lies behind it.
    image->raycastTarget = false;
    stars->_images.push_back(image);
  }
  engine::Text* title = Label(e, "SelectTitle", &UiAt(e, "SelectTitleBox", &selectPanel->transform(),
                                                      engine::Anchors::TopCenter, {900, 110}, {0, -390})->transform(),
                              "CHOOSE A CAR", 64);
  title->raycastTarget = false;
  // Starts hidden, like the sale panel; each is handed to its stage below as its canvas.
  selectPanel->SetActive(false);

  // Sale.
  engine::GameObject* sellPanel = Panel(e, "SellPanel", ui);
  UiButton sell = Button(e, names::kSell, &sellPanel->transform(), engine::Anchors::BottomCenter, {600, 190}, {0, 330},
                         {1.f, 0.72f, 0.15f, 1}, "SELL");
  sellPanel->SetActive(false);

  // The completion popup sits above everything and never takes a touch.
  engine::Canvas* popupCanvas = engine::CreateCanvas(e, "DonePopup", 30);
  // Hangs on the root and not on the garage canvas, so hiding that canvas doesn't take the popup
  // with it.
  popupCanvas->gameObject()->transform().SetParent(t, false);
  engine::GameObject* bgGo = Panel(e, "DoneBackground", &popupCanvas->gameObject()->transform());
  auto* bg = bgGo->AddComponent<engine::Image>();
  bg->color = {0, 0, 0, 0};
  bg->raycastTarget = false;
  engine::GameObject* bannerGo = UiAt(e, "DoneBanner", &popupCanvas->gameObject()->transform(), engine::Anchors::Center,
                                      {760, 260}, {0, 0});
  auto* banner = bannerGo->AddComponent<engine::Image>();
  banner->sprite = engine::Sprites::Rounded;
  banner->color = {0.2f, 0.72f, 0.3f, 1};
  banner->raycastTarget = false;
  engine::Text* doneText = Label(e, "DoneText", &bannerGo->transform(), "GREAT!", 110);
  doneText->raycastTarget = false;
  auto* follow = bannerGo->AddComponent<TextFollowsImage>();
  follow->_image = banner;
  follow->_text = doneText;
  auto* done = popupCanvas->gameObject()->AddComponent<ViewerDone>();
  done->_greateImage = banner;
  done->_bgImage = bg;
  done->_duration = s.popupDuration;
  done->_audioSource = popupCanvas->gameObject()->AddComponent<engine::AudioSource>();
  // Comes after the fields above are filled, so that Stop finds the images in place.
  done->Stop();

  // Stages, first the selection, last the sale.
  engine::GameObject* stages = e.CreateGameObject("Stages", t);
  auto* select = e.CreateGameObject("SelectCarState", &stages->transform())->AddComponent<SelectCarState>();
  select->canvas = selectPanel;
  select->vcamera = StageCamera(e, t, "SelectCarCamera", &lookPoint->transform(), s.selectCameraOffset);
  select->_changeCarDuration = s.changeCarDuration;
  select->_buttonText = next.label;
  select->_starsViewer = stars;
  select->_nextButton = nextCar.button;
  select->_prevButton = prev.button;
  // The same button goes to Garage as _exitGarageButton, so the stage and the garage share one
  // exit.
  select->_exitButton = exit.button;
  auto* sale = e.CreateGameObject("SellTheCar", &stages->transform())->AddComponent<SellTheCar>();
  sale->canvas = sellPanel;
  sale->vcamera = StageCamera(e, t, "SellCamera", &lookPoint->transform(), s.sellCameraOffset);
  sale->_sellButton = sell.button;
  sale->_duration = s.sellDuration;
  sale->_waitTime = s.sellWaitTime;
  // Runs from 0 at time 0 to 1 at time 1 with a soft start and end.
  sale->_curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  sale->SetMoneyBonusCoefficient(s.moneyBonusCoefficient);
  engine::GameObject* fxGo = e.CreateGameObject("SellFx", &point->transform());
  fxGo->transform().SetLocalPosition({0, 1.2f, 0});
  auto* fx = fxGo->AddComponent<engine::ParticleSystem>();
  // With no loop and a rate of 0, nothing is emitted until the system is played; then all 40
  // particles come out at time 0.
  fx->playOnEnable = false;
  fx->loop = false;
  fx->duration = 0.6f;
  fx->rateOverTime = 0;
  fx->bursts = {{0.f, 40}};
  fx->startSpeed = {3.f, 6.f};
  fx->startLifetime = {0.6f, 1.0f};
  fx->startSize = {0.3f, 0.5f};
  fx->startColor = {1.f, 0.85f, 0.2f, 1};
  fx->startColor2 = {0.4f, 1.f, 0.45f, 1};
  fx->coneAngle = 60;
  fx->gravityModifier = 0.8f;
  fx->sprite = engine::Sprites::Coin;
  sale->_fx = fx;

  auto* garage = root->AddComponent<Garage>();
  // The order of this list is the order of the stages. Those from BuildOptionStages go between the
  // selection and the sale, in the order they are returned.
  garage->_states = {select};
  for (Assets::Core::TuningState::TuningStateBase* stage :
       BuildOptionStages(e, {t, ui, &stages->transform(), &lookPoint->transform(), &point->transform(), s.cameraPriority}))
    garage->_states.emplace_back(stage);
  garage->_states.emplace_back(sale);
  garage->_canvas = canvas->gameObject();
  garage->_exitGarageButton = exit.button;
  garage->_nextState = next.button;
  garage->_carPoint = &point->transform();
  garage->_speed = s.turntableSpeed;
  // Despite its name the field takes an angle, the degreesPerViewport setting, and not a distance.
  garage->_offsetX = s.degreesPerViewport;
  // Only the canvas is switched off; the room and the Garage component stay active. It is done
  // last, when all the widgets under it are wired.
  canvas->gameObject()->SetActive(false);
  return root;
}

// Ties the garage to the HUD, which is created after the scene: binds the HUD's garage button and hides
// the HUD while the garage is open (the garage canvas takes its place).
class GarageHudLink final : public engine::Component {
 public:
  engine::Ref<Garage> _garage;
  // Filled by AddGarage. Keeping the connections here ends the button clicks' handlers together
  // with this component.
  std::vector<engine::ScopedConnection> _clicks;
  void Update() override {
    // Looks again each frame until the HUD exists; once _bound is set, the rest of the method
    // never runs again.
    if (_bound || !_garage) return;
    auto* ui = Assets::Core::Infrastructure::Services::AllServices::Instance()
                   .Single<Assets::Core::Infrastructure::Services::IUIService>();
    Assets::Core::Infrastructure::HUD* hud = ui ? ui->GetHUD() : nullptr;
    if (!hud) return;
    _bound = true;
    _hud = hud->gameObject();
    _yardUi = gameObject()->engine()->Find("YardUi");
    // The button is recognised by its object name, so renaming it in the HUD without changing
    // kEnter would leave the garage with no way in from there.
    for (engine::Button* b : Buttons(hud->gameObject()))
      if (b->gameObject()->name() == names::kEnter) _garage->BindEnterButton(b);
    // Both handlers capture this. They are held in scoped connections, so they are cut when the
    // component is destroyed and can't run on a dead object.
    _opened = _garage->GarageOpenedEvent.Connect([this] { ShowHud(false); });
    _closed = _garage->GarageClosedEvent.Connect([this] { ShowHud(true); });
  }

 private:
  static std::vector<engine::Button*> Buttons(engine::GameObject* root) {
    std::vector<engine::Button*> out;
    root->GetComponentsInChildren<engine::Button>(out, true);
    return out;
  }
  // Each object is tested first, because the yard UI or the arrows may not exist and any of the
  // three may be destroyed before the garage.
  void ShowHud(bool shown) {
    if (engine::GameObject* h = _hud.get()) h->SetActive(shown);
    if (engine::GameObject* y = _yardUi.get()) y->SetActive(shown);  // the yard's arrows and popups
    // The border arrows point at yard places; their canvas is made on first use.
    if (!shown) _arrows = gameObject()->engine()->Find("ArrowsContainer");
    if (engine::GameObject* a = _arrows.get()) a->SetActive(shown);
  }
  bool _bound = false;
  // The garage doesn't own these three objects, so it holds them through Ref and not as raw
  // pointers.
  engine::Ref<engine::GameObject> _hud;
  engine::Ref<engine::GameObject> _yardUi;
  engine::Ref<engine::GameObject> _arrows;
  engine::ScopedConnection _opened, _closed;
};

bool IsDetailTemplate(const std::string& path) {
  // Compares the text of the paths, exactly and with case.
  for (const DetailTemplate& t : kDetailTemplates)
    if (path == t.path) return true;
  return false;
}

std::string TemplateList() {
  std::string s;
  // The first path gets only its opening quote and later ones a comma before it, which gives "a",
  // "b" with no comma at the end.
  for (const DetailTemplate& t : kDetailTemplates) s += (s.empty() ? "\"" : ", \"") + std::string(t.path) + "\"";
  return s;
}

// Each row holds the JSON key, the member it fills, the lowest and highest value and the unit. A
// new number needs a row here; a vector is read by its own line in the loader.
constexpr engine::DataField<GarageSettings> kGarageFields[] = {
    {"turntableSpeed", &GarageSettings::turntableSpeed, 0.1f, 100.f, "deg/s"},
    {"degreesPerViewport", &GarageSettings::degreesPerViewport, 0.f, 3600.f, "deg"},
    {"changeCarDuration", &GarageSettings::changeCarDuration, 0.f, 10.f, "s"},
    {"sellDuration", &GarageSettings::sellDuration, 0.f, 10.f, "s"},
    {"sellWaitTime", &GarageSettings::sellWaitTime, 0.f, 10.f, "s"},
    {"moneyBonusCoefficient", &GarageSettings::moneyBonusCoefficient, 0.f, 100.f, "factor"},
    {"popupDuration", &GarageSettings::popupDuration, 0.f, 10.f, "s"},
    {"cameraPriority", &GarageSettings::cameraPriority, 0, 1000, "priority"},
};

}  // namespace

void RegisterGarageSettingsLoader() {
  // The function given here runs when a settings file is loaded, not when it is registered.
  engine::DataAssets::RegisterLoader<GarageSettings>([](const engine::JsonNode& n) {
    GarageSettings s;
    auto vec = [&](const char* f) {
      const auto v = n.Vec3(f);
      return engine::Vector3(v[0], v[1], v[2]);
    };
    s.position = vec("position");
    engine::ReadFields(n, s, kGarageFields);
    s.selectCameraOffset = vec("selectCameraOffset");
    s.sellCameraOffset = vec("sellCameraOffset");
    return s;
  });
}

void RegisterGarageDataLoaders() {
  RegisterGarageSettingsLoader();
  engine::DataAssets::RegisterLoader<DetailData>([](const engine::JsonNode& n) {
    DetailData d;
    d._id = n.IntIn("id", 0, 1'000'000);
    d._sprite = n.String("sprite");
    d._template = n.String("template");
    // Checked while loading, so that a mistyped path is reported with the allowed ones and doesn't
    // first show up when a car needs the detail.
    if (!IsDetailTemplate(d._template))
      n.Fail("template", "expected a detail template (" + TemplateList() + "), got \"" + d._template + "\"");
    const std::string type = n.String("type");
    bool known = false;
    // The position of the name becomes the type: "Door" matches at index 2 and is stored as the
    // DetailType with value 2. The bound 4 is the length of kTypeNames and must grow with it.
    for (int i = 0; i < 4; ++i)
      if (type == kTypeNames[i]) {
        d._type = static_cast<DetailType>(i);
        known = true;
      }
    // Without this an unknown name would pass silently and leave _type at whatever DetailData
    // starts with.
    if (!known) n.Fail("type", "expected \"Spoiler\", \"Wheel\", \"Door\" or \"Hood\", got \"" + type + "\"");
    d._countAvailable = n.IntIn("countAvailable", 0, 1'000'000);
    return d;
  });
}

// Loads everything the garage reads and drops the results: loading is the check, so a missing or
// bad file comes up here and not when the garage is built.
void RequireGarageData() {
  GarageTuning();
  GarageStageTuning();
  for (const char* folder : {DetailService::SpoilersPath, DetailService::WheelsPath, DetailService::DoorsPath,
                             DetailService::HoodsPath})
    engine::DataAssets::LoadAll<DetailData>(folder);
}

// kSpoilerTemplate has no entry here, as its prefab belongs to the cars content. The garage's own
// builder instantiates GRANTA, so that path must be registered before a garage is created.
void RegisterGaragePrefabs(engine::Engine& e) {
  e.RegisterPrefab(kWheelTemplate, BuildWheel);
  e.RegisterPrefab(kDoorTemplate, BuildDoor);
  e.RegisterPrefab(kHoodTemplate, BuildHood);
  e.RegisterPrefab(Assets::Core::Infrastructure::AssetPath::GRANTA, BuildGranta);
  e.RegisterPrefab(Assets::Core::Infrastructure::AssetPath::GARAGE, BuildGarage);
}

void AddGarage(engine::Engine& e) {
  // The factory has to be in AllServices before this is called; without it, or if it creates no
  // garage, nothing is added and no error is raised.
  auto* factory = Assets::Core::Infrastructure::Services::AllServices::Instance()
                      .Single<Assets::Core::Infrastructure::Factory::GameFactory>();
  Garage* garage = factory ? factory->CreateGarage() : nullptr;
  if (!garage) return;
  auto* link = garage->gameObject()->AddComponent<GarageHudLink>();
  link->_garage = garage;
  // The garage's buttons click like the yard's.
  if (engine::GameObject* sounds = e.Find("UiSounds")) {
    std::vector<engine::AudioSource*> sources;
    sounds->GetComponents(sources);
    for (engine::AudioSource* source : sources) {
      // The object can hold several sources, so the one with the click clip is picked by name. A
      // source without a clip is passed over before its name is read.
      if (!source->clip() || source->clip()->name() != Sounds::kUiClick) continue;
      std::vector<engine::Button*> buttons;
      garage->gameObject()->GetComponentsInChildren(buttons, true);
      // Captured by value as a Ref, so a button pressed after the sound object is gone finds it
      // empty and plays nothing.
      engine::Ref<engine::AudioSource> click = source;
      for (engine::Button* b : buttons)
        link->_clicks.push_back(b->onClick.Connect([click] {
          if (click) click->Play();
        }));
    }
  }
}

// Callers should ask again and not keep the reference: the settings are held by DataAssets, whose
// cache GameHost::Start clears.
const GarageSettings& GarageTuning() {
  static bool registered = false;
  // Registers the loader on first use, so this works even when RegisterGarageDataLoaders hasn't
  // run yet.
  if (!registered) {
    RegisterGarageSettingsLoader();
    registered = true;
  }
  const GarageSettings* s = engine::DataAssets::Load<GarageSettings>(GarageSettings::Path);
  // A null result is turned into an exception that names the full path, so callers can rely on
  // getting settings and the message shows which file is needed.
  if (!s) {
    const std::string file = engine::DataAssets::Root() + "/" + GarageSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

}  // namespace content
