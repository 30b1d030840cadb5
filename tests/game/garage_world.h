/*
 * Assembles a working garage from code and offers helpers to park cars, steer the pointer and read
 * the result. SetUp registers three car models and the services; Build then creates the canvases,
 * buttons and stages, links them and runs the first frame. Park fills the lot with cars from the
 * factory, and a test usually goes on by raising buttons or calling Drag. Journal stages write
 * their entering and leaving into one shared list, which shows the order in which the garage
 * visits them. The raycast block and the pointer are static state outside the world, so SetUp
 * resets the block and TearDown clears it again.
 */
#pragma once
// A small garage built by hand on a world with the parking lot, the money and input services: the
// selection first, then any stages a test puts between, then the sale. Car models 0..2 cost 7, 0 and
// 1200 (rarity 0, 0 and 3).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/reactive/reactive.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/cars/car_cost_property.h"
#include "game/cars/car_properties.h"
#include "game/customization/option_data.h"
#include "game/garage/garage.h"
#include "game/garage/stages/select_car_state.h"
#include "game/garage/stages/sell_the_car.h"
#include "game/garage/stars_viewer.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/input/input_service.h"
#include "game/infrastructure/message.h"
#include "game/infrastructure/ui_raycast_blocking.h"
#include "game/items/create/items_factory.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"

namespace garage_testing {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Assets::Core::Cars::CarCostProperty;
using Assets::Core::Cars::CarProperty;
using Assets::Core::Cars::Parking;
using Assets::Core::Cars::SpoilerProperty;
using Assets::Core::Infrastructure::Garage;
using Assets::Core::Infrastructure::Message;
using Assets::Core::Infrastructure::MessageType;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Assets::Core::TuningState::SelectCarState;
using Assets::Core::TuningState::SellTheCar;
using Assets::Core::TuningState::TuningStateBase;
using Assets::Core::UI::StarsViewer;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Factorys::IItemsFactory;
using Core::CollectableItems::Items::Factorys::ItemsFactory;
using Core::CollectableItems::Items::Factorys::ItemsSpawnSettings;
using Core::CollectableItems::Items::Factorys::SpoilerData;
using Core::CollectableItems::Items::Properties::RarityProperty;
using Internal::Infrastructure::Services::Input::IInputService;
using Internal::Infrastructure::Services::Input::MobileInputService;

// Writes "enter <name>" / "exit <name>"; publishes nothing, so the next-stage button stays.
class JournalStage final : public TuningStateBase {
 public:
  // Borrowed from the fixture. Build sets it before the garage can enter the stage, as both
  // methods use it without a null check.
  std::vector<std::string>* journal = nullptr;
  void Enter() override { journal->push_back("enter " + name()); }
  void Exit() override { journal->push_back("exit " + name()); }
};

class GarageWorld : public testing_support::GameTest {
 protected:
  struct Model {
    int rarity;
    int cost;  // through the spoiler's added cost, on top of the rarity's
  };
  // Model 0's cost of 7 comes wholly from the spoiler, and model 2's 1200 wholly from its rarity,
  // so both sources can be told apart.
  static constexpr Model kModels[] = {{0, 7}, {0, 0}, {3, 0}};

