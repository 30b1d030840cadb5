#include "content/garage_content.h"

#include <string>
#include <vector>

#include "content/yard_looks.h"
#include "engine/data/data_assets.h"
#include "engine/render/render.h"
#include "game/garage/model/car.h"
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
constexpr const char* kSpoilerTemplate = Assets::Core::Infrastructure::AssetPath::SPOILER;

struct DetailTemplate {
  const char* path;
  DetailType type;
};
const DetailTemplate kDetailTemplates[] = {
    {kWheelTemplate, DetailType::Wheel},
    {kDoorTemplate, DetailType::Door},
    {kHoodTemplate, DetailType::Hood},
    {kSpoilerTemplate, DetailType::Spoiler},
};

const char* const kTypeNames[] = {"Spoiler", "Wheel", "Door", "Hood"};

// Shared meshes and materials of the car model: one of each, however many details are built.
struct CarParts {
  engine::MeshPtr body, tyre, doorWhole, doorBroken, doorGlass, hoodWhole, hoodBroken, spoilerWing, spoilerPost;
  engine::MaterialPtr paint, glass, tyreMat, rust;
};

// A tyre whose blend shape 0 squashes its lower half: 100 is a flat tyre standing on its rim.
engine::MeshPtr FlatteningTyre(float radius) {
  engine::MeshPtr mesh = engine::MeshBuilder::Wheel(radius, 0.24f, 12);
  engine::BlendShape flat;
  flat.name = "Flat";
  const float floor = -radius * 0.45f;
  for (const engine::Vector3& p : mesh->positions)
    flat.deltaPositions.push_back({0.f, p.y < floor ? (floor - p.y) : 0.f, 0.f});
  mesh->AddBlendShape(std::move(flat));
  return mesh;
}

const CarParts& Parts() {
  static const CarParts parts = [] {
    CarParts p;
    engine::MeshBuilder::CarBodyShape shape;
    shape.length = 3.6f;
    shape.width = 1.7f;
    shape.chassisHeight = 0.5f;
    shape.groundClearance = 0.25f;
    shape.cabinHeight = 0.5f;
    p.body = engine::MeshBuilder::CarBody(shape);
    p.tyre = FlatteningTyre(0.32f);
    const engine::Vector4 rustTint{0.75f, 0.45f, 0.3f, 1};
    p.doorWhole = engine::MeshBuilder::Box({0.06f, 0.42f, 1.05f});
    p.doorBroken = engine::MeshBuilder::Box({0.1f, 0.36f, 0.95f}, rustTint);
    p.doorGlass = engine::MeshBuilder::Box({0.04f, 0.3f, 0.8f});
    p.hoodWhole = engine::MeshBuilder::Box({1.5f, 0.06f, 0.9f});
    p.hoodBroken = engine::MeshBuilder::Box({1.4f, 0.14f, 0.8f}, rustTint);
    p.spoilerWing = engine::MeshBuilder::Box({1.3f, 0.07f, 0.34f});
    p.spoilerPost = engine::MeshBuilder::Box({0.08f, 0.22f, 0.12f});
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
  door->detailMesh = {p.doorWhole, p.doorBroken};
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

engine::GameObject* BuildSpoiler(engine::Engine& e) {
  const CarParts& p = Parts();
  engine::GameObject* go = e.CreateGameObject("Spoiler");
  engine::MeshRenderer* wing = AddMesh(e, &go->transform(), "Wing", p.spoilerWing, p.paint, {0, 0.22f, 0});
  AddMesh(e, &go->transform(), "PostL", p.spoilerPost, p.paint, {-0.45f, 0.1f, 0});
  AddMesh(e, &go->transform(), "PostR", p.spoilerPost, p.paint, {0.45f, 0.1f, 0});
  auto* spoiler = go->AddComponent<Spoiler>();
  spoiler->_meshes = {wing};
  return go;
}

engine::Transform* Point(engine::Engine& e, engine::Transform* parent, const std::string& name,
                         const engine::Vector3& at, const engine::Vector3& euler = {0, 0, 0},
                         const engine::Vector3& scale = {1, 1, 1}) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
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
  body->materials = {p.paint, p.glass, p.glass};
  auto* car = go->AddComponent<Car>();
  car->_mesh = body;
  car->_bodyMesh = body;
  // 0 and 1 on the left facing -90, 2 and 3 on the right facing +90, as SetCollapse turns them.
  const float x = 0.8f, z = 1.2f, y = 0.32f;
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

bool IsDetailTemplate(const std::string& path) {
  for (const DetailTemplate& t : kDetailTemplates)
    if (path == t.path) return true;
  return false;
}

std::string TemplateList() {
  std::string s;
  for (const DetailTemplate& t : kDetailTemplates) s += (s.empty() ? "\"" : ", \"") + std::string(t.path) + "\"";
  return s;
}

}  // namespace

void RegisterGarageDataLoaders() {
  engine::DataAssets::RegisterLoader<DetailData>([](const engine::JsonNode& n) {
    DetailData d;
    d._id = n.IntIn("id", 0, 1'000'000);
    d._sprite = n.String("sprite");
    d._template = n.String("template");
    if (!IsDetailTemplate(d._template))
      n.Fail("template", "expected a detail template (" + TemplateList() + "), got \"" + d._template + "\"");
    const std::string type = n.String("type");
    bool known = false;
    for (int i = 0; i < 4; ++i)
      if (type == kTypeNames[i]) {
        d._type = static_cast<DetailType>(i);
        known = true;
      }
    if (!known) n.Fail("type", "expected \"Spoiler\", \"Wheel\", \"Door\" or \"Hood\", got \"" + type + "\"");
    d._countAvailable = n.IntIn("countAvailable", 0, 1'000'000);
    return d;
  });
}

void RequireGarageData() {
  for (const char* folder : {DetailService::SpoilersPath, DetailService::WheelsPath, DetailService::DoorsPath,
                             DetailService::HoodsPath})
    engine::DataAssets::LoadAll<DetailData>(folder);
}

void RegisterGaragePrefabs(engine::Engine& e) {
  e.RegisterPrefab(kWheelTemplate, BuildWheel);
  e.RegisterPrefab(kDoorTemplate, BuildDoor);
  e.RegisterPrefab(kHoodTemplate, BuildHood);
  e.RegisterPrefab(kSpoilerTemplate, BuildSpoiler);
  e.RegisterPrefab(Assets::Core::Infrastructure::AssetPath::GRANTA, BuildGranta);
}

}  // namespace content
