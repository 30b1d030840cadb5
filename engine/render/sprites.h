#pragma once
// Names of the procedural sprites and textures every renderer provides. UI images name them in
// Image::sprite, materials in Material::texture; an unknown name draws a plain rectangle (UI) or the
// bare colour (materials). All are white shapes tinted by the colour, except Coin, which is gold.
namespace engine::Sprites {

inline constexpr const char* Plain = "plain";      // a filled rectangle
inline constexpr const char* Rounded = "rounded";  // rectangle with round corners (a quarter of the short side)
inline constexpr const char* Pill = "pill";        // fully round ends
inline constexpr const char* Circle = "circle";    // stretched to an ellipse in a non-square rectangle
inline constexpr const char* Ring = "ring";
inline constexpr const char* Soft = "soft";        // radial falloff: glows, particles
inline constexpr const char* Shadow = "shadow";    // a round blob with a solid core: contact shadows
inline constexpr const char* Arrow = "arrow";      // points up
inline constexpr const char* Coin = "coin";
inline constexpr const char* Star = "star";
inline constexpr const char* StarOutline = "star_outline";  // an empty star slot
inline constexpr const char* Check = "check";
inline constexpr const char* Cross = "cross";
inline constexpr const char* Plus = "plus";
inline constexpr const char* Gear = "gear";
inline constexpr const char* WheelIcon = "wheel";
inline constexpr const char* Lock = "lock";
inline constexpr const char* Hand = "hand";  // a pointing hint for tutorials
// Textures for world materials: repeat with the mesh's uv.
inline constexpr const char* Tiles = "tiles";    // concrete slabs with seams
inline constexpr const char* Checker = "checker";
inline constexpr const char* Stripes = "stripes";  // hazard stripes

}  // namespace engine::Sprites
