#pragma once
// A headless yard for the character tests: a 20 x 20 walkable floor (top at y = 0) with a box machine
// baked into the navigation mesh, a tilted main camera looking along +z, the save service and the mobile
// input service in the registry, and the character built the way its prefab is (agent, mover, Player,
// animation controller and a back stack) with the joystick driven through the engine's virtual axes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "fixture.h"
#include "game/characters/agent_mover.h"
#include "game/characters/item_mover_animation_controller.h"
#include "game/characters/player.h"
#include "game/infrastructure/input/input_service.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"

namespace characters_testing {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using IdleByTovrin::GameLogic::AgentMover;
using IdleByTovrin::GameLogic::ItemMoverAnimationController;
using IdleByTovrin::GameLogic::Player;
using IdleByTovrin::GameLogic::SaveableVariable;
using Internal::Infrastructure::Services::Input::IInputService;
using Internal::Infrastructure::Services::Input::MobileInputService;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

constexpr float kDt = 1.f / 60.f;
constexpr float kAgentRadius = 0.4f;  // the default the mesh is baked with
// The mesh outline may come this much closer to an edge than the radius (simplified rounded corners).
constexpr float kOutlineSlack = 0.15f;

// An axis-aligned footprint in xz.
struct Footprint {
  float minX, minZ, maxX, maxZ;
  float Distance(const engine::Vector3& p) const {
    const float dx = std::max({minX - p.x, 0.f, p.x - maxX});
    const float dz = std::max({minZ - p.z, 0.f, p.z - maxZ});
    return std::sqrt(dx * dx + dz * dz);
  }
};

// Degrees between the horizontal forward of a rotation and a direction.
inline float HeadingError(const engine::Quaternion& q, const engine::Vector3& dir) {
  engine::Vector3 f = q * engine::Vec3::forward;
  f.y = 0;
  return engine::Angle(f, dir);
}

struct CharacterParts {
  engine::GameObject* root = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  AgentMover* mover = nullptr;
  Player* player = nullptr;
  engine::Animator* animator = nullptr;
  ItemMoverAnimationController* animation = nullptr;
  ItemsCollection* stack = nullptr;
};

struct CharacterSetup {
  engine::Vector3 position{-6, 0, -6};
  float speed = 3.5f;
  float angularSpeed = 120.f;
  float acceleration = 8.f;
  int stackSize = 10;
  // The animation controller's Update before the Player's, or after it.
  bool animationBeforePlayer = false;
};

class CharacterWorld : public testing_support::GameTest {
 protected:
  static constexpr float kFloorHalf = 10.f;
  const engine::Vector3 machineCenter{3, 1, 3};
  const engine::Vector3 machineSize{4, 2, 4};

  void SetUp() override {
    GameTest::SetUp();
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    input = services().RegisterSingle<IInputService>(std::make_unique<MobileInputService>());
  }
  void TearDown() override {
    GameTest::TearDown();
  }

  // Floor, machine and camera; the mesh is baked before the character is placed on it.
  void BuildYard(const engine::Vector3& cameraEuler = {45, 0, 0}) {
    engine::GameObject* floor = world->CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::NavWalkable>()->SetSize({2 * kFloorHalf, 1, 2 * kFloorHalf});
    engine::GameObject* machine = world->CreateGameObject("Machine");
    machine->transform().SetPosition(machineCenter);
    machine->AddComponent<engine::NavObstacle>()->SetSize(machineSize);
    const engine::NavBuildReport report = engine::Navigation::Build(*world);
    ASSERT_TRUE(report.ok) << report.error;
    camera = world->CreateGameObject("Main Camera");
    camera->transform().SetPosition({0, 15, -15});
    camera->transform().SetEulerAngles(cameraEuler);
    camera->AddComponent<engine::Camera>();
  }

  CharacterParts MakeCharacter(const CharacterSetup& s = {}) {
    CharacterParts c;
    world->BeginBuild();
    c.root = world->CreateGameObject("Player");
    c.root->transform().SetPosition(s.position);
    c.agent = c.root->AddComponent<engine::NavMeshAgent>();
    c.agent->SetSpeed(s.speed);
    c.agent->SetAngularSpeed(s.angularSpeed);
    c.agent->SetAcceleration(s.acceleration);
    c.mover = c.root->AddComponent<AgentMover>();
    engine::GameObject* stackObject = world->CreateGameObject("Stack", &c.root->transform());
    c.stack = stackObject->AddComponent<ItemsCollection>();
    c.stack->_size = s.stackSize;
    engine::GameObject* model = world->CreateGameObject("Model", &c.root->transform());
    c.animator = model->AddComponent<engine::Animator>();
    auto addAnimation = [&] {
      c.animation = model->AddComponent<ItemMoverAnimationController>();
      c.animation->_mover = c.mover;
      c.animation->_itemsCollection = c.stack;
    };
    // Update order follows creation order, so both orders of the two readers are reachable.
    if (s.animationBeforePlayer) addAnimation();
    c.player = c.root->AddComponent<Player>();
    c.player->_mover = c.mover;
    if (!s.animationBeforePlayer) addAnimation();
    world->EndBuild();
    return c;
  }

  SaveableVariable* MakeLevel(const std::string& name, int max, int def = 0) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject(name + "Variable");
    auto* v = go->AddComponent<SaveableVariable>();
    v->_valueName = name;
    v->_maxValue = max;
    v->_defaultValue = def;
    world->EndBuild();
    return v;
  }

  Item* MakeItem(const std::string& name) {
    world->BeginBuild();
    Item* item = world->CreateGameObject(name)->AddComponent<Item>();
    world->EndBuild();
    return item;
  }

  void Stick(float x, float y) {
    // The names the on-screen joystick publishes.
    engine::Input::Instance().SetVirtualAxis("Horizontal", x);
    engine::Input::Instance().SetVirtualAxis("Vertical", y);
  }

  static engine::Vector3 Flat(const engine::Vector3& v) { return {v.x, 0, v.z}; }
  engine::Vector3 Pos(const CharacterParts& c) const { return c.root->transform().position(); }
  Footprint machine() const {
    return {machineCenter.x - machineSize.x / 2, machineCenter.z - machineSize.z / 2,
            machineCenter.x + machineSize.x / 2, machineCenter.z + machineSize.z / 2};
  }
  bool OnMesh(const engine::Vector3& p, float within = 0.01f) {
    engine::NavMeshHit hit;
    return engine::Navigation::SamplePosition(*world, p, within, hit);
  }

  IInputService* input = nullptr;
  engine::GameObject* camera = nullptr;
};

}  // namespace characters_testing
