/*
 * Turns shape parameters into triangle meshes. Closed shapes pass corner points to a FlatBuilder,
 * which orients each face away from a point inside the solid, gives it its own vertices, normal
 * and uv, and queues its triangles under a part number. AddPrism sits between the two for extruded
 * outlines, and its caller chooses the parts. Finish comes last: it joins the parts into one index
 * list and moves the mesh out, so a builder serves for one mesh. Plane skips the builder and
 * shares vertices between neighbouring cells.
 */
#include "engine/render/mesh_builders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace engine::MeshBuilder {

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects flat faces, each with its own vertices, into one or more sub-meshes.
class FlatBuilder {
 public:
  explicit FlatBuilder(int subMeshCount = 1) : parts_(static_cast<size_t>(subMeshCount)) {}

  // Room for what the shape will add, so a scene of a few hundred meshes is built without regrowing
  // every array of every one of them from empty.
  void Reserve(size_t vertices, size_t triangles) {
    mesh_.positions.reserve(vertices);
    mesh_.normals.reserve(vertices);
    mesh_.colors.reserve(vertices);
    mesh_.uvs.reserve(vertices);
    // Only a lone part gets index space here, since the totals do not tell how the triangles
    // divide among several parts.
    if (parts_.size() == 1) parts_[0].reserve(triangles * 3);
  }

  // A convex polygon, in either order: it is turned so its normal points along `outward`.
  void Polygon(std::span<const Vector3> pts, const Vector4& color, const Vector3& outward, int part = 0) {
    if (pts.size() < 3) return;
    Vector3 n = Newell(pts);
    // Reversing a polygon's point order negates its Newell normal, so only the sign against
    // `outward` matters, not the length of either vector.
    bool flip = glm::dot(n, outward) < 0;
    if (flip) n = -n;
    n = Normalized(n);
    // uv: the polygon projected on the two axes most parallel to its plane.
    Vector3 a = std::fabs(n.y) > 0.7f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    // The helper axis `a` is never near parallel to n: their dot product stays below about 0.72,
    // so this cross product cannot shrink to zero. For an upward face a is x, which makes u = z
    // and v = x, so the point (2, 0, 3) gets uv (3, 2).
    Vector3 u = Normalized(glm::cross(a, n)), v = glm::cross(n, u);
    // Taken before the points are appended, so the indices below refer to this polygon's own
    // vertices.
    uint32_t base = static_cast<uint32_t>(mesh_.positions.size());
    for (size_t i = 0; i < pts.size(); ++i) {
      const Vector3& p = pts[flip ? pts.size() - 1 - i : i];
      mesh_.positions.push_back(p);
      mesh_.normals.push_back(n);
      mesh_.colors.push_back(color);
      mesh_.uvs.push_back({glm::dot(p, u), glm::dot(p, v)});
    }
    auto& idx = parts_[static_cast<size_t>(part)];
    // After the flip, cross(b - a, c - a) of the fan runs along n: outward, which our left-handed axes
    // show as a clockwise turn on screen.
    for (uint32_t i = 1; i + 1 < pts.size(); ++i) {
      // A fan around the first point, which covers the polygon correctly only because it is
      // convex. Four points give (0, 1, 2) and (0, 2, 3); n points give n - 2 triangles.
      idx.push_back(base);
      idx.push_back(base + i);
      idx.push_back(base + i + 1);
    }
  }

  // A face of a convex solid whose inside contains `solidCenter`.
  void ConvexFace(std::initializer_list<Vector3> pts, const Vector4& color, const Vector3& solidCenter, int part = 0) {
    // The average of the corners minus the solid's centre serves as the outward hint, so callers
    // may list a face's corners in either direction round its edge.
    Vector3 c(0);
    for (const Vector3& p : pts) c += p;
    c /= static_cast<float>(pts.size());
    Polygon(std::span<const Vector3>(pts.begin(), pts.size()), color, c - solidCenter, part);
  }

