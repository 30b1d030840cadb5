#pragma once
// Exact shape tests shared by the world step and the queries. Signed distances: negative means the
// shapes overlap by that much.
#include "engine/physics/collider.h"

namespace engine::physics_detail {

struct Separation {
  float distance = 0;       // < 0: penetration depth; >= 0: a lower bound of the gap
  Vector3 normal{0, 1, 0};  // unit, pointing from the first shape towards the second
};

Separation Separate(const WorldShape& a, const WorldShape& b);
Aabb ShapeBounds(const WorldShape& s);
float LowestY(const WorldShape& s);
// Entry distance along a unit direction; false when the origin is inside, or no hit within maxDistance.
bool RayShape(const WorldShape& s, const Vector3& origin, const Vector3& dir, float maxDistance, float& t,
              Vector3& normal);

}  // namespace engine::physics_detail
