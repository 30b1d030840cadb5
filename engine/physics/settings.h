#pragma once
// The current Engine's physics settings behind Physics:: and PhysicsLayers:: (a module of the Engine,
// so a new Engine starts from the defaults).
#include <cstdint>
#include <string>

#include "engine/core/math.h"

namespace engine {
class Engine;
}

namespace engine::physics_detail {

struct Settings {
  std::string names[32];
  uint32_t collide[32];  // bit b of row a: layers a and b meet; kept symmetric
  Vector3 gravity{0, -9.81f, 0};
  float groundHeight = 0;
  bool groundEnabled = true;
  int groundLayer = 0;
  float cellSize = 4;
  uint32_t sleepSteps = 25;  // steps a body (with all it presses on) stays slow before it sleeps
  // Bumped when bodies must wake (gravity, ground) or the grid must be rebuilt (cell size).
  uint32_t revision = 1;
  uint32_t matrixRevision = 1;  // bumped by every change of names' pairs meeting

  explicit Settings(Engine&) { Reset(); }
  void Reset();
  bool Meet(int a, int b) const {
    return static_cast<unsigned>(a) < 32 && static_cast<unsigned>(b) < 32 && ((collide[a] >> b) & 1u);
  }
};

Settings& GlobalSettings();

}  // namespace engine::physics_detail