  void SetUp() override {
    GameTest::SetUp();
    UIRaycast(false);
    // Drag turns fractions of the width into pixels with the same 1080, so the two must change
    // together.
    engine::Input::Instance().SetScreenSize(1080, 1920);
    for (int id = 0; id < 3; ++id) {
      spoilers[static_cast<size_t>(id)]._addedCost = kModels[id].cost;
      // The id is captured by value because the loop has ended by the time a car is built. The
      // fixture is captured for its spoiler data.
      world->RegisterPrefab(Path(id), [this, id](engine::Engine& e) {
        engine::GameObject* go = e.CreateGameObject("Model" + std::to_string(id));
        go->AddComponent<RarityProperty>()->_rarity = kModels[id].rarity;
        auto* car = go->AddComponent<CarProperty>();
        car->_id = id;
        car->_modelName = "Model" + std::to_string(id);
        // The car points into the fixture's array, whose elements never move, so a test that
        // changes an added cost changes it for cars already built.
        go->AddComponent<SpoilerProperty>()->_spoilerData = &spoilers[static_cast<size_t>(id)];
        go->AddComponent<CarCostProperty>();
        go->AddComponent<Item>();
        return go;
      });
    }
    assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    ItemsSpawnSettings s;
    // The paths are added in id order and must be the ones registered above, or the factory could
    // not build the models.
    for (int id = 0; id < 3; ++id) s._carsSpawnData.push_back({Path(id), 1});
    // The services follow their dependencies: the factory takes the provider, the money service
    // takes the save service, and the parking lot takes both the save service and the factory.
    factory = services().RegisterSingle<IItemsFactory>(std::make_unique<ItemsFactory>(assets, s));
    input = services().RegisterSingle<IInputService>(std::make_unique<MobileInputService>());
    saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
    parking = services().RegisterSingle<Parking>(std::make_unique<Parking>(saveLoad, factory));
    world->CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
  }
  void TearDown() override {
    UIRaycast(false);
    GameTest::TearDown();
  }
  static void UIRaycast(bool blocked) { Assets::Core::UI::UIRaycastBlocking::isBlocked = blocked; }
  static std::string Path(int id) { return "Items/Cars/GarageTest" + std::to_string(id); }

  engine::Button* MakeButton(const std::string& name, engine::Transform* parent) {
    engine::GameObject* go = engine::CreateUIObject(*world, name, parent);
    go->AddComponent<engine::Image>();
    return go->AddComponent<engine::Button>();
  }

  // middle: stages between the selection and the sale, made by the test (journal stages).
  void Build(std::vector<std::string> middle = {}) {
    // Objects are created and linked inside the build block, and the first frame runs after it, so
    // no stage starts with its fields half set.
    world->BeginBuild();
    engine::GameObject* root = world->CreateGameObject("Garage");
    root->transform().SetPosition({0, 0, 300});
    canvas = engine::CreateCanvas(*world, "GarageCanvas")->gameObject();
    // The enter button has a canvas of its own, because the garage's canvas is switched off below
    // and would hide it while the garage is closed.
    enter = MakeButton("GarageButton", &engine::CreateCanvas(*world, "Hud")->gameObject()->transform());
    exit = MakeButton("ExitGarageButton", &canvas->transform());
    next = MakeButton("NextStateButton", &canvas->transform());
    label = engine::CreateUIObject(*world, "Label", &next->transform())->AddComponent<engine::Text>();
    engine::GameObject* point = world->CreateGameObject("CarPoint", &root->transform());
    carPoint = &point->transform();

    engine::GameObject* selectPanel = engine::CreateUIObject(*world, "SelectPanel", &canvas->transform());
    select = world->CreateGameObject("Select", &root->transform())->AddComponent<SelectCarState>();
    select->canvas = selectPanel;
    select->_buttonText = label;
    // These two belong to the car selection. The similarly named next, set on the garage below,
    // moves between stages.
    select->_nextButton = nextCar = MakeButton("NextCarButton", &selectPanel->transform());
    select->_prevButton = prevCar = MakeButton("PrevCarButton", &selectPanel->transform());
    select->_exitButton = exit;
    // At 60 frames a second a car change lasts 15 frames, or Steps(0.25f).
    select->_changeCarDuration = 0.25f;
    stars = selectPanel->AddComponent<StarsViewer>();
    stars->_sprites = {"empty", "full"};
    for (int i = 0; i < 5; ++i)
      stars->_images.push_back(engine::CreateUIObject(*world, "Star" + std::to_string(i), &selectPanel->transform())->AddComponent<engine::Image>());
    select->_starsViewer = stars;
    // Stage panels start hidden, so a visible one shows that its stage was entered.
    selectPanel->SetActive(false);

    std::vector<TuningStateBase*> between;
    for (const std::string& n : middle) {
      // The object's name is what the journal prints, so a stage called "A" writes "enter A" and
      // "exit A". Distinct names keep the entries apart.
      auto* stage = world->CreateGameObject(n, &root->transform())->AddComponent<JournalStage>();
      stage->journal = &journal;
      between.push_back(stage);
    }

    engine::GameObject* sellPanel = engine::CreateUIObject(*world, "SellPanel", &canvas->transform());
    sale = world->CreateGameObject("Sell", &root->transform())->AddComponent<SellTheCar>();
    sale->canvas = sellPanel;
    sale->_sellButton = sell = MakeButton("SellButton", &sellPanel->transform());
    sellPanel->SetActive(false);

    garage = root->AddComponent<Garage>();
    // The list order is the visiting order: Build({"A", "B"}) gives selection, A, B, sale.
    garage->_states.push_back(select);
    for (TuningStateBase* s : between) garage->_states.push_back(s);
    garage->_states.push_back(sale);
    garage->_canvas = canvas;
    garage->_enterGarageButton = enter;
    garage->_exitGarageButton = exit;
    garage->_nextState = next;
    garage->_carPoint = carPoint;
    garage->_offsetX = 360;
    canvas->SetActive(false);
    world->EndBuild();
    // Connected after the build, so the counters start with the finished garage. The handlers
    // capture the fixture, and the scoped connections end with it.
    opened = garage->GarageOpenedEvent.Connect([this] { ++openedCount; });
    closed = garage->GarageClosedEvent.Connect([this] { ++closedCount; });
    Step();  // the stages start
  }

