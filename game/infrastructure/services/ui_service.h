#pragma once
#include "engine/core/object.h"
#include "game/infrastructure/hud.h"
#include "game/infrastructure/services/all_services.h"

namespace Assets::Core::Infrastructure::Services {

class IUIService : public IService {
 public:
  virtual Infrastructure::HUD* GetHUD() const = 0;
  virtual void SetHUD(Infrastructure::HUD* hud) = 0;
};

// Written once, when the HUD is created at start-up, and kept for the whole run.
class UIService final : public IUIService {
 public:
  Infrastructure::HUD* GetHUD() const override { return _hud.get(); }
  void SetHUD(Infrastructure::HUD* hud) override { _hud = hud; }

 private:
  engine::Ref<Infrastructure::HUD> _hud;
};

// Registered for the content that expects it; it has no behaviour.
class ShopService final : public IService {};

}  // namespace Assets::Core::Infrastructure::Services
