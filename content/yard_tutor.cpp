#include "content/yard_tutor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "content/parking_content.h"
#include "content/yard.h"
#include "content/yard_settings.h"
#include "engine/core/log.h"
#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"
#include "engine/render/sprites.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/ui.h"
#include "engine/ui/world_label.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/items_collection.h"
#include "game/machines/machine.h"
#include "game/machines/start_money.h"
#include "game/garage/garage.h"
#include "game/persistence/saveable_variable.h"
#include "game/tutorial/garage_tutor_view.h"
#include "game/tutorial/preview_cam.h"
#include "game/tutorial/tutor.h"
#include "game/tutorial/tutor_step.h"

namespace content {

namespace {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Filters::ItemFilter;
using IdleByTovrin::GameLogic::Machine;
using IdleByTovrin::GameLogic::SaveableVariable;
using IdleByTovrin::GameLogic::StartMoney;
using namespace IdleByTovrin::GameLogic::Tutor;

bool g_loaderRegistered = false;
constexpr int kTipsSortOrder = -10;  // under the HUD (0) and the yard's popups (100)

constexpr engine::DataField<YardTutorSettings> kTutorFields[] = {
    {"upgradeTarget", &YardTutorSettings::upgradeTarget, 1, 100, "press level"},
    {"previewDelay", &YardTutorSettings::previewDelay, 0.f, 10.f, "s"},
    {"previewDuration", &YardTutorSettings::previewDuration, 0.f, 10.f, "s"},
    {"previewPriority", &YardTutorSettings::previewPriority, -1000, 1000, "camera priority"},
};

YardTutorSettings LoadYardTutor(const engine::JsonNode& n) {
  YardTutorSettings s;
  s.saveKey = n.String("saveKey");
  if (s.saveKey.empty()) n.Fail("saveKey", "expected a non-empty key");
  engine::ReadFields(n, s, kTutorFields);
  const auto o = n.Vec3("previewOffset");
  s.previewOffset = {o[0], o[1], o[2]};
  const engine::JsonNode tips = n.Object("tips");
  s.tipStartMoney = tips.String("startMoney");
  s.tipBuyPress = tips.String("buyPress");
  s.tipScrapToPress = tips.String("scrapToPress");
  s.tipUpgradePress = tips.String("upgradePress");
  s.tipBuyParking = tips.String("buyParking");
  s.tipParkCar = tips.String("parkCar");
  return s;
}

// Inactive objects too: what the press builds waits inactive until it is bought.
engine::GameObject* FindAny(engine::Engine& e, const std::string& name) {
  for (const auto& go : e.objects())
    if (go && !go->isDestroying() && go->name() == name) return go.get();
  return nullptr;
}

template <class T>
T* FindAny(engine::Engine& e, const std::string& name) {
  engine::GameObject* go = FindAny(e, name);
  return go ? go->GetComponent<T>() : nullptr;
}

// The garage joins the scene after the yard: the steps that hide their hints while it is open get it
// at start. The view lives until the tutor's objects are freed, after every step let go of it.
class TutorGarageBinder : public engine::Component {
 public:
  std::vector<engine::Ref<UpgradeVariableTutorStep>> _steps;
  std::vector<engine::Ref<OpenGarageTutorStep>> _garageSteps;
  void Start() override {
    auto* garage = gameObject()->engine()->FindObjectOfType<Assets::Core::Infrastructure::Garage>(true);
    if (!garage) return;
    _view = std::make_unique<GarageTutorView>(garage);
    for (const auto& ref : _steps)
      if (UpgradeVariableTutorStep* step = ref.get()) step->_garage = _view.get();
    for (const auto& ref : _garageSteps)
      if (OpenGarageTutorStep* step = ref.get()) step->_garage = _view.get();
  }

 private:
  std::unique_ptr<GarageTutorView> _view;
};

// The tips have a canvas of their own under the HUD's, so its windows cover them; it shows only while
// the yard's canvas does (not in the garage) and goes with the tutor.
class TutorUiKeeper : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _canvas;
  engine::Ref<engine::GameObject> _yardUi;
  void LateUpdate() override {
    engine::GameObject* canvas = _canvas.get();
    const engine::GameObject* yard = _yardUi.get();
    if (canvas && yard && canvas->activeSelf() != yard->activeInHierarchy()) canvas->SetActive(yard->activeInHierarchy());
  }
  void OnDestroy() override {
    if (engine::GameObject* canvas = _canvas.get(); canvas && !canvas->isDestroying()) canvas->engine()->Destroy(canvas);
  }
};

struct TutorBuilder {
  engine::Engine& e;
  const YardTutorSettings& s;
  engine::Transform* root = nullptr;
  engine::Transform* ui = nullptr;

