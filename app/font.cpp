/*
 * Bakes a font file into one distance-field atlas and lays out UTF-8 text with the metrics kept
 * from it. Load does all the stb_truetype work up front: it renders each glyph, packs them, then
 * fills the glyph and kerning tables. Measure and Wrap only read those tables, so Load must
 * succeed first. Both decode text through NextCodepoint and scale baked pixels by size / kEmSize.
 */
#include "app/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace app {

// Needs i < s.size(). Each call moves i by at least one byte, so loops over broken text still end.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  // The lead byte's high bits give the number of bytes that follow. For E2 82 AC extra is 2, and
  // the payload bits join up as 0x2, 0x82, then 0x20AC.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

namespace {
// Latin-1 and the few symbols a game's labels use (ellipsis, arrows, check, star, multiply, euro).
std::vector<uint32_t> Repertoire() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (uint32_t c : {0x2026u, 0x2022u, 0x20ACu, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2713u, 0x2605u, 0x2212u, 0xFFFDu})
    cps.push_back(c);
  return cps;
}
// The left character fills the high half, so "AV" and "VA" have separate keys.
uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }
}  // namespace

bool Font::Load(const std::string& path, std::string* error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot open font " + path;
    return false;
  }
  // info points into these bytes instead of copying them, so ttf_ must not change while glyphs are
  // baked.
  ttf_.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (ttf_.empty() || !stbtt_InitFont(&info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0))) {
    *error = "not a TrueType font: " + path;
    return false;
  }
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, kEmSize);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * scale;
  descent_ = static_cast<float>(desc) * scale;
  lineGap_ = static_cast<float>(gap) * scale;

  struct Baked {
    uint32_t cp;
    std::vector<uint8_t> pixels;
    int w, h, xoff, yoff;
    float advance;
  };
  std::vector<Baked> baked;
  for (uint32_t cp : Repertoire()) {
    // Glyph index 0 means the font lacks the character; skipping it lets Find answer with the
    // fallback. '?' is baked regardless, because it is that fallback.
    if (cp != '?' && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
    Baked g{cp, {}, 0, 0, 0, 0, 0};
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
    g.advance = static_cast<float>(adv) * scale;
    // The outline sits at 128 and the field falls by 128 / 6, about 21.3, per pixel outwards,
    // reaching 0 just where the padding ends.
    unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), kPadding, 128,
                                               128.f / static_cast<float>(kPadding), &g.w, &g.h, &g.xoff, &g.yoff);
    // A character without an outline, such as the space, gives no bitmap: its size stays 0, but
    // its advance still counts.
    if (sdf) {
      g.pixels.assign(sdf, sdf + static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
      stbtt_FreeSDF(sdf, nullptr);
    }
    baked.push_back(std::move(g));
  }

  // Shelf packing, tallest first, one pixel apart so filtering never bleeds between glyphs.
  atlasW_ = 1024;
  std::vector<size_t> order(baked.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return baked[a].h > baked[b].h; });
  std::vector<std::pair<int, int>> at(baked.size());
  int x = 1, y = 1, shelf = 0;
  for (size_t i : order) {
    const Baked& g = baked[i];
    // A glyph that would cross the right edge starts a new shelf below the tallest one on this
    // shelf.
    if (x + g.w + 1 > atlasW_) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    at[i] = {x, y};
    x += g.w + 1;
    shelf = std::max(shelf, g.h);
  }
  // Doubles until the last shelf and its border fit: a need of 300 rows gives 512.
  atlasH_ = 64;
  while (atlasH_ < y + shelf + 1) atlasH_ *= 2;
  atlas_.assign(static_cast<size_t>(atlasW_) * static_cast<size_t>(atlasH_), 0);

  glyphs_.clear();
  for (size_t i = 0; i < baked.size(); ++i) {
    const Baked& b = baked[i];
    auto [gx, gy] = at[i];
    for (int row = 0; row < b.h; ++row)
      std::copy_n(b.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(b.w), b.w,
                  atlas_.data() + static_cast<size_t>(gy + row) * static_cast<size_t>(atlasW_) + static_cast<size_t>(gx));
    Glyph g;
    g.advance = b.advance;
    if (b.w > 0) {
      g.x0 = static_cast<float>(b.xoff);
      g.x1 = static_cast<float>(b.xoff + b.w);
      // stb's offsets run down from the baseline and the quad's y runs up: yoff -30 with height 36
      // gives y1 = 30 and y0 = -6.
      g.y1 = static_cast<float>(-b.yoff);
      g.y0 = static_cast<float>(-(b.yoff + b.h));
      g.u0 = static_cast<float>(gx) / static_cast<float>(atlasW_);
      g.u1 = static_cast<float>(gx + b.w) / static_cast<float>(atlasW_);
      g.v0 = static_cast<float>(gy) / static_cast<float>(atlasH_);
      g.v1 = static_cast<float>(gy + b.h) / static_cast<float>(atlasH_);
    }
    glyphs_[b.cp] = g;
  }
  fallback_ = glyphs_.count('?') ? glyphs_['?'] : Glyph{};

  kerning_.clear();
  for (uint32_t a = 32; a < 127; ++a)
    for (uint32_t b = 32; b < 127; ++b)
      if (int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b)))
        kerning_[PairKey(a, b)] = static_cast<float>(k) * scale;
  return true;
}

const Glyph& Font::Find(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  return it != glyphs_.end() ? it->second : fallback_;
}

float Font::Kerning(uint32_t a, uint32_t b) const {
  if (kerning_.empty()) return 0;
  auto it = kerning_.find(PairKey(a, b));
  return it != kerning_.end() ? it->second : 0.f;
}

float Font::Measure(std::string_view text, float size) const {
  float w = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodepoint(text, i);
    if (prev) w += Kerning(prev, cp);
    w += Find(cp).advance;
    prev = cp;
  }
  return w * size / kEmSize;
}

// Lines are byte ranges into text, without the space or '\n' that ended them. Even empty text
// gives one line. With advances of 10 and maxWidth 45, "aa bb" reaches 50 at the last b, so it
// becomes bytes 0 to 2 and 3 to 5, each 20 wide.
void Font::Wrap(std::string_view text, float size, float maxWidth, std::vector<TextLine>& out) const {
  out.clear();
  const float k = size / kEmSize;
  size_t lineStart = 0, breakAt = std::string_view::npos;
  float width = 0, widthAtBreak = 0;
  uint32_t prev = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') {
      out.push_back({lineStart, at, width});
      lineStart = i;
      width = 0;
      breakAt = std::string_view::npos;
      prev = 0;
      continue;
    }
    if (cp == ' ') {
      breakAt = at;
      widthAtBreak = width;
    }
    width += ((prev ? Kerning(prev, cp) : 0) + Find(cp).advance) * k;
    prev = cp;
    // A space may overhang the limit, and a word with no space before it on its line runs on
    // unbroken.
    if (width > maxWidth && cp != ' ' && breakAt != std::string_view::npos) {
      out.push_back({lineStart, breakAt, widthAtBreak});
      lineStart = breakAt + 1;
      breakAt = std::string_view::npos;
      // Measured afresh, since the characters after the break now start a line and the first has
      // no kerning before it.
      width = Measure(text.substr(lineStart, i - lineStart), size);
    }
  }
  out.push_back({lineStart, text.size(), width});
}

}  // namespace app
