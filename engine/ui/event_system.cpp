#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {
// One Engine's event systems, newest last.
struct LiveEventSystems {
  explicit LiveEventSystems(Engine&) {}
  std::vector<EventSystem*> list;
};

template <class I>
bool HasHandler(const GameObject* go) {
  for (const auto& c : go->components())
    if (TypeCast<const I>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// Nearest object, from go upward, with a live component implementing I.
template <class I>
GameObject* FindHandler(GameObject* go) {
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (HasHandler<I>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Raw object pointers stay valid through the input phase: destruction waits for the end of the frame.
template <class I, class F>
void Send(GameObject* go, F&& call) {
  if (!go) return;
  // Index loop: a handler may add components to its own object.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (I* h = TypeCast<I>(c)) call(*h);
  }
}
}  // namespace

// Every object under each root canvas in walk order (back to front) with the components a hit test
// reads, built again whenever the Engine's structure stamp moves. Only the shape is kept: activity,
// rectangles, alpha and flags are written freely by game code, so each test reads them live and
// answers exactly as a walk of the tree does, without casting every component of every object.
struct EventSystem::HitList {
  struct Node {
    GameObject* go;
    const RectTransform* rect;  // null: the parent's frame passes on; always null on a canvas root
    uint32_t parent;            // node index; unused on a canvas root
    uint32_t end;               // one past the last node of this subtree
    uint32_t groups, groupsEnd;      // in groups; a root's include the groups above its canvas
    uint32_t graphics, graphicsEnd;  // in graphics
  };
  uint64_t stamp = UINT64_MAX;       // Engine::structure() as of the build; a new list matches none
  std::vector<Canvas*> roots;        // enable order
  static constexpr uint32_t kNoNode = UINT32_MAX;
  std::vector<uint32_t> rootNodes;   // by roots index; kNoNode for a canvas inactive at the build
  std::vector<Node> nodes;
  std::vector<const CanvasGroup*> groups;
  std::vector<const Graphic*> graphics;
  std::vector<ui_detail::WalkState> states;  // by node, as far as the current test went

  void Refresh(const Engine& engine) {
    const uint64_t now = engine.structure();
    if (now == stamp) return;
    stamp = now;
    Canvas::CollectRoots(roots, &engine);
    rootNodes.clear();
    nodes.clear();
    groups.clear();
    graphics.clear();
    for (Canvas* c : roots) {
      const auto at = static_cast<uint32_t>(nodes.size());
      Add(c->gameObject(), 0, true);
      rootNodes.push_back(nodes.size() > at ? at : kNoNode);
    }
    states.resize(nodes.size());
  }

  void AddGroups(const GameObject* go) {
    for (const auto& c : go->components())
      if (auto* g = TypeCast<const CanvasGroup>(c.get())) groups.push_back(g);
  }

  // Inactive subtrees are left out: switching one on moves the stamp. Objects queued for destruction
  // are kept (queuing does not move it) and skipped by each test.
  void Add(GameObject* go, uint32_t parent, bool root) {
    if (!go->activeInHierarchy()) return;
    const auto at = static_cast<uint32_t>(nodes.size());
    // Filled in place (a node put together aside and copied in costs a stall on every store): the
    // reference holds until the children are added.
    Node& n = nodes.emplace_back();
    n.go = go;
    n.parent = parent;
    n.groups = static_cast<uint32_t>(groups.size());
    n.graphics = static_cast<uint32_t>(graphics.size());
    // One pass: a component is at most one of the three. The rectangle is the first one not queued
    // for destruction, as GetComponent finds it; a canvas root's own is not used.
    for (const auto& c : go->components()) {
      if (auto* rt = TypeCast<const RectTransform>(c.get())) {
        if (!n.rect && !root && !c->isDestroying()) n.rect = rt;
      } else if (auto* g = TypeCast<const CanvasGroup>(c.get())) {
        groups.push_back(g);
      } else if (auto* gr = TypeCast<const Graphic>(c.get())) {
        graphics.push_back(gr);
      }
    }
    // After the root's own, in the order the walk applies them, so alpha multiplies out to the same bits.
    if (root)
      for (const Transform* t = go->transform().parent(); t; t = t->parent()) AddGroups(t->gameObject());
    n.groupsEnd = static_cast<uint32_t>(groups.size());
    n.graphicsEnd = static_cast<uint32_t>(graphics.size());
    for (const Transform* child : go->transform().children()) Add(child->gameObject(), at, false);
    nodes[at].end = static_cast<uint32_t>(nodes.size());
  }

  // Whether a node's object is walked; its subtree is skipped when not.
  bool Live(const Node& n) const { return n.go->activeInHierarchy() && !n.go->isDestroying(); }

  bool HasTarget(const Node& n) const {
    for (uint32_t g = n.graphics; g < n.graphicsEnd; ++g)
      if (graphics[g]->raycastTarget && graphics[g]->isActiveAndEnabled()) return true;
    return false;
  }

  // The topmost raycast target of one canvas at p: the same answer as a WalkCanvas over it.
  GameObject* Raycast(const Canvas& canvas, uint32_t root, Vector2 p) {
    GameObject* top = nullptr;
    for (uint32_t i = root, end = nodes[root].end; i < end;) {
      const Node& n = nodes[i];
      if (!Live(n)) {
        i = n.end;
        continue;
      }
      // A leaf without a target can hit nothing, and its frame is needed by no child: most leaves
      // are labels and icons, so this skips most of the layout arithmetic.
      const bool leaf = n.end == i + 1;
      if (leaf && !HasTarget(n)) {
        ++i;
        continue;
      }
      ui_detail::WalkState& s = states[i];
      if (i == root) {
        s = {};
        s.frame = ui_detail::CanvasFrame(canvas);
      } else {
        s = states[n.parent];
        if (n.rect) s.frame = ui_detail::ChildFrame(s.frame, *n.rect);
      }
      for (uint32_t g = n.groups; g < n.groupsEnd; ++g) ui_detail::ApplyGroup(*groups[g], s);
      if (!s.blocksRaycasts || s.alpha <= 0) {
        i = n.end;
        continue;
      }
      // The rectangle test first: it is a few compares, and most of the canvas is away from the pointer.
      // Later in the walk is drawn later, so the last one found is on top.
      if (s.frame.screen().Contains(p) && (leaf || HasTarget(n))) top = n.go;
      ++i;
    }
    return top;
  }

  GameObject* FindByName(uint32_t root, std::string_view name) const {
    for (uint32_t i = root, end = nodes[root].end; i < end;) {
      const Node& n = nodes[i];
      if (!Live(n)) {
        i = n.end;
      } else {
        if (n.go->name() == name) return n.go;
        ++i;
      }
    }
    return nullptr;
  }

  // Calls f(canvas, its root node) from the top canvas down until f returns something.
  template <class F>
  GameObject* FromTheTop(std::vector<Canvas*>& sorted, F&& f) {
    Canvas::SortActive(roots, sorted);
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
      const auto k = static_cast<size_t>(std::find(roots.begin(), roots.end(), *it) - roots.begin());
      if (rootNodes[k] == kNoNode) continue;  // not reached: switching it on moved the stamp
      if (GameObject* found = f(**it, rootNodes[k])) return found;
    }
    return nullptr;
  }
};

EventSystem::EventSystem(Engine& engine) : engine_(&engine), hitList_(std::make_unique<HitList>()) {
  hovered_.reserve(16);
  chain_.reserve(16);
  canvases_.reserve(8);
  engine.AddSystem(this);
  engine.Module<LiveEventSystems>().list.push_back(this);
}

EventSystem::~EventSystem() {
  engine_->RemoveSystem(this);
  if (auto* live = engine_->FindModule<LiveEventSystems>()) std::erase(live->list, this);
}

EventSystem* EventSystem::current() {
  const Engine* engine = Engine::TryCurrent();
  const LiveEventSystems* live = engine ? engine->FindModule<LiveEventSystems>() : nullptr;
  return live && !live->list.empty() ? live->list.back() : nullptr;
}

GameObject* EventSystem::Raycast(Vector2 p) const {
  HitList& list = *hitList_;
  list.Refresh(*engine_);
  return list.FromTheTop(canvases_, [&list, p](const Canvas& c, uint32_t root) { return list.Raycast(c, root, p); });
}

GameObject* EventSystem::FindActiveByName(std::string_view name) const {
  HitList& list = *hitList_;
  list.Refresh(*engine_);
  return list.FromTheTop(canvases_, [&list, name](const Canvas&, uint32_t root) { return list.FindByName(root, name); });
}

std::optional<Vector2> EventSystem::ScreenCenterOf(const GameObject* go) {
  if (!go || !go->GetComponent<RectTransform>()) return std::nullopt;
  return ui_detail::FrameOf(go).screen().center();
}

const PointerEventData& EventSystem::Data() {
  data_.pressPosition = pressPosition_;
  data_.pointerCurrentRaycast = hit_.get();
  data_.pointerPress = press_.get();
  data_.pointerDrag = drag_.get();
  data_.dragging = dragging_;
  data_.eligibleForClick = eligibleForClick_;
  return data_;
}

void EventSystem::OnInput() {
  const Input& in = Input::Instance();
  const bool down = in.GetPointerDown(), held = in.GetPointer(), up = in.GetPointerUp();
  if (!held && !up) captured_ = false;
  data_.position = in.pointerPosition();
  data_.delta = in.pointerDelta();
  // A pointer that rests where the last test found it keeps that answer: most frames nobody touches
  // the screen, and walking every canvas for them found the same thing each time.
  const bool idle = !down && !held && !up;
  GameObject* hitNow = nullptr;
  if (idle && tested_ && data_.position == testedAt_) {
    hitNow = hit_.get();
  } else {
    hitNow = Raycast(data_.position);
    hit_ = hitNow;
    overUI_ = hitNow != nullptr;
    tested_ = true;
    testedAt_ = data_.position;
  }

  if (down) {
    captured_ = overUI_;
    UpdateHover(hitNow);
    Press(hitNow);
  } else if (held) {
    UpdateHover(hitNow);
    Move();
  } else if (up) {
    Move();
    Release(hitNow);
    UpdateHover(hoverOnlyWhilePressed ? nullptr : hitNow);
  } else {
    UpdateHover(hoverOnlyWhilePressed ? nullptr : hitNow);
  }
}

void EventSystem::UpdateHover(GameObject* hitNow) {
  chain_.clear();
  for (Transform* t = hitNow ? &hitNow->transform() : nullptr; t; t = t->parent()) chain_.push_back(t->gameObject());
  auto wasHovered = [this](const GameObject* go) {
    for (const auto& r : hovered_)
      if (r.get() == go) return true;
    return false;
  };
  // Exits first, leaf upward: moving between siblings leaves one before entering the other, and the
  // shared parent sees neither.
  for (const auto& r : hovered_)
    if (GameObject* go = r.get(); go && std::find(chain_.begin(), chain_.end(), go) == chain_.end())
      Send<IPointerExitHandler>(go, [this](IPointerExitHandler& h) { h.OnPointerExit(Data()); });
  for (GameObject* go : chain_)
    if (!wasHovered(go)) Send<IPointerEnterHandler>(go, [this](IPointerEnterHandler& h) { h.OnPointerEnter(Data()); });
  hovered_.clear();
  for (GameObject* go : chain_) hovered_.emplace_back(go);
}

void EventSystem::Press(GameObject* hitNow) {
  pressPosition_ = data_.position;
  dragging_ = false;
  eligibleForClick_ = true;
  // Without a down handler, the click handler is the press target, so a click-only component still
  // gets its click.
  GameObject* target = FindHandler<IPointerDownHandler>(hitNow);
  press_ = target ? target : FindHandler<IPointerClickHandler>(hitNow);
  drag_ = FindHandler<IDragHandler>(hitNow);
  Send<IPointerDownHandler>(target, [this](IPointerDownHandler& h) { h.OnPointerDown(Data()); });
}

void EventSystem::Move() {
  GameObject* drag = drag_.get();
  if (!drag) return;
  if (!dragging_) {
    if (glm::distance(data_.position, pressPosition_) < dragThreshold) return;
    dragging_ = true;
    // Dragging something else (a list under a button) cancels the press, so lifting the finger after a
    // scroll never clicks what it started on.
    if (GameObject* press = press_.get(); press && press != drag) {
      Send<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(Data()); });
      press_.Reset();
      eligibleForClick_ = false;
    }
    Send<IBeginDragHandler>(drag, [this](IBeginDragHandler& h) { h.OnBeginDrag(Data()); });
  }
  if (data_.delta.x != 0 || data_.delta.y != 0)
    Send<IDragHandler>(drag, [this](IDragHandler& h) { h.OnDrag(Data()); });
}

void EventSystem::Release(GameObject* hitNow) {
  // Decided before any up handler runs, from what is under the pointer at the release.
  GameObject* clickTarget = FindHandler<IPointerClickHandler>(hitNow);
  Send<IPointerUpHandler>(press_.get(), [this](IPointerUpHandler& h) { h.OnPointerUp(Data()); });
  GameObject* press = press_.get();
  if (press && eligibleForClick_ && press == clickTarget)
    Send<IPointerClickHandler>(press, [this](IPointerClickHandler& h) { h.OnPointerClick(Data()); });
  if (dragging_)
    Send<IEndDragHandler>(drag_.get(), [this](IEndDragHandler& h) { h.OnEndDrag(Data()); });
  press_.Reset();
  drag_.Reset();
  dragging_ = false;
  eligibleForClick_ = false;
}

}  // namespace engine
