/*
 * Assembles the parking lot in the yard and the garage button on the HUD, wiring their components
 * together field by field. A car passes along a chain: the trigger zone drives an ItemTaker that
 * moves whole cars into the drop-off collection, CarToParkingMover links that collection to the
 * lot's, and the lot's own mover glides the car into its space. The crane and the engine sound
 * both follow the lot's collection. Spot builds each of the two collections with its mover, viewer
 * and slot. The garage button is built separately and shares no objects with the lot.
 */
#include "content/parking_content.h"

#include <string>

#include "content/sounds.h"
#include "content/yard_looks.h"
#include "engine/audio/audio_source.h"
#include "engine/core/curve.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/world_label.h"
#include "game/cars/car_properties.h"
#include "game/feedback/car_engine_audio_effect_player.h"
#include "game/items/item_filter.h"
#include "game/items/items_collection.h"
#include "game/items/movers/ballistic_lerp_item_mover.h"
#include "game/items/movers/direction_lerp_item_mover.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/items/transfer/trigger_observer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/one_point_item_collection_viewer.h"
#include "game/parking/car_to_parking_mover.h"
#include "game/ui/counters/car_cost_viewer.h"
#include "game/ui/counters/crane_viewer.h"
#include "game/ui/counters/in_parking_cars_count_viwer.h"
#include "engine/render/sprites.h"
#include "engine/ui/ui.h"

namespace content {

namespace {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Movers::BallisticLerpItemMover;
using Core::CollectableItems::Items::Movers::DirectionLerpItemMover;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::OnePointItemCollectionViewer;
using engine::Vector3;
namespace palette = looks::palette;

// Half the side of the 3.6 pad drawn under the zone.
constexpr float kDropRadius = 1.8f;
constexpr float kTakeCoolDown = 0.3f;  // seconds between two cars taken off the worker's back
// Longer than the cool-down above, so a second car can leave the worker's back while the first is
// still in the air: one starts at 0.3 seconds, the other lands at 0.45.
constexpr float kDropFlight = 0.45f;
constexpr float kDrive = 1.4f;         // seconds a car takes from the drop-off to its space
constexpr float kLotDepth = 5.f;       // the space lies this far beyond the drop-off
constexpr float kCraneHeight = 5.2f;

// The position is in world space even when there is a parent, so callers pass site plus an offset
// at every depth. The looks helpers differ: they take offsets local to their parent.
engine::GameObject* Make(engine::Engine& e, const std::string& name, engine::Transform* parent, const Vector3& at) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetPosition(at);
  return go;
}

// An unknown layer name is logged and replaced by Default, so a gap in the physics config does not
// stop the lot from being built.
int Layer(const char* name) {
  const int layer = engine::PhysicsLayers::NameToLayer(name);
  if (layer >= 0) return layer;
  engine::Log(std::string("Parking: no physics layer \"") + name + "\" in Config/Physics.json; using Default");
  return engine::PhysicsLayers::kDefault;
}

// The text floats height units above the object's own origin, and the object needs no mesh for it.
void Label(engine::GameObject* go, const std::string& text, float size, float height) {
  auto* l = go->AddComponent<engine::WorldLabel>();
  l->text = text;
  l->size = size;
  l->color = palette::kParking;
  l->bold = true;
  l->offset = {0, height, 0};
}

// One place items glide to: the collection, its mover and viewer, and the slot.
template <class Mover>
ItemsCollection* Spot(engine::Engine& e, const std::string& name, engine::Transform* parent, const Vector3& at, int size,
                      float duration, Mover*& mover) {
  engine::GameObject* go = Make(e, name, parent, at);
  auto* c = go->AddComponent<ItemsCollection>();
  c->_size = size;
  // Handed back through the reference parameter, so the caller can set fields that only this mover
  // type has, such as _high on the ballistic one.
  mover = go->AddComponent<Mover>();
  mover->_itemsCollection = c;
  mover->_moveDuration = duration;
  auto* viewer = go->AddComponent<OnePointItemCollectionViewer>();
  viewer->_itemsCollection = c;
  viewer->_itemMover = mover;
  // The slot sits at the very position of the collection, so the items end up where the spot was
  // placed.
  viewer->_slot = Make(e, name + "Slot", &go->transform(), at)->AddComponent<ItemSlot>();
  return c;
}

// The drive into the space sounds like one: the moving engine from a car's arrival in the lot's list
// until it reaches its space, then silence.
class DriveSound : public engine::Component {
 public:
  engine::Ref<ItemsCollection> _lot;
  engine::Ref<IdleByTovrin::GameLogic::Sounds::CarEngineAudioEffectPlayer> _engine;

