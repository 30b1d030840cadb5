// The UI's tessellation: images, text and world labels into the frame's UI vertex stream.
#include <algorithm>
#include <cmath>

#include "app/renderer_impl.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/screen.h"

namespace app {

namespace render_internal {

namespace {

// The part of a rotation that turns about the screen's normal, radians counterclockwise. The UI is
// flat, so a rotation that also tilts an element out of the screen's plane keeps only this turn: an
// element aimed along a direction in the plane (a LookRotation toward it) still shows, turned that way,
// instead of collapsing edge-on.
float ScreenTurn(const engine::Quaternion& q) { return 2 * std::atan2(q.z, q.w); }

// Every turn from go up to its root canvas, each around that element's own pivot, the innermost first,
// so children turn with their parents. The root canvas itself always covers the screen unturned.

}  // namespace

UiTurn TurnOf(const engine::GameObject* go) {
  UiTurn turn;
  for (const engine::Transform* t = &go->transform(); t; t = t->parent()) {
    const engine::GameObject* o = t->gameObject();
    if (const auto* c = o->GetComponent<engine::Canvas>(); c && c->isRootCanvas()) break;
    const auto* rt = o->GetComponent<engine::RectTransform>();
    if (!rt) continue;  // not laid out, so not turned either
    const float a = ScreenTurn(t->localRotation());
    if (std::fabs(a) < 1e-6f) continue;
    // The pivot on screen as laid out; a mirroring scale puts it on the other side of the rectangle.
    const Rect r = rt->screenRect();
    const Vector2 ppu = rt->pixelsPerUnit();
    const Vector2 f{ppu.x < 0 ? 1 - rt->pivot.x : rt->pivot.x, ppu.y < 0 ? 1 - rt->pivot.y : rt->pivot.y};
    turn.ThenRotate(a, r.min() + r.size() * f);
  }
  return turn;
}

}  // namespace render_internal

// --- UI ------------------------------------------------------------------------------------------------

void Renderer::Impl::UiVertex(const UiVertexSource& s, Vector2 p, const Vector4& c) {
  float u = 0, v = 0;
  const Rect& r = s.full;
  if (s.mode == kUiSprite || s.mode >= kUiText) {
    const float fx = r.width > 0 ? (p.x - r.x) / r.width : 0;
    const float fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
    u = s.u0 + (s.u1 - s.u0) * fx;
    v = s.v1 + (s.v0 - s.v1) * fy;  // rows run top to bottom in the atlas
  } else if (s.mode == kUiRounded) {
    u = p.x - (r.x + r.width * 0.5f);
    v = p.y - (r.y + r.height * 0.5f);
  }
  p = uiTurn(p);
  const float vals[12] = {p.x, p.y, u, v, c.r, c.g, c.b, c.a, s.extra.x, s.extra.y, s.extra.z, s.extra.w};
  ui.insert(ui.end(), vals, vals + 12);
}

void Renderer::Impl::UiRect(const UiVertexSource& s, const Rect& r, const Vector4& c) {
  const Vector2 a{r.x, r.y}, b{r.xMax(), r.y}, cc{r.xMax(), r.yMax()}, d{r.x, r.yMax()};
  for (const Vector2& p : {a, b, cc, a, cc, d}) UiVertex(s, p, c);
}

void Renderer::Impl::UiPolygon(const UiVertexSource& s, const std::vector<Vector2>& poly, const Vector4& c) {
  for (size_t i = 1; i + 1 < poly.size(); ++i) {
    UiVertex(s, poly[0], c);
    UiVertex(s, poly[i], c);
    UiVertex(s, poly[i + 1], c);
  }
}

void Renderer::Impl::EmitImage(const engine::Image& img) {
  const Vector4 color = img.EffectiveColor();
  if (color.a <= 0.002f) return;
  Rect r = img.screenRect();
  if (r.width <= 0 || r.height <= 0) return;
  UiVertexSource s;
  const std::string& name = img.sprite;
  if (name == engine::Sprites::Rounded || name == engine::Sprites::Pill) {
    s.mode = kUiRounded;
    const float ppu = img.rectTransform() ? img.rectTransform()->pixelsPerUnit().x : 1.f;
    const float shortSide = std::min(r.width, r.height);
    const float radius = name == engine::Sprites::Pill ? shortSide * 0.5f : std::min(shortSide * 0.5f, 36.f * ppu);
    s.extra = {kUiRounded, r.width * 0.5f, r.height * 0.5f, radius};
  } else if (auto it = name.empty() || name == engine::Sprites::Plain ? cells.end() : cells.find(name);
             it != cells.end()) {
    s.mode = kUiSprite;
    s.extra.x = kUiSprite;
    s.u0 = it->second.u0;
    s.v0 = it->second.v0;
    s.u1 = it->second.u1;
    s.v1 = it->second.v1;
    if (img.preserveAspect) r = engine::Image::FitAspect(r, 1.f);  // every built-in sprite is square
  }
  s.full = r;
  if (img.type != engine::ImageType::Filled) {
    UiRect(s, r, color);
    return;
  }
  if (img.fillAmount() <= 0) return;
  if (img.fillMethod != engine::FillMethod::Radial360) {
    UiRect(s, img.FilledPart(r), color);
    return;
  }
  // Radial: a fan from the centre over the swept part of the rectangle, corners included.
  const float amount = img.fillAmount();
  const float start = std::array<float, 4>{-90.f, 0.f, 90.f, 180.f}[static_cast<size_t>(std::clamp(img.fillOrigin, 0, 3))];
  const float dir = img.fillClockwise ? -1.f : 1.f;
  const Vector2 c = r.center(), half{r.width * 0.5f, r.height * 0.5f};
  auto border = [&](float deg) {
    // Square parameter space, so the sweep matches the image's own corners.
    const Vector2 d{std::cos(deg * engine::kDeg2Rad), std::sin(deg * engine::kDeg2Rad)};
    const float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return c + d / m * half;
  };
  fan.clear();
  fan.push_back(c);
  const float sweep = 360.f * amount;
  fan.push_back(border(start));
  // The next corner (at 45 + k * 90 degrees) in the sweep direction, then every one after it.
  float next = dir < 0 ? std::floor((start - 45.f) / 90.f) * 90.f + 45.f : std::ceil((start - 45.f) / 90.f) * 90.f + 45.f;
  if (next == start) next += dir * 90.f;
  while (std::fabs(next - start) < sweep) {
    fan.push_back(border(next));
    next += dir * 90.f;
  }
  fan.push_back(border(start + dir * sweep));
  UiPolygon(s, fan, color);
}

void Renderer::Impl::EmitTextRun(std::string_view text, const Rect& box, Vector2 align, float em, bool useBold,
                                 const Vector4& color, float outline, bool wrap) {
  if (text.empty() || em <= 0.5f || color.a <= 0.002f) return;
  const Font& f = useBold ? bold : regular;
  const float k = em / f.emSize();
  f.Wrap(text, em, wrap && box.width > 0 ? box.width : 1e9f, lines);
  const float lineH = f.lineHeight() * k;
  const float blockH = lineH * static_cast<float>(lines.size()) - f.lineHeight() * k + (f.ascent() - f.descent()) * k;
  const float blockTop = box.yMax() - (box.height - blockH) * (1 - align.y);
  UiVertexSource s;
  s.mode = useBold ? kUiTextBold : kUiText;
  s.extra = {static_cast<float>(s.mode), outline, 0, 0};
  for (size_t li = 0; li < lines.size(); ++li) {
    const TextLine& line = lines[li];
    float x = box.x + (box.width - line.width) * align.x;
    const float baseline = blockTop - f.ascent() * k - lineH * static_cast<float>(li);
    uint32_t prev = 0;
    for (size_t i = line.begin; i < line.end;) {
      const uint32_t cp = NextCodepoint(text, i);
      if (prev) x += f.Kerning(prev, cp) * k;
      prev = cp;
      const Glyph& g = f.Find(cp);
      if (g.x1 > g.x0) {
        s.full = Rect::MinMax({x + g.x0 * k, baseline + g.y0 * k}, {x + g.x1 * k, baseline + g.y1 * k});
        s.u0 = g.u0;
        s.u1 = g.u1;
        s.v0 = g.v0;
        s.v1 = g.v1;
        UiRect(s, s.full, color);
      }
      x += g.advance * k;
    }
  }
}

void Renderer::Impl::EmitText(const engine::Text& t) {
  const Rect r = t.screenRect();
  const float ppu = t.rectTransform() ? t.rectTransform()->pixelsPerUnit().y : 1.f;
  EmitTextRun(t.text, r, engine::AlignmentPoint(t.alignment), t.fontSize * ppu, t.bold, t.EffectiveColor(), 0, true);
}

void Renderer::Impl::EmitWorldLabels(engine::Engine& e, const engine::Camera& cam) {
  labels.clear();
  e.FindObjectsOfType(labels);
  const float tanHalf = std::tan(cam.fieldOfView * engine::kDeg2Rad * 0.5f);
  const float sx = static_cast<float>(width) / static_cast<float>(engine::Screen::width());
  const float sy = static_cast<float>(height) / static_cast<float>(engine::Screen::height());
  // Labels never cover each other: the nearer keeps its place, the farther moves up (DeclutterLabels).
  placedLabels.clear();
  for (engine::WorldLabel* l : labels) {
    if (!l->isActiveAndEnabled() || l->text.empty()) continue;
    const Vector3 sp = cam.WorldToScreenPoint(l->worldPosition());
    if (sp.z <= cam.nearClipPlane) continue;
    const float lineH = l->size / (2 * sp.z * tanHalf) * static_cast<float>(height);
    const Font& f = l->bold ? bold : regular;
    const float em = lineH * f.emSize() / f.lineHeight();
    f.Wrap(l->text, em, 1e9f, lines);
    float w = 0;
    for (const TextLine& line : lines) w = std::max(w, line.width);
    placedLabels.push_back({l, {sp.x * sx, sp.y * sy, sp.z}, em, w, lineH * static_cast<float>(std::max<size_t>(1, lines.size())),
                            placedLabels.size()});
  }
  // What a keep-out holds (the cars on the worker's back, a pile) shows through no label behind it.
  keepOuts.clear();
  e.FindObjectsOfType(keepOuts);
  engine::LabelBox outline;
  for (engine::LabelKeepOut* k : keepOuts)
    if (k->isActiveAndEnabled() && engine::KeepOutOnScreen(*k, viewProj, static_cast<float>(width), static_cast<float>(height), outline))
      placedLabels.push_back({nullptr, {outline.centre.x, outline.centre.y, outline.depth}, 0, outline.size.x, outline.size.y,
                              placedLabels.size()});
  // Banners over the world come before every label: nearer than anything in it.
  screenKeepOuts.clear();
  e.FindObjectsOfType(screenKeepOuts);
  for (engine::LabelScreenKeepOut* k : screenKeepOuts)
    if (const auto* rt = k->isActiveAndEnabled() ? k->gameObject()->GetComponent<engine::RectTransform>() : nullptr) {
      const Rect r = rt->screenRect();
      placedLabels.push_back({nullptr, {r.center().x * sx, r.center().y * sy, -1.f}, 0, r.width * sx, r.height * sy, placedLabels.size()});
    }
  std::sort(placedLabels.begin(), placedLabels.end(), [](const PlacedLabel& a, const PlacedLabel& b) {
    return a.screen.z < b.screen.z || (a.screen.z == b.screen.z && a.order < b.order);
  });
  labelBoxes.clear();
  for (PlacedLabel& p : placedLabels) {
    if (!p.label) {
      labelBoxes.push_back({{p.screen.x, p.screen.y}, {p.width, p.height}, p.screen.z, true});
      continue;
    }
    // A label partly on screen is kept whole inside it, not cut at the edge.
    const float margin = p.height * 0.25f, half = p.width * 0.5f + margin;
    if (p.screen.x + half > 0 && p.screen.x - half < static_cast<float>(width) && half * 2 < static_cast<float>(width))
      p.screen.x = std::clamp(p.screen.x, half, static_cast<float>(width) - half);
    labelBoxes.push_back({{p.screen.x, p.screen.y}, {p.width, p.height}, p.screen.z});
  }
  engine::DeclutterLabels(labelBoxes);
  for (size_t i = 0; i < placedLabels.size(); ++i) {
    PlacedLabel& p = placedLabels[i];
    if (!p.label) continue;
    p.screen.y = labelBoxes[i].centre.y;
    const Rect box{p.screen.x, p.screen.y, 0, 0};
    EmitTextRun(p.label->text, box, {0.5f, 0.5f}, p.em, p.label->bold, p.label->color, Font::kFieldPerPixel * 2.5f, false);
  }
}

}  // namespace app
