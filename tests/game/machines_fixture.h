#pragma once
// Machines built the way a yard scene builds them: a machine with its two animated forms, the purchase
// zone under the open form (trigger, activator, price label, money pile, ground ring), chain links, and
// a character whose collider sits on a layer that meets the zones' layer. Restart() replays a start of
// the game: a new Engine and a fresh registry over the same preference store.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/items_content.h"
#include "engine/core/animator.h"
#include "engine/physics/physics.h"
#include "engine/platform/haptics.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "fixture.h"
#include "game/characters/player.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/items/create/money_factory.h"
#include "game/items/items_collection.h"
#include "game/machines/activatable_zone.h"
#include "game/machines/by_previous_machine_activator.h"
#include "game/machines/machine.h"
#include "game/machines/machine_activator.h"
#include "game/machines/machine_activator_viewer.h"
#include "game/machines/spend_money_area.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"
#include "game/ui/popup.h"

namespace machines_testing {

using namespace IdleByTovrin::GameLogic;
using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Factorys::IMoneyFactory;
using Core::CollectableItems::Items::Factorys::MoneyFactory;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
using Internal::Utils::AnimatedActivator;

inline const engine::Vector4 kIdleRing{1, 1, 1, 1};
inline const engine::Vector4 kActiveRing{0, 1, 0, 1};

struct MachineRig {
  Machine* machine = nullptr;
  AnimatedActivator* openForm = nullptr;
  AnimatedActivator* createForm = nullptr;
  engine::GameObject* openBody = nullptr;
  engine::GameObject* createBody = nullptr;
  engine::Animator* openAnimator = nullptr;
  engine::Animator* createAnimator = nullptr;
  MachineActivator* activator = nullptr;
  SpendMoneyArea* area = nullptr;
  ActivatableZone* zone = nullptr;
  engine::ParticleSystem* ring = nullptr;
  MachineActivatorViewer* viewer = nullptr;
  engine::Text* label = nullptr;
  ItemsCollection* moneyPile = nullptr;
};

class MachinesWorld : public testing_support::GameTest {
 protected:
  static constexpr float kFrame = 1.f / 60.f;

  void SetUp() override {
    GameTest::SetUp();
    std::string error;
    ASSERT_TRUE(engine::Physics::ConfigureLayers({"Default", "Player", "Zone"}, {{"Zone", "Default"}}, &error)) << error;
    playerLayer = engine::PhysicsLayers::NameToLayer("Player");
    zoneLayer = engine::PhysicsLayers::NameToLayer("Zone");
    engine::Haptics::Recorder().Reset();
    RegisterServices();
  }
  void TearDown() override {
    GameTest::TearDown();
    engine::Haptics::Recorder().Reset();
  }

  void RegisterServices() {
    content::RegisterItemPrefabs(*world);
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    auto* registry = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(registry));
    auto* assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    services().RegisterSingle<IMoneyFactory>(std::make_unique<MoneyFactory>(assets));
  }

  // The next start of the game: the scene and the registry go, the preference store stays.
  void Restart() {
    world.reset();
    world = std::make_unique<engine::Engine>();
    RegisterServices();
  }

  void SetMoney(int value) { money->CountMoney.SetValue(value); }
  int Money() const { return money->CountMoney.Value(); }

  // Everything made inside runs Awake at the end, as a loaded scene does.
  template <class F>
  void Build(F&& f) {
    world->BeginBuild();
    f();
    world->EndBuild();
  }

  engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
    return world->CreateGameObject(name, parent);
  }

  // A machine "name" whose purchase zone (a 4 x 2 x 4 trigger) stands at `at`. Call inside Build.
  MachineRig MakeMachine(const std::string& name, int cost, engine::Vector3 at, bool defaultOpen = false,
                         bool defaultCreated = false, float formDelay = 0.25f) {
    MachineRig r;
    engine::GameObject* root = Make(name);
    r.machine = root->AddComponent<Machine>();
    r.machine->_defaultOpen = defaultOpen;
    r.machine->_defaultCreated = defaultCreated;

    engine::GameObject* open = Make("OpenForm", &root->transform());
    r.openBody = Make("Body", &open->transform());
    r.openAnimator = Make("Anim", &open->transform())->AddComponent<engine::Animator>();
    r.openForm = open->AddComponent<AnimatedActivator>();
    r.openForm->_body = r.openBody;
    r.openForm->_openDelay = formDelay;
    r.openForm->_closeDelay = formDelay;
    r.openForm->_closeAnimDuration = formDelay;
    r.openForm->_animators = {r.openAnimator};

    engine::GameObject* created = Make("CreateForm", &root->transform());
    r.createBody = Make("Body", &created->transform());
    r.createAnimator = Make("Anim", &created->transform())->AddComponent<engine::Animator>();
    r.createForm = created->AddComponent<AnimatedActivator>();
    r.createForm->_body = r.createBody;
    r.createForm->_openDelay = formDelay;
    r.createForm->_animators = {r.createAnimator};
    r.machine->_openForm = r.openForm;
    r.machine->_createForm = r.createForm;

    engine::GameObject* zone = Make("Zone", &open->transform());
    zone->SetLayer(zoneLayer);
    zone->transform().SetPosition(at);
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->SetTrigger(true);
    box->SetSize({4, 2, 4});
    r.ring = Make("Ring", &zone->transform())->AddComponent<engine::ParticleSystem>();
    r.zone = zone->AddComponent<ActivatableZone>();
    r.zone->_zoneFx = r.ring;
    r.zone->_defaultColor = kIdleRing;
    r.zone->_activeColor = kActiveRing;
    r.activator = zone->AddComponent<MachineActivator>();
    r.activator->_machine = r.machine;
    r.activator->_cost = cost;
    r.moneyPile = Make("MoneyPile", &zone->transform())->AddComponent<ItemsCollection>();
    r.moneyPile->_size = 100;
    r.area = zone->AddComponent<SpendMoneyArea>();
    r.area->_machineActivator = r.activator;
    r.area->_moneyCollection = r.moneyPile;
    r.area->_zone = r.zone;
    engine::GameObject* label = Make("Label", &zone->transform());
    r.label = label->AddComponent<engine::Text>();
    r.viewer = label->AddComponent<MachineActivatorViewer>();
    r.viewer->_machine = r.activator;
    r.viewer->_costTextField = r.label;
    return r;
  }

  ByPreviousMachineActivator* MakeLink(Machine* previous, MachineActionType trigger, Machine* next,
                                       MachineActionType result) {
    auto* link = Make("Link")->AddComponent<ByPreviousMachineActivator>();
    link->_previousMachine = previous;
    link->_triggerAction = trigger;
    link->_activatedMachine = next;
    link->_resultAction = result;
    return link;
  }

  // The character: a Player on a solid sphere on the player layer, far from every zone.
  Player* MakeCharacter(engine::Vector3 at = {100, 0, 100}) {
    Player* p = nullptr;
    Build([&] {
      engine::GameObject* go = Make("Character");
      go->SetLayer(playerLayer);
      go->transform().SetPosition(at);
      go->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
      p = go->AddComponent<Player>();
    });
    return p;
  }
  // Moves an object and lets the fixed steps of the next frames report what it now touches.
  void MoveTo(engine::Component* c, engine::Vector3 at, int frames = 2) {
    c->transform().SetPosition(at);
    Step(frames);
  }

  // Frames until `done` holds, at most `limit`; -1 if it never did.
  int StepUntil(const std::function<bool()>& done, int limit = 6000) {
    for (int i = 1; i <= limit; ++i) {
      Step();
      if (done()) return i;
    }
    return -1;
  }

  static std::string OpenKey(const std::string& name) { return "Machine_" + name + "IsOpen"; }
  static std::string CreatedKey(const std::string& name) { return "Machine_" + name + "IsCreated"; }

  MoneyService* money = nullptr;
  int playerLayer = 0;
  int zoneLayer = 0;
};

}  // namespace machines_testing
