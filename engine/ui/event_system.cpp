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

EventSystem::EventSystem(Engine& engine) : engine_(&engine) {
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
  Canvas::CollectActive(canvases_, engine_);
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    GameObject* top = nullptr;
    auto visit = [&top, p](GameObject* go, const ui_detail::WalkState& s) {
      if (!s.blocksRaycasts || s.alpha <= 0) return false;
      // The rectangle test first: it is a few compares, while looking for a graphic casts every
      // component, and most of the canvas is away from the pointer.
      if (!s.frame.screen().Contains(p)) return true;
      for (const auto& c : go->components()) {
        auto* g = TypeCast<const Graphic>(c.get());
        if (g && g->raycastTarget && g->isActiveAndEnabled()) {
          top = go;  // later in the walk is drawn later, so the last one found is on top
          break;
        }
      }
      return true;
    };
    ui_detail::WalkCanvas(**it, visit);
    if (top) return top;
  }
  return nullptr;
}

GameObject* EventSystem::FindActiveByName(std::string_view name) const {
  Canvas::CollectActive(canvases_, engine_);
  for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it) {
    GameObject* found = nullptr;
    auto visit = [&found, name](GameObject* go, const ui_detail::WalkState&) {
      if (!found && go->name() == name) found = go;
      return !found;
    };
    ui_detail::WalkCanvas(**it, visit);
    if (found) return found;
  }
  return nullptr;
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