  void Awake() override {
    ItemsCollection* lot = _lot.get();
    if (!lot) return;
    using Core::CollectableItems::Items::Item;
    // Only the speeds 1 and 0 are sent, and they match the _maxSpeed and _minSpeed that
    // BuildParkingLot gives the player. Change those limits and these values together.
    _registered = lot->ItemRegisteredEvent.Connect([this](Item*) { SetSpeed(1.f); });
    _added = lot->ItemAddedEvent.Connect([this](Item*) { SetSpeed(0.f); });
  }
  // Both handlers capture this, so they must be disconnected before the component goes away.
  void OnDestroy() override {
    _registered.Reset();
    _added.Reset();
  }

 private:
  // The player is looked up on each call, so one that has been destroyed is skipped.
  void SetSpeed(float s) {
    if (auto* p = _engine.get()) p->SetSpeed(s);
  }
  engine::ScopedConnection _registered, _added;
};

// Plays _source whenever the Button on the same object is clicked. It has to be added to the
// object that holds the Button; on any other it connects to nothing and stays silent.
class ClickSound : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _source;
  void Awake() override {
    if (auto* b = GetComponent<engine::Button>())
      _click = b->onClick.Connect([this] {
        if (auto* s = _source.get()) s->Play();
      });
  }
  void OnDestroy() override { _click.Reset(); }

 private:
  engine::ScopedConnection _click;
};

}  // namespace

