#pragma once
// The root of a UI tree and the opacity groups inside one.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Engine;
class Graphic;

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1080, 1920};
  // Scale with screen size: 0 matches the width, 1 the height. In between, the two scale factors blend
  // on a log2 scale, so a screen twice as wide and half as tall as the reference keeps scale 1 at 0.5.
  // 0.5 keeps portrait layouts usable across the phone aspects that spread around 9:16.
  float matchWidthOrHeight = 0.5f;
  // Canvases draw in ascending order; the higher one is on top and is hit first. Equal orders stack in
  // the order the canvases were enabled.
  int sortOrder = 0;

  // Screen size in pixels: Input's, unless set here (tests, offscreen captures).
  void SetScreenSize(int width, int height);
  void ClearScreenSize() { overrideSize_ = false; }
  Vector2 screenSize() const;
  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // Canvas units covered by the screen: screenSize() / scaleFactor().
  Vector2 size() const;

  // A Canvas under another Canvas is laid out as an ordinary element of the outer one and its
  // sortOrder is not used; only the topmost Canvas of a tree is a root.
  bool isRootCanvas() const;

  // Replaces out with the graphics of this canvas back to front (parents before children, siblings in
  // order), skipping inactive objects, disabled graphics and subtrees whose groups multiply to alpha 0.
  // The pointers hold until the next frame's destruction step.
  void CollectDrawList(std::vector<const Graphic*>& out) const;

  // Replaces out with the engine's enabled, active root canvases back to front (ascending sortOrder); the
  // current engine's when none is given.
  static void CollectActive(std::vector<Canvas*>& out, const Engine* engine = nullptr);
  // CollectActive in two steps, for a caller that keeps the first while the tree keeps its shape
  // (Engine::structure()): the enabled root canvases in enable order, whether active or queued for
  // destruction; then, of those, the active ones back to front, as of now.
  static void CollectRoots(std::vector<Canvas*>& out, const Engine* engine);
  static void SortActive(const std::vector<Canvas*>& roots, std::vector<Canvas*>& out);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool overrideSize_ = false;
  int overrideW_ = 0, overrideH_ = 0;
  // The scale as last worked out and what it was worked out from: every layout question asks for it,
  // and the screen and the reference change almost never.
  mutable float scale_ = 1;
  mutable Vector4 scaleKey_{-1, -1, -1, -1};  // screen width and height, reference width and height
  mutable float scaleMatch_ = -1;
};

// Opacity and interaction for a subtree. Groups multiply down the hierarchy: a child's effective alpha
// is the product of every enabled group on it and its ancestors; interactable and blocksRaycasts are
// off when any of those groups turns them off.
class CanvasGroup : public Component {
 public:
  float alpha = 1;             // clamped to 0..1 when read
  bool interactable = true;    // buttons and sliders below ignore the pointer when off
  bool blocksRaycasts = true;  // when off, the pointer passes through everything below

  static float EffectiveAlpha(const GameObject* go);
  static bool IsInteractable(const GameObject* go);
  static bool BlocksRaycasts(const GameObject* go);
};

// A root UI object with a Canvas and a RectTransform.
Canvas* CreateCanvas(Engine& engine, std::string name, int sortOrder = 0);

}  // namespace engine
