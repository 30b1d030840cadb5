#pragma once
// The process-wide service registry. One slot per key type, shared by every lookup in the process;
// filled once at start-up in a fixed order and never emptied while the game runs.
#include <functional>
#include <memory>
#include <vector>

namespace Assets::Core::Infrastructure::Services {

class IService {
 public:
  virtual ~IService() = default;
};

class AllServices {
 public:
  template <class TService>
  struct Implementation {
    static inline TService* ServiceInstance = nullptr;
  };

  static AllServices& Instance();

  // Takes ownership. A second registration under the same key replaces the first for every later
  // lookup; the replaced object stays alive until Reset(), because components may still hold it.
  template <class TService, class TImpl>
  TImpl* RegisterSingle(std::unique_ptr<TImpl> service) {
    TImpl* raw = service.get();
    owned_.push_back(std::unique_ptr<IService>(std::move(service)));
    if (!Implementation<TService>::ServiceInstance) clearers_.push_back([] { Implementation<TService>::ServiceInstance = nullptr; });
    Implementation<TService>::ServiceInstance = raw;
    return raw;
  }

  template <class TService>
  TService* Single() const {
    return Implementation<TService>::ServiceInstance;
  }

  // Empties every slot and destroys the services, newest first. The game never calls it; tests and the
  // app's orderly shutdown do.
  void Reset();
  ~AllServices() { Reset(); }

 private:
  AllServices() = default;
  std::vector<std::unique_ptr<IService>> owned_;
  std::vector<std::function<void()>> clearers_;
};

}  // namespace Assets::Core::Infrastructure::Services