// The site is the world position of the drop-off pad, and the space lies kLotDepth further along
// z: a site at (10, 0, 20) puts it at (10, 0, 25). The root only serves as the parent.
void BuildParkingLot(engine::Engine& e, engine::Transform* root, const Vector3& site) {
  // Whole cars only: they carry their model's property; scrap cars and parts do not.
  engine::GameObject* filters = Make(e, "ParkingFilters", root, site);
  auto* carTemplate = filters->AddComponent<Assets::Core::Cars::CarProperty>();
  auto* wholeCars = filters->AddComponent<ItemFilter>();
  wholeCars->_containingProps.push_back(carTemplate);

  // The drop-off: the worker walks onto the pad and the cars hop off its back onto the pad.
  engine::GameObject* zone = Make(e, parking_names::kDropOff, root, site);
  zone->SetLayer(Layer("Zone"));
  auto* reach = zone->AddComponent<engine::SphereCollider>();
  reach->SetTrigger(true);
  reach->SetRadius(kDropRadius);
  // The centre is raised by 1, so at the height of the pad the sphere's radius of 1.8 shrinks to a
  // circle of about 1.5 (the root of 1.8² - 1²), a little inside the pad's edges.
  reach->SetCenter({0, 1, 0});
  // The pad is lifted 0.02 and its mark 0.03, so that neither flickers against the surface below
  // it by lying in the same plane.
  looks::AddMesh(e, &zone->transform(), "Pad", engine::MeshBuilder::Plane(3.6f, 3.6f, 1, 1, palette::kParking, 1),
                 looks::Unlit(palette::kParking), {0, 0.02f, 0})
      ->castShadow = false;
  looks::AddMesh(e, &zone->transform(), "PadMark", engine::MeshBuilder::Plane(2.6f, 1.f, 1, 1), looks::Unlit({1, 1, 1, 1}),
                 {0, 0.03f, 0})
      ->castShadow = false;
  Label(zone, "PARK CARS", 0.55f, 1.3f);
  BallisticLerpItemMover* dropMover = nullptr;
  ItemsCollection* dropOff = Spot(e, parking_names::kDropOffPile, root, site + Vector3{0, 0.05f, 0}, 4, kDropFlight, dropMover);
  dropMover->_high = 1.2f;
  // The curve starts and ends at 0 and peaks at 1 halfway, with flat tangents at its keys, so the
  // hop eases in and out and is highest in mid-flight.
  dropMover->_hightCurve = engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
  // Sits on the same object as the trigger collider, whose events it passes on to the TakeItemArea
  // below.
  auto* observer = zone->AddComponent<Internal::Utils::TriggerObserver>();
  auto* taker = zone->AddComponent<ItemTaker>();
  taker->_itemCollection = dropOff;
  taker->_filter = wholeCars;
  taker->_takeItemCoolDown = kTakeCoolDown;
  taker->_isTailAdd = true;
  auto* area = zone->AddComponent<TakeItemArea>();
  area->_triggerObserver = observer;
  area->_itemTaker = taker;

  // The space the car drives into, with its lines, and the hand-over to the parking service.
  const Vector3 space = site + Vector3{0, 0, kLotDepth};
  // Its value is not used afterwards, but its type is: Spot deduces from this pointer which kind
  // of mover to add.
  DirectionLerpItemMover* drive = nullptr;
  ItemsCollection* lot = Spot(e, parking_names::kLot, root, space, 1, kDrive, drive);
  // The lines are children of root and AddMesh takes a local offset, so root's world position is
  // subtracted. This holds as long as root is neither rotated nor scaled. The two lines leave 2.8
  // between their centres.
  for (float x : {-1.4f, 1.4f})
    looks::AddMesh(e, root, "Line", engine::MeshBuilder::Plane(0.12f, 4.6f, 1, 1), looks::Unlit({1, 1, 1, 1}),
                   space + Vector3{x, 0.02f, 0} - root->position())
        ->castShadow = false;
  auto* mover = Make(e, "CarToParking", root, site)->AddComponent<Assets::Core::Cars::CarToParkingMover>();
  mover->_collectionOne = dropOff;
  mover->_collectionTwo = lot;
  Label(lot->gameObject(), "PARKING", 0.7f, 3.2f);

  // A gantry crane over the way in: its trolley runs along z, its hook comes down to meet each car.
  engine::GameObject* gantry = Make(e, "Crane", root, site);
  // Four legs, at x of 2.2 to either side and z of -1.5 and 6.5, so the crane spans both the pad
  // and the space. Each is centred at half its height and so stands on the ground.
  for (float x : {-2.2f, 2.2f})
    for (float z : {-1.5f, kLotDepth + 1.5f})
      looks::AddBox(e, &gantry->transform(), "Leg", {0.25f, kCraneHeight, 0.25f}, palette::kZone, {x, kCraneHeight * 0.5f, z});
  // Each rail is 8.4 long and centred at 2.5, so it runs from -1.7 to 6.7 and reaches 0.2 past the
  // centres of the legs at both ends.
  for (float x : {-2.2f, 2.2f})
    looks::AddBox(e, &gantry->transform(), "Rail", {0.3f, 0.3f, kLotDepth + 3.4f}, palette::kZone,
                  {x, kCraneHeight, kLotDepth * 0.5f});
  // Starts at 6 along z, just beyond the space at 5. The bridge is 4.7 wide, which reaches exactly
  // to the outer faces of the two rails.
  engine::GameObject* trolley = Make(e, "Trolley", &gantry->transform(), site + Vector3{0, kCraneHeight, kLotDepth + 1.f});
  looks::AddBox(e, &trolley->transform(), "Bridge", {4.7f, 0.35f, 0.5f}, palette::kPressDark, {0, 0.1f, 0});
  // A child of the trolley, so it is carried along z with it and needs only its own vertical
  // movement.
  engine::GameObject* hook = Make(e, "Hook", &trolley->transform(), site + Vector3{0, kCraneHeight - 0.4f, kLotDepth + 1.f});
  looks::AddBox(e, &hook->transform(), "Block", {0.5f, 0.3f, 0.5f}, palette::kPress, {0, 0, 0});
  looks::AddBox(e, &hook->transform(), "Claw", {1.6f, 0.12f, 0.2f}, palette::kPress, {0, -0.2f, 0});
  auto* crane = gantry->AddComponent<IdleByTovrin::GameLogic::CraneViewer>();
  crane->_itemsCollection = lot;
  crane->_horizontalMover = &trolley->transform();
  crane->_verticalMover = &hook->transform();
  // The hook rides a little above the car it holds.
  crane->_verticalMoveCurve = engine::AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});

  // The car's engine while it drives into its space.
  auto* source = lot->gameObject()->AddComponent<engine::AudioSource>();
  // Looped, so the sound lasts as long as the drive does, whatever the length of the clip.
  source->SetLoop(true);
  auto* engineSound = lot->gameObject()->AddComponent<IdleByTovrin::GameLogic::Sounds::CarEngineAudioEffectPlayer>();
  engineSound->_audioSource = source;
  engineSound->_idleAudioClip = Sounds::Get(Sounds::kEngineIdle);
  engineSound->_moveAudioClip = Sounds::Get(Sounds::kEngineMove);
  engineSound->_minSpeed = 0.f;
  engineSound->_maxSpeed = 1.f;
  engineSound->_idleVolume = 0.f;  // silent while the space is empty
  auto* drivePlayer = lot->gameObject()->AddComponent<DriveSound>();
  // DriveSound reads this in Awake and subscribes to nothing if it is null, so it has to be set
  // before Awake runs.
  drivePlayer->_lot = lot;
  drivePlayer->_engine = engineSound;
}