  MeshPtr Finish(std::string name) {
    // A lone part is moved rather than copied, and emptying parts_ makes the loop below do
    // nothing, so such a mesh lists no sub-meshes.
    if (parts_.size() == 1) {
      mesh_.indices = std::move(parts_[0]);
      parts_.clear();
    }
    for (size_t p = 0; p < parts_.size(); ++p) {
      // The start must be read before the insert. With parts of 90 and 30 indices the entries
      // become {0, 90} and {90, 30}.
      SubMesh s{static_cast<uint32_t>(mesh_.indices.size()), static_cast<uint32_t>(parts_[p].size())};
      mesh_.indices.insert(mesh_.indices.end(), parts_[p].begin(), parts_[p].end());
      if (parts_.size() > 1) mesh_.subMeshes.push_back(s);
    }
    mesh_.name = std::move(name);
    auto m = std::make_shared<Mesh>(std::move(mesh_));
    m->MarkChanged();
    return m;
  }

 private:
  // Newell's method: robust for any planar polygon; for a triangle it equals cross(b - a, c - a).
  static Vector3 Newell(std::span<const Vector3> pts) {
    // Sums over the edges, the last one wrapping to the first point. The result is not unit
    // length: it is twice the polygon's area long.
    Vector3 n(0);
    for (size_t i = 0; i < pts.size(); ++i) {
      const Vector3& a = pts[i];
      const Vector3& b = pts[(i + 1) % pts.size()];
      n.x += (a.y - b.y) * (a.z + b.z);
      n.y += (a.z - b.z) * (a.x + b.x);
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
  }

  Mesh mesh_;
  std::vector<std::vector<uint32_t>> parts_;
};

Vector3 OnCircle(float radius, float angle, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }

// Extrudes a convex outline from x0 to x1. In the outline's points x holds the z coordinate and y
// the height. The outline must be convex so that the averaged centre lies inside, as the faces are
// oriented against it.
void AddPrism(FlatBuilder& b, std::span<const Vector2> zy, float x0, float x1, const Vector4& sideColor,
              const Vector4& capColor, int sidePart, int capPart, int topPart = -1) {
  Vector2 c2(0);
  for (const Vector2& p : zy) c2 += p;
  c2 /= static_cast<float>(zy.size());
  const Vector3 center((x0 + x1) * 0.5f, c2.y, c2.x);
  std::vector<Vector3> cap;
  for (float x : {x0, x1}) {
    cap.clear();
    for (const Vector2& p : zy) cap.push_back({x, p.y, p.x});
    b.Polygon(cap, capColor, Vector3(x - center.x, 0, 0), capPart);
  }
  for (size_t i = 0; i < zy.size(); ++i) {
    const Vector2& p = zy[i];
    const Vector2& q = zy[(i + 1) % zy.size()];
    // A top face (normal mostly up) may go to its own part: the car's roof is paint, not glass.
    int part = sidePart;
    Vector2 mid = (p + q) * 0.5f;
    // Three tests pick the roof: the edge runs along z, is level within 1e-4, and lies above the
    // average height. Sloping edges fail the second and a level floor the third, so both stay in
    // sidePart. The default topPart of -1 turns this off.
    if (topPart >= 0 && std::fabs(q.x - p.x) > 1e-4f && std::fabs(q.y - p.y) < 1e-4f && mid.y > c2.y) part = topPart;
    b.ConvexFace({{x0, p.y, p.x}, {x1, p.y, p.x}, {x1, q.y, q.x}, {x0, q.y, q.x}}, sideColor, center, part);
  }
}

}  // namespace

MeshPtr Box(const Vector3& size, const Vector4& color) {
  FlatBuilder b;
  b.Reserve(24, 12);
  Vector3 h = size * 0.5f;
  auto P = [&](float sx, float sy, float sz) { return Vector3(sx * h.x, sy * h.y, sz * h.z); };
  const Vector3 o(0);
  b.ConvexFace({P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)}, color, o);
  b.ConvexFace({P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), P(-1, -1, 1)}, color, o);
  b.ConvexFace({P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1)}, color, o);
  b.ConvexFace({P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)}, color, o);
  b.ConvexFace({P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)}, color, o);
  b.ConvexFace({P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1)}, color, o);
  return b.Finish("Box");
}

