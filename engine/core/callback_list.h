#pragma once
// The subscriber list behind events, observables and frame streams: callbacks in subscription order,
// safe to change while it is being called.
//   - One added during a call waits for the next call.
//   - One removed during a call is not called after its removal; its callback is freed only once the
//     outermost call is over, so a callback may remove itself while it runs.
//   - Freeing a callback runs user destructors, which may add to or remove from this very list: they
//     run while the list still counts as busy, and the emptied nodes are dropped afterwards.
//   - Calling never allocates and never copies a shared pointer: an owner that one of the callbacks
//     destroys hands its shared state to ReleaseWhenIdle, and the state is freed when the outermost call
//     returns.
// Ids only grow, so the nodes stay sorted by id and a removal is a binary search.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine::detail {

template <class Payload>
class CallbackList {
 public:
  struct Node {
    uint64_t id;
    bool alive;
    bool released;  // payload already freed (dead nodes only)
    Payload payload;
  };

  CallbackList() = default;
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;

  uint64_t Add(Payload payload) {
    const uint64_t id = nextId_++;
    nodes_.push_back(std::make_unique<Node>(Node{id, true, false, std::move(payload)}));
    ++live_;
    return id;
  }

  // Ends the node with that id; does nothing for one that already ended.
  void Remove(uint64_t id) {
    auto it = std::lower_bound(nodes_.begin(), nodes_.end(), id,
                               [](const std::unique_ptr<Node>& n, uint64_t v) { return n->id < v; });
    if (it == nodes_.end() || (*it)->id != id || !(*it)->alive) return;
    (*it)->alive = false;
    --live_;
    if (busy_) {
      dirty_ = true;
      return;
    }
    // Out of the list first, freed after: the callback's destructor may come back into this list.
    std::unique_ptr<Node> dead = std::move(*it);
    nodes_.erase(it);
  }

  // Calls fn(node) for every node alive when the call began and still alive when its turn comes, in
  // subscription order; stops early once fn returns false. fn may call End on the node it was given.
  template <class Fn>
  void Run(Fn&& fn) {
    const size_t count = nodes_.size();
    ++busy_;
    for (size_t i = 0; i < count; ++i) {
      Node* n = nodes_[i].get();
      if (n->alive && !fn(*n)) break;
    }
    EndBusy();
  }

  // The same for the one node with that id, if it is alive.
  template <class Fn>
  void RunOne(uint64_t id, Fn&& fn) {
    auto it = std::lower_bound(nodes_.begin(), nodes_.end(), id,
                               [](const std::unique_ptr<Node>& n, uint64_t v) { return n->id < v; });
    if (it == nodes_.end() || (*it)->id != id || !(*it)->alive) return;
    ++busy_;
    fn(**it);
    EndBusy();
  }

  // Ends a node handed out by Run; its payload stays readable until the outermost call is over.
  void End(Node& n) {
    if (!n.alive) return;
    n.alive = false;
    --live_;
    dirty_ = true;
  }

  // Ends every node; none is called.
  void Clear() {
    ++busy_;
    for (auto& n : nodes_) End(*n);
    EndBusy();
  }

  size_t Count() const { return live_; }

  // Frees `owner` (the shared state this list belongs to, or the list itself) once no call is running:
  // at once when idle, else as the outermost call returns. Nothing may touch the list afterwards.
  void ReleaseWhenIdle(std::shared_ptr<void> owner) {
    if (busy_ == 0) return;  // `owner` goes on the way out
    owner_ = std::move(owner);
  }

 private:
  void EndBusy() {
    if (--busy_ > 0) return;
    if (dirty_) {
      ++busy_;
      while (dirty_) {
        dirty_ = false;
        for (size_t i = 0; i < nodes_.size(); ++i) {
          Node* n = nodes_[i].get();
          if (n->alive || n->released) continue;
          n->released = true;
          Payload dead = std::move(n->payload);
          n->payload = Payload{};
        }
      }
      --busy_;
      std::erase_if(nodes_, [](const std::unique_ptr<Node>& n) { return !n->alive; });
    }
    if (owner_) {
      std::shared_ptr<void> last = std::move(owner_);
      // `last` may free this list as it goes: nothing below this line.
    }
  }

  std::vector<std::unique_ptr<Node>> nodes_;
  uint64_t nextId_ = 1;
  size_t live_ = 0;
  int busy_ = 0;
  bool dirty_ = false;
  std::shared_ptr<void> owner_;
};

}  // namespace engine::detail