// Builds the button with its caption, a badge for the number of cars and a price line. The count
// and price texts are left unset here; they are handed to the two viewers that work with them.
void AddGarageButton(engine::Engine& e, engine::Transform* hud) {
  // Top right, under the counters, out of the joystick's way.
  engine::GameObject* go = engine::CreateUIObject(e, kGarageButton, hud);
  go->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::TopRight, {300, 170}, {-36, -160});
  auto* image = go->AddComponent<engine::Image>();
  image->sprite = engine::Sprites::Rounded;
  image->color = palette::kParking;
  auto* button = go->AddComponent<engine::Button>();
  auto* caption = engine::CreateUIObject(e, "GarageCaption", &go->transform())->AddComponent<engine::Text>();
  caption->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::TopCenter, {280, 70}, {0, -8});
  caption->text = "GARAGE";
  caption->fontSize = 46;
  caption->bold = true;
  // The caption, badge and texts are all taken out of raycasting, so the image of the button
  // itself gets the tap wherever it lands.
  caption->raycastTarget = false;
  auto* badge = engine::CreateUIObject(e, "GarageCarsBadge", &go->transform())->AddComponent<engine::Image>();
  // The offset pushes the badge 20 to the left and 24 up, so it sticks out over the button's
  // corner.
  badge->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::TopLeft, {76, 76}, {-20, 24});
  badge->sprite = engine::Sprites::Circle;
  badge->color = {0.9f, 0.2f, 0.2f, 1};
  badge->raycastTarget = false;
  auto* count = engine::CreateUIObject(e, kGarageCarsCount, &badge->gameObject()->transform())->AddComponent<engine::Text>();
  count->GetComponent<engine::RectTransform>()->StretchToParent();
  count->fontSize = 44;
  count->bold = true;
  count->raycastTarget = false;
  auto* price = engine::CreateUIObject(e, kGarageCarPrice, &go->transform())->AddComponent<engine::Text>();
  price->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::BottomCenter, {280, 70}, {0, 12});
  price->fontSize = 40;
  price->color = {1, 0.95f, 0.6f, 1};
  price->raycastTarget = false;
  // A child of the price text, so it moves and hides together with it.
  auto* added = engine::CreateUIObject(e, "GarageCarAddedPrice", &price->gameObject()->transform())->AddComponent<engine::Text>();
  added->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleRight, {120, 60}, {110, 0});
  added->fontSize = 36;
  added->color = palette::kZoneActive;
  added->raycastTarget = false;
  // Starts inactive, so the text stays out of the HUD until something activates it.
  added->gameObject()->SetActive(false);
  auto* cost = price->gameObject()->AddComponent<IdleByTovrin::GameLogic::CarCostViewer>();
  cost->_stableCostTextField = price;
  cost->_addedCostTextField = added;
  // The HUD comes after the yard's button sounds are wired, so it clicks by itself.
  auto* click = go->AddComponent<engine::AudioSource>();
  click->SetClip(Sounds::Get(Sounds::kUiClick));
  click->SetVolume(0.6f);
  go->AddComponent<ClickSound>()->_source = click;
  auto* viewer = go->AddComponent<IdleByTovrin::GameLogic::InParkingCarsCountViwer>();
  // The body is the button's own root, so whatever the viewer does to it applies to the caption,
  // badge and price as well.
  viewer->_body = &go->transform();
  viewer->_garageButton = button;
  viewer->_text = count;
}

}  // namespace content
