/*
 * Counts watches per transform and collects changed ones; only the first Watch and last Unwatch
 * alter the ancestors' tallies.
 */
#include "engine/core/moved_transforms.h"

#include "engine/core/engine.h"

namespace engine {

MovedTransforms& MovedTransforms::Of(Engine& engine) { return engine.Module<MovedTransforms>(); }

void MovedTransforms::Watch(Transform& t) {
  if (t.watchers_++ == 0) {
    t.watch_ = this;
    t.AddWatchedBelow(1);
  }
}

void MovedTransforms::Unwatch(Transform& t) {
  if (t.watchers_ == 0) return;
  if (--t.watchers_ == 0) {
    t.watch_ = nullptr;
    t.AddWatchedBelow(-1);
  }
}

void MovedTransforms::Add(Transform& t) {
  // Stays set until Drain reads the entry, which keeps NoteChanged from listing it twice.
  t.listed_ = true;
  listed_.push_back(t.gameObject()->handle());
}

}  // namespace engine
