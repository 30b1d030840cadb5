#pragma once
// Subscription ownership. A Disposable owns one subscription and ends it when disposed or destroyed;
// a CompositeDisposable owns a set; AddTo ties one to the lifetime of a scene object.
//
// A Disposable refers to what it disposes weakly, so it may outlive its source (a subject, the broker,
// the frame streams of an Engine that has gone) and disposing it then does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class CompositeDisposable;

class [[nodiscard]] Disposable {
 public:
  using DisposeFn = void (*)(void* target, uint64_t id);

  Disposable() = default;
  Disposable(DisposeFn fn, std::weak_ptr<void> target, uint64_t id)
      : fn_(fn), target_(std::move(target)), id_(id) {}
  // Runs `action` once, on the first Dispose.
  static Disposable Create(std::function<void()> action);

  Disposable(Disposable&& o) noexcept
      : fn_(std::exchange(o.fn_, nullptr)),
        target_(std::move(o.target_)),
        id_(o.id_),
        owned_(std::move(o.owned_)) {}
  Disposable& operator=(Disposable&& o) noexcept {
    if (this != &o) {
      Dispose();
      fn_ = std::exchange(o.fn_, nullptr);
      target_ = std::move(o.target_);
      id_ = o.id_;
      owned_ = std::move(o.owned_);
    }
    return *this;
  }
  Disposable(const Disposable&) = delete;
  Disposable& operator=(const Disposable&) = delete;
  ~Disposable() { Dispose(); }

  void Dispose() {
    if (!fn_) return;
    // Leave this owner empty before running any code: disposing may free whatever holds this owner.
    DisposeFn fn = std::exchange(fn_, nullptr);
    std::shared_ptr<void> target = target_.lock();
    target_.reset();
    std::shared_ptr<void> owned = std::move(owned_);
    if (target) fn(target.get(), id_);
  }
  // True once disposed, and for an owner that never held a subscription.
  bool IsDisposed() const { return fn_ == nullptr; }

  // Fluent forms of the free AddTo functions: `stream.Subscribe(...).AddTo(this);`
  void AddTo(Component* owner) &&;
  void AddTo(GameObject* owner) &&;
  void AddTo(CompositeDisposable& set) &&;

 private:
  DisposeFn fn_ = nullptr;
  std::weak_ptr<void> target_;
  uint64_t id_ = 0;
  std::shared_ptr<void> owned_;  // only for Create: the action lives as long as this owner
};

// A set of subscriptions that ends together. Clear ends the current ones and stays usable; Dispose ends
// them and every one added afterwards, at once.
class CompositeDisposable {
 public:
  CompositeDisposable() = default;
  CompositeDisposable(CompositeDisposable&&) = default;
  CompositeDisposable& operator=(CompositeDisposable&& o) noexcept {
    if (this != &o) {
      Dispose();
      items_ = std::move(o.items_);
      disposed_ = o.disposed_;
    }
    return *this;
  }
  ~CompositeDisposable() { DisposeItems(); }

  void Add(Disposable d) {
    if (disposed_)
      d.Dispose();
    else
      items_.push_back(std::move(d));
  }
  void Clear() { DisposeItems(); }
  void Dispose() {
    disposed_ = true;
    DisposeItems();
  }
  size_t Count() const { return items_.size(); }
  bool IsDisposed() const { return disposed_; }

 private:
  void DisposeItems() {
    // Taken out first: a subscription's teardown may add to, clear or even destroy this same set, so
    // nothing here touches a member once the first one runs. What teardown adds is kept (or, after
    // Dispose, ended by Add itself).
    std::vector<Disposable> items = std::move(items_);
    items_.clear();
    for (Disposable& d : items) d.Dispose();
  }
  std::vector<Disposable> items_;
  bool disposed_ = false;
};

// The subscription ends when `owner` is destroyed: at its OnDestroy when the object goes, also for
// objects that never became active. A null owner ends it at once.
void AddTo(Disposable d, GameObject* owner);
// Ends with the component: when its object is destroyed, as above; when the component alone is
// destroyed, before it is freed (checked after LateUpdate each frame, and again after the frame's
// destruction pass for components destroyed from inside it).
void AddTo(Disposable d, Component* owner);
inline void AddTo(Disposable d, CompositeDisposable& set) { set.Add(std::move(d)); }

// The hidden component AddTo puts on an object, once, when first needed.
class DisposeOnDestroy final : public Component {
 public:
  ~DisposeOnDestroy() override;
  void OnDestroy() override;

  void Add(Disposable d);
  void Add(Disposable d, Component* boundTo);
  // Subscriptions this object still holds, bound to the object or to one of its components.
  size_t Count() const;
  // Ends the subscriptions bound to components that are destroyed or about to be; true while some
  // component-bound ones remain.
  bool SweepComponents(std::vector<Component*>& scratch);

  static DisposeOnDestroy* Find(const GameObject* go);

 private:
  void DisposeAll();
  struct Bound {
    Ref<Component> owner;
    Disposable d;
  };
  CompositeDisposable objectBound_;
  std::vector<Bound> componentBound_;
  bool ended_ = false;
  bool listed_ = false;  // in the frame sweep's list
};

}  // namespace engine
