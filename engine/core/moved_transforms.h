#pragma once
// The watched transforms of one Engine that changed since their watcher last looked: moved (their own
// pose, an ancestor's, or their parent), put on another layer, or queued for destruction (the object,
// or one of its components). A viewer of many mostly still objects (the physics world) reads this list instead of asking
// every object each step.
//
// Listed by object handle, so an object destroyed before the list is read is left out (its slot may
// already hold another object; the generation tells them apart). An object is listed once until read.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class MovedTransforms {
 public:
  explicit MovedTransforms(Engine&) {}
  MovedTransforms(const MovedTransforms&) = delete;
  MovedTransforms& operator=(const MovedTransforms&) = delete;
  static MovedTransforms& Of(Engine& engine);

  // Counted: a transform is listed while at least one watch is on it.
  void Watch(Transform& t);
  void Unwatch(Transform& t);
  static bool IsWatched(const Transform& t) { return t.watchers_ > 0; }

  // Hands over every live object listed since the last call, in the order first listed, and empties the
  // list. What `f` lists meanwhile waits for the next call.
  template <class F>
  void Drain(F&& f) {
    draining_.swap(listed_);
    for (const Handle h : draining_) {
      Object* o = Object::Resolve(h);
      if (!o) continue;
      auto* go = static_cast<GameObject*>(o);  // only objects' handles are listed
      go->transform().listed_ = false;
      f(*go);
    }
    draining_.clear();
  }
  size_t pending() const { return listed_.size(); }

 private:
  friend class Transform;
  void Add(Transform& t);

  std::vector<Handle> listed_;
  std::vector<Handle> draining_;
};

}  // namespace engine
