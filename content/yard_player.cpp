// The player (the worker, its stack, pocket and counters) and the player's upgrade board.
#include "content/yard_build.h"

namespace content::yard_build {

// Builds the worker at its first level and then adds the components that follow the level. It sets
// playerObject, playerStack and player; PlayerBoard looks inside playerObject, so this must run
// first. The per-level lists must not be empty, as their first entries are read unchecked.
void Yard::MakePlayer() {
  const YardPlayerSettings& s = YardPlayer();
  playerObject = Make(e, names::kPlayer, nullptr, s.start);
  playerObject->SetLayer(Layer("Player"));
  auto* agent = playerObject->AddComponent<engine::NavMeshAgent>();
  agent->SetSpeed(s.speedByLevel.front());
  agent->SetAngularSpeed(s.angularSpeed);
  agent->SetAcceleration(s.acceleration);
  auto* mover = playerObject->AddComponent<AgentMover>();
  auto* body = playerObject->AddComponent<engine::SphereCollider>();
  body->SetRadius(0.45f);
  body->SetCenter({0, 0.9f, 0});

  // The stack rides across the back, so a car lies sideways behind the character.
  engine::GameObject* stackGo = e.CreateGameObject(names::kPlayerStack, &playerObject->transform());
  stackGo->transform().SetLocalPosition(s.stackPositions.front());
  stackGo->transform().SetLocalEulerAngles({0, 90, 0});
  // The largest capacity of any level, not the last one, so the list need not be ascending. With
  // 5, 7, 9 the stack starts with size 5 but already has 9 slots, enough for every upgrade.
  const int maxCapacity = *std::max_element(s.capacityByLevel.begin(), s.capacityByLevel.end());
  ItemsCollection* stack = MakeStack(e, stackGo, s.capacityByLevel.front(), maxCapacity, YardChain().hopSeconds, true);
  playerStack = stack;
  AddLabelKeepOut(stackGo, stack);
  stackGo->AddComponent<CollectionChangeVibrator>()->itemsCollection = stack;
  // Money and parts hop into a pocket that turns them into the counters; a collector destroys
  // whatever arrives, so cars must never land there.
  engine::GameObject* pocketGo = e.CreateGameObject(names::kPlayerPocket, &playerObject->transform());
  pocketGo->transform().SetLocalPosition({0, 1.1f, 0});
  auto* pocket = pocketGo->AddComponent<ItemsCollection>();
  // The pocket's size may be above one although it shows everything at a single slot: what arrives
  // is turned into counters and does not pile up.
  pocket->_size = YardPlayer().pocketSize;
  auto* pocketMover = pocketGo->AddComponent<BallisticLerpItemMover>();
  pocketMover->_itemsCollection = pocket;
  pocketMover->_moveDuration = YardChain().hopSeconds;
  pocketMover->_high = 1.2f;
  pocketMover->_hightCurve = Arc();
  auto* pocketView = pocketGo->AddComponent<OnePointItemCollectionViewer>();
  pocketView->_itemsCollection = pocket;
  pocketView->_itemMover = pocketMover;
  pocketView->_slot = e.CreateGameObject("PocketSlot", &pocketGo->transform())->AddComponent<ItemSlot>();
  pocketGo->AddComponent<ResourcesCollector>()->_itemsCollection = pocket;
  pocketGo->AddComponent<CollectionChangeVibrator>()->itemsCollection = pocket;
  // Its giver sits with the body's collider: the press's take zone finds it there.
  auto* giver = playerObject->AddComponent<ItemGiver>();
  giver->_itemsCollection = stack;
  // The takers below add at the tail and this gives from the back, so the car picked up last is
  // handed over first.
  giver->_isBackEnumerating = true;

  // The take zone lies on the giver layer: it meets loot, piles and money stacks, and never the
  // character's own body (Player and ItemGiver do not meet), so it never lists its own stack.
  engine::GameObject* takeGo = e.CreateGameObject("TakeZone", &playerObject->transform());
  auto* reach = AddTrigger<engine::SphereCollider>(takeGo, "ItemGiver");
  reach->SetRadius(s.takeRadius);
  reach->SetCenter({0, 0.5f, 0});
  auto* observer = takeGo->AddComponent<TriggerObserver>();
  // Adds one taker and its area for one destination. Both destinations share the zone's single
  // observer, so one trigger serves cars and resources alike, and the filter alone decides where
  // an item goes. The captures are references, so the lambda must not outlive this function.
  auto take = [&](ItemsCollection* into, ItemFilter* filter) {
    auto* taker = takeGo->AddComponent<ItemTaker>();
    taker->_itemCollection = into;
    taker->_filter = filter;
    taker->_takeItemCoolDown = s.takeCoolDown;
    taker->_isTailAdd = true;
    auto* area = takeGo->AddComponent<TakeItemArea>();
    area->_triggerObserver = observer;
    area->_itemTaker = taker;
    return area;
  };
  // The ring shows the cars' countdown (money and parts come quickly, a ring for them would flicker).
  ProgressRing("WorkerTakeProgress", take(stack, carriedItems), &playerObject->transform(), {1.1f, 1.2f, 0});
  // The resource filter is what keeps cars out of the pocket, where the collector would destroy
  // them.
  take(pocket, resourceItems);

  engine::GameObject* model = e.CreateGameObject("Model", &playerObject->transform());
  auto* animator = model->AddComponent<engine::Animator>();
  // The walk clip is given this child, while the carrier frames below hang from Model, so they do
  // not follow what the clip does to the body.
  engine::GameObject* look = e.CreateGameObject("Body", &model->transform());
  BuildWorkerModel(e, &look->transform());
  // A big stack or a machine between him and the camera would hide the worker where he walks.
  model->AddComponent<engine::Silhouette>();
  auto* bob = model->AddComponent<looks::WalkBobClip>();
  bob->_animator = animator;
  bob->_body = &look->transform();
  AddWorkerLife(e, playerObject, model, bob, &look->transform());

  player = playerObject->AddComponent<Player>();
  player->_mover = mover;
  auto* animation = model->AddComponent<ItemMoverAnimationController>();
  animation->_mover = mover;
  animation->_itemsCollection = stack;

  // PlayerBoard finds this object by its name, so the name here and the one there must change
  // together.
  auto* level = Make(e, "PlayerLevel", &playerObject->transform(), s.start)->AddComponent<SaveableVariable>();
  level->_valueName = "PlayerLevel";
  // Levels count from 0 and index the speeds, so four speeds give levels 0 to 3. The lists for
  // capacity, frame and stack position are read by the same level and need as many entries.
  level->_maxValue = static_cast<int>(s.speedByLevel.size()) - 1;
  // The carrier frame on the back grows with the level, and the stack rides where the frame holds it.
  std::vector<engine::Ref<engine::GameObject>> frames;
  // The order matters: index 0 is the small frame and 1 the big one, and frameByLevel refers to
  // them by these numbers.
  for (int big = 0; big < 2; ++big) {
    engine::GameObject* frame = e.CreateGameObject(big ? "FrameBig" : "FrameSmall", &model->transform());
    // Posts start at 0.45 and are centred half their height above that, so the small frame ends at
    // 1.55 and the big one at 1.95, where its bar lies.
    const float h = big ? 1.5f : 1.1f, back = big ? -0.55f : -0.45f;
    for (float x : {-0.28f, 0.28f})
      looks::AddBox(e, &frame->transform(), "Post", {0.08f, h, 0.08f}, big ? palette::kZone : palette::kPost, {x, 0.45f + h * 0.5f, back});
    looks::AddBox(e, &frame->transform(), "Shelf", {0.7f, 0.08f, 0.35f}, big ? palette::kZone : palette::kPost, {0, 0.5f, back - 0.1f});
    if (big) looks::AddBox(e, &frame->transform(), "Bar", {0.7f, 0.08f, 0.08f}, palette::kZone, {0, 0.45f + h, back});
    // Just the small frame is on at first; ModelChanger is given both to choose from by level.
    frame->SetActive(big == 0);
    frames.emplace_back(frame);
  }
  auto* frameChanger = model->AddComponent<ModelChanger>();
  frameChanger->_playerLevelSaveableVariable = level;
  // A level maps to an index and the index to a model, so several levels can share one frame. The
  // stack's positions below work the same way, and the two lists should step together, or the cars
  // float off the shelf.
  frameChanger->_modelIdByLevelValues = s.frameByLevel;
  frameChanger->_models = frames;
  auto* stackPlace = stackGo->AddComponent<PositionChanger>();
  stackPlace->_playerLevelSaveableVariable = level;
  stackPlace->_posIdByLevelValues = s.stackPositionByLevel;
  stackPlace->_positions = s.stackPositions;

  // Ties the level to the agent's speed and the stack's size, the two values that were set above
  // from the first entries.
  auto* stats = playerObject->AddComponent<CharacterStatsChanger>();
  stats->_agent = agent;
  stats->_itemsCollection = stack;
  stats->_playerLevelSaveableVariable = level;
  stats->_powerByLevelValues = s.capacityByLevel;
  stats->_speedByLevelValues = s.speedByLevel;

  // The count passes through three components: the monitor writes the Text, LabelFromText copies
  // it to the world label, and StackTopLabel lifts that label as the stack grows. The position is
  // in world space, hence the added start.
  engine::Text* count = AddMirroredLabel(e, &playerObject->transform(), "StackLabel", s.start + Vector3{0, 2.6f, 0}, 0.55f,
                                         {1, 1, 1, 1});
  auto* lift = count->gameObject()->AddComponent<StackTopLabel>();
  // AddMirroredLabel returns only the Text, so the world label is fetched from the object they
  // share.
  lift->_label = count->gameObject()->GetComponent<engine::WorldLabel>();
  lift->_stack = stack;
  auto* monitor = stackGo->AddComponent<ItemsCollectionMonitor>();
  monitor->itemsCollection = stack;
  monitor->_monitorTextField = count;
}

// Builds the upgrade board at the entry's site: the sign, its popup, the zone in front that opens
// it and a camera view. The scene objects go under parts.created and the popup under the UI, so
// they do not share a parent.
void Yard::PlayerBoard(const YardChainEntry& m, MachineParts& parts) {
  const YardPlayerSettings& s = YardPlayer();
  engine::GameObject* board = Make(e, "Board", parts.created, m.site);
  for (float x : {-1.2f, 1.2f}) looks::AddBox(e, &board->transform(), "Leg", {0.2f, 2.2f, 0.2f}, palette::kPost, {x, 1.1f, 0});
  // The sign covers 1.8 to 3.4 in height, so the legs, 2.2 high, end behind its lower part and
  // leave no gap.
  looks::AddBox(e, &board->transform(), "Sign", {3.f, 1.6f, 0.2f}, palette::kPlayerBoard, {0, 2.6f, 0});
  AddLabel(board, "WORKER", 0.55f, {1, 1, 1, 1}, 2.6f);
  // One box spans the full width from the ground up, so the gap between the legs is closed to
  // walking too. The solid body takes the same numbers and should stay equal to it.
  AddObstacle(board, {3.f, 3.f, 0.6f}, {0, 1.5f, 0});
  SolidBody(parts, board, {3.f, 3.f, 0.6f}, {0, 1.5f, 0});

  PopupParts popup = MakePopup(e, ui, "PlayerUpgradePopup", "WORKER", 520, palette::kPlayerBoard);
  engine::GameObject* rowGo = UiObject(e, "PlayerLevelRow", popup.panel, engine::Anchors::TopCenter, {880, 150}, {0, -150});
  auto* rowBg = rowGo->AddComponent<engine::Image>();
  rowBg->sprite = engine::Sprites::Rounded;
  auto* rowButton = rowGo->AddComponent<engine::Button>();
  engine::Text* comment = UiText(e, "PlayerLevelComment", &rowGo->transform(), engine::Anchors::Center, {840, 130}, {0, 0}, "", 46,
                                 {0.1f, 0.1f, 0.1f, 1});
  // The result of the search is used unchecked: the player must exist and have a child of exactly
  // this name.
  SaveableVariable* level = playerObject->transform().Find("PlayerLevel")->gameObject()->GetComponent<SaveableVariable>();
  auto* row = rowGo->AddComponent<PlayerStatUiControl>();
  row->_variable = level;
  row->_costValues = s.upgradeCosts;
  row->_commentByVariableLevel = s.commentByLevel;
  row->_button = rowButton;
  row->_commentTextField = comment;
  row->_bgImage = rowBg;
  row->_spriteSelect = engine::Sprites::Rounded;
  row->_spriteUnselect = engine::Sprites::Plain;
  UiButton buy = MakeButton(e, names::kBuyPlayerUpgradeButton, popup.panel, engine::Anchors::BottomLeft, {400, 140}, {70, 50},
                            {0.2f, 0.7f, 0.3f, 1}, "");
  buy.button->disabledColor = {0.45f, 0.45f, 0.45f, 0.7f};
  // On this button of 400 the label covers 110 to 370 and the coin 30 to 102, so the price cannot
  // run under the coin.
  buy.label->gameObject()->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::MiddleRight, {260, 140}, {-30, 0});
  buy.label->alignment = engine::TextAnchor::MiddleRight;
  auto* buyCoin = UiObject(e, "BuyPlayerUpgradeCoin", &buy.button->transform(), engine::Anchors::MiddleLeft, {72, 72}, {30, 0})
                      ->AddComponent<engine::Image>();
  buyCoin->sprite = engine::Sprites::Coin;
  buyCoin->preserveAspect = true;
  buyCoin->raycastTarget = false;
  // The amount is only caption text; no figure is passed to the panel here, so changing the words
  // does not change what is paid.
  UiButton ads = MakeButton(e, names::kPlayerUpgradeAdsButton, popup.panel, engine::Anchors::BottomRight, {400, 140}, {-70, 50},
                            {0.95f, 0.6f, 0.1f, 1}, "+2000 AD");
  auto* panel = popup.body->AddComponent<PlayerUpgradePanel>();
  panel->_popup = popup.popup;
  panel->_uiControls.push_back(row);
  panel->_moneyOpenButton = buy.button;
  panel->_costTextField = buy.label;
  panel->_moneyForAdsButton = ads.button;

