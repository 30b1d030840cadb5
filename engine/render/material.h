#pragma once
// Surface look shared by any number of renderers: change one material and every user changes.
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

enum class MaterialMode {
  Lit,          // the directional light and the ambient light shade it
  Unlit,        // its colour as is (signs, glowing parts)
  Transparent,  // lit, blended by colour alpha, drawn after the opaque world without writing depth
};

struct Material {
  std::string name;
  Vector4 color{1, 1, 1, 1};
  // A built-in texture by name (see engine/render/sprites.h); empty or unknown draws the colour alone.
  std::string texture;
  MaterialMode mode = MaterialMode::Lit;

  static std::shared_ptr<Material> Create(const Vector4& color, MaterialMode mode = MaterialMode::Lit,
                                          std::string texture = {}) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->mode = mode;
    m->texture = std::move(texture);
    return m;
  }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
