#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/moved_transforms.h"

namespace engine {

// --- Handle registry -----------------------------------------------------------------------------------

namespace detail {
constinit HandleTable g_handles;
}  // namespace detail

namespace {
void GrowHandles(detail::HandleTable& t) {
  const uint32_t capacity = t.capacity ? t.capacity * 2 : 1024;
  auto* slots = new detail::HandleSlot[capacity];
  std::copy(t.slots, t.slots + t.size, slots);
  delete[] t.slots;
  t.slots = slots;
  t.capacity = capacity;
}
}  // namespace

Object::Object() {
  detail::HandleTable& t = detail::g_handles;
  uint32_t i = t.freeTop;
  if (i) {
    t.freeTop = t.slots[i].nextFree;
  } else {
    if (t.size == 0) {
      GrowHandles(t);
      t.size = 1;  // slot 0 is never handed out
    }
    if (t.size == t.capacity) GrowHandles(t);
    i = t.size++;
  }
  t.slots[i].ptr = this;
  handle_ = {i, t.slots[i].generation};
  ++t.live;
}

Object::~Object() {
  detail::HandleTable& t = detail::g_handles;
  detail::HandleSlot& s = t.slots[handle_.index];
  s.ptr = nullptr;
  ++s.generation;  // every Ref to this object now reads as empty
  s.nextFree = t.freeTop;
  t.freeTop = handle_.index;
  --t.live;
}

// --- Transform -----------------------------------------------------------------------------------------

// Stamps come from one process-wide counter, so a change to this transform or an ancestor, including a
// reparenting, puts a stamp on the chain larger than any before it.
namespace {
uint64_t g_transformStamp = 0;
}  // namespace

void Transform::Touch() {
  stamp_ = ++g_transformStamp;
  MarkVersionStale();
  NoteMoved();
}

void Transform::MarkVersionStale() {
  if (versionStale_) return;
  versionStale_ = true;
  for (Transform* c : children_) c->MarkVersionStale();
}

uint64_t Transform::RefreshVersion() const {
  uint64_t v = stamp_;
  if (parent_) v = std::max(v, parent_->version());
  version_ = v;
  versionStale_ = false;
  return v;
}

// Only watchers hear of a move below them: the walk goes down just the branches that hold one.
void Transform::NoteMoved() {
  NoteChanged();
  if (watchedBelow_ > (watchers_ ? 1u : 0u))
    for (Transform* c : children_)
      if (c->watchedBelow_) c->NoteMoved();
}

void Transform::AddWatchedBelow(int64_t delta) {
  for (Transform* t = this; t; t = t->parent_) t->watchedBelow_ = static_cast<uint32_t>(t->watchedBelow_ + delta);
}

void Transform::DetachForDestroy() {
  if (!parent_) return;
  stamp_ = std::max(stamp_, version());
  if (watchedBelow_) parent_->AddWatchedBelow(-static_cast<int64_t>(watchedBelow_));
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  parent_ = nullptr;
  // The pinned stamp stands for the chain it left, so nothing below reads another version.
}

void Transform::NoteChanged() {
  if (watch_ && !listed_) watch_->Add(*this);
}

// Writing the value a transform already holds is no change: nothing below it is stamped, so a
// character that stands still, or is turned to where it faces, costs its carried stack nothing.
void Transform::SetLocalPosition(const Vector3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
  // The stored rotation is normalised already; normalising it again may move its last bit.
  if (q == localRotation_) return;
  const Quaternion n = glm::normalize(q);
  if (n == localRotation_) return;
  localRotation_ = n;
  Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  Touch();
}

Vector3 Transform::position() const {
  Vector3 p = localPosition_;
  for (const Transform* t = parent_; t; t = t->parent_) p = t->localRotation_ * (t->localScale_ * p) + t->localPosition_;
  return p;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 r = p;
  for (const Transform* t = this; t; t = t->parent_) r = t->localRotation_ * (t->localScale_ * r) + t->localPosition_;
  return r;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return Vector3(worldToLocalMatrix() * Vector4(p, 1)); }

namespace {
// translate * rotate * scale, built directly: the rotation's columns scaled, the position last.
Matrix4 LocalMatrix(const Vector3& p, const Quaternion& q, const Vector3& s) {
  Matrix4 m = glm::mat4_cast(q);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vector4(p, 1);
  return m;
}
}  // namespace

// Kept per transform, so siblings share their parent's product and a still object costs a compare.
Matrix4 Transform::localToWorldMatrix() const {
  const uint64_t v = version();
  if (worldVersion_ != v) {
    world_ = LocalMatrix(localPosition_, localRotation_, localScale_);
    if (parent_) world_ = parent_->localToWorldMatrix() * world_;
    worldVersion_ = v;
  }
  return world_;
}

Matrix4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

void Transform::SetPosition(const Vector3& p) {
  if (!parent_) {
    SetLocalPosition(p);
    return;
  }
  SetLocalPosition(parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(const Quaternion& q) {
  if (!parent_) {
    SetLocalRotation(q);
    return;
  }
  SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

void Transform::Rotate(const Vector3& eulerDegrees) { SetLocalRotation(localRotation_ * Euler(eulerDegrees)); }

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
  Vector3 d = worldTarget - position();
  if (SqrMagnitude(d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  index = std::clamp(index, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + index, this);
  Touch();  // sibling order is draw order for UI
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0)); }

Transform* Transform::Find(std::string_view name) const {
  size_t slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner_->name() == head) {
      if (slash == std::string_view::npos) return c;
      if (Transform* t = c->Find(name.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || (parent && parent->IsChildOf(this))) return;
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    if (watchedBelow_) parent_->AddWatchedBelow(-static_cast<int64_t>(watchedBelow_));
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (watchedBelow_) parent_->AddWatchedBelow(watchedBelow_);
  }
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * wr);
      Vector3 ps = parent_->lossyScale();
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  Touch();
  // Children go with the parent they have when the frame ends, so moving an object in or out of a
  // destroyed subtree changes its fate.
  owner_->engine()->RefreshDestroying(owner_);
  owner_->RefreshActive();
}

// --- Component -----------------------------------------------------------------------------------------

Component::~Component() = default;

const std::string& Component::name() const { return owner_->name(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroying_; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->engine()->OnEnabledChanged(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->activeInHierarchy() || destroying_) return {};  // as platforms refuse inactive owners
  return owner_->engine()->routines().StartNow(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (owner_) owner_->engine()->routines().Stop(handle);
  handle = {};
}

void Component::StopAllRoutines() {
  if (owner_) owner_->engine()->routines().StopAllOwnedBy(this);
}

// --- GameObject ----------------------------------------------------------------------------------------

GameObject::GameObject(Engine* engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  engine_->OnAttached(raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void GameObject::RefreshActive() {
  bool parentActive = !transform_.parent_ || transform_.parent_->owner_->activeInHierarchy_;
  bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  if (now)
    engine_->ActivateSubtree(this);
  else
    engine_->DeactivateSubtree(this);
}

}  // namespace engine
