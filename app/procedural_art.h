#pragma once
// The renderer's own art: every built-in sprite and texture named in engine/render/sprites.h, drawn
// into RGBA8 pixels from distance functions (anti-aliased at any size we bake them).
#include <cstdint>
#include <string_view>
#include <vector>

namespace app {

// Names that GenerateArt knows.
const std::vector<std::string_view>& ArtNames();
// The repeating world textures among them (opaque to the edge, so kept out of the sprite atlas).
bool IsWorldTexture(std::string_view name);
// Repeating world textures (tiles, checker, stripes) are seamless; the others have transparent
// margins. false for an unknown name. Rows run top to bottom.
bool GenerateArt(std::string_view name, int size, std::vector<uint8_t>& rgba);

}  // namespace app