  template <class T>
  T* Step(const char* name) {
    engine::GameObject* go = e.CreateGameObject(name, root);
    go->SetActive(false);
    return go->AddComponent<T>();
  }

  // A banner saying what to do, low on the screen: below the worker, so the yard ahead of him and its
  // labels stay clear, and just above the upgrade panels, which slide up over the thumb's area.
  engine::GameObject* Tip(const std::string& step, const std::string& text) {
    engine::GameObject* go = engine::CreateUIObject(e, tutor_names::kTipPrefix + step, ui);
    go->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::BottomCenter, {800, 110}, {0, 580});
    auto* bg = go->AddComponent<engine::Image>();
    bg->sprite = engine::Sprites::Pill;
    bg->color = {0.1f, 0.12f, 0.16f, 0.8f};
    bg->raycastTarget = false;  // never in the way of the joystick
    // A label of the yard passing under it shows above it instead.
    go->AddComponent<engine::LabelScreenKeepOut>();
    engine::GameObject* label = engine::CreateUIObject(e, tutor_names::kTipPrefix + step + "Text", &go->transform());
    label->GetComponent<engine::RectTransform>()->StretchToParent();
    auto* t = label->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = 46;
    t->bold = true;
    t->color = {1, 1, 1, 1};  // not the arrows' gold: the tip is no pointer
    go->SetActive(false);
    return go;
  }

  // A short look at `at` from above and behind, taking over the view while it lasts.
  engine::GameObject* Preview(const std::string& step, const engine::Vector3& at) {
    engine::GameObject* go = e.CreateGameObject("TutorPreview_" + step, root);
    go->SetActive(false);
    engine::GameObject* view = e.CreateGameObject("TutorView_" + step, &go->transform());
    view->transform().SetPosition(at + s.previewOffset);
    view->transform().LookAt(at);
    view->AddComponent<engine::VirtualCamera>()->priority = s.previewPriority;
    view->SetActive(false);
    auto* preview = go->AddComponent<PreviewCam>();
    preview->_cameraObj = view;
    preview->_delay = s.previewDelay;
    preview->_duration = s.previewDuration;
    return go;
  }
};

}  // namespace

void RegisterYardTutorLoader() {
  engine::DataAssets::RegisterLoader<YardTutorSettings>(LoadYardTutor);
  g_loaderRegistered = true;
}

