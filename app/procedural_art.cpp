/*
 * Bakes images into RGBA8 pixels by evaluating a formula at each pixel centre. GenerateArt clears
 * the buffer and then tries three routes in turn: WorldTexture for the repeating patterns, a
 * radial falloff for the two soft discs, and Find for shapes made of signed distances. A shape
 * appends coloured layers, and Paint blends them using the distance as coverage. Colours come from
 * coordinates and fixed hashes alone, so a name and size give the same pixels on each call. A name
 * added to ArtNames also needs a branch in one of the routes.
 */
#include "app/procedural_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "engine/render/sprites.h"

namespace app {

namespace {

using glm::vec2;
using glm::vec4;
namespace S = engine::Sprites;

constexpr float kPi = 3.14159265358979f;

// Shapes work in a unit square centred on the origin: x right, y up, the cell spans -1..1.
float Box(vec2 p, vec2 half) {
  // q tells how far p lies beyond the half size on each axis. Outside, the first term is the
  // distance to the nearest edge or corner; inside it is 0 and the second term gives the negative
  // depth. With half (1, 1), p = (0.5, 0) gives q = (-0.5, -1) and a result of -0.5.
  vec2 q = glm::abs(p) - half;
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.f);
}
// Shrinks the box by r and grows it again by r in all directions, which rounds the corners. r may
// not exceed the smaller half size; Pill sits at that limit, 0.6 of 0.6, and gets fully round
// ends.
float RoundBox(vec2 p, vec2 half, float r) { return Box(p, half - vec2(r)) - r; }
float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  // The clamp keeps the nearest point between a and b, which gives round end caps once a caller
  // subtracts a radius. a and b must differ, or this divides by zero.
  float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
  return glm::length(pa - ba * h);
}
// Signed distance to a closed polygon (any winding, any convexity).
float Polygon(vec2 p, const std::vector<vec2>& v) {
  // Distances stay squared until the return, so one square root is enough. v must hold at least
  // one point.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1;
  // j trails i and starts at the last vertex, so the closing edge is covered too.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    vec2 e = v[j] - v[i], w = p - v[i];
    vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
    d = std::min(d, glm::dot(b, b));
    // Even-odd test: each edge crossed on one side of p flips the sign, and an odd count leaves it
    // negative, meaning inside. Each edge takes in its lower end and leaves out its upper one, so
    // a vertex shared by two edges is not counted twice.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

struct Layer {
  float distance;  // signed, in cell units (negative inside)
  vec4 color;
};

// The pixel: layers painted in order, each anti-aliased over about one pixel.
using Shape = std::function<void(vec2, std::vector<Layer>&)>;

vec4 Paint(const std::vector<Layer>& layers, float pixel) {
  // Clear pixels keep the first layer's colour, so filtering never pulls a dark fringe in.
  vec4 out(layers.empty() ? glm::vec3(1) : glm::vec3(layers[0].color), 0);
  for (const Layer& l : layers) {
    // Coverage falls from 1 to 0 across one pixel centred on the edge. In a 128 pixel cell pixel
    // is 2 / 128 = 0.0156, so distance 0 gives 0.5, and 0.0078 inside gives 1.
    float a = std::clamp(0.5f - l.distance / pixel, 0.f, 1.f) * l.color.a;
    vec4 c(glm::vec3(l.color), 1);
    // Straight-alpha "over".
    float outA = a + out.a * (1 - a);
    // Dividing by outA turns the weighted sum back into straight colour. Where both alphas are 0
    // the pixel is left alone, which avoids 0 / 0 and keeps the first layer's colour.
    if (outA > 0) out = vec4((glm::vec3(c) * a + glm::vec3(out) * out.a * (1 - a)) / outA, outA);
  }
  return out;
}

const vec4 kWhite{1, 1, 1, 1};

// An unknown name yields an empty function, which GenerateArt turns into false. The shapes join
// parts with min, intersect them with max, and cut holes with max of a negated distance. They
// append to L without clearing it, so the caller has to do that between pixels.
Shape Find(std::string_view name) {
  // A little larger than the cell, so that the border stays opaque: at 128 pixels the outermost
  // centre, 0.992, is 0.018 inside, more than the half pixel that the edge fades over.
  if (name == S::Plain) return [](vec2 p, auto& L) { L.push_back({Box(p, vec2(1.01f)), kWhite}); };
  if (name == S::Rounded) return [](vec2 p, auto& L) { L.push_back({RoundBox(p, vec2(0.97f), 0.35f), kWhite}); };
  if (name == S::Pill) return [](vec2 p, auto& L) { L.push_back({RoundBox(p, vec2(0.97f, 0.6f), 0.6f), kWhite}); };
  if (name == S::Circle) return [](vec2 p, auto& L) { L.push_back({glm::length(p) - 0.96f, kWhite}); };
  // The absolute value turns a circle's edge into a band, here from radius 0.68 to 0.96.
  if (name == S::Ring)
    return [](vec2 p, auto& L) { L.push_back({std::fabs(glm::length(p) - 0.82f) - 0.14f, kWhite}); };
  if (name == S::Arrow)
    return [](vec2 p, auto& L) {
      static const std::vector<vec2> v = {{0, 0.95f}, {0.8f, 0.1f}, {0.32f, 0.1f}, {0.32f, -0.9f},
                                          {-0.32f, -0.9f}, {-0.32f, 0.1f}, {-0.8f, 0.1f}};
      // Subtracting 0.03 grows the outline by that much and rounds its outward corners.
      L.push_back({Polygon(p, v) - 0.03f, kWhite});
    };
  if (name == S::Coin)
    return [](vec2 p, auto& L) {
      float r = glm::length(p);
      L.push_back({r - 0.96f, {0.78f, 0.5f, 0.08f, 1}});
      L.push_back({r - 0.82f, {1.f, 0.8f, 0.2f, 1}});
      L.push_back({std::fabs(r - 0.62f) - 0.05f, {0.86f, 0.6f, 0.1f, 1}});
      // A soft highlight toward the top left.
      L.push_back({glm::length(p - vec2(-0.3f, 0.35f)) - 0.18f, {1.f, 0.95f, 0.7f, 0.8f}});
    };
  if (name == S::Star || name == S::StarOutline)
    return [outline = name == S::StarOutline](vec2 p, auto& L) {
      static std::vector<vec2> v;
      // Filled on first use and shared by both star names. Ten points 36 degrees apart alternate
      // between radius 0.98 and 0.42, starting straight up.
      if (v.empty())
        for (int i = 0; i < 10; ++i) {
          float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
          float r = i % 2 ? 0.42f : 0.98f;
          v.push_back({r * std::cos(a), r * std::sin(a) - 0.05f});
        }
      const float d = Polygon(p, v);
      // The band lies wholly inside the star, 0.12 wide: d = 0 and d = -0.12 both give 0, and d =
      // -0.06 gives the deepest value, -0.06. The outline therefore never sticks out past the
      // filled star.
      L.push_back({outline ? std::fabs(d + 0.06f) - 0.06f : d, kWhite});
    };
  if (name == S::Check)
    return [](vec2 p, auto& L) {
      float d = std::min(Segment(p, {-0.7f, 0.05f}, {-0.2f, -0.5f}), Segment(p, {-0.2f, -0.5f}, {0.75f, 0.6f}));
      L.push_back({d - 0.17f, kWhite});
    };
  if (name == S::Cross)
    return [](vec2 p, auto& L) {
      float d = std::min(Segment(p, {-0.65f, -0.65f}, {0.65f, 0.65f}), Segment(p, {-0.65f, 0.65f}, {0.65f, -0.65f}));
      L.push_back({d - 0.17f, kWhite});
    };
  if (name == S::Plus)
    return [](vec2 p, auto& L) {
      float d = std::min(Box(p, {0.8f, 0.2f}), Box(p, {0.2f, 0.8f}));
      L.push_back({d - 0.02f, kWhite});
    };
  if (name == S::Gear)
    return [](vec2 p, auto& L) {
      float r = glm::length(p), a = std::atan2(p.y, p.x);
      // Eight square-ish teeth from a cosine pushed through a steep clamp.
      float teeth = std::clamp(std::cos(a * 8) * 3.f, -1.f, 1.f) * 0.5f + 0.5f;
      // teeth is 0 in the gaps and 1 on the teeth, so the rim moves between radius 0.72 and 0.96;
      // the next line cuts a hole of radius 0.3.
      float outer = r - (0.72f + 0.24f * teeth);
      L.push_back({std::max(outer, -(r - 0.3f)), kWhite});
    };
  if (name == S::WheelIcon)
    return [](vec2 p, auto& L) {
      float r = glm::length(p);
      float tyre = std::fabs(r - 0.8f) - 0.16f;
      float hub = r - 0.22f;
      float spokes = 1e9f;
      for (int i = 0; i < 5; ++i) {
        float a = kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
        spokes = std::min(spokes, Segment(p, {0, 0}, {0.7f * std::cos(a), 0.7f * std::sin(a)}) - 0.07f);
      }
      L.push_back({std::min({tyre, hub, spokes}), kWhite});
    };
  if (name == S::Lock)
    return [](vec2 p, auto& L) {
      float body = RoundBox(p - vec2(0, -0.3f), {0.7f, 0.55f}, 0.12f);
      vec2 q = p - vec2(0, 0.25f);
      float shackle = std::fabs(glm::length(q) - 0.42f) - 0.12f;
      shackle = q.y < 0 ? std::max(shackle, std::fabs(q.x) - 0.54f) : shackle;
      float keyhole = std::min(glm::length(p - vec2(0, -0.22f)) - 0.13f, Box(p - vec2(0, -0.42f), {0.05f, 0.18f}));
      L.push_back({std::min(std::max(body, -keyhole), shackle), kWhite});
    };
  if (name == S::Hand)
    return [](vec2 p, auto& L) {
      float finger = Segment(p, {-0.1f, 0.0f}, {-0.1f, 0.78f}) - 0.15f;
      float palm = RoundBox(p - vec2(0.05f, -0.42f), {0.45f, 0.42f}, 0.22f);
      float knuckles = 1e9f;
      for (int i = 0; i < 3; ++i)
        knuckles = std::min(knuckles, glm::length(p - vec2(0.12f + 0.17f * static_cast<float>(i), -0.02f)) - 0.13f);
      float thumb = Segment(p, {-0.35f, -0.35f}, {-0.62f, -0.05f}) - 0.13f;
      float d = std::min({finger, palm, knuckles, thumb});
      L.push_back({d - 0.05f, {0.2f, 0.2f, 0.25f, 1}});  // dark rim so it reads on any background
      // White begins 0.02 inside the outline and the rim ends 0.05 outside it, leaving a dark band
      // 0.07 wide, about 4.5 pixels in a 128 pixel cell. It has to come second to cover the rim's
      // inside.
      L.push_back({d + 0.02f, kWhite});
    };
  return {};
}

// A deterministic mixer whose unsigned products wrap, so neighbouring inputs give unrelated
// values. Callers take a remainder of the result, or shift it first to get a second value from the
// same hash.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Smooth value noise in 0..1 that repeats every `period` units.
float Noise(float x, float y, int period) {
  // Adding the period and taking the remainder again brings negative indices into range: -1 with
  // period 12 becomes 11. Index 12 likewise becomes 0, which is what joins the two ends of the
  // pattern.
  auto lattice = [period](int i, int j) {
    i = ((i % period) + period) % period;
    j = ((j % period) + period) % period;
    return static_cast<float>(Hash(static_cast<uint32_t>(i * 7919 + j * 104729 + 17)) % 1000) / 999.f;
  };
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  // Eases the fraction so that the slope is 0 at the lattice lines and no creases show: 0.25
  // becomes 0.156, and 0.5 stays 0.5.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1), d = lattice(ix + 1, iy + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

void Put(std::vector<uint8_t>& rgba, size_t i, vec4 c) {
  // i counts pixels, not bytes. Clamping comes before the conversion, so a value above 1 ends at
  // 255 instead of wrapping round.
  for (int k = 0; k < 4; ++k) rgba[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.f, 1.f) * 255));
}

