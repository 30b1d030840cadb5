#pragma once
// The awards roll's offer: once the cooldown has run out (and, when a variable is given, once it has
// reached its level) the offer control grows onto the screen; closing the roll's window shrinks it away
// and restarts the full cooldown. Optionally offered only to players in the "AddsPack" bucket.
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace Internal::Utils {
class Popup;
}
namespace IdleByTovrin::GameLogic {
class SaveableVariable;
}

namespace AwardsRoll {

class AwardsRollActivator : public engine::Component {
 public:
  static constexpr const char* AbTestBucket = "AddsPack";
  static constexpr float kGrowSeconds = 1.f;
  static constexpr float kHiddenScale = 0.1f;  // what the control shrinks to before it is hidden

  engine::Ref<engine::GameObject> _awardsRoll;  // the offer control
  engine::Ref<Internal::Utils::Popup> _popup;
  float _cooldown = 60.f;
  engine::Ref<IdleByTovrin::GameLogic::SaveableVariable> _variable;  // optional
  int _targetVariableValue = 0;
  bool _enableCheckAbTestVersion = false;

  void Awake() override;
  void Start() override { _timer = _cooldown; }
  void Update() override;
  void OnDestroy() override;

  void ActivateAwardsRoll();
  void DeactivateAwardsRoll();
  void CheckAbTestVersion();
  void OnPopupOpenStatusChanged(bool isOpen);
  void RefreshTimer(float duration) { _timer = duration; }

  bool IsAwardsRollActive() const { return _isAwardsRollActive; }
  float Timer() const { return _timer; }

 private:
  bool _isAwardsRollActive = false;
  float _timer = 0.f;
  engine::Tween _scaleTween;
  engine::ScopedConnection _popupStatus;
};

}  // namespace AwardsRoll
