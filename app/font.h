#pragma once
// A TrueType font baked once into a signed-distance atlas (stb_truetype), so one texture draws crisp
// text at every size. Metrics are in pixels at the baked em size; scale them by size / emSize().
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace app {

struct Glyph {
  // Quad corners from the pen on the baseline, y up.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas, v down
  float advance = 0;
};

struct TextLine {
  size_t begin = 0, end = 0;  // byte range of the text
  float width = 0;            // pixels at the asked size
};

class Font {
 public:
  static constexpr float kEmSize = 48;  // baked em height in pixels
  static constexpr int kPadding = 6;    // distance field reach around each glyph, pixels
  // Distance at which the field is 0.5 from the edge, in field units: the renderer's outline width.
  static constexpr float kFieldPerPixel = 0.5f / kPadding;

  bool Load(const std::string& path, std::string* error);

  float emSize() const { return kEmSize; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  // '?' for characters the font lacks.
  const Glyph& Find(uint32_t codepoint) const;
  float Kerning(uint32_t a, uint32_t b) const;

  // Width of a run of UTF-8 text at `size` pixels per em.
  float Measure(std::string_view text, float size) const;
  // Breaks text into lines no wider than maxWidth (words longer than that stand alone), at spaces and
  // at '\n'. out is reused.
  void Wrap(std::string_view text, float size, float maxWidth, std::vector<TextLine>& out) const;

  int atlasWidth() const { return atlasW_; }
  int atlasHeight() const { return atlasH_; }
  const std::vector<uint8_t>& atlas() const { return atlas_; }

 private:
  std::vector<uint8_t> ttf_;
  std::vector<uint8_t> atlas_;
  int atlasW_ = 0, atlasH_ = 0;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::unordered_map<uint64_t, float> kerning_;  // only pairs with a non-zero kern
  Glyph fallback_;
};

// Next code point of UTF-8 text at i (advanced past it); U+FFFD for a broken sequence.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace app
