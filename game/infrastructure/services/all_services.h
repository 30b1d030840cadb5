#pragma once
// The game's service registry. One slot per key type, shared by every lookup while the game runs; filled
// once at start-up in a fixed order and never emptied while the game runs. The registry belongs to the
// Engine (a module of it), so a new Engine starts with every slot empty and its services die with it.
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class Engine;
}

namespace Assets::Core::Infrastructure::Services {

class IService {
 public:
  virtual ~IService() = default;
};

namespace detail {
size_t NextServiceSlot();
}

class AllServices {
 public:
  // A key type's slot: the same index in every registry, found in one step.
  template <class TService>
  struct Implementation {
    static inline const size_t Slot = detail::NextServiceSlot();
  };

  explicit AllServices(engine::Engine&) {}
  AllServices(const AllServices&) = delete;
  AllServices& operator=(const AllServices&) = delete;
  ~AllServices() { Reset(); }

  // The current Engine's registry.
  static AllServices& Instance();

  // Takes ownership. A second registration under the same key replaces the first for every later
  // lookup; the replaced object stays alive until Reset(), because components may still hold it.
  template <class TService, class TImpl>
  TImpl* RegisterSingle(std::unique_ptr<TImpl> service) {
    TImpl* raw = service.get();
    owned_.push_back(std::unique_ptr<IService>(std::move(service)));
    const size_t slot = Implementation<TService>::Slot;
    if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
    slots_[slot] = static_cast<TService*>(raw);
    return raw;
  }

  template <class TService>
  TService* Single() const {
    const size_t slot = Implementation<TService>::Slot;
    return slot < slots_.size() ? static_cast<TService*>(slots_[slot]) : nullptr;
  }

  // Empties every slot and destroys the services, newest first. The game never calls it; the Engine's
  // end does, and tests that start over within one Engine.
  void Reset();

 private:
  std::vector<std::unique_ptr<IService>> owned_;
  std::vector<void*> slots_;  // by key type, each holding a TService*
};

}  // namespace Assets::Core::Infrastructure::Services
