/*
 * Ties subscriptions to scene objects and components. AddTo finds or adds a holder component on
 * the object, which keeps object-bound subscriptions in a set and component-bound ones in a list
 * beside a reference to their component. The holder ends them all when it is destroyed, while
 * ReactiveSystem's sweep ends those whose component went alone. Once ended, the holder disposes at
 * once whatever is added.
 */
#include "engine/reactive/disposable.h"

#include <algorithm>

#include "engine/reactive/frame_streams.h"

namespace engine {

Disposable Disposable::Create(std::function<void()> action) {
  if (!action) return {};
  auto owned = std::make_shared<std::function<void()>>(std::move(action));
  Disposable d(
      [](void* fn, uint64_t) {
        auto* f = static_cast<std::function<void()>*>(fn);
        std::function<void()> run = std::move(*f);
        *f = nullptr;
        run();
      },
      std::weak_ptr<void>(owned), 0);
  // Dispose reaches the action through a weak pointer, which would expire when Create returns if
  // this owner were not set.
  d.owned_ = std::move(owned);
  return d;
}

void Disposable::AddTo(Component* owner) && { engine::AddTo(std::move(*this), owner); }
void Disposable::AddTo(GameObject* owner) && { engine::AddTo(std::move(*this), owner); }
void Disposable::AddTo(CompositeDisposable& set) && { set.Add(std::move(*this)); }

// --- DisposeOnDestroy ----------------------------------------------------------------------------------

DisposeOnDestroy* DisposeOnDestroy::Find(const GameObject* go) {
  // Also finds one already being destroyed, so an object never gets a second holder.
  for (auto& c : go->components())
    if (auto* h = TypeCast<DisposeOnDestroy>(c.get())) return h;
  return nullptr;
}

// OnDestroy runs only for components that were awoken; an object destroyed before it ever became active
// ends its subscriptions when this holder is freed instead.
DisposeOnDestroy::~DisposeOnDestroy() { DisposeAll(); }
void DisposeOnDestroy::OnDestroy() { DisposeAll(); }

void DisposeOnDestroy::DisposeAll() {
  // Set before any teardown runs, so a subscription added from one is ended in Add rather than
  // stored. A second call, from the destructor after OnDestroy, finds nothing left.
  ended_ = true;
  objectBound_.Dispose();
  std::vector<Bound> bound = std::move(componentBound_);
  componentBound_.clear();
  for (Bound& b : bound) b.d.Dispose();
}

void DisposeOnDestroy::Add(Disposable d) {
  if (ended_)
    d.Dispose();
  else
    objectBound_.Add(std::move(d));
}

void DisposeOnDestroy::Add(Disposable d, Component* boundTo) {
  if (ended_) {
    d.Dispose();
    return;
  }
  componentBound_.push_back(Bound{Ref<Component>(boundTo), std::move(d)});
  // One place in the sweep list is enough. A holder already there asks for a recheck, because the
  // sweep otherwise skips frames in which no component was destroyed alone.
  if (!listed_) {
    listed_ = true;
    ReactiveSystem::Get().Watch(this);
  } else {
    ReactiveSystem::Get().Recheck();
  }
}

size_t DisposeOnDestroy::Count() const { return objectBound_.Count() + componentBound_.size(); }

bool DisposeOnDestroy::SweepComponents(std::vector<Component*>& scratch) {
  if (componentBound_.empty() || ended_) {
    listed_ = false;
    return false;
  }
  // The live components of this object: ones pending destruction are left out.
  scratch.clear();
  gameObject()->GetComponents<Component>(scratch);
  for (size_t i = 0; i < componentBound_.size();) {
    Component* c = componentBound_[i].owner.get();
    // Both tests matter: a component pending destruction may still resolve through its Ref but is
    // absent from scratch.
    if (c && std::find(scratch.begin(), scratch.end(), c) != scratch.end()) {
      ++i;
      continue;
    }
    // Taken out and erased before disposing, so teardown code finds the list consistent. i stays
    // put, as the next entry has moved into its place.
    Disposable d = std::move(componentBound_[i].d);
    componentBound_.erase(componentBound_.begin() + static_cast<std::ptrdiff_t>(i));
    d.Dispose();  // may add to this holder again; the index walk copes
  }
  listed_ = !componentBound_.empty();
  return listed_;
}

// --- AddTo ---------------------------------------------------------------------------------------------

namespace {
DisposeOnDestroy* HolderOf(GameObject* go) {
  if (DisposeOnDestroy* h = DisposeOnDestroy::Find(go)) return h;
  return go->AddComponent<DisposeOnDestroy>();
}
}  // namespace

void AddTo(Disposable d, GameObject* owner) {
  if (!owner) {
    d.Dispose();
    return;
  }
  HolderOf(owner)->Add(std::move(d));
}

void AddTo(Disposable d, Component* owner) {
  if (!owner || !owner->gameObject()) {
    d.Dispose();
    return;
  }
  // A subscription bound to the holder itself is kept as object-bound, so the sweep need not track
  // it.
  if (auto* h = dynamic_cast<DisposeOnDestroy*>(owner)) {
    h->Add(std::move(d));
    return;
  }
  HolderOf(owner->gameObject())->Add(std::move(d), owner);
}

}  // namespace engine
