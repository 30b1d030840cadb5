/*
 * Takes the game from an empty service registry to the game loop. Constructing BootstrapState
 * fills the registry; entering it passes straight on to LoadLevelState, which reads progress,
 * covers the screen and loads a scene. Once the scene is in, the HUD is created and GameStartState
 * waits for a START_GAME message before entering the loop, whose exit saves. The states advance
 * the machine themselves, so one state's Enter may run nested inside another's.
 */
#include "game/bootstrap/states.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/bootstrap/game.h"
#include "game/garage/model/detail_service.h"
#include "game/garage/model/garage_service.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/infrastructure/factory/game_factory.h"
#include "game/infrastructure/hud.h"
#include "game/infrastructure/input/input_service.h"
#include "game/infrastructure/message.h"
#include "game/infrastructure/services/ui_service.h"
#include "game/items/create/items_factory.h"
#include "game/items/create/money_factory.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"
#include "game/persistence/persistent_progress_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/tutorial/border_arrow_factory.h"

namespace Assets::Core::Infrastructure::States {

using namespace Services;
using AssetManagament::AssetProvider;
using AssetManagament::IAssetProvider;
using Factory::GameFactory;
using Internal::Infrastructure::Services::Input::IInputService;
using Internal::Infrastructure::Services::Input::StandaloneInputService;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

// --- BootstrapState ------------------------------------------------------------------------------------

BootstrapState::BootstrapState(GameStateMachine* stateMachine, AllServices& allServices)
    : _stateMachine(stateMachine), _allServices(allServices) {
  RegisterServices();
}

void BootstrapState::RegisterServices() {
  // Each service is registered after everything it takes from the registry.
  // The variant that falls back to the keyboard: on a desktop WASD and the arrows steer while the
  // joystick is at rest; where there is no keyboard the fallback reads zero, as the joystick-only one.
  _allServices.RegisterSingle<IInputService>(std::make_unique<StandaloneInputService>());
  // The registry takes ownership, and the raw pointer it returns is what later constructors
  // receive. The services built from it therefore rely on the registry keeping the asset provider
  // alive.
  auto* assets = _allServices.RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
  auto* gameFactory = _allServices.RegisterSingle<GameFactory>(std::make_unique<GameFactory>(assets));
  _allServices.RegisterSingle<::BorderArrows::IBorderArrowFactory>(
      std::make_unique<::BorderArrows::BorderArrowFactory>(assets));
  namespace Factorys = ::Core::CollectableItems::Items::Factorys;
  auto* itemsFactory =
      _allServices.RegisterSingle<Factorys::IItemsFactory>(std::make_unique<Factorys::ItemsFactory>(assets));
  _allServices.RegisterSingle<Factorys::IMoneyFactory>(std::make_unique<Factorys::MoneyFactory>(assets));
  _allServices.RegisterSingle<IUIService>(std::make_unique<UIService>());
  _allServices.RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
  // Registered ahead of the progress, money, parking and garage services, which are all handed
  // this pointer.
  auto* saveLoad = _allServices.RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
  _allServices.RegisterSingle<PersistentProgressService>(std::make_unique<PersistentProgressService>(saveLoad));
  _allServices.RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
  _allServices.RegisterSingle<ShopService>(std::make_unique<ShopService>());
  // Needs both the save service and the items factory, and must itself exist before GarageService,
  // which takes the parking.
  auto* parking = _allServices.RegisterSingle<Cars::Parking>(std::make_unique<Cars::Parking>(saveLoad, itemsFactory));
  _allServices.RegisterSingle<Cars::DetailService>(std::make_unique<Cars::DetailService>(gameFactory, assets));
  _allServices.RegisterSingle<Cars::GarageService>(std::make_unique<Cars::GarageService>(parking, gameFactory, saveLoad));
}

// ChangeState has already made this state the active one, so the nested call exits it properly
// before the level load begins.
void BootstrapState::Enter() { _stateMachine->Enter<LoadLevelState>(GameSceneBuildIndex); }

// --- LoadLevelState ------------------------------------------------------------------------------------

LoadLevelState::LoadLevelState(GameStateMachine* stateMachine, SceneLoader* sceneLoader,
                               LoadingCurtain* loadingCurtain, AllServices& services)
    : _stateMachine(stateMachine),
      _sceneLoader(sceneLoader),
      _loadingCurtain(loadingCurtain),
      _gameFactory(services.Single<GameFactory>()),
      _saveLoadService(services.Single<SaveLoadService>()),
      _uiService(services.Single<IUIService>()) {}

// The level is a scene build index. Progress is read before the scene load starts, so it is
// already there for what the new scene creates, and before any later save could overwrite it with
// defaults.
void LoadLevelState::Enter(int level) {
  _saveLoadService->Load();
  if (_loadingCurtain) _loadingCurtain->Show();
  int sceneCount = engine::Engine::Current().sceneCount();
  // An index past the build's end picks a random scene from 3 upwards: with 6 scenes, level 6
  // becomes 3, 4 or 5, and scenes 0 to 2 are left out.
  if (level >= sceneCount) {
    // With three scenes or fewer the random range is empty; the last scene of the build is loaded then.
    level = sceneCount > 3 ? engine::Random::Range(3, sceneCount) : sceneCount - 1;
  }
  // The callback captures this, so the state, and the machine that owns it, must outlive the load.
  _sceneLoader->Load(level, [this] { OnLoaded(); });
}

// Runs once the scene is loaded, so the HUD is created after the scene change. It is constructed
// before the UI service gets it, and a missing HUD does not stop the move to the next state.
void LoadLevelState::OnLoaded() {
  engine::GameObject* hudObject = _gameFactory->CreateHud();
  HUD* hud = hudObject ? hudObject->GetComponent<HUD>() : nullptr;
  if (hud) {
    hud->Construct();
    _uiService->SetHUD(hud);
  }
  _stateMachine->Enter<GameStartState>();
}

// Called from within the switch to GameStartState, after the HUD step, so the curtain starts to
// fade only when the scene is set up.
void LoadLevelState::Exit() {
  if (_loadingCurtain) _loadingCurtain->Hide();
}

// --- GameStartState ------------------------------------------------------------------------------------

void GameStartState::Enter() {
  engine::Log("Game state start");
  // The subscription lives in _disposables and ignores every message type but START_GAME.
  _disposables.Add(engine::MessageBroker::Default()
                       .Receive<Message>()
                       .Where([](const Message& m) { return m.Type() == MessageType::START_GAME; })
                       .Subscribe([this](const Message&) {
                         // Dropped before the switch so that a further START_GAME does not enter
                         // the loop again from here; the next Enter of this state subscribes anew.
                         _disposables.Clear();
                         _stateMachine->Enter<GameLoopState>();
                       }));
}

// --- GameLoopState -------------------------------------------------------------------------------------

// The loop only saves on its way out; it never moves the machine on, so it keeps no pointer to it.
GameLoopState::GameLoopState(GameStateMachine* /*stateMachine*/, AllServices& services)
    : _saveLoadService(services.Single<SaveLoadService>()) {}

// Runs only when the machine changes state. Destroying the machine does not call Exit, which is
// why the bootstrapper saves separately on shutdown.
void GameLoopState::Exit() { _saveLoadService->Save(); }

}  // namespace Assets::Core::Infrastructure::States
