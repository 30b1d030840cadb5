/*
 * Replaces one entry of a renderer's material list; a null material is ignored, so a slot is not
 * emptied this way.
 */
#include "game/customization/mesh_colorizer.h"

#include "engine/render/mesh_renderer.h"

namespace Assets::Core::UI {

void MeshColorizer::SetMaterial(const engine::MaterialPtr& material) {
  engine::MeshRenderer* r = _meshRenderer.get();
  if (!r || !material || _matId < 0 || static_cast<size_t>(_matId) >= r->materials.size()) return;
  // Starting from a copy keeps the other slots when the whole list is assigned back.
  std::vector<engine::MaterialPtr> list = r->materials;
  list[static_cast<size_t>(_matId)] = material;
  r->materials = std::move(list);
}

}  // namespace Assets::Core::UI
