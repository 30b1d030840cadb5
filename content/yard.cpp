/*
 * Builds the yard scene: ground and fence, wrecks, worker, camera, loot spots and the chain of
 * machines to buy. The steps run in a fixed order because later ones read fields such as ui and
 * playerObject. Each entry of the chain settings first gets the parts common to all machines, then
 * those of its kind, and links then make buying one machine open the next. The code here mostly
 * creates objects and wires components to each other; the components do the work once the game
 * runs. Navigation and the remaining extras are added after the yard itself.
 */
#include "content/yard.h"

#include "content/yard_build.h"

namespace content::yard_build {

// Builds a round progress indicator that follows a world object on screen. The follower and the
// viewer sit on root, which stays active, and only the ring object below it starts switched off,
// so hiding the ring does not switch off the components that drive it.
void Yard::ProgressRing(const std::string& name, TakeItemArea* area, engine::Transform* over, const Vector3& offset) {
  engine::GameObject* root = engine::CreateUIObject(e, name, ui);
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  engine::GameObject* ringGo = engine::CreateUIObject(e, name + "Ring", &root->transform());
  auto* rect = ringGo->GetComponent<engine::RectTransform>();
  // Both anchors at one corner and a centred pivot mean that an anchored position is measured from
  // the canvas's bottom left to the middle of the ring.
  rect->anchorMin = rect->anchorMax = engine::Anchors::BottomLeft;
  rect->pivot = engine::Anchors::Center;
  rect->sizeDelta = {110, 110};
  auto* group = ringGo->AddComponent<engine::CanvasGroup>();
  group->blocksRaycasts = false;
  auto* back = ringGo->AddComponent<engine::Image>();
  back->sprite = engine::Sprites::Ring;
  back->color = {0, 0, 0, 0.35f};
  back->raycastTarget = false;
  engine::GameObject* fillGo = engine::CreateUIObject(e, name + "Fill", &ringGo->transform());
  // The fill uses the same sprite as the dim ring behind it and stretches to the same 110 by 110
  // square, so the coloured arc exactly covers the track.
  fillGo->GetComponent<engine::RectTransform>()->StretchToParent();
  auto* fill = fillGo->AddComponent<engine::Image>();
  fill->sprite = engine::Sprites::Ring;
  fill->color = palette::kZoneActive;
  fill->fillMethod = engine::FillMethod::Radial360;
  fill->fillOrigin = 2;  // from the top, clockwise
  fill->raycastTarget = false;
  auto* follow = root->AddComponent<ScreenFollower>();
  follow->_target = over;
  follow->_offset = offset;
  follow->_rect = rect;
  auto* viewer = root->AddComponent<Core::CollectableItems::Items::Takers::TakeItemProgressViewer>();
  viewer->_takeItemArea = area;
  viewer->_canvasGroup = group;
  viewer->_fill = fill;
  viewer->_viewDuration = 0.15f;
  viewer->_hideDuration = 0.2f;
  ringGo->SetActive(false);
}

void Yard::Ground() {
  const float w = kMaxX - kMinX, d = kMaxZ - kMinZ;
  const Vector3 centre{(kMinX + kMaxX) * 0.5f, 0, (kMinZ + kMaxZ) * 0.5f};
  // Concrete slabs, two metres each, far past what the camera sees; flat, so it casts no blob.
  auto* outside = e.CreateGameObject("Ground")->AddComponent<engine::MeshRenderer>(
      engine::MeshBuilder::Plane(160, 160, 1, 1, engine::MeshBuilder::kWhite, 8),
      engine::Material::Create({0.5f, 0.56f, 0.42f, 1}, engine::MaterialMode::Lit));
  outside->castShadow = false;
  // Two centimetres below the yard floor at y = 0, so the two planes do not flicker where they
  // overlap.
  outside->gameObject()->transform().SetPosition({0, -0.02f, centre.z});
  engine::GameObject* floor = Make(e, "YardFloor", nullptr, centre);
  auto* slabs = looks::AddMesh(e, &floor->transform(), "Slabs",
                               engine::MeshBuilder::Plane(w, d, 1, 1, engine::MeshBuilder::kWhite, 2),
                               looks::Lit(palette::kGround, engine::Sprites::Tiles));
  slabs->castShadow = false;
  // The walkable quad has the same centre and size as the visible slabs. Change both together, or
  // the worker could walk past the drawn floor or stop short of its edge.
  auto* walk = floor->AddComponent<engine::NavWalkable>();
  walk->SetShape(engine::NavWalkable::Shape::kQuad);
  walk->SetSize({w, 0, d});

  // The fence around the yard; the floor ends there, so it needs no obstacle of its own.
  engine::GameObject* fence = Make(e, "Fence");
  FenceLine(fence, {kMinX, 0, kMinZ}, {kMaxX, 0, kMinZ}, false);
  FenceLine(fence, {kMinX, 0, kMaxZ}, {kMaxX, 0, kMaxZ}, false);
  FenceLine(fence, {kMinX, 0, kMinZ}, {kMinX, 0, kMaxZ}, false);
  FenceLine(fence, {kMaxX, 0, kMinZ}, {kMaxX, 0, kMaxZ}, false);

  engine::GameObject* sun = e.CreateGameObject("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<engine::Light>()->intensity = 0.9f;
}

// Draws a straight fence from a to b with posts along it. The line is laid along x or z, whichever
// the span is longer in, so a and b should differ in just one of them; a slanted pair would lose
// its shorter part. The object stands at the midpoint, and the panel and posts are placed relative
// to it.
void Yard::FenceLine(engine::GameObject* parent, const Vector3& a, const Vector3& b, bool solid) {
  const Vector3 mid = (a + b) * 0.5f;
  const Vector3 span = b - a;
  const bool alongX = std::abs(span.x) > std::abs(span.z);
  const float len = alongX ? std::abs(span.x) : std::abs(span.z);
  engine::GameObject* go = Make(e, "FenceLine", &parent->transform(), mid);
  const Vector3 size = alongX ? Vector3{len, kFenceHeight, 0.12f} : Vector3{0.12f, kFenceHeight, len};
  looks::AddMesh(e, &go->transform(), "Mesh", engine::MeshBuilder::Box(size), looks::Lit(palette::kFence, engine::Sprites::Stripes),
                 {0, kFenceHeight * 0.5f, 0})
      ->castShadow = false;
  // About one post per three metres, with one at each end: a length of 10 gives 3 + 1 = 4 posts,
  // 3.33 apart. The minimum of two keeps a line shorter than three metres closed at both ends and
  // keeps the division by posts - 1 below from being by zero.
  const int posts = std::max(2, static_cast<int>(len / 3.f) + 1);
  for (int i = 0; i < posts; ++i) {
    // Runs from -0.5 at the first post to 0.5 at the last, because the parent stands in the middle
    // of the line.
    const float t = static_cast<float>(i) / static_cast<float>(posts - 1) - 0.5f;
    const Vector3 at = alongX ? Vector3{t * len, 0, 0} : Vector3{0, 0, t * len};
    looks::AddBox(e, &go->transform(), "Post", {0.25f, kFenceHeight + 0.3f, 0.25f}, palette::kPost,
                  at + Vector3{0, (kFenceHeight + 0.3f) * 0.5f, 0});
  }
  if (solid) AddObstacle(go, size, {0, kFenceHeight * 0.5f, 0});
}

void Yard::Decoration() {
  // Old wrecks in the corners; each is an obstacle.
  struct Wreck {
    Vector3 at;
    float yaw;
    int stack;
  };
  const Wreck wrecks[] = {{{-13, 0, -10}, 20, 2}, {{13, 0, -10}, -15, 3}, {{-13, 0, 41}, 80, 2}, {{-2, 0, 42}, 5, 1}};
  engine::GameObject* root = Make(e, "Wrecks");
  for (const Wreck& w : wrecks) {
    engine::GameObject* pile = Make(e, "WreckPile", &root->transform(), w.at);
    // Each car lies 0.85 above the one below and is turned 25 degrees further: the first pile,
    // with yaw 20 and two cars, has them at heights 0 and 0.85 and yaws 20 and 45.
    for (int i = 0; i < w.stack; ++i)
      looks::BuildScrapCarShape(e, &pile->transform(), {0, 0.85f * static_cast<float>(i), 0}, w.yaw + 25.f * static_cast<float>(i));
    // One box serves the whole pile, however many cars it has. Its centre is at half its height,
    // so it stands on the ground.
    AddObstacle(pile, {2.2f, 2.f, 3.4f}, {0, 1, 0});
  }
  // Flags either side of where the worker starts: something in the first view moves on its own.
  engine::GameObject* flags = Make(e, "Flags");
  for (const Vector3& at : {Vector3{-3.2f, 0, -2}, Vector3{3.4f, 0, -2}}) {
    looks::FlagWave* flag = looks::AddFlag(e, &flags->transform(), at, 3.2f, at.x < 0 ? palette::kPress : palette::kZone);
    AddObstacle(flag->gameObject(), {0.3f, 3.2f, 0.3f}, {0, 1.6f, 0});
  }
}

// Needs playerObject, so it runs after MakePlayer. The rig starts at the worker's own starting
// point, so the smoothed follow does not begin with a long sweep across the yard.
void Yard::Camera() {
  engine::GameObject* rig = Make(e, names::kCameraRig, nullptr, YardPlayer().start);
  rig->transform().SetEulerAngles({50, 0, 0});
  auto* follow = rig->AddComponent<Internal::Utils::Follower>();
  follow->_followTarget = &playerObject->transform();
  // Following in the late update lets the rig use the position the worker has reached in this
  // frame, which avoids a lag of one frame.
  follow->_updateMode = Internal::Utils::UpdateMode::LATEUPDATE;
  follow->_followMode = Internal::Utils::FollowMode::LERP;
  follow->_speed = 8.f;
  // Behind and above the character along the rig's own depth, tilted up a little so the character
  // stands in the lower middle of a portrait screen with the yard ahead of it in view.
  engine::GameObject* cam = e.CreateGameObject(names::kMainCamera, &rig->transform());
  // The offset runs along the rig's tilted depth axis: at a pitch of 50 degrees, 17 back means
  // about 13 up and 11 behind the rig. The camera's own -7 degrees leaves a final pitch of 43.
  cam->transform().SetLocalPosition({0, 0, -17});
  cam->transform().SetLocalEulerAngles({-7, 0, 0});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->fieldOfView = 50;
  camera->backgroundColor = {0.6f, 0.78f, 0.92f, 1};
}

// Creates the item filters that are kept in the yard's fields. They point at property components
// on the parent object, so those must live as long as the filters do; keeping them all under one
// object ties their lifetimes together.
void Yard::Filters() {
  engine::GameObject* go = Make(e, "ItemFilters");
  auto* scrap = go->AddComponent<ScrapCarProperty>();
  auto* car = go->AddComponent<RarityProperty>();
  auto* money = go->AddComponent<MoneyProperty>();
  auto* part = go->AddComponent<DetailTypeProperty>();
  scrapCars = Make(e, "ScrapCars", &go->transform())->AddComponent<ItemFilter>();
  scrapCars->_containingProps.push_back(scrap);
  carriedItems = Make(e, "CarriedItems", &go->transform())->AddComponent<ItemFilter>();
  carriedItems->_excludingProps = {money, part};
  resourceItems = Make(e, "ResourceItems", &go->transform())->AddComponent<ItemFilter>();
  resourceItems->_excludingProps = {scrap, car};
}

// Lays out the free money the game starts with and returns its pile, which Chain gives to the
// arrow. The list of bundles must not be empty, since its last value is read with back().
ItemsCollection* Yard::StartMoneyPile(Machine* first) {
  const YardChainSettings& chain = YardChain();
  engine::GameObject* root = Make(e, names::kStartMoney, nullptr, chain.startMoney);
  engine::GameObject* pileGo = Make(e, "StartMoneyPile", &root->transform(), chain.startMoney);
  pileGo->SetLayer(Layer("ItemGiver"));
  // Room for exactly as many items as there are bundles, so a longer list in the settings needs no
  // change here.
  ItemsCollection* pile = MakeStack(e, pileGo, static_cast<int>(chain.startBundles.size()),
                                    static_cast<int>(chain.startBundles.size()), 0.f, false);
  pileGo->AddComponent<ItemGiver>()->_itemsCollection = pile;
  auto* reach = pileGo->AddComponent<engine::SphereCollider>();
  reach->SetTrigger(true);
  reach->SetRadius(1.f);
  AddLabel(pileGo, "FREE $", 0.8f, palette::kMoney, 1.8f);
  auto* start = root->AddComponent<StartMoney>();
  start->_firstMachine = first;
  start->_moneyCollection = pile;
  start->_cost = chain.startBundles.back();
  for (int value : chain.startBundles) {
    engine::GameObject* bundle =
        e.Instantiate(Assets::Core::AssetManagament::AssetPath::MoneyItemPath, chain.startMoney, engine::Quaternion{1, 0, 0, 0});
    // The instantiated bundle gets its value here, from the settings. It is only listed in
    // _moneyItems at this point and not added to the pile.
    bundle->GetComponent<MoneyProperty>()->Cost = value;
    start->_moneyItems.push_back(bundle->GetComponent<Item>());
  }
  return pile;
}

// Makes one patch of ground with a spawner set up from the shared loot settings. The spawner is
// returned so that a caller can wire it further; Build has no need of that for the free spots.
LootSpawner* Yard::ScrapSpot(engine::Transform* parent, const std::string& name, const Vector3& at) {
  const YardLootSettings& s = YardLoot();
  engine::GameObject* go = Make(e, name, parent, at);
  // Raised 1.5 centimetres above the floor so that the patch shows without flickering against the
  // slabs.
  looks::AddMesh(e, &go->transform(), "Patch", engine::MeshBuilder::Plane(3.4f, 4.2f, 1, 1, palette::kLotGround, 1),
                 looks::Lit(palette::kLotGround), {0, 0.015f, 0})
      ->castShadow = false;
  auto* spawner = go->AddComponent<LootSpawner>();
  spawner->_spawnHeight = s.spawnHeight;
  spawner->_spawnCooldown = s.spawnCooldown;
  spawner->_spawnDetailChance = s.bonusPartChance;
  spawner->_maxLooseParts = s.maxLooseParts;
  spawner->_collectFxTemplate = looks::kCollectFx;
  spawner->_carGlowFxTemplate = looks::kGlowFx;
  spawner->_detailGlowFxTemplate = looks::kGlowFx;
  return spawner;
}

// Makes what every machine has, whatever its kind: the form shown while it is for sale, the form
// shown once it is bought, the paying zone with its money pile, and the preview camera. The caller
// adds the machine's own objects to the returned parts. Make takes world positions even under a
// parent, which is why m.zone and m.site are passed unchanged at every depth.
Yard::MachineParts Yard::MakeMachine(const YardChainEntry& m, const Vector4& color, const char* caption) {
  MachineParts r;
  engine::GameObject* root = Make(e, m.name);
  r.machine = root->AddComponent<Machine>();

  engine::GameObject* open = Make(e, "OpenForm", &root->transform());
  engine::GameObject* openBody = Make(e, "Body", &open->transform());
  auto* openForm = open->AddComponent<AnimatedActivator>();
  // The activator sits on the outer object and switches the inner Body, so it stays active itself
  // while its content is hidden. The created form below is built the same way.
  openForm->_body = openBody;
  openForm->_openDelay = YardChain().formDelay;
  openForm->_closeDelay = 0.f;
  engine::GameObject* created = Make(e, "CreateForm", &root->transform());
  engine::GameObject* createdBody = Make(e, "Body", &created->transform());
  auto* createForm = created->AddComponent<AnimatedActivator>();
  createForm->_body = createdBody;
  createForm->_openDelay = YardChain().formDelay;
  r.machine->_openForm = openForm;
  r.machine->_createForm = createForm;
  // The returned transforms are the bodies and not the outer objects, so that whatever is hung on
  // them shows and hides with the form.
  r.open = &openBody->transform();
  r.created = &createdBody->transform();

  engine::GameObject* zone = Make(e, names::kBuyZonePrefix + m.name, r.open, m.zone);
  auto* box = AddTrigger<engine::BoxCollider>(zone, "Zone");
  box->SetSize({kZoneSize, 2, kZoneSize});
  // Half the box's height of 2, so that the trigger reaches from the ground up to 2 metres.
  box->SetCenter({0, 1, 0});
  AddPad(e, &zone->transform(), kZoneSize, palette::kZone);
  auto* ring = AddZoneRing(e, &zone->transform(), kZoneSize * 0.5f);
  auto* activatable = zone->AddComponent<ActivatableZone>();
  activatable->_zoneFx = ring;
  activatable->_defaultColor = palette::kZone;
  activatable->_activeColor = palette::kZoneActive;
  auto* activator = zone->AddComponent<MachineActivator>();
  activator->_machine = r.machine;
  activator->_cost = m.cost;
  // The pile stays active when the zone closes on the last payment, so the bundles still on their way
  // land and are spent instead of stopping in mid-air.
  engine::GameObject* pileGo = Make(e, "MoneyPile", &root->transform(), m.zone + Vector3{0, 0.1f, 0});
  auto* pile = pileGo->AddComponent<ItemsCollection>();
  pile->_size = YardChain().moneyPileSize;
  auto* mover = pileGo->AddComponent<BallisticLerpItemMover>();
  mover->_itemsCollection = pile;
  mover->_moveDuration = YardChain().hopSeconds;
  mover->_high = 1.f;
  mover->_hightCurve = Arc();
  auto* viewer = pileGo->AddComponent<OnePointItemCollectionViewer>();
  viewer->_itemsCollection = pile;
  viewer->_itemMover = mover;
  viewer->_slot = Make(e, "MoneyPileSlot", &pileGo->transform(), m.zone)->AddComponent<ItemSlot>();
  pileGo->AddComponent<ItemsDestroyer>()->_itemsCollection = pile;
  // Payment comes together here: the area knows the pile that takes the money, the activator that
  // holds the cost and the zone that shows its state. It sits on the zone object, next to the
  // trigger, and so goes away with the open form.
  auto* area = zone->AddComponent<SpendMoneyArea>();
  area->_machineActivator = activator;
  area->_moneyCollection = pile;
  area->_zone = activatable;
  engine::Text* price = AddMirroredLabel(e, &zone->transform(), "PriceLabel", m.zone + Vector3{0, 1.6f, 0}, 0.9f,
                                         {1, 1, 1, 1});
  auto* priceViewer = price->gameObject()->AddComponent<MachineActivatorViewer>();
  priceViewer->_machine = activator;
  priceViewer->_costTextField = price;
  priceViewer->_refreshTextDuration = 0.25f;
  // What will stand there: a see-through outline of the machine's site.
  engine::GameObject* ghost = Make(e, "Ghost", r.open, m.site);
  auto* ghostMesh = ghost->AddComponent<engine::MeshRenderer>(
      engine::MeshBuilder::Box({2.4f, 0.08f, 2.4f}),
      engine::Material::Create({color.x, color.y, color.z, 0.45f}, engine::MaterialMode::Transparent));
  ghostMesh->castShadow = false;
  AddLabel(ghost, caption, 0.65f, color, 0.6f);

  // A moment's look at a machine bought during play (not at the replay of a saved one), framing the
  // machine and the zone the worker paid on, so the view leaves him in sight and comes back to him.
  const YardCameraSettings& cam = YardCamera();
  // Halfway between machine and zone: a site at z = 10 and a zone at z = 6 are framed around z =
  // 8. The camera is placed above and behind that point first and turned afterwards, since LookAt
  // depends on where it stands.
  const Vector3 focus = (m.site + m.zone) * 0.5f;
  // Hangs under the machine's root and not under the open form, because that form closes at the
  // very purchase this view is meant to show.
  engine::GameObject* view = Make(e, "View_" + m.name, &root->transform(), focus + Vector3{0, cam.previewHeight, -cam.previewBack});
  view->transform().LookAt(focus);
  view->SetActive(false);
  auto* preview = root->AddComponent<MachinePreview>();
  preview->_machine = r.machine;
  preview->_camera = view;
  preview->_previewAction = MachineActionType::CREATE;
  return r;
}

// Gives a bought machine its solid collider. The box is on a child object that starts switched
// off, so nobody is blocked by a machine that is not there yet, while the component on the parent
// stays active to bring it in over half a second. The centre is relative to the object passed as
// at.
void Yard::SolidBody(MachineParts& parts, engine::GameObject* at, const Vector3& size, const Vector3& center) {
  engine::GameObject* go = Make(e, "Collider", &at->transform(), at->transform().position());
  auto* box = go->AddComponent<engine::BoxCollider>();
  box->SetSize(size);
  box->SetCenter(center);
  go->SetActive(false);
  auto* grow = at->AddComponent<SmoothCreateCollider>();
  grow->_machine = parts.machine;
  grow->_colliderObject = go;
  grow->_growDuration = 0.5f;
}

// Builds the machines in the order of the settings, which is also the order they open in, then the
// links, the starting money and the hints. It runs after MakePlayer because it reads the worker's
// PlayerLevel child without checking that it exists. The list must hold at least one machine,
// since front() is used below.
void Yard::Chain() {
  const YardChainSettings& chain = YardChain();
  std::vector<Machine*> machines;
  // The worker's level is bought at the board: the board shows it.
  SaveableVariable* workerLevel = playerObject->transform().Find("PlayerLevel")->gameObject()->GetComponent<SaveableVariable>();
  for (const YardChainEntry& m : chain.machines) {
    Vector4 color = palette::kPress;
    const char* caption = "";
    // Colour and caption are chosen ahead of the second switch because MakeMachine needs them,
    // while the builders there need the parts it returns. A new kind of machine needs a case in
    // both; without one here it would keep the press colour and an empty caption.
    switch (m.kind) {
      case YardMachineKind::kPress: color = palette::kPress, caption = "CAR PRESS"; break;
      case YardMachineKind::kScrapLot: color = palette::kRust, caption = "SCRAP LOT"; break;
      case YardMachineKind::kPlayerBoard: color = palette::kPlayerBoard, caption = "WORKER"; break;
      case YardMachineKind::kPartsYard: color = palette::kPartsYard, caption = "PARTS"; break;
      case YardMachineKind::kTapBoard: color = palette::kTapBoard, caption = "MORE SCRAP"; break;
      case YardMachineKind::kParking: color = looks::palette::kParking, caption = "PARKING"; break;
    }
    MachineParts parts = MakeMachine(m, color, caption);
    switch (m.kind) {
      case YardMachineKind::kPress: Press(m, parts); break;
      case YardMachineKind::kScrapLot: ScrapLot(m, parts); break;
      case YardMachineKind::kPlayerBoard: PlayerBoard(m, parts); break;
      case YardMachineKind::kPartsYard: PartsYard(m, parts); break;
      case YardMachineKind::kTapBoard: TapBoard(m, parts); break;
      case YardMachineKind::kParking: ParkingLot(m, parts); break;
    }
    machines.push_back(parts.machine);
    // Only the worker's board gets the level variable; the other kinds pass nullptr.
    AddPurchaseEffects(e, parts.machine, parts.created, m.site,
                       {m.kind == YardMachineKind::kPlayerBoard ? workerLevel : nullptr});
  }
  engine::GameObject* links = Make(e, "ChainLinks");
  // Starts at 1 because each link joins a machine to the one before it: three machines give two
  // links, where creating the first opens the second and creating the second opens the third. The
  // first machine has no link and is handed to StartMoney instead.
  for (size_t i = 1; i < machines.size(); ++i) {
    auto* link = Make(e, "Link_" + machines[i]->gameObject()->name(), &links->transform())->AddComponent<ByPreviousMachineActivator>();
    link->_previousMachine = machines[i - 1];
    link->_triggerAction = MachineActionType::CREATE;
    link->_activatedMachine = machines[i];
    link->_resultAction = MachineActionType::OPEN;
  }
  ItemsCollection* startMoney = StartMoneyPile(machines.front());
  engine::Text* hintText = UiText(e, "MoveHint", ui, engine::Anchors::BottomCenter, {900, 120}, {0, 420}, "Drag to move", 64,
                                  {1, 1, 1, 0.95f});
  hintText->raycastTarget = false;  // the drag it asks for starts right there
  hintText->gameObject()->SetActive(false);
  // The watcher is on an object of its own, since the hint text starts inactive and could not
  // switch itself on.
  auto* hint = Make(e, "MoveHintWatch")->AddComponent<MoveHint>();
  hint->_hint = hintText->gameObject();
  hint->_player = &playerObject->transform();
  hint->_firstMachine = machines.front();
  auto* arrow = Make(e, "NextZoneArrow")->AddComponent<NextZoneArrow>();
  // The arrow gets these pointers as they stand now, so whatever sets the stacks and the press
  // input must have run before this point, in an earlier step of Build or in the loop above.
  arrow->_startMoney = startMoney;
  arrow->_playerStack = playerStack;
  arrow->_pressInput = pressInput;
  for (ItemsCollection* c : moneyStacks) arrow->_moneyStacks.push_back(c);
  // Passing true includes inactive objects, as a zone may be in a form that is closed. The zones
  // keep the order of the chain.
  for (Machine* m : machines) arrow->_zones.push_back(m->GetComponentInChildren<SpendMoneyArea>(true));
}

// The order matters. The canvas comes first because ui is the parent of the screen elements, and
// MakePlayer comes before Camera and Chain because both use playerObject. Moving a step up can
// leave it reading a field that is not set yet.
void Yard::Build() {
  engine::Canvas* canvas = engine::CreateCanvas(e, "YardUi", 100);
  ui = &canvas->gameObject()->transform();
  Ground();
  AddYardAmbience(e, Make(e, "Ambience"));
  Decoration();
  Filters();
  MakePlayer();
  Camera();
  engine::GameObject* loot = Make(e, "FreeLot");
  const YardLootSettings& s = YardLoot();
  for (size_t i = 0; i < s.freeSpots.size(); ++i) ScrapSpot(&loot->transform(), "LootSpot" + std::to_string(i), s.freeSpots[i]);
  Chain();
  ReservedLot();
  AddYardGround(e);
  // Takes the same settings that BuildYardScene passes to PrepareFloor, so the floor prepared
  // early and the later full bake agree.
  Make(e, "NavMeshKeeper")->AddComponent<NavMeshKeeper>()->_settings = YardNavSettings();
  e.CreateGameObject("DebugTools")->AddComponent<Internal::Utils::DebugTools>();
}

}  // namespace content::yard_build

namespace content {

using yard_build::Yard;

// The one source of bake settings for both the keeper and the early floor bake; change them here
// or in the navigation settings, not at one of the two uses.
engine::NavBuildSettings YardNavSettings() { return YardNavigation().bake; }

// Builds the scene into the engine. Yard is a local helper that is gone when this returns, so
// nothing that runs later may keep a pointer to it; the objects it created stay in the engine.
void BuildYardScene(engine::Engine& e) {
  Yard yard(e);
  // Has to come before PrepareFloor, since the walkable floor that is baked there is created in
  // Ground.
  yard.Build();
  // No bake here: the machines show their stored forms in Start, so the mesh is baked once, by the
  // keeper at the end of the first frame. The floor is known now, though, and no machine changes it:
  // it is baked on the bake threads while the rest of the scene is made and wakes.
  engine::Navigation::PrepareFloor(e, YardNavSettings());
  AddYardAdHooks(e);
  AddYardFeedback(e);
  AddYardCamera(e);
  AddYardTutor(e);
}

}  // namespace content
