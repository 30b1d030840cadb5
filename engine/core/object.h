#pragma once
// Scene objects, their transforms and components, and the weak handles that refer to them.
//
// Ownership: the Engine owns every GameObject; a GameObject owns its components; the hierarchy is kept
// by raw pointers that the Engine keeps consistent. Anything held across frames by other code is a Ref,
// which reads as empty once its target is destroyed (slot + generation, O(1) check).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/type_cast.h"

namespace engine {

class Engine;
class GameObject;
class Component;
class Transform;
class Collider;
class Scene;
class MovedTransforms;

// --- Handles ---------------------------------------------------------------------------------------

struct Handle {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  bool operator==(const Handle&) const = default;
};

class Object;

namespace detail {
// The process-wide table behind every handle. Plain data with a constant initialiser, so reading it
// needs no guard of a first use (every Ref read goes through here), and never freed, so objects that
// statics destroy at exit still find it.
struct HandleSlot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
  uint32_t nextFree = 0;  // while free: the slot freed before it (0: none)
};
struct HandleTable {
  HandleSlot* slots = nullptr;
  uint32_t size = 0;  // slot 0 stays empty once the table exists
  uint32_t capacity = 0;
  uint32_t freeTop = 0;  // the slot freed last, reused first (0: none)
  size_t live = 0;
};
extern constinit HandleTable g_handles;
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Handle handle() const { return handle_; }

  static Object* Resolve(Handle h) {
    const detail::HandleTable& t = detail::g_handles;
    if (h.index >= t.size) return nullptr;
    const detail::HandleSlot& s = t.slots[h.index];
    return s.generation == h.generation ? s.ptr : nullptr;
  }
  static size_t LiveCount() { return detail::g_handles.live; }  // for tests of slot reuse

 private:
  Handle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) h_ = static_cast<const Object*>(p)->handle();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return h_.index ? static_cast<T*>(Object::Resolve(h_)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return h_ == o.h_; }
  bool operator==(const T* p) const { return get() == p; }
  void Reset() { h_ = {}; }
  Handle handle() const { return h_; }

 private:
  Handle h_;
};

// --- Transform -------------------------------------------------------------------------------------

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  // worldPositionStays keeps the world pose, as the platforms' default does.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Transform* GetChild(size_t i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  Transform* Find(std::string_view name) const;  // direct child by name, or path "a/b"
  Transform* root();
  bool IsChildOf(const Transform* other) const;

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 forward() const { return rotation() * Vec3::forward; }
  Vector3 right() const { return rotation() * Vec3::right; }
  Vector3 up() const { return rotation() * Vec3::up; }
  void SetForward(const Vector3& f) { SetRotation(LookRotation(f)); }

  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
  void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const Vector3& eulerDegrees);  // in local space
  void LookAt(const Vector3& worldTarget, const Vector3& up = Vec3::up);

  // Larger after every change of this transform or an ancestor, a reparenting included, and the same
  // while nothing on the chain changes; lets viewers skip work when nothing moved.
  uint64_t version() const { return versionStale_ ? RefreshVersion() : version_; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class MovedTransforms;
  void Touch();
  uint64_t RefreshVersion() const;
  // Marks the version of this subtree as to be worked out again.
  void MarkVersionStale();
  // Lists this transform and every watched one below it as changed.
  void NoteMoved();
  // Lists a watched transform as changed without a new version (its layer, its object's fate).
  void NoteChanged();
  // Counts watched transforms at and below this one on every ancestor's tally, by delta.
  void AddWatchedBelow(int64_t delta);
  // Unhooks a subtree that is being freed from its parent, keeping its version from going back.
  void DetachForDestroy();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  // A change stamps only the transform itself; the version is the largest stamp on the chain up to the
  // root, worked out when read and kept until a change on the chain marks it stale. Marking stops at a
  // transform already stale (everything below one is stale too), so a character that moves every frame
  // with a tall carried stack nobody reads pays for its direct children, not for the whole stack.
  uint64_t stamp_ = 0;
  mutable uint64_t version_ = 0;
  MovedTransforms* watch_ = nullptr;  // the list a change goes to, while watched
  uint32_t watchedBelow_ = 0;         // watched transforms in this subtree, this one included
  uint16_t watchers_ = 0;
  mutable bool versionStale_ = true;  // a stale transform's parent may be fresh, never the reverse
  bool listed_ = false;               // in watch_'s list and not yet read
  // localToWorldMatrix as of version worldVersion_; any change above or here restamps version_.
  mutable Matrix4 world_{1};
  mutable uint64_t worldVersion_ = UINT64_MAX;
};