// The repeating world textures: mostly light so that the material colour carries the hue.
bool WorldTexture(std::string_view name, int size, std::vector<uint8_t>& rgba) {
  const bool tiles = name == S::Tiles, checker = name == S::Checker, stripes = name == S::Stripes;
  if (!tiles && !checker && !stripes) return false;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      vec4 c(1);
      if (tiles) {
        // 4 x 4 slabs per repeat, each a touch lighter or darker, with worn seams, grit, and now and
        // then an oil stain; everything wraps at the texture's edge.
        constexpr float kSlabs = 4;
        int tx = static_cast<int>(u * kSlabs), ty = static_cast<int>(v * kSlabs);
        // One hash per slab settles its brightness, whether it is stained, and where, so these
        // agree for all of the slab's pixels.
        const uint32_t slab = Hash(static_cast<uint32_t>(tx * 7 + ty * 13 + 1));
        float shade = 0.84f + 0.16f * static_cast<float>(slab % 100) / 100.f;
        float fu = u * kSlabs - static_cast<float>(tx), fv = v * kSlabs - static_cast<float>(ty);
        float edge = std::min({fu, 1 - fu, fv, 1 - fv});
        // 0 up to 0.005 from the slab's edge and 1 from 0.023 on; the seam itself is darkened to
        // 0.6 below.
        float seam = std::clamp((edge - 0.005f) / 0.018f, 0.f, 1.f);
        float grit = 0.93f + 0.07f * static_cast<float>(Hash(static_cast<uint32_t>(x * 9973 + y)) % 100) / 100.f;
        // The factor 12 and the period 12 must stay equal, or the noise would not meet itself at
        // the texture's edge. The same holds for the pair of 24s below.
        float cloud = 0.93f + 0.07f * Noise(u * 12, v * 12, 12);
        float stain = 1;
        if (slab % 5 == 0) {
          vec2 at(0.25f + 0.5f * static_cast<float>((slab >> 8) % 100) / 100.f,
                  0.25f + 0.5f * static_cast<float>((slab >> 16) % 100) / 100.f);
          // Noise varies the radius between 0.18 and 0.38, which makes the stain's rim ragged.
          float d = glm::length(vec2(fu, fv) - at) / (0.18f + 0.2f * Noise(u * 24, v * 24, 24));
          float t = std::clamp(1 - d, 0.f, 1.f);
          stain = 1 - 0.16f * t * t * (3 - 2 * t);
        }
        float g = shade * grit * cloud * stain * (0.6f + 0.4f * seam);
        c = vec4(g, g * 0.985f, g * 0.96f, 1);
      } else if (checker) {
        // Two fields along each axis, an even number, so the alternation carries on into the next
        // repeat.
        bool odd = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2;
        float g = odd ? 0.8f : 1.f;
        c = vec4(g, g, g, 1);
      } else {
        // u + v grows by 1 across the texture, two whole periods of 0.5, so the diagonals meet at
        // the edges. A sum of 0.6 gives band 0.2, which is yellow.
        float band = std::fmod(u + v, 0.5f) / 0.5f;
        c = band < 0.5f ? vec4(1, 0.8f, 0.1f, 1) : vec4(0.15f, 0.15f, 0.15f, 1);
      }
      Put(rgba, static_cast<size_t>(y * size + x), c);
    }
  }
  return true;
}

}  // namespace

