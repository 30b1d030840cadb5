#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/moved_transforms.h"

namespace engine {

// --- Handle registry -----------------------------------------------------------------------------------
namespace {
struct Slot {
  Object* ptr = nullptr;
  uint32_t generation = 1;
};
struct Registry {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
  std::vector<uint32_t> free;
  size_t live = 0;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

Object::Object() {
  Registry& r = Reg();
  uint32_t i;
  if (!r.free.empty()) {
    i = r.free.back();
    r.free.pop_back();
  } else {
    i = static_cast<uint32_t>(r.slots.size());
    r.slots.emplace_back();
  }
  r.slots[i].ptr = this;
  handle_ = {i, r.slots[i].generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = Reg();
  Slot& s = r.slots[handle_.index];
  s.ptr = nullptr;
  ++s.generation;  // every Ref to this object now reads as empty
  r.free.push_back(handle_.index);
  --r.live;
}

Object* Object::Resolve(Handle h) {
  const Registry& r = Reg();
  if (h.index >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[h.index];
  return s.generation == h.generation ? s.ptr : nullptr;
}

size_t Object::LiveCount() { return Reg().live; }

// --- Transform -----------------------------------------------------------------------------------------

// Stamps come from one process-wide counter and a change stamps the whole subtree below it, so any
// change to this transform or an ancestor, including a reparenting, yields a larger version. Pushing
// down on a write keeps version() O(1): it is read for every renderer and body in every frame, far
// more often than transforms with many descendants move.
namespace {
uint64_t g_transformStamp = 0;
}

void Transform::Touch() { Stamp(++g_transformStamp); }

void Transform::Stamp(uint64_t stamp) {
  version_ = stamp;
  NoteChanged();
  for (Transform* c : children_) c->Stamp(stamp);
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
  if (worldVersion_ != version_) {
    world_ = LocalMatrix(localPosition_, localRotation_, localScale_);
    if (parent_) world_ = parent_->localToWorldMatrix() * world_;
    worldVersion_ = version_;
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
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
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