  // Returns the cars in the order of the ids. A repeated id makes a separate car: Park({0, 0})
  // parks two of model 0.
  std::vector<Item*> Park(std::initializer_list<int> ids) {
    std::vector<Item*> out;
    for (int id : ids) {
      out.push_back(factory->CreateCarItem(id));
      parking->AddCar(out.back());
    }
    return out;
  }
  // One frame with the pointer in this state (screen pixels).
  void StepPointer(bool down, engine::Vector2 at) {
    // The new input frame is opened before the pointer is set, so a press or release shows up as a
    // change within the frame that Tick then runs.
    engine::Input::Instance().BeginFrame();
    engine::Input::Instance().SetPointer(down, at);
    world->Tick(1.f / 60.f);
  }
  // A drag across a fraction of the screen's width, held at its end (the turntable catches up) and
  // released.
  void Drag(float fractionOfWidth = 0.25f, int holdFrames = 40) {
    StepPointer(true, {300, 900});
    // The default quarter of the width is 270 pixels, covered in ten moves of 27 from x = 300 to
    // 570.
    for (int i = 1; i <= 10; ++i) StepPointer(true, {300 + 1080 * fractionOfWidth * static_cast<float>(i) / 10.f, 900});
    for (int i = 0; i < holdFrames; ++i) StepPointer(true, {300 + 1080 * fractionOfWidth, 900});
    // Lifted at the point where it was held, so the release itself adds no movement.
    StepPointer(false, {300 + 1080 * fractionOfWidth, 900});
  }
  static float AngleFromRest(const engine::Transform& t) {
    // Gives the size of the rotation in degrees without its direction, so a left and a right turn
    // of 30 both read 30.
    return glm::degrees(glm::angle(t.rotation()));
  }
  // A missing car gives -1, which matches none of the models, so a test can compare directly when
  // no car is shown.
  int ModelOf(Item* car) const { return car ? car->GetProperty<CarProperty>()->Id() : -1; }
  Item* Shown() const { return select->car.get(); }
  int Money() const { return money->CountMoney.Value(); }
  // Adding a half rounds to the nearest frame, so a product just under a whole number does not
  // lose one: 0.25 s gives 15.5, cut to 15.
  int Steps(float seconds) const { return static_cast<int>(seconds * 60.f + 0.5f); }

  std::array<SpoilerData, 3> spoilers{};
  std::vector<std::string> journal;
  IAssetProvider* assets = nullptr;
  IItemsFactory* factory = nullptr;
  IInputService* input = nullptr;
  SaveLoadService* saveLoad = nullptr;
  MoneyService* money = nullptr;
  Parking* parking = nullptr;
  engine::GameObject* canvas = nullptr;
  engine::Button *enter = nullptr, *exit = nullptr, *next = nullptr, *nextCar = nullptr, *prevCar = nullptr, *sell = nullptr;
  engine::Text* label = nullptr;
  engine::Transform* carPoint = nullptr;
  SelectCarState* select = nullptr;
  SellTheCar* sale = nullptr;
  StarsViewer* stars = nullptr;
  Garage* garage = nullptr;
  int openedCount = 0, closedCount = 0;
  // Declared last, so they are destroyed first and the handlers are disconnected while the
  // counters still exist.
  engine::ScopedConnection opened, closed;
};

}  // namespace garage_testing
