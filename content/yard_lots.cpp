// The lots: scrap lots, the parts yard, the tap-to-upgrade board, the parking lot and the reserved lot.
#include "content/yard_build.h"

namespace content::yard_build {

// Spots are numbered in the order of m.spots. The prefix differs from those of the tap board and
// the parking lot, so a name tells which lot a spot belongs to.
void Yard::ScrapLot(const YardChainEntry& m, MachineParts& parts) {
  engine::GameObject* lot = Make(e, "Lot", parts.created, m.site);
  for (size_t i = 0; i < m.spots.size(); ++i) ScrapSpot(&lot->transform(), "LootSpot" + std::to_string(i), m.spots[i]);
  AddLabel(lot, "SCRAP LOT", 0.6f, palette::kRust, 2.5f);
}

// Each pile is one ItemsCollection with several components around it: the creator and the giver
// sit on the pile, the viewer and the mover on the stack, and all four must point at the same
// collection.
void Yard::PartsYard(const YardChainEntry& m, MachineParts& parts) {
  const YardLootSettings& s = YardLoot();
  engine::GameObject* root = Make(e, "Parts", parts.created, m.site);
  for (size_t i = 0; i < m.spots.size(); ++i) {
    engine::GameObject* go = Make(e, "PartsPile" + std::to_string(i), &root->transform(), m.spots[i]);
    go->SetLayer(Layer("ItemGiver"));
    looks::AddMesh(e, &go->transform(), "Pallet", engine::MeshBuilder::Box({1.3f, 0.15f, 1.3f}), looks::Lit(palette::kPartsYard),
                   {0, 0.075f, 0});
    // The pallet is 0.15 high, so the stack starts on its top face. Places given to Make are full
    // positions, not offsets from the parent.
    engine::GameObject* stackGo = Make(e, "Stack", &go->transform(), m.spots[i] + Vector3{0, 0.15f, 0});
    auto* c = stackGo->AddComponent<ItemsCollection>();
    c->_size = s.pileSize;
    auto* mover = stackGo->AddComponent<ItemMover>();
    mover->_itemsCollection = c;
    auto* viewer = stackGo->AddComponent<StackItemCollectionViewer>();
    viewer->_itemsCollection = c;
    viewer->_itemMover = mover;
    viewer->_refreshPositionsDuration = 0.1f;
    // One slot for each item the collection is sized for; both counts come from pileSize and have
    // to stay equal.
    for (int k = 0; k < s.pileSize; ++k)
      viewer->_slots.push_back(e.CreateGameObject("Slot" + std::to_string(k), &stackGo->transform())->AddComponent<ItemSlot>());
    auto* giver = go->AddComponent<ItemGiver>();
    giver->_itemsCollection = c;
    auto* creator = go->AddComponent<ResourceCreator>();
    creator->_itemsCollection = c;
    creator->_createCoolDown = s.pileRefill;
    auto* r = go->AddComponent<engine::SphereCollider>();
    r->SetTrigger(true);
    // Wider than the pallet, whose corners are about 0.92 from the middle, so the trigger covers
    // it whole and a little ground around it.
    r->SetRadius(1.1f);
  }
  AddLabel(root, "PARTS", 0.6f, palette::kPartsYard, 2.5f);
}

// One variable ties the lot together: the board's upgrader works on it through the upgradeable,
// and the LevelActivator opens that many scrap spots.
void Yard::TapBoard(const YardChainEntry& m, MachineParts& parts) {
  engine::GameObject* root = Make(e, "TapBoardSite", parts.created, m.site);
  auto* level = Make(e, "LotLevel", &root->transform(), m.site)->AddComponent<SaveableVariable>();
  level->_valueName = "LotLevel";
  // One level per spot. With four spots, level 2 leaves the first two on and the others off, and
  // level 4 opens the lot fully.
  level->_maxValue = static_cast<int>(m.spots.size());
  auto* opener = root->AddComponent<LevelActivator>();
  opener->_variable = level;
  for (size_t i = 0; i < m.spots.size(); ++i)
    opener->_objects.push_back(ScrapSpot(&root->transform(), "TapLootSpot" + std::to_string(i), m.spots[i])->gameObject());

  // The board: tapped on screen, so it stands tall with a solid collider the pointer's ray meets.
  engine::GameObject* board = Make(e, "ScrapLotBoard_Board", &root->transform(), m.site);
  auto* hit = board->AddComponent<engine::BoxCollider>();
  hit->SetSize({2.6f, 2.4f, 0.6f});
  hit->SetCenter({0, 2.2f, 0});
  // What is seen hangs under its own object, so the upgrader can be handed the look as _body while
  // the collider and the upgrader stay on the board.
  engine::GameObject* boardBody = Make(e, "BoardBody", &board->transform(), m.site);
  for (float x : {-1.1f, 1.1f}) looks::AddBox(e, &boardBody->transform(), "Leg", {0.2f, 2.f, 0.2f}, palette::kPost, {x, 1.f, 0});
  looks::AddBox(e, &boardBody->transform(), "Sign", {2.6f, 1.8f, 0.25f}, palette::kTapBoard, {0, 2.4f, 0});
  engine::GameObject* affordable = Make(e, "Affordable", &boardBody->transform(), m.site);
  looks::AddMesh(e, &affordable->transform(), "Lamp", engine::MeshBuilder::Icosphere(0.22f, 1), looks::Unlit(palette::kZoneActive),
                 {0, 3.55f, 0});
  // Both lamps sit at the same place above the sign; they are the upgrader's two states, meant to
  // be shown one at a time.
  engine::GameObject* tooDear = Make(e, "TooDear", &boardBody->transform(), m.site);
  looks::AddMesh(e, &tooDear->transform(), "Lamp", engine::MeshBuilder::Icosphere(0.22f, 1), looks::Unlit({0.9f, 0.2f, 0.2f, 1}),
                 {0, 3.55f, 0});
  // The sign's face is 0.125 from the middle, so at -0.3 the text floats clear in front of it.
  engine::Text* cost = AddMirroredLabel(e, &boardBody->transform(), "BoardCost", m.site + Vector3{0, 2.3f, -0.3f}, 0.6f,
                                        {1, 1, 1, 1}, "TAP $");
  AddLabel(Make(e, "BoardCaption", &boardBody->transform(), m.site + Vector3{0, 2.9f, -0.3f}), "MORE SCRAP", 0.4f, {1, 1, 1, 1}, 0);
  auto* upgreadable = board->AddComponent<SaveableVariableUpgreadable>();
  upgreadable->_variable = level;
  auto* upgrader = board->AddComponent<MachineUpgrader>();
  upgrader->_previousMachine = parts.machine;
  upgrader->_cost = m.levelCosts;
  upgrader->_body = boardBody;
  upgrader->_costTextField = cost;
  upgrader->_activeState = affordable;
  upgrader->_deactiveState = tooDear;
  upgrader->_upgreadableObject = upgreadable;
  // The tap collider starts 1 unit above the ground, so the obstacle is a separate box that
  // reaches down to it.
  AddObstacle(board, {2.6f, 3.f, 0.6f}, {0, 1.5f, 0});
}

void Yard::ParkingLot(const YardChainEntry& m, MachineParts& parts) {
  engine::GameObject* root = Make(e, "ParkingLot", parts.created, m.site);
  // The same spots as in a scrap lot, switched to cars only right after each is made.
  for (size_t i = 0; i < m.spots.size(); ++i) ScrapSpot(&root->transform(), "CarLootSpot" + std::to_string(i), m.spots[i])->_onlyCars = true;
  BuildParkingLot(e, &root->transform(), m.site);
}

// Has no parent, so unlike the other lots it does not hang under a machine's parts. The root
// stands in the middle of the area, which lets the asphalt plane lie at its origin.
void Yard::ReservedLot() {
  engine::GameObject* root = Make(e, names::kReservedLot, nullptr, {(kReservedMinX + kMaxX) * 0.5f, 0, (kReservedMinZ + kMaxZ) * 0.5f});
  FenceLine(root, {kReservedMinX, 0, kReservedMinZ}, {kReservedMinX, 0, kMaxZ}, true);
  // The front fence is two runs that leave a gap exactly as wide as the gate.
  FenceLine(root, {kReservedMinX, 0, kReservedMinZ}, {kGateMinX, 0, kReservedMinZ}, true);
  FenceLine(root, {kGateMaxX, 0, kReservedMinZ}, {kMaxX, 0, kReservedMinZ}, true);
  looks::AddMesh(e, &root->transform(), "Asphalt", engine::MeshBuilder::Plane(kMaxX - kReservedMinX, kMaxZ - kReservedMinZ, 1, 1),
                 looks::Lit({0.3f, 0.31f, 0.33f, 1}), {0, 0.01f, 0})
      ->castShadow = false;
  AddLabel(root, "GARAGE - SOON", 0.6f, {1, 1, 1, 1}, 1.5f);

  const Vector3 gateAt{(kGateMinX + kGateMaxX) * 0.5f, 0, kReservedMinZ};
  engine::GameObject* gate = Make(e, "ParkingGate", &root->transform(), gateAt);
  auto* anim = gate->AddComponent<engine::Animator>();
  auto* door = gate->AddComponent<Door>();
  door->_animator = anim;
  engine::GameObject* leaf = Make(e, "Leaf", &gate->transform(), gateAt);
  looks::AddMesh(e, &leaf->transform(), "Bars", engine::MeshBuilder::Box({kGateMaxX - kGateMinX, kFenceHeight, 0.1f}),
                 looks::Lit(palette::kZone, engine::Sprites::Stripes), {0, kFenceHeight * 0.5f, 0});
  auto* slide = gate->AddComponent<looks::SlideClip>();
  slide->_animator = anim;
  slide->_part = &leaf->transform();
  slide->_closed = {0, 0, 0};
  // Slides aside by its full width and 0.25 back, so the leaf passes beside the fence instead of
  // through it. Closed is zero because the leaf was made at the gate's own place.
  slide->_open = {kGateMaxX - kGateMinX, 0, 0.25f};
  // A child of the gate and not of the leaf, so the zone stays put while the leaf slides.
  engine::GameObject* opener = Make(e, "ParkingGateOpener", &gate->transform(), gateAt);
  auto* box = AddTrigger<engine::BoxCollider>(opener, "Zone");
  // Reaches 2.5 to either side of the fence line, so the gate can be opened from both sides, and
  // half a unit past each end.
  box->SetSize({kGateMaxX - kGateMinX + 1.f, 2, 5.f});
  box->SetCenter({0, 1, 0});
  opener->AddComponent<DoorOpener>()->_door = door;
}

}  // namespace content::yard_build