MeshPtr Cylinder(float radius, float height, int segments, const Vector4& color) {
  segments = std::max(segments, 3);
  FlatBuilder b;
  const size_t n = static_cast<size_t>(segments);
  // The caps take 2n vertices and 2(n - 2) triangles, the sides 4n and 2n. Twelve segments give 72
  // vertices and 44 triangles.
  b.Reserve(6 * n, 4 * n - 4);  // two caps of n, n quads
  const float y0 = -height * 0.5f, y1 = height * 0.5f;
  std::vector<Vector3> bottom, top;
  for (int i = 0; i < segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    bottom.push_back(OnCircle(radius, a, y0));
    top.push_back(OnCircle(radius, a, y1));
  }
  b.Polygon(bottom, color, Vec3::down);
  b.Polygon(top, color, Vec3::up);
  for (int i = 0; i < segments; ++i) {
    int j = (i + 1) % segments;
    b.ConvexFace({bottom[i], bottom[j], top[j], top[i]}, color, Vector3(0));
  }
  return b.Finish("Cylinder");
}

MeshPtr Icosphere(float radius, int subdivisions, const Vector4& color) {
  // The golden ratio: the twelve corners of an icosahedron are (0, ±1, ±t) and its cyclic shifts.
  // They are worked on at unit length, and the radius is applied only when the faces are emitted.
  const float t = (1.f + std::sqrt(5.f)) * 0.5f;
  std::vector<Vector3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Vector3& p : v) p = Normalized(p);
  std::vector<std::array<uint32_t, 3>> faces = {
      {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
      {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  // The cap of 5 bounds the growth: 20 faces times 4^5 is 20480, or 61440 unshared vertices.
  for (int s = 0; s < std::clamp(subdivisions, 0, 5); ++s) {
    // Neighbouring faces share an edge, so its midpoint is remembered under the ordered index pair
    // and created once per pass.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
    auto Mid = [&](uint32_t a, uint32_t b) {
      // std::minmax returns references, here to the lambda's own parameters, which outlive the
      // key. Passing it temporaries would leave them dangling.
      auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // Normalizing the sum pushes the midpoint out onto the sphere, so halving it first is
      // unnecessary.
      v.push_back(Normalized(v[a] + v[b]));
      uint32_t i = static_cast<uint32_t>(v.size() - 1);
      mid.emplace(key, i);
      return i;
    };
    std::vector<std::array<uint32_t, 3>> next;
    next.reserve(faces.size() * 4);
    for (auto& f : faces) {
      uint32_t ab = Mid(f[0], f[1]), bc = Mid(f[1], f[2]), ca = Mid(f[2], f[0]);
      // Three corner triangles and the middle one, all wound like the parent face.
      next.push_back({f[0], ab, ca});
      next.push_back({f[1], bc, ab});
      next.push_back({f[2], ca, bc});
      next.push_back({ab, bc, ca});
    }
    faces = std::move(next);
  }
  FlatBuilder b;
  b.Reserve(faces.size() * 3, faces.size());
  for (auto& f : faces) b.ConvexFace({v[f[0]] * radius, v[f[1]] * radius, v[f[2]] * radius}, color, Vector3(0));
  return b.Finish("Icosphere");
}

MeshPtr Plane(float width, float depth, int segmentsX, int segmentsZ, const Vector4& color, float uvTile) {
  segmentsX = std::max(segmentsX, 1);
  segmentsZ = std::max(segmentsZ, 1);
  const float tile = uvTile > 0 ? uvTile : 1.f;
  Mesh m;
  m.name = "Plane";
  for (int iz = 0; iz <= segmentsZ; ++iz) {
    for (int ix = 0; ix <= segmentsX; ++ix) {
      float x = -width * 0.5f + width * static_cast<float>(ix) / static_cast<float>(segmentsX);
      float z = -depth * 0.5f + depth * static_cast<float>(iz) / static_cast<float>(segmentsZ);
      m.positions.push_back({x, 0, z});
      m.normals.push_back(Vec3::up);
      m.colors.push_back(color);
      m.uvs.push_back({x / tile, z / tile});
    }
  }
  // Vertices per row, one more than the cells. With segmentsX = 2 the row is 3, so cell 0 uses a =
  // 0, b = 1, c = 3, d = 4.
  const uint32_t row = static_cast<uint32_t>(segmentsX + 1);
  for (uint32_t iz = 0; iz < static_cast<uint32_t>(segmentsZ); ++iz) {
    for (uint32_t ix = 0; ix < static_cast<uint32_t>(segmentsX); ++ix) {
      uint32_t a = iz * row + ix, b = a + 1, c = a + row, d = c + 1;
      // Seen from above (+y, z up the screen, x right) these run clockwise.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
  auto p = std::make_shared<Mesh>(std::move(m));
  p->MarkChanged();
  return p;
}

MeshPtr Prism(std::span<const Vector2> outlineZY, float width, const Vector4& color) {
  FlatBuilder b;
  AddPrism(b, outlineZY, -width * 0.5f, width * 0.5f, color, color, 0, 0);
  return b.Finish("Prism");
}

MeshPtr CarBody(const CarBodyShape& s) {
  FlatBuilder b(2);
  const float h0 = s.groundClearance, h1 = s.groundClearance + s.chassisHeight;
  const float L = s.length * 0.5f;
  // The length limit keeps the front and back bevels from meeting on a short, tall body. The
  // default shape gives min(0.245, 0.4) = 0.245.
  const float bevel = std::min(s.chassisHeight * 0.35f, s.length * 0.1f);
  // Bevelled sides read as a car from any angle and keep the silhouette convex.
  const Vector2 chassis[] = {{-L + bevel, h0}, {L - bevel, h0},  {L, h0 + bevel},  {L, h1 - bevel * 0.6f},
                             {L - bevel, h1},  {-L + bevel, h1}, {-L, h1 - bevel}, {-L, h0 + bevel}};
  AddPrism(b, chassis, -s.width * 0.5f, s.width * 0.5f, kWhite, kWhite, 0, 0);
  const float c = s.cabinOffset, cl = s.cabinLength * 0.5f, top = h1 + s.cabinHeight;
  // The windscreen leans more than the rear window. By default the cabin's base spans z from -1.2
  // to 0.8 and its roof from -0.925 to 0.305. The roof keeps a positive length only while
  // cabinLength exceeds 1.4 times cabinHeight.
  const float slantFront = s.cabinHeight * 0.9f, slantBack = s.cabinHeight * 0.5f;
  const Vector2 cabin[] = {{c - cl, h1}, {c + cl, h1}, {c + cl - slantFront, top}, {c - cl + slantBack, top}};
  const float cw = s.width * 0.42f;
  // Sides and caps go to part 1, while the final 0 sends the roof to the chassis's part.
  AddPrism(b, cabin, -cw, cw, kWhite, kWhite, 1, 1, 0);
  return b.Finish("CarBody");
}

MeshPtr Wheel(float radius, float width, int segments) {
  segments = std::max(segments, 3);
  const Vector4 tyre{0.13f, 0.13f, 0.14f, 1}, hub{0.78f, 0.78f, 0.8f, 1};
  const float hubRadius = radius * 0.55f;
  FlatBuilder b;
  const size_t n = static_cast<size_t>(segments);
  b.Reserve(14 * n, 8 * n - 4);  // each side a ring of n quads and a hub of n, then n tread quads
  // The modulo makes i = segments give exactly the position of i = 0, so the ring closes without a
  // rounding gap.
  auto At = [&](float r, int i, float x) {
    float a = 2 * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
    return Vector3(x, r * std::cos(a), r * std::sin(a));
  };
  const float x0 = -width * 0.5f, x1 = width * 0.5f;
  for (float x : {x0, x1}) {
    // The sign of x alone tells the two side faces apart, so one loop body serves both.
    Vector3 out(x, 0, 0);
    std::vector<Vector3> inner;
    for (int i = 0; i < segments; ++i) {
      inner.push_back(At(hubRadius, i, x));
      std::array<Vector3, 4> ring = {At(hubRadius, i, x), At(radius, i, x), At(radius, i + 1, x), At(hubRadius, i + 1, x)};
      b.Polygon(ring, tyre, out);
    }
    b.Polygon(inner, hub, out);
  }
  for (int i = 0; i < segments; ++i)
    b.ConvexFace({At(radius, i, x0), At(radius, i + 1, x0), At(radius, i + 1, x1), At(radius, i, x1)}, tyre, Vector3(0));
  return b.Finish("Wheel");
}

}  // namespace engine::MeshBuilder
