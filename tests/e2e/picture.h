#pragma once
// A screenshot read back for checks: RGB rows from the top left, and shares of pixels that pass a test.
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace e2e {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  const uint8_t* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
  // Share of the pixels in rows [y0, y1) (fractions of the height, from the top) that pass.
  template <class Pred>
  double Share(double y0, double y1, Pred pred) const {
    return ShareIn(0, static_cast<int>(y0 * height), width, static_cast<int>(y1 * height), pred);
  }
  // Share of the pixels of the box [x0, x1) x [y0, y1) (pixels from the top left) that pass.
  template <class Pred>
  double ShareIn(int x0, int y0, int x1, int y1, Pred pred) const {
    long hit = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x, ++all) hit += pred(at(x, y));
    return all ? static_cast<double>(hit) / static_cast<double>(all) : 0;
  }
  size_t DistinctColours() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
};

inline Picture Load(const std::string& path) {
  Picture p;
  int n = 0;
  if (unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &n, 3)) {
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
  }
  return p;
}

inline bool Near(const uint8_t* p, int r, int g, int b, int tolerance) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

}  // namespace e2e
