/*
 * Builds the cars, wheel disks and spoilers in code and registers them as prefabs. Each build of a
 * car makes a new object tree: property components on the root hold its state, and viewers on the
 * child objects point back at them. Body meshes, paint layouts and part meshes are made once per
 * process and shared, while damage, colour and slots belong to the single car. RegisterCarPrefabs
 * starts the paint layouts on worker threads, and BuildCar waits for the one it needs.
 */
#include "content/cars_content.h"

#include <algorithm>
#include <array>
#include <future>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "content/options_content.h"
#include "content/yard_looks.h"
#include "engine/core/curve.h"
#include "engine/core/random.h"
#include "engine/data/data_assets.h"
#include "engine/painting/painting.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/particle_system.h"
#include "engine/render/render.h"
#include "game/cars/car_cost_property.h"
#include "game/cars/car_properties.h"
#include "game/garage/model/details.h"
#include "game/garage/viewers/car_item_viewers.h"
#include "game/garage/viewers/detail_viewers.h"
#include "game/items/item.h"
#include "game/items/item_property.h"

namespace content {

namespace {

using namespace Assets::Core::Cars;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::WheelCatalogue;
using Core::CollectableItems::Items::Properties::RarityProperty;
using engine::Vector3;
using engine::Vector4;

// One row of kModels: the fixed data from which BuildCar and BuildPartMeshes derive a car's sizes
// and positions.
struct CarModel {
  const char* path;
  const char* name;
  int rarity;
  engine::MeshBuilder::CarBodyShape shape;
  float wheelRadius;
  bool bed;  // an open load bed behind the cabin
};

// A row's index is the car's _id and also picks its entry in Bodies() and in the part mesh cache,
// so reordering the rows changes the ids.
const CarModel kModels[] = {
    {kCarTemplates[0], "Hatch", 1, {3.5f, 1.7f, 0.5f, 0.22f, 0.45f, 1.8f, -0.35f}, 0.3f, false},
    {kCarTemplates[1], "Sedan", 2, {4.1f, 1.8f, 0.48f, 0.24f, 0.44f, 2.0f, -0.1f}, 0.32f, false},
    {kCarTemplates[2], "Pickup", 3, {4.4f, 1.9f, 0.62f, 0.34f, 0.56f, 1.5f, 0.55f}, 0.38f, true},
};

// Factory colours a car comes in before the garage paints it.
const Vector4 kFactoryColours[] = {{0.82f, 0.2f, 0.18f, 1}, {0.2f, 0.5f, 0.9f, 1}, {0.9f, 0.9f, 0.86f, 1},
                                   {0.25f, 0.62f, 0.35f, 1}, {0.95f, 0.75f, 0.2f, 1}, {0.5f, 0.5f, 0.55f, 1}};

// How a new car comes damaged, so the garage has work to do.
constexpr float kDoorBrokenChance = 0.5f;
constexpr float kHoodBrokenChance = 0.6f;
constexpr float kTyreFlatChance = 0.5f;
// The range of pumping a flat tyre gets; a tyre that is not flat keeps 1.
constexpr float kFlatMin = 0.f, kFlatMax = 0.6f;

// A mesh of two sub-meshes: a (sub-mesh 0) and b (sub-mesh 1).
engine::MeshPtr Merge(const engine::Mesh& a, const engine::Mesh& b) {
  auto m = std::make_shared<engine::Mesh>();
  // Colours are kept only if both parts have one for each vertex. Otherwise both go without, since
  // a half-filled list would no longer line up with the positions.
  const bool colors = a.colors.size() == a.vertexCount() && b.colors.size() == b.vertexCount();
  for (const engine::Mesh* part : {&a, &b}) {
    // Indices of the second part must skip the vertices of the first: if a has 24 vertices, index
    // 0 of b becomes 24.
    const uint32_t base = static_cast<uint32_t>(m->positions.size());
    const uint32_t start = static_cast<uint32_t>(m->indices.size());
    m->positions.insert(m->positions.end(), part->positions.begin(), part->positions.end());
    m->normals.insert(m->normals.end(), part->normals.begin(), part->normals.end());
    if (colors) m->colors.insert(m->colors.end(), part->colors.begin(), part->colors.end());
    for (uint32_t i : part->indices) m->indices.push_back(base + i);
    m->subMeshes.push_back({start, static_cast<uint32_t>(part->indices.size())});
  }
  // A part without normals leaves fewer normals than positions, so they are then worked out again
  // for the whole mesh.
  if (m->normals.size() != m->positions.size()) m->RecalculateNormals();
  m->MarkChanged();
  return m;
}

// Moves the vertices in place and returns the same mesh. Pass only a mesh just built for this
// purpose, as a shared one would shift for everybody who uses it.
engine::MeshPtr Moved(engine::MeshPtr mesh, const Vector3& by) {
  for (Vector3& p : mesh->positions) p += by;
  mesh->MarkChanged();
  return mesh;
}

// The broken look of a panel: crumpled by a fixed pattern, turned off its hinge and darkened.
engine::MeshPtr Broken(const engine::Mesh& whole, const Vector3& tiltEuler, const Vector3& shift) {
  // Works on a copy, since the whole mesh stays in use for the intact panel.
  auto m = std::make_shared<engine::Mesh>(whole);
  const engine::Quaternion tilt = engine::Euler(tiltEuler);
  for (size_t i = 0; i < m->positions.size(); ++i) {
    Vector3& p = m->positions[i];
    // A dent: every vertex pushed by a little, each by its own amount (a hash of its index).
    const float h = static_cast<float>((i * 2654435761u) % 1000u) / 1000.f - 0.5f;
    // The dent comes first, then the tilt, then the shift. For index 1 the hash gives 761, so h is
    // 0.261 and x moves by about 0.013; no vertex moves more than 0.03 along an axis. The same
    // index gives the same dent each time, so a model's broken panels look alike on every car.
    p = tilt * (p + Vector3(h * 0.05f, h * 0.06f, -h * 0.05f)) + shift;
  }
  for (Vector4& c : m->colors) c = Vector4(c.x * 0.42f, c.y * 0.4f, c.z * 0.38f, c.w);
  // The dents and the tilt have changed the faces, so the copied normals no longer fit.
  m->RecalculateNormals();
  m->MarkChanged();
  return m;
}

// A single burst of 14 particles with no steady rate. It neither loops nor plays on enable, so it
// stays silent until something plays it.
engine::ParticleSystem* Puff(engine::Engine& e, engine::Transform* parent) {
  auto* fx = e.CreateGameObject("Puff", parent)->AddComponent<engine::ParticleSystem>();
  fx->playOnEnable = false;
  fx->loop = false;
  fx->duration = 0.3f;
  fx->rateOverTime = 0;
  fx->bursts.push_back({0.f, 14});
  fx->startSpeed = {1.f, 2.5f};
  fx->startLifetime = {0.4f, 0.7f};
  fx->startSize = {0.15f, 0.3f};
  fx->startColor = {0.85f, 0.85f, 0.85f, 1};
  fx->coneAngle = 60;
  fx->gravityModifier = 0.3f;
  return fx;
}

// A tyre whose blend shape 0 ("Flat") squashes its bottom and bulges its sides, turning about x.
engine::MeshPtr Tyre(float radius) {
  engine::MeshPtr tyre = engine::MeshBuilder::Wheel(radius, radius * 0.7f, 14);
  engine::BlendShape flat{"Flat", std::vector<Vector3>(tyre->vertexCount(), Vector3(0)), {}};
  // Vertices below this height are lifted exactly to it at full weight, which makes the flat spot.
  // For radius 0.34 it lies at about -0.211, so a vertex at the very bottom rises by 0.129.
  // Sideways, x grows by 35 percent, so 0.1 becomes 0.135.
  const float floor = -radius * 0.62f;
  for (size_t i = 0; i < tyre->vertexCount(); ++i) {
    const Vector3& p = tyre->positions[i];
    // The blend shape stores offsets from the round tyre, not new positions; vertices above the
    // floor keep a zero offset.
    if (p.y < floor) flat.deltaPositions[i] = Vector3(p.x * 0.35f, floor - p.y, 0);
  }
  tyre->AddBlendShape(std::move(flat));
  tyre->RecalculateBounds();
  return tyre;
}

// A wheel-disk model: the tyre (what the wheel viewer flattens) and the disk in its colour.
engine::GameObject* BuildWheelModel(engine::Engine& e, const Vector4& diskColour, int spokes) {
  engine::GameObject* go = e.CreateGameObject("WheelModel");
  // One tyre mesh serves all wheel models. Its radius 0.34 is the size that BuildCar divides by
  // when it scales a wheel view, so the two numbers must change together.
  static const engine::MeshPtr tyre = Tyre(0.34f);
  looks::AddMesh(e, &go->transform(), "Tyre", tyre, looks::Lit({0.12f, 0.12f, 0.13f, 1}));
  for (float side : {-1.f, 1.f}) {
    looks::AddMesh(e, &go->transform(), "Disk", engine::MeshBuilder::Cylinder(0.2f, 0.05f, 10, diskColour),
                   looks::Lit({1, 1, 1, 1}), {side * 0.12f, 0, 0}, {0, 0, 90});
    // The spokes are spread evenly about x: four of them stand at 0, 90, 180 and 270 degrees. Each
    // box is 0.34 long and centred on the hub, so it reaches 0.17 and stays inside the disk's
    // radius of 0.2.
    for (int s = 0; s < spokes; ++s)
      looks::AddBox(e, &go->transform(), "Spoke", {0.03f, 0.34f, 0.05f}, diskColour * 0.8f,
                    {side * 0.14f, 0, 0}, {360.f / static_cast<float>(spokes) * static_cast<float>(s), 0, 0});
  }
  return go;
}

// The style is the index in kSpoilerModels. Style 0 is the plain red wing, 1 a wide dark one with
// end plates, 2 a low, deep and tilted one without posts, 3 a high yellow one with end plates.
engine::GameObject* BuildSpoilerModel(engine::Engine& e, int style) {
  engine::GameObject* go = e.CreateGameObject("SpoilerModel");
  const Vector4 colour = style == 1 ? Vector4{0.1f, 0.1f, 0.12f, 1} : style == 3 ? Vector4{0.95f, 0.75f, 0.15f, 1} : Vector4{0.9f, 0.2f, 0.2f, 1};
  const float height = style == 2 ? 0.08f : style == 3 ? 0.34f : 0.2f;
  const float width = style == 1 ? 1.6f : 1.3f;
  // The wing is 0.06 thick and its centre lies 0.03 above height, so that its underside rests on
  // top of the posts.
  engine::MeshRenderer* wing = looks::AddBox(e, &go->transform(), "Wing", {width, 0.06f, style == 2 ? 0.5f : 0.34f}, colour,
                                             {0, height + 0.03f, 0}, {style == 2 ? -12.f : 0.f, 0, 0});
  // Also the car model's spoiler detail (the catalogue and GameFactory::CreateSpoiler build it).
  go->AddComponent<Assets::Core::Cars::Spoiler>()->_meshes = {wing};
  if (style != 2)
    for (float x : {-0.45f, 0.45f}) looks::AddBox(e, &go->transform(), "Post", {0.07f, height, 0.1f}, colour * 0.7f, {x, height * 0.5f, 0});
  if (style == 1 || style == 3)
    for (float x : {-width * 0.5f, width * 0.5f}) looks::AddBox(e, &go->transform(), "Plate", {0.04f, 0.2f, 0.4f}, colour, {x, height, 0});
  return go;
}

// The catalogue's first wheel disk, when the catalogues are loaded (a world made without the game's
// data, as in tests, builds cars without disks).
Core::CollectableItems::Items::Factorys::WheelData* DefaultDisk() {
  // Gives null when no loader is registered, when Load finds nothing or when the catalogue is
  // empty. Only std::logic_error is caught; any other exception goes on to the caller.
  try {
    const WheelCatalogue* wheels = engine::DataAssets::Load<WheelCatalogue>(
        Core::CollectableItems::Items::Factorys::OptionCataloguePaths::Wheels);
    return wheels && !wheels->options.empty() ? wheels->options.front().get() : nullptr;
  } catch (const std::logic_error&) {
    return nullptr;  // no loader registered
  }
}

// A model's body and the paint layout of its paint (sub-mesh 0, not the glass): made once per process
// and shared by every car of the model, each car keeping its own mask. The layout takes a few ms, so it
// is made on a worker from the first registration of the prefabs on; a car waits for it only if it
// comes sooner.
constexpr int kPaintResolution = 256;
// The layout is built for this sub-mesh list and resolution, and BuildCar gives the same two to
// each PaintableMesh. They have to agree, or the layout would not describe the car's mask.
constexpr int kPaintedSubMeshes[] = {0};

// The future is shared because every car of the model calls get() on it, which a plain std::future
// allows only once.
struct Body {
  engine::MeshPtr mesh;
  std::shared_future<std::shared_ptr<const engine::PaintLayout>> layout;
};

// The function-local static makes the whole array on the first call, which also starts the
// layouts. Later calls only return it.
std::array<Body, std::size(kModels)>& Bodies() {
  static std::array<Body, std::size(kModels)> bodies = [] {
    std::array<Body, std::size(kModels)> made;
    for (size_t id = 0; id < made.size(); ++id) {
      made[id].mesh = engine::MeshBuilder::CarBody(kModels[id].shape);
      // The lambda holds its own pointer to the mesh, so the mesh outlives the worker's use of it.
      // The worker reads it while other code runs, so nobody may change a body mesh once it is
      // here.
      auto build = [mesh = made[id].mesh] {
        return engine::PaintLayout::Build(engine::UnwrapForPaint(*mesh, kPaintedSubMeshes, kPaintResolution),
                                          kPaintResolution, kPaintedSubMeshes);
      };
      try {
        made[id].layout = std::async(std::launch::async, build).share();
      } catch (const std::system_error&) {
        // A deferred build runs inside the first get(), on the thread of the car that asks, so
        // that car pays the whole time itself.
        made[id].layout = std::async(std::launch::deferred, build).share();  // no thread to be had
      }
    }
    return made;
  }();
  return bodies;
}

// The meshes of one model's parts, the same for every car of the model, so they are built once per
// model and shared (no part changes a mesh in place; a broken panel swaps to its broken mesh).
struct PartMeshes {
  engine::MeshPtr doorWhole[2], doorBroken[2];  // left, right
  // bedWall stays null for a model without a load bed; BuildCar touches it only under the same
  // flag.
  engine::MeshPtr hoodWhole, hoodBroken, bumpers, bedWall;
};

// The room from the cabin's front to the car's front, less a gap of 0.05 and never below 0.6. A
// length of 4 with a cabin 2 long at offset 0 gives 2 - 1 - 0.05 = 0.95. The hood's mesh and its
// slot both use this, so they fit each other.
float HoodLength(const CarModel& m) {
  const auto& s = m.shape;
  return std::max(0.6f, s.length * 0.5f - (s.cabinOffset + s.cabinLength * 0.5f) - 0.05f);
}

PartMeshes BuildPartMeshes(const CarModel& m) {
  const auto& s = m.shape;
  PartMeshes p;
  const float len = s.cabinLength * 0.62f;
  for (int side = 0; side < 2; ++side) {
    // The panel is raised by half the chassis height, so that the door's origin lies at the
    // chassis' bottom, where Door puts the slot.
    engine::MeshPtr panel = Moved(engine::MeshBuilder::Box({0.07f, s.chassisHeight * 0.85f, len}), {0, s.chassisHeight * 0.5f, 0});
    engine::MeshPtr window = Moved(engine::MeshBuilder::Box({0.05f, s.cabinHeight * 0.75f, len * 0.85f}),
                                   {0, s.chassisHeight + s.cabinHeight * 0.45f, 0});
    // The order sets the materials: the panel is sub-mesh 0 and takes paint, the window is
    // sub-mesh 1 and takes glass. Door adds its materials in the same order.
    p.doorWhole[side] = Merge(*panel, *window);
    const float out = side == 0 ? -1.f : 1.f;
    // The factor out mirrors two of the turns and the sideways shift, so that each broken door
    // hangs away from its own side of the car. The left one gets the angles 7, -9 and 6 and moves
    // by -0.06.
    p.doorBroken[side] = Broken(*p.doorWhole[side], {7.f, out * 9.f, out * -6.f}, {out * 0.06f, -0.05f, 0.08f});
  }
  p.hoodWhole = engine::MeshBuilder::Box({s.width * 0.9f, 0.06f, HoodLength(m)});
  p.hoodBroken = Broken(*p.hoodWhole, {-14.f, 6.f, 4.f}, {0.05f, 0.14f, 0.05f});
  // Front and rear bumper are merged into one mesh, so a car needs just one object and renderer
  // for both.
  p.bumpers = Merge(*Moved(engine::MeshBuilder::Box({s.width * 0.95f, 0.18f, 0.16f}), {0, 0, s.length * 0.5f}),
                    *Moved(engine::MeshBuilder::Box({s.width * 0.95f, 0.18f, 0.16f}), {0, 0, -s.length * 0.5f}));
  if (m.bed) p.bedWall = engine::MeshBuilder::Box({0.08f, 0.3f, 1.6f});
  return p;
}

// Makes one door: a slot that DoorsProperty remembers, and under it the door object with its
// renderer, outline and viewer. The broken state itself is kept in DoorsProperty, which BuildCar
// has filled before this call. The returned viewer lets BuildCar list the door's renderer for
// paint and glass.
DoorViewer* Door(engine::Engine& e, engine::Transform* model, DoorsProperty* doors, DetailSide side, const CarModel& m,
                 const PartMeshes& meshes, const engine::MaterialPtr& paint, const engine::MaterialPtr& glass) {
  const auto& s = m.shape;
  // The panel is 0.07 thick, so a centre 0.03 beyond half the width sinks it 0.005 into the side
  // and leaves no gap.
  const float x = (side == DetailSide::Left ? -1.f : 1.f) * (s.width * 0.5f + 0.03f);
  engine::GameObject* slot = e.CreateGameObject(side == DetailSide::Left ? "LeftDoorSlot" : "RightDoorSlot", model);
  slot->transform().SetLocalPosition({x, s.groundClearance, s.cabinOffset});
  (side == DetailSide::Left ? doors->_leftDoorSlot : doors->_rightDoorSlot) = &slot->transform();
  const size_t at = side == DetailSide::Left ? 0 : 1;
  const engine::MeshPtr& whole = meshes.doorWhole[at];
  const engine::MeshPtr& broken = meshes.doorBroken[at];
  engine::GameObject* go = e.CreateGameObject("Door", &slot->transform());
  auto* r = go->AddComponent<engine::MeshRenderer>(whole, paint);
  r->materials.push_back(glass);
  r->castShadow = false;
  auto* outline = go->AddComponent<engine::Outline>();
  outline->SetEnabled(false);
  auto* v = go->AddComponent<DoorViewer>();
  v->meshFilter = r;
  // Broken comes first and whole second, the same order as the hood's viewer gets. The renderer
  // itself starts with the whole mesh.
  v->meshes = {broken, whole};
  v->particleSystems = Puff(e, &go->transform());
  v->_doorsProperty = doors;
  v->_side = side;
  v->_outline = outline;
  return v;
}

// Builds one car of the model at this index, which must be valid for kModels. The properties are
// added and the damage is drawn first, then come the body and its parts, and last the viewers that
// need the finished renderers. Meshes come from the shared caches; the objects, slots and damage
// are the car's own.
engine::GameObject* BuildCar(engine::Engine& e, int id) {
  const CarModel& m = kModels[id];
  const auto& s = m.shape;
  // Named like every item template, by the last part of its path.
  const std::string path = m.path;
  // Takes what follows the last slash. A path without one is used whole, because npos + 1 wraps to
  // 0.
  engine::GameObject* go = e.CreateGameObject(path.substr(path.rfind('/') + 1));
  go->AddComponent<RarityProperty>()->_rarity = m.rarity;
  auto* car = go->AddComponent<CarProperty>();
  car->_id = id;
  car->_modelName = m.name;
  auto* doors = go->AddComponent<DoorsProperty>();
  auto* hood = go->AddComponent<HoodProperty>();
  auto* wheels = go->AddComponent<WheelsProperty>();
  auto* spoiler = go->AddComponent<SpoilerProperty>();
  auto* paintProp = go->AddComponent<CarMaterialProperty>();
  auto* glassProp = go->AddComponent<GlassColorProperty>();

  // A fresh car, damaged at random; at least one panel and one tyre, so there is always work.
  doors->_leftDoorIsBroken = engine::Random::value() < kDoorBrokenChance;
  doors->_rightDoorIsBroken = engine::Random::value() < kDoorBrokenChance;
  hood->_hoodIsBroken = engine::Random::value() < kHoodBrokenChance;
  // All three draws miss in 0.5 * 0.5 * 0.4, or one car in ten; the hood is then broken, which
  // lifts its real share from 60 to 70 percent.
  if (!doors->_leftDoorIsBroken && !doors->_rightDoorIsBroken && !hood->_hoodIsBroken) hood->_hoodIsBroken = true;
  // The order is front left, front right, rear left, rear right, as the wheel loops below count
  // them.
  std::array<float, 4> pumping{1, 1, 1, 1};
  bool anyFlat = false;
  for (float& p : pumping)
    if (engine::Random::value() < kTyreFlatChance) p = engine::Random::Range(kFlatMin, kFlatMax), anyFlat = true;
  // All four tyres stay full in one car out of sixteen, and then one picked at random goes flat.
  // This pick and the colour's index need the integer Range to leave out its upper bound.
  if (!anyFlat) pumping[static_cast<size_t>(engine::Random::Range(0, 4))] = engine::Random::Range(kFlatMin, kFlatMax);

  const Vector4 colour = kFactoryColours[engine::Random::Range(0, static_cast<int>(std::size(kFactoryColours)))];
  // The same paint object goes to the body, the doors, the hood and any bed walls, and one glass
  // object to the body and the doors, so the parts start out matching.
  engine::MaterialPtr paint = looks::Lit(colour);
  engine::MaterialPtr glass = engine::Material::Create({0.55f, 0.75f, 0.88f, 0.6f}, engine::MaterialMode::Transparent);

  engine::GameObject* modelGo = e.CreateGameObject("Model", &go->transform());
  engine::Transform* model = &modelGo->transform();
  const Body& bodyLooks = Bodies()[static_cast<size_t>(id)];
  static std::array<std::optional<PartMeshes>, std::size(kModels)> partMeshes;
  // Filled by the first car of the model and only read after that; the empty optional marks a
  // model not built yet.
  std::optional<PartMeshes>& parts = partMeshes[static_cast<size_t>(id)];
  if (!parts) parts = BuildPartMeshes(m);
  auto* body = looks::AddMesh(e, model, "Body", bodyLooks.mesh, paint);
  // Glass becomes material 1 after the paint at 0. The door renderers follow the same order, and
  // the glass viewer's indices below rely on it.
  body->materials.push_back(glass);
  {
    // The body's paint takes paint by touch in the garage.
    auto* paintable = body->gameObject()->AddComponent<engine::PaintableMesh>();
    paintable->resolution = kPaintResolution;
    paintable->paintedSubMeshes.assign(std::begin(kPaintedSubMeshes), std::end(kPaintedSubMeshes));
    // Waits here if the worker has not finished, and throws again whatever the layout's build
    // threw.
    paintable->layout = bodyLooks.layout.get();
    paintProp->channelCounter = body->gameObject()->AddComponent<engine::ChannelCounter>();
  }
  if (m.bed) {
    // A wall is 1.6 long, so a centre 0.9 behind the cabin leaves a gap of 0.1 between them.
    const float bedZ = s.cabinOffset - s.cabinLength * 0.5f - 0.9f;
    // The walls are 0.08 thick and stand 0.05 in from the sides, which keeps their outer faces
    // 0.01 inside the body's width. Raised by half their height of 0.3, they rest on the chassis.
    for (float x : {-s.width * 0.5f + 0.05f, s.width * 0.5f - 0.05f})
      looks::AddMesh(e, model, "BedWall", parts->bedWall, paint,
                     {x, s.groundClearance + s.chassisHeight + 0.15f, bedZ});
  }
  // Bumpers in one of a few trims.
  auto* bumpers = looks::AddMesh(e, model, "Bumpers", parts->bumpers, looks::Lit({0.15f, 0.15f, 0.16f, 1}),
                                 {0, s.groundClearance + 0.12f, 0});
  auto* trim = bumpers->gameObject()->AddComponent<MaterialRandomizer>();
  trim->_meshRenderer = bumpers;
  trim->_materialId = 0;
  trim->_materialVariants = {looks::Lit({0.12f, 0.12f, 0.13f, 1}), looks::Lit({0.78f, 0.8f, 0.84f, 1}), looks::Lit({0.45f, 0.46f, 0.5f, 1})};

  DoorViewer* left = Door(e, model, doors, DetailSide::Left, m, *parts, paint, glass);
  DoorViewer* right = Door(e, model, doors, DetailSide::Right, m, *parts, paint, glass);

  // The hood lies on the front of the chassis, in front of the windscreen.
  const float frontZ = s.length * 0.5f;
  const float hoodLen = HoodLength(m);
  engine::GameObject* hoodSlot = e.CreateGameObject("HoodSlot", model);
  // Half a hood length back from the front, so the hood's front edge ends level with the car's.
  // The extra 0.03 is half its thickness and sets it on top of the chassis.
  hoodSlot->transform().SetLocalPosition({0, s.groundClearance + s.chassisHeight + 0.03f, frontZ - hoodLen * 0.5f});
  hood->_hoodSlot = &hoodSlot->transform();
  const engine::MeshPtr& hoodWhole = parts->hoodWhole;
  const engine::MeshPtr& hoodBroken = parts->hoodBroken;
  engine::GameObject* hoodGo = e.CreateGameObject("Hood", &hoodSlot->transform());
  auto* hoodRenderer = hoodGo->AddComponent<engine::MeshRenderer>(hoodWhole, paint);
  hoodRenderer->castShadow = false;
  auto* hoodOutline = hoodGo->AddComponent<engine::Outline>();
  hoodOutline->SetEnabled(false);
  auto* hoodView = hoodGo->AddComponent<HoodViewer>();
  hoodView->meshFilter = hoodRenderer;
  // Broken first, then whole, as for the doors. The hood's mesh has one sub-mesh, so unlike a door
  // it gets paint but no glass.
  hoodView->meshes = {hoodBroken, hoodWhole};
  hoodView->particleSystems = Puff(e, &hoodGo->transform());
  hoodView->_hoodProperty = hood;
  hoodView->_speed = 0.25f;
  hoodView->_outline = hoodOutline;

  // Wheels: a slot per wheel, its viewer builds the disk's model.
  Core::CollectableItems::Items::Factorys::WheelData* disk = DefaultDisk();
  // Wheel centres lie 0.05 inside the body's sides, and 0.25 stays free between a tyre and the
  // car's end. A length of 4 with radius 0.3 puts the axles at plus and minus 1.45.
  const float halfTrack = s.width * 0.5f - 0.05f, halfBase = s.length * 0.5f - m.wheelRadius - 0.25f;
  int i = 0;
  for (float z : {halfBase, -halfBase})
    for (float x : {-halfTrack, halfTrack}) {
      engine::GameObject* slotGo = e.CreateGameObject("WheelSlot" + std::to_string(i), model);
      // A centre one radius up lets the round tyre just touch the ground at height 0.
      slotGo->transform().SetLocalPosition({x, m.wheelRadius, z});
      auto* slot = slotGo->AddComponent<WheelSlot>();
      slot->_side = x < 0 ? DetailSide::Left : DetailSide::Right;
      slot->_pumping = pumping[static_cast<size_t>(i)];
      // May be null when no catalogue is loaded; the slot is made all the same.
      slot->_wheelData = disk;
      wheels->_wheelSlots.emplace_back(slot);
      engine::GameObject* viewGo = e.CreateGameObject("WheelView", &slotGo->transform());
      // Scales the common 0.34 tyre to this model's radius: about 0.88 for the hatch and 1.12 for
      // the pickup.
      viewGo->transform().SetLocalScale(Vector3(m.wheelRadius / 0.34f));
      viewGo->AddComponent<WheelViewer>()->_wheelSlot = slot;
      ++i;
    }

  engine::GameObject* spoilerSlot = e.CreateGameObject("SpoilerSlot", model);
  // Level with the chassis top and 0.3 in from the rear end. No spoiler is built here; the slot
  // only gets a viewer tied to the car's SpoilerProperty.
  spoilerSlot->transform().SetLocalPosition({0, s.groundClearance + s.chassisHeight, -s.length * 0.5f + 0.3f});
  spoiler->_spoilerSlot = &spoilerSlot->transform();
  spoilerSlot->AddComponent<SpoilerViewer>()->_spoilerProperty = spoiler;

  auto* paintView = modelGo->AddComponent<CarcasMaterialViewer>();
  paintView->_carMaterialProperty = paintProp;
  // These renderers all hold the car's paint as material 0. The list needs both doors and the hood
  // to exist already, which is why the viewer is set up this late.
  paintView->_meshRenderers = {body, left->meshFilter, right->meshFilter, hoodRenderer};
  auto* glassView = modelGo->AddComponent<GlassViewer>();
  glassView->_glassColorProperty = glassProp;
  glassView->_bodyMesh = body;
  glassView->_doorsMaterials = {left->meshFilter, right->meshFilter};
  // Index 1 is the glass pushed after the paint on the body and on each door; changing the order
  // there means changing these three numbers.
  glassView->_indexGlassMaterialOnBody = 1;
  glassView->_indexGlassMaterialOnDoorLeft = 1;
  glassView->_indexGlassMaterialOnDoorRight = 1;

  auto* cost = go->AddComponent<CarCostProperty>();
  // Tilted wheels are worth more the more they lean; past half tilt the extra grows more slowly.
  cost->_collapseCostCurve = engine::AnimationCurve({{0, 0, 1.4f, 1.4f}, {1, 1, 0.6f, 0.6f}});
  const float height = s.groundClearance + s.chassisHeight + s.cabinHeight;
  // The box spans the car from the ground to the roof, so its centre sits at half the height. The
  // item's _size takes the same height.
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize({s.width, height, s.length});
  box->SetCenter({0, height * 0.5f, 0});
  go->AddComponent<Item>()->_size = height;
  return go;
}

}  // namespace

// Compares the text, not the pointers, and needs an exact match with one of the template paths.
bool IsCarTemplate(const std::string& path) {
  return std::any_of(std::begin(kCarTemplates), std::end(kCarTemplates), [&](const char* t) { return path == t; });
}

// Call this early: the sooner the layouts start, the less likely the first car has to wait for
// one. The builders run long after this function returns, so each lambda keeps copies of its id,
// colour, spoke count or style.
void RegisterCarPrefabs(engine::Engine& e) {
  Bodies();  // starts the paint layouts
  for (int id = 0; id < static_cast<int>(std::size(kModels)); ++id)
    e.RegisterPrefab(kModels[id].path, [id](engine::Engine& en) { return BuildCar(en, id); });
  // Colours and spoke counts are matched to kWheelModels by index, so a new wheel model needs an
  // entry in both arrays.
  const Vector4 disks[] = {{0.72f, 0.72f, 0.75f, 1}, {0.92f, 0.28f, 0.2f, 1}, {0.96f, 0.96f, 1.f, 1}, {0.95f, 0.75f, 0.2f, 1}};
  const int spokes[] = {4, 5, 8, 3};
  for (size_t i = 0; i < std::size(kWheelModels); ++i)
    e.RegisterPrefab(kWheelModels[i], [c = disks[i], n = spokes[i]](engine::Engine& en) { return BuildWheelModel(en, c, n); });
  for (size_t i = 0; i < std::size(kSpoilerModels); ++i)
    e.RegisterPrefab(kSpoilerModels[i], [style = static_cast<int>(i)](engine::Engine& en) { return BuildSpoilerModel(en, style); });
}

}  // namespace content
