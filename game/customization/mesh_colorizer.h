#pragma once
// One material slot of one mesh of the character: the skin shop's materials go there.
#include "engine/core/object.h"
#include "engine/render/material.h"

namespace engine {
class MeshRenderer;
}

namespace Assets::Core::UI {

class MeshColorizer : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> _meshRenderer;
  int _matId = 0;  // the slot replaced; a slot the renderer does not have is left alone

  void SetMaterial(const engine::MaterialPtr& material);
};

}  // namespace Assets::Core::UI