  // The trigger is 2.4 deep, so it runs from 3.4 to 1.0 in front of the site. The obstacle ends at
  // 0.3, which leaves walkable ground between zone and board.
  const Vector3 zoneAt = m.site + Vector3{0, 0, -2.2f};
  engine::GameObject* zone = Make(e, names::kPlayerUpgradeZone, parts.created, zoneAt);
  auto* box = AddTrigger<engine::BoxCollider>(zone, "Zone");
  box->SetSize({2.6f, 2, 2.4f});
  box->SetCenter({0, 1, 0});
  AddPad(e, &zone->transform(), 2.4f, palette::kPlayerBoard);
  // A radius of 1.1 keeps the ring's source within the pad, whose half side is 1.2.
  auto* ring = AddZoneRing(e, &zone->transform(), 1.1f);
  auto* activatable = zone->AddComponent<ActivatableZone>();
  activatable->_zoneFx = ring;
  activatable->_defaultColor = palette::kPlayerBoard;
  activatable->_activeColor = palette::kZoneActive;
  auto* opener = zone->AddComponent<OpenPopupZone>();
  opener->_popup = popup.popup;
  opener->_openPopupDelay = 0.6f;
  opener->_zone = activatable;

  engine::GameObject* view = Make(e, "PlayerBoardView", parts.created, m.site + Vector3{0, 5, -7});
  // Aiming comes after placing, since the direction depends on where the view stands: 5 up and 7
  // in front, looking at a point 2 above the site.
  view->transform().LookAt(m.site + Vector3{0, 2, 0});
  // The view starts switched off and is handed to PlayerTabel, together with the machine and a
  // duration of 2 seconds.
  view->SetActive(false);
  auto* tabel = board->AddComponent<PlayerTabel>();
  tabel->_machine = parts.machine;
  tabel->_cameraObject = view;
  tabel->_initViewDuration = 2.f;
}

}  // namespace content::yard_build
