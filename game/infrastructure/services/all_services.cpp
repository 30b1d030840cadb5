#include "game/infrastructure/services/all_services.h"

namespace Assets::Core::Infrastructure::Services {

AllServices& AllServices::Instance() {
  static AllServices instance;
  return instance;
}

void AllServices::Reset() {
  for (auto& clear : clearers_) clear();
  clearers_.clear();
  while (!owned_.empty()) owned_.pop_back();
}

}  // namespace Assets::Core::Infrastructure::Services