// --- Components ------------------------------------------------------------------------------------

// Which per-frame callbacks a component overrides, found at compile time so the Engine only calls those.
enum ComponentCallbacks : uint8_t {
  kCallsUpdate = 1,
  kCallsFixedUpdate = 2,
  kCallsLateUpdate = 4,
};

class RoutineHandle;
class Routine;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Queued for destruction, on its own or with its object; still readable until the frame ends.
  bool isDestroying() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Routines owned by this component: the first step runs at once; they stop when the object is
  // deactivated or the component destroyed (disabling the component alone does not stop them).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Lifecycle, in the Engine's frame order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics: the other collider may belong to an object already queued for destruction.
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}
  virtual void OnCollisionEnter(Collider* /*other*/) {}
  // The app went to the background (true) or came back.
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool destroying_ = false;
  bool destroyCalled_ = false;  // OnDestroy ran; a component may be destroyed alone and with its object
  uint8_t callbacks_ = 0;
  bool running_ = false;  // in the Engine's walks of the callbacks it overrides: started, enabled, active
  uint32_t routineCount_ = 0;                                     // live routines owned by this component
  uint64_t serial_ = 0;                                           // attach order, for the Engine's index
};

// --- GameObject ------------------------------------------------------------------------------------

class GameObject final : public Object {
 public:
  GameObject(Engine* engine, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int layer() const { return layer_; }
  void SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    transform_.NoteChanged();
  }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool isDestroying() const { return destroying_; }
  Scene* scene() const { return scene_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    raw->callbacks_ = CallbacksOf<T>();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = TypeCast<T>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = TypeCast<T>(c.get()); t && !c->destroying_) out.push_back(t);
  }
  // Depth-first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* ch : transform_.children())
      ch->gameObject()->template GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->template GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Engine* engine() const { return engine_; }

 private:
  friend class Engine;
  friend class Transform;
  template <class T>
  static constexpr uint8_t CallbacksOf() {
    uint8_t f = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) f |= kCallsUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) f |= kCallsFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) f |= kCallsLateUpdate;
    return f;
  }
  void Attach(std::unique_ptr<Component> c);
  void RefreshActive();  // recompute activeInHierarchy for this subtree, running enable/disable callbacks

  Engine* engine_;
  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // becomes true once the Engine has placed it
  bool destroying_ = false;       // queued itself, or under an object that is (see destroyQueued_)
  bool destroyQueued_ = false;    // Destroy was called on this object; its subtree goes with it
  bool dontDestroyOnLoad_ = false;
  bool building_ = false;  // created inside a prefab/scene build that has not finished
  Scene* scene_ = nullptr;
  size_t objectIndex_ = 0;  // position in the Engine's object list
  uint64_t serial_ = 0;     // creation order, for the Engine's component index
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// A stored reference to a transform: empty once its object is destroyed.
class TransformRef {
 public:
  TransformRef() = default;
  TransformRef(std::nullptr_t) {}
  TransformRef(Transform* t) : go_(t ? t->gameObject() : nullptr) {}
  Transform* get() const {
    GameObject* go = go_.get();
    return go ? &go->transform() : nullptr;
  }
  Transform* operator->() const { return get(); }
  explicit operator bool() const { return go_.get() != nullptr; }

 private:
  Ref<GameObject> go_;
};

inline Transform& Component::transform() const { return owner_->transform(); }
inline bool Component::isDestroying() const { return destroying_ || (owner_ && owner_->isDestroying()); }

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace engine
