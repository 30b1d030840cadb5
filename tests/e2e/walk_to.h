// Walking the worker in a whole game the way a player does, with the on-screen stick.
#pragma once

#include <glm/glm.hpp>

#include <functional>

#include "content/game_host.h"
#include "content/yard.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"

namespace e2e_support {

// The stick toward the target as seen through the camera, released once the worker is within `within`
// metres. Each frame runs `each` after it. Frames taken, or -1.
inline int WalkTo(content::GameHost& host, const engine::Vector3& target, float within, int maxFrames,
                  const std::function<void()>& each = nullptr) {
  for (int f = 1; f <= maxFrames; ++f) {
    engine::Vector3 d = target - host.engine().Find(content::yard_names::kPlayer)->transform().position();
    d.y = 0;
    const bool there = glm::length(d) <= within;
    float x = 0, y = 0;
    if (!there) {
      const engine::Camera* cam = engine::Camera::main();
      engine::Vector3 right = cam->transform().right(), up = cam->transform().up();
      right.y = up.y = 0;
      d = glm::normalize(d);
      x = glm::dot(d, glm::normalize(right));
      y = glm::dot(d, glm::normalize(up));
    }
    host.StepFrame([&] {
      engine::Input::Instance().SetVirtualAxis("Horizontal", x);
      engine::Input::Instance().SetVirtualAxis("Vertical", y);
    });
    if (each) each();
    if (there) return f;
  }
  return -1;
}

}  // namespace e2e_support
