// The car press line: its conveyor stages, input pile, money stacks and upgrade popup.
#include "content/yard_build.h"

namespace content::yard_build {

// Builds the whole car press in one pass and wires its parts by pointer. A scrap car goes from the
// input zone's taker into the input pile, through three stages of slot and output along the belt,
// and ends in the last output, whose destroyer the loot spawner watches to pay out money and
// parts. Two saved levels, power and speed, are shared by the stats changer, the pay table, the
// upgrade rows, the upgrade effect and the hint. Steps depend on earlier ones: the stage spacing
// comes before the belt and presses, and the variables, pile and stages before the components that
// hold them.
void Yard::Press(const YardChainEntry& m, MachineParts& parts) {
  const YardPressSettings& s = YardPress();
  // Kept on the yard, and needed again at the end of this method, where the hint's activator takes
  // it as its machine.
  press = parts.machine;
  engine::Transform* body = parts.created;
  const Vector3 site = m.site;
  engine::GameObject* line = Make(e, "PressLine", body, site);

  // Upgrade levels live on the line.
  auto* power = Make(e, "PressPower", &line->transform(), site)->AddComponent<SaveableVariable>();
  // The tutorial looks up this object and PressSpeed by their object names and skips itself if
  // either is missing, so a rename has to be made there too.
  power->_valueName = "PressPower";
  // Levels count from 0 and the list has one entry per level: four capacities give a top level of
  // 3. The list must not be empty, since its first entry is read below. The pay per car is also
  // listed by power level, so both lists need the same length.
  power->_maxValue = static_cast<int>(s.inputCapacityByPower.size()) - 1;
  auto* speed = Make(e, "PressSpeed", &line->transform(), site)->AddComponent<SaveableVariable>();
  speed->_valueName = "PressSpeed";
  speed->_maxValue = static_cast<int>(s.workTimeBySpeed.size()) - 1;
  pressVariables = {power, speed};

  // The input: a take zone where the purchase zone was, and the pile of cars waiting beside it.
  engine::GameObject* inputZone = Make(e, names::kPressInput, body, m.zone);
  // The tutorial finds this zone by its name and points its arrow at it.
  pressInput = inputZone;
  auto* reach = AddTrigger<engine::SphereCollider>(inputZone, "Zone");
  // The sphere's centre is 1 m up, so it reaches 1.6 m at that height but only about 1.25 m at the
  // ground.
  reach->SetRadius(1.6f);
  reach->SetCenter({0, 1, 0});
  AddPad(e, &inputZone->transform(), 2.8f, palette::kPress);
  // The largest entry, not the last, so the order of the list does not matter: 4, 8, 6 gives 8.
  // The pile is made with the first level's capacity and this maximum, and the stats changer below
  // gets the whole list to apply later levels.
  const int maxInput = *std::max_element(s.inputCapacityByPower.begin(), s.inputCapacityByPower.end());
  engine::GameObject* pileGo = Make(e, "PressInputPile", &line->transform(), {site.x - 2.6f, 0, m.zone.z});
  pileGo->transform().SetEulerAngles({0, 90, 0});
  ItemsCollection* input = MakeStack(e, pileGo, s.inputCapacityByPower.front(), maxInput, YardChain().hopSeconds, true);
  // The area holds the observer and the taker, and the taker holds the pile. The filter admits
  // scrap cars only, the same filter the stages use.
  auto* observer = inputZone->AddComponent<TriggerObserver>();
  auto* taker = inputZone->AddComponent<ItemTaker>();
  taker->_itemCollection = input;
  taker->_filter = scrapCars;
  taker->_takeItemCoolDown = s.takeCoolDown;
  taker->_isTailAdd = true;
  auto* area = inputZone->AddComponent<TakeItemArea>();
  area->_triggerObserver = observer;
  area->_itemTaker = taker;
  ProgressRing("PressTakeProgress", area, &inputZone->transform(), {0, 0.3f, -1.4f});
  AddLabelKeepOut(pileGo, input);
  // The count stands over the pile it counts, above its top however high it grows.
  engine::Text* inputCount = AddMirroredLabel(e, &inputZone->transform(), "InputLabel", pileGo->transform().position() + Vector3{0, 1.4f, 0},
                                              0.6f, palette::kPress, "CARS ");
  auto* inputLift = inputCount->gameObject()->AddComponent<StackTopLabel>();
  inputLift->_label = inputCount->gameObject()->GetComponent<engine::WorldLabel>();
  inputLift->_stack = input;
  auto* monitor = inputZone->AddComponent<ItemsCollectionMonitor>();
  monitor->itemsCollection = input;
  monitor->_monitorTextField = inputCount;

  // Belt and three presses along +z. A car is pressed smaller at each stage; each slot and output
  // sits just far enough from the one before that the cars in them, at their sizes, never touch.
  constexpr int kStages = 3;
  // Clear space in metres between two neighbouring cars on the belt, end to end.
  constexpr float kGap = 0.1f;
  const float firstZ = -2.f, carLength = ScrapCarBox().z;
  std::vector<float> stageZ, outOffset;
  // z is the centre of the current slot and length the size of the car arriving there. With a 2 m
  // car and length shares 0.8, 0.6 and 0.4, the slots land at -2, 1.6 and 4.4 and the outputs 1.9,
  // 1.5 and 1.1 past them. The first slot's car then ends at -1 and the pressed one in its output
  // starts at -0.9.
  float z = firstZ, length = carLength;
  for (int i = 0; i < kStages; ++i) {
    // Each share is of the whole car, not of the previous stage's result. The list is indexed
    // unchecked, so it needs at least kStages entries.
    const float pressed = carLength * s.crushByStage[static_cast<size_t>(i)].z;
    stageZ.push_back(z);
    // Centre to centre: half the arriving car, half the pressed one, and the gap.
    outOffset.push_back((length + pressed) * 0.5f + kGap);
    z += outOffset.back() + pressed + kGap;
    length = pressed;
  }
  // One car length and a gap before the first slot, so a car set down here stays clear of one
  // still in that slot.
  const float entryZ = firstZ - carLength - kGap;
  // These are offsets from the site. The bed starts 0.6 m before the entry point and ends 1 m past
  // the centre of the last output, so it follows any change in car length or crush shares.
  const float lineStart = entryZ - 0.6f, lineEnd = stageZ.back() + outOffset.back() + 1.f;
  const float lineLength = lineEnd - lineStart, lineMid = (lineStart + lineEnd) * 0.5f;
  engine::GameObject* belt = Make(e, "Belt", &line->transform(), site);
  looks::AddBox(e, &belt->transform(), "BeltBed", {1.8f, 0.35f, lineLength}, palette::kBelt, {0, 0.18f, lineMid});
  auto* beltAnim = belt->AddComponent<engine::Animator>();
  auto* beltClip = belt->AddComponent<looks::BeltClip>();
  beltClip->_animator = beltAnim;
  beltClip->_idleShare = YardLife().beltIdleShare;
  // Rounding down keeps the last roller at least 0.9 m short of the bed's end: a 10 m bed gets 7
  // rollers, the last 8.9 m from its start.
  const int rollers = static_cast<int>(lineLength / 1.4f);
  for (int i = 0; i < rollers; ++i)
    beltClip->_rollers.push_back(&looks::AddMesh(e, &belt->transform(), "Roller",
                                                 engine::MeshBuilder::Cylinder(0.16f, 1.9f, 6), looks::Lit({0.5f, 0.5f, 0.55f, 1}),
                                                 {0, 0.38f, lineStart + 0.5f + 1.4f * static_cast<float>(i)}, {0, 0, 90})
                                      ->gameObject()
                                      ->transform());
  std::vector<ConveyorStage*> stages;
  std::vector<engine::Ref<engine::Animator>> pressAnimators;
  for (int i = 0; i < kStages; ++i) {
    const std::string n = std::to_string(i);
    engine::GameObject* go = Make(e, "PressStage" + n, &line->transform(), site + Vector3{0, 0, stageZ[static_cast<size_t>(i)]});
    // The pillars' inner faces are at 0.9 m to each side, exactly the edges of the 1.8 m wide bed.
    for (float x : {-1.05f, 1.05f}) looks::AddBox(e, &go->transform(), "Pillar", {0.3f, 3.f, 0.5f}, palette::kPress, {x, 1.5f, 0});
    looks::AddBox(e, &go->transform(), "Beam", {2.4f, 0.4f, 0.7f}, palette::kPress, {0, 3.1f, 0});
    engine::GameObject* head = Make(e, "Head", &go->transform());
    head->transform().SetLocalPosition({0, 2.5f, 0});
    looks::AddBox(e, &head->transform(), "Plate", {1.7f, 0.35f, 1.5f}, palette::kPressDark, {0, 0, 0});
    // Slightly wider and deeper than the plate, so the band stands 1 cm proud of its sides instead
    // of sharing their surface.
    looks::AddBox(e, &head->transform(), "Stripe", {1.72f, 0.1f, 1.52f}, palette::kZone, {0, -0.1f, 0});
    auto* anim = go->AddComponent<engine::Animator>();
    pressAnimators.push_back(anim);
    auto* stroke = go->AddComponent<looks::PressStrokeClip>();
    stroke->_animator = anim;
    stroke->_head = &head->transform();
    // The same height the head is placed at above; change both together. There the plate's top is
    // 0.225 m under the beam, which limits how far it can hover upward without touching.
    stroke->_upY = 2.5f;
    stroke->_downY = 1.05f;
    stroke->_idleMetres = YardLife().pressIdleMetres;
    stroke->_idleHz = YardLife().pressIdleHz;
    // Phases of 0, 2.1 and 4.2 keep the three heads from hovering in step.
    stroke->_idlePhase = 2.1f * static_cast<float>(i);
    looks::AddFlag(e, &go->transform(), go->transform().position() + Vector3{1.05f, 3.3f, 0}, 0.9f, palette::kZone);
    auto* stage = go->AddComponent<ConveyorStage>();
    // The bed's top is at 0.355 m, so items at 0.36 rest just above it. The output and the entry
    // point use the same height.
    stage->_inCollection = MakeSpot(e, "Slot" + n, &go->transform(), {0, 0.36f, 0}, 0.4f);
    stage->_outCollection = MakeSpot(e, "Out" + n, &go->transform(), {0, 0.36f, outOffset[static_cast<size_t>(i)]}, 0.4f);
    stage->_itemFilter = scrapCars;
    // The first speed level's time, as a starting value; the stats changer holds these stages and
    // the full list.
    stage->_workTime = s.workTimeBySpeed.front();
    auto* crush = go->AddComponent<PressCrush>();
    crush->_stage = stage;
    // The spacing above was computed from these same shares, so a scale from elsewhere could make
    // cars overlap.
    crush->_scale = s.crushByStage[static_cast<size_t>(i)];
    auto* animView = go->AddComponent<StageWorkingAimatorViewer>();
    animView->_stage = stage;
    animView->_animator = anim;
    auto* sparks = Make(e, "Sparks", &go->transform(), go->transform().position() + Vector3{0, 1.1f, 0})
                       ->AddComponent<engine::ParticleSystem>();
    sparks->playOnEnable = false;
    sparks->rateOverTime = 30;
    sparks->startSpeed = {2.f, 4.f};
    sparks->startLifetime = {0.2f, 0.45f};
    sparks->startSize = {0.08f, 0.15f};
    sparks->startColor = {1.f, 0.8f, 0.3f, 1};
    sparks->coneAngle = 80;
    sparks->gravityModifier = 1.f;
    sparks->additive = true;
    auto* fxView = go->AddComponent<StageWorkingFxViewer>();
    fxView->_stage = stage;
    fxView->_fxSet.push_back(sparks);
    stages.push_back(stage);
  }
  // Cars come off the top of the pile around the first press: up over the cars on the belt, across
  // to in front of it, down onto it a car's length before the slot, then along it into the slot, so
  // they pass through neither its pillars nor another car.
  engine::GameObject* entry = Make(e, "PressEntry", &line->transform(), site + Vector3{0, 0.36f, entryZ});
  // Only the first slot gets an entry point, because only its cars come from the pile rather than
  // along the belt. The mover is used without a null check, so MakeSpot has to put one on every
  // spot it makes.
  auto* intoFirst = stages.front()->_inCollection->gameObject()->GetComponent<DirectionLerpItemMover>();
  intoFirst->_entry = &entry->transform();
  // Belt surface, plus the height of a full car, plus 0.2 m to spare: a car 1.2 m tall gives 1.76.
  intoFirst->_crossHeight = 0.36f + ScrapCarBox().y + 0.2f;
  intoFirst->_moveDuration = 0.9f;  // the longer way in
  // The end of the line. The loot spawner below is given this destroyer, which ties pay to the
  // cars leaving here.
  ItemsCollection* last = stages.back()->_outCollection.get();
  auto* destroyer = last->gameObject()->AddComponent<ItemsDestroyer>();
  destroyer->_itemsCollection = last;
  AddObstacle(line, {2.6f, 3.f, lineLength}, {0, 1.5f, lineMid});
  // The same box as the obstacle, as long as the bed; keep the two equal. It reaches 1.3 m to each
  // side, so the input pile and the money stacks stand outside it.
  SolidBody(parts, line, {2.6f, 3.f, lineLength}, {0, 1.5f, lineMid});

  auto* conveyor = line->AddComponent<CarPressConveyor>();
  conveyor->_inputCollection = input;
  // Stages go in from first to last along +z, the order a car passes them.
  for (ConveyorStage* st : stages) conveyor->_stages.push_back(st);
  auto* beltView = line->AddComponent<ConveyorViewer>();
  for (ConveyorStage* st : stages) beltView->_stages.push_back(st);
  beltView->_animation = beltAnim;
  auto* statsChanger = line->AddComponent<CarPressStatsChanger>();
  statsChanger->_itemsCollection = input;
  for (ConveyorStage* st : stages) statsChanger->_stages.push_back(st);
  statsChanger->_animators = pressAnimators;
  statsChanger->_powerSaveableVariable = power;
  statsChanger->_speedSaveableVariable = speed;
  statsChanger->_powerByLevelValues = s.inputCapacityByPower;
  statsChanger->_speedByLevelValues = s.workTimeBySpeed;

  // Pay-out: money bundles fly onto stacks by the exit; a part is sometimes thrown out too.
  auto* payFx = Make(e, "PayFx", &line->transform(), site + Vector3{0, 1.5f, 7.5f})->AddComponent<engine::ParticleSystem>();
  payFx->loop = false;
  payFx->playOnEnable = false;
  payFx->rateOverTime = 0;
  // With no loop and a zero rate, this burst is all that one play emits: ten coins.
  payFx->bursts = {{0.f, 10}};
  payFx->duration = 0.4f;
  payFx->startColor = palette::kMoney;
  payFx->sprite = engine::Sprites::Coin;
  payFx->startSize = {0.3f, 0.45f};
  payFx->gravityModifier = 0.5f;
  auto* loot = line->AddComponent<PressLootSpawner>();
  loot->_itemsDestroyer = destroyer;
  // Starts at the first power level's pay; PayByLevel gets the variable, the spawner and the whole
  // list.
  loot->_costPerItem = s.moneyPerCarByPower.front();
  auto* pay = line->AddComponent<PayByLevel>();
  pay->_variable = power;
  pay->_loot = loot;
  pay->_costByLevel = s.moneyPerCarByPower;
  loot->_detailChanse = s.partChance;
  loot->_lootGlowFxTemplate = looks::kGlowFx;
  loot->_fx = payFx;
  loot->_enableMoneyLoot = true;
  loot->_enableMoneyStacks = true;
  loot->_enableDetailLoot = true;
  loot->_maxLooseParts = YardLoot().maxLooseParts;
  loot->_enableMoneyFx = true;
  engine::GameObject* drop = Make(e, "PartDrop", &line->transform(), site + Vector3{-4.5f, 0, 9.5f});
  loot->_lootDropTarget = &drop->transform();
  // Stacks run away from the belt at x -2.6, -3.9, -5.2 and so on. At 1.3 m apart the 1.1 m
  // pallets leave 0.2 m between them, while the 1 m trigger spheres of neighbours overlap.
  for (int i = 0; i < s.moneyStacks; ++i) {
    engine::GameObject* stackGo =
        Make(e, "MoneyStack" + std::to_string(i), &line->transform(), site + Vector3{-2.6f - 1.3f * static_cast<float>(i), 0, 8.2f});
    stackGo->SetLayer(Layer("ItemGiver"));
    looks::AddMesh(e, &stackGo->transform(), "Pallet", engine::MeshBuilder::Box({1.1f, 0.12f, 0.9f}), looks::Lit({0.55f, 0.4f, 0.25f, 1}),
                   {0, 0.06f, 0});
    ItemsCollection* c = MakeStack(e, stackGo, s.moneyStackSize, s.moneyStackSize, 0.5f, true);
    // Lifts the slots to the pallet's top at 0.12 m. The ItemSlot test leaves the pallet, also a
    // child, where it is. This must follow MakeStack.
    for (engine::Transform* slot : stackGo->transform().children())
      if (slot->gameObject()->GetComponent<ItemSlot>()) slot->SetLocalPosition({0, 0.12f, 0});
    auto* g = stackGo->AddComponent<ItemGiver>();
    g->_itemsCollection = c;
    g->_takeCoolDownCoeff = 0.35f;
    g->_isBackEnumerating = true;
    auto* r = stackGo->AddComponent<engine::SphereCollider>();
    r->SetTrigger(true);
    r->SetRadius(1.f);
    loot->_moneyStacks.push_back(c);
    moneyStacks.push_back(c);
  }
  // Over the first press, the one beside the upgrade zone, where the player who paid is looking.
  auto* upgradeFx = Make(e, "UpgradeFx", &line->transform(), site + Vector3{0, 3.6f, stageZ.front()})->AddComponent<engine::ParticleSystem>();
  upgradeFx->loop = false;
  upgradeFx->playOnEnable = false;
  upgradeFx->rateOverTime = 0;
  upgradeFx->bursts = {{0.f, 30}};
  upgradeFx->startSpeed = {3.f, 6.f};
  upgradeFx->sprite = engine::Sprites::Star;
  upgradeFx->startColor = palette::kUpgradeZone;
  upgradeFx->coneAngle = 60;
  auto* fxStarter = line->AddComponent<UpgradeFxStarter>();
  // Both variables share one effect, a single burst of 30 stars.
  fxStarter->_variables = {power, speed};
  fxStarter->_fx = upgradeFx;
  AddLabel(Make(e, "PressSign", &line->transform(), site + Vector3{0, 0, 8.3f}), "CAR PRESS", 0.7f, palette::kPress, 4.2f);

  // The upgrade zone beside the line's start, with its popup.
  PopupParts popup = MakePopup(e, ui, "PressUpgradePopup", "CAR PRESS", 500, palette::kPress);
  // Costs are per step from one level to the next, so each cost list is one shorter than its value
  // list: four capacities need three prices.
  MakeUpgradeRow(e, popup.panel, "Capacity", names::kUpgradePowerButton, -170, power, s.powerCosts,
                 Figures(s.inputCapacityByPower));
  MakeUpgradeRow(e, popup.panel, "Cycle", names::kUpgradeSpeedButton, -330, speed, s.speedCosts,
                 Seconds(s.workTimeBySpeed));
  // The 2.6 m wide zone starts 2.3 m from the line's middle, which leaves a 1 m aisle beside the
  // line's solid box. The tutorial also finds this zone by its name.
  const Vector3 upgradeAt = site + Vector3{3.6f, 0, -4.2f};
  engine::GameObject* zone = Make(e, names::kPressUpgradeZone, body, upgradeAt);
  auto* zoneBox = AddTrigger<engine::BoxCollider>(zone, "Zone");
  zoneBox->SetSize({2.6f, 2, 2.6f});
  zoneBox->SetCenter({0, 1, 0});
  AddPad(e, &zone->transform(), 2.6f, palette::kUpgradeZone);
  auto* ring = AddZoneRing(e, &zone->transform(), 1.2f);
  auto* activatable = zone->AddComponent<ActivatableZone>();
  activatable->_zoneFx = ring;
  activatable->_defaultColor = palette::kUpgradeZone;
  activatable->_activeColor = palette::kZoneActive;
  auto* opener = zone->AddComponent<OpenPopupZone>();
  opener->_popup = popup.popup;
  opener->_openPopupDelay = 0.6f;
  opener->_zone = activatable;
  AddLabel(zone, "UPGRADE", 0.5f, palette::kUpgradeZone, 1.4f);
  // A star over the zone while the press can still be upgraded.
  engine::GameObject* hint = Make(e, "PressUpgradeHint", &zone->transform(), upgradeAt + Vector3{0, 2.4f, 0});
  looks::AddMesh(e, &hint->transform(), "Gem", engine::MeshBuilder::Icosphere(0.3f, 0), looks::Unlit(palette::kUpgradeZone));
  // Starts hidden; the activator below gets it together with the machine and both variables.
  hint->SetActive(false);
  auto* status = zone->AddComponent<ByMachineStatusActivator>();
  status->_machine = press;
  status->_activatedObject = hint;
  status->_saveableVariables = {power, speed};
}

}  // namespace content::yard_build
