/*
 * A component that keeps a plain, non-owning pointer to the money service, null until Awake fills
 * it and tested by Update before use.
 */
#pragma once
// Development aid: M adds 10000 money.
#include "engine/core/object.h"

namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}

namespace Internal::Utils {

class DebugTools final : public engine::Component {
 public:
  static constexpr int MoneyPerPress = 10000;
  void Awake() override;
  void Update() override;

 private:
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
};

}  // namespace Internal::Utils