const YardTutorSettings& YardTutor() {
  if (!g_loaderRegistered) RegisterYardTutorLoader();
  const YardTutorSettings* s = engine::DataAssets::Load<YardTutorSettings>(YardTutorSettings::Path);
  if (!s) {
    std::string file = engine::DataAssets::Root() + "/" + YardTutorSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

void AddYardTutor(engine::Engine& e) {
  namespace names = yard_names;
  const YardTutorSettings& s = YardTutor();
  StartMoney* startMoney = e.FindObjectOfType<StartMoney>(true);
  auto* pocket = FindAny<ItemsCollection>(e, names::kPlayerPocket);
  auto* scrapCars = FindAny<ItemFilter>(e, "ScrapCars");
  auto* pressInput = FindAny<ItemsCollection>(e, "PressInputPile");
  engine::GameObject* inputZone = FindAny(e, names::kPressInput);
  engine::GameObject* upgradeZone = FindAny(e, names::kPressUpgradeZone);
  auto* power = FindAny<SaveableVariable>(e, "PressPower");
  auto* speed = FindAny<SaveableVariable>(e, "PressSpeed");
  engine::GameObject* canvas = e.Find("YardUi");
  const YardChainSettings& chain = YardChain();
  const auto press = std::find_if(chain.machines.begin(), chain.machines.end(),
                                  [](const YardChainEntry& m) { return m.kind == YardMachineKind::kPress; });
  Machine* pressMachine = press != chain.machines.end() ? FindAny<Machine>(e, press->name) : nullptr;
  engine::GameObject* buyZone = press != chain.machines.end() ? FindAny(e, names::kBuyZonePrefix + press->name) : nullptr;
  if (!startMoney || !pocket || !scrapCars || !pressInput || !inputZone || !upgradeZone || !power || !speed || !canvas ||
      !pressMachine || !buyZone) {
    engine::Log("AddYardTutor: the yard lacks a place the tutorial points at; no tutorial");
    return;
  }
  const YardPressSettings& pressSettings = YardPress();

  e.BeginBuild();
  engine::GameObject* tutorGo = e.CreateGameObject(tutor_names::kTutor);
  engine::GameObject* tips = engine::CreateCanvas(e, tutor_names::kTipsCanvas, kTipsSortOrder)->gameObject();
  auto* keeper = tutorGo->AddComponent<TutorUiKeeper>();
  keeper->_canvas = tips;
  keeper->_yardUi = canvas;
  TutorBuilder b{e, s, &tutorGo->transform(), &tips->transform()};

  auto* money = b.Step<CollectItemsTutorStep>(tutor_names::kTakeStartMoney);
  money->_items = startMoney->_moneyItems;
  money->_collection = pocket;
  money->_arrowTarget = startMoney->_moneyCollection ? &startMoney->_moneyCollection->transform() : &startMoney->transform();
  money->_tipObject = b.Tip(tutor_names::kTakeStartMoney, s.tipStartMoney);

  auto* buy = b.Step<BuyMachineTutorStep>(tutor_names::kBuyPress);
  buy->_machine = pressMachine;
  buy->_arrowTarget = &buyZone->transform();
  buy->_tipObject = b.Tip(tutor_names::kBuyPress, s.tipBuyPress);
  buy->_previewCam = b.Preview(tutor_names::kBuyPress, press->site);

  // Scrap cars come from the loot spots during play, so any one delivered counts.
  auto* carry = b.Step<CollectItemsTutorStep>(tutor_names::kScrapToPress);
  carry->_filter = scrapCars;
  carry->_filterCount = 1;
  carry->_collection = pressInput;
  carry->_arrowTarget = &inputZone->transform();
  carry->_tipObject = b.Tip(tutor_names::kScrapToPress, s.tipScrapToPress);

  auto* upgrade = b.Step<UpgradeVariableTutorStep>(tutor_names::kUpgradePress);
  upgrade->_variables = {power, speed};
  upgrade->_targetValue = s.upgradeTarget;
  // The hint shows once the cheaper of the two first upgrades can be paid.
  upgrade->_upgradeCost = std::min(pressSettings.powerCosts.empty() ? 0 : pressSettings.powerCosts.front(),
                                   pressSettings.speedCosts.empty() ? 0 : pressSettings.speedCosts.front());
  upgrade->_arrowTarget = &upgradeZone->transform();
  upgrade->_tipObject = b.Tip(tutor_names::kUpgradePress, s.tipUpgradePress);

  auto* binder = tutorGo->AddComponent<TutorGarageBinder>();
  binder->_steps = {upgrade};
  std::vector<engine::Ref<TutorStep>> steps = {money, buy, carry, upgrade};

  // With a parking lot in the chain: buy it, park a whole car, open the garage.
  const auto parking = std::find_if(chain.machines.begin(), chain.machines.end(),
                                    [](const YardChainEntry& m) { return m.kind == YardMachineKind::kParking; });
  Machine* parkingMachine = parking != chain.machines.end() ? FindAny<Machine>(e, parking->name) : nullptr;
  engine::GameObject* parkingZone = parking != chain.machines.end() ? FindAny(e, names::kBuyZonePrefix + parking->name) : nullptr;
  auto* dropOffPile = FindAny<ItemsCollection>(e, parking_names::kDropOffPile);
  engine::GameObject* dropOff = FindAny(e, parking_names::kDropOff);
  auto* wholeCars = FindAny<ItemFilter>(e, "ParkingFilters");
  if (parkingMachine && parkingZone && dropOffPile && dropOff && wholeCars) {
    auto* buyParking = b.Step<BuyMachineTutorStep>(tutor_names::kBuyParking);
    buyParking->_machine = parkingMachine;
    buyParking->_arrowTarget = &parkingZone->transform();
    buyParking->_tipObject = b.Tip(tutor_names::kBuyParking, s.tipBuyParking);
    buyParking->_previewCam = b.Preview(tutor_names::kBuyParking, parking->site);
    // Whole cars come from loot spots too: any one dropped off counts.
    auto* park = b.Step<OpenGarageTutorStep>(tutor_names::kParkAndOpenGarage);
    park->_filter = wholeCars;
    park->_filterCount = 1;
    park->_collection = dropOffPile;
    park->_arrowTarget = &dropOff->transform();
    park->_tipObject = b.Tip(tutor_names::kParkAndOpenGarage, s.tipParkCar);
    binder->_garageSteps = {park};
    steps.push_back(buyParking);
    steps.push_back(park);
  }

  auto* tutor = tutorGo->AddComponent<Tutor>();
  tutor->_saveKey = s.saveKey;
  tutor->_tutorSteps = std::move(steps);
  e.EndBuild();
}

}  // namespace content
