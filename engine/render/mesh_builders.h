#pragma once
// Procedural low-poly meshes: flat shaded (every face has its own vertices and its face normal),
// closed unless they are a plane, wound as Mesh describes. Sizes are in metres, centred on the origin
// unless said otherwise; colours go into the vertex colours (white when not given), so a material
// colour tints them.
#include "engine/render/mesh.h"

namespace engine::MeshBuilder {

inline constexpr Vector4 kWhite{1, 1, 1, 1};

MeshPtr Box(const Vector3& size = {1, 1, 1}, const Vector4& color = kWhite);
// Upright along y, `segments` sides (at least 3).
MeshPtr Cylinder(float radius = 0.5f, float height = 1, int segments = 12, const Vector4& color = kWhite);
// Subdivision 0 is the icosahedron (20 faces); each step splits every face in four.
MeshPtr Icosphere(float radius = 0.5f, int subdivisions = 1, const Vector4& color = kWhite);
// Facing +y, open; uv runs one unit per `uvTile` metres so a texture repeats across the ground.
MeshPtr Plane(float width = 10, float depth = 10, int segmentsX = 1, int segmentsZ = 1, const Vector4& color = kWhite,
              float uvTile = 1);
// A convex outline in the y-z plane (listed counter-clockwise when seen from +x, i.e. z right, y up)
// pushed `width` along x.
MeshPtr Prism(std::span<const Vector2> outlineZY, float width, const Vector4& color = kWhite);

struct CarBodyShape {
  float length = 4.f;  // along z, the car's forward
  float width = 1.8f;
  float chassisHeight = 0.7f;
  float groundClearance = 0.3f;  // the body floats this high; wheels fill the gap
  float cabinHeight = 0.55f;
  float cabinLength = 2.f;
  float cabinOffset = -0.2f;  // cabin centre along z, from the body centre
};
// Two sub-meshes: 0 = paint (chassis and roof), 1 = glass (the cabin's windows). Sits on y = 0 at its
// lowest wheel-free point plus groundClearance; the front is +z.
MeshPtr CarBody(const CarBodyShape& shape = {});
// A wheel turning about x: dark tyre, light hub on both faces.
MeshPtr Wheel(float radius = 0.35f, float width = 0.25f, int segments = 12);

}  // namespace engine::MeshBuilder
