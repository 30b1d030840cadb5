#include "game/infrastructure/services/all_services.h"

#include <atomic>

#include "engine/core/engine.h"

namespace Assets::Core::Infrastructure::Services {

namespace detail {
size_t NextServiceSlot() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

AllServices& AllServices::Instance() { return engine::Engine::Current().Module<AllServices>(); }

void AllServices::Reset() {
  // Slots first, so a service's destructor never finds itself or a newer one.
  slots_.clear();
  while (!owned_.empty()) owned_.pop_back();
}

}  // namespace Assets::Core::Infrastructure::Services