const std::vector<std::string_view>& ArtNames() {
  static const std::vector<std::string_view> names = {
      S::Plain, S::Rounded, S::Pill,  S::Circle, S::Ring, S::Soft, S::Shadow,      S::Arrow, S::Coin,  S::Star,    S::StarOutline, S::Check,
      S::Cross, S::Plus,    S::Gear,  S::WheelIcon, S::Lock, S::Hand, S::Tiles, S::Checker, S::Stripes};
  return names;
}

bool IsWorldTexture(std::string_view name) { return name == S::Tiles || name == S::Checker || name == S::Stripes; }

bool GenerateArt(std::string_view name, int size, std::vector<uint8_t>& rgba) {
  // Sized and cleared before the name is looked up, so after a false return the buffer holds size
  // * size clear pixels.
  rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  if (WorldTexture(name, size, rgba)) return true;
  if (name == S::Soft || name == S::Shadow) {
    // Soft fades from the centre; a shadow holds its core and fades over the outer half.
    const float core = name == S::Shadow ? 0.45f : 0.f;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        vec2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1,
               1 - (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2);
        // For the shadow t stays 1 out to radius 0.45 and reaches 0 at radius 1; halfway, at
        // 0.725, t and the alpha are both 0.5.
        float t = std::clamp((1 - glm::length(p)) / (1 - core), 0.f, 1.f);
        Put(rgba, static_cast<size_t>(y * size + x), vec4(1, 1, 1, t * t * (3 - 2 * t)));
      }
    return true;
  }
  Shape shape = Find(name);
  if (!shape) return false;
  // The cell is 2 units wide, so this is one pixel's width in the units of the distances.
  const float pixel = 2.f / static_cast<float>(size);
  std::vector<Layer> layers;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      vec2 p((static_cast<float>(x) + 0.5f) * pixel - 1, 1 - (static_cast<float>(y) + 0.5f) * pixel);
      layers.clear();
      shape(p, layers);
      Put(rgba, static_cast<size_t>(y * size + x), Paint(layers, pixel));
    }
  }
  return true;
}

}  // namespace app
