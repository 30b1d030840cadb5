#pragma once
// The awards roll's window: a strip of prize cards, one per prize variant in a random order fixed for
// the window's life, that slides along a curve and stops on a random card; the prize is taken for a
// rewarded video, and the strip rolls again after every attempt.
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/awards/award_prize.h"

namespace engine {
class Button;
}
namespace Internal::Utils {
class Popup;
}

namespace AwardsRoll {

class AwardsRoll : public engine::Component {
 public:
  engine::Ref<Internal::Utils::Popup> _popup;
  engine::TransformRef _content;     // the strip; a UI element slides by its anchored position
  std::string _awardPrizeTemplate;   // resource path of the card
  int _rollStart = 0;                // lowest card a roll may stop on
  float _slotSize = 200.f;
  float _offset = 20.f;
  engine::AnimationCurve _rollCurve;
  float _rollDuration = 3.f;
  engine::Ref<engine::Button> _closeButton;  // shown once landed; the popup's own button closes
  engine::Ref<engine::Button> _takeButton;
  std::vector<AwardPrizeData> _prizeVariants;

  // Waits before the slide, after landing before the close button, and the two buttons' grow times.
  static constexpr float kRollDelay = 1.f;
  static constexpr float kCloseButtonDelay = 1.5f;
  static constexpr float kTakeGrowSeconds = 1.1f;
  static constexpr float kCloseGrowSeconds = 0.5f;

  void Awake() override;
  void OnDestroy() override;

  void SpawnPrizes();
  // Ends a roll that is playing and starts a new one; nothing when the list is too short to choose
  // from (logged).
  void StartRoll();
  void OnPopupOpenStatusChanged(bool isOpen);
  void OnTakeButtonClick();
  void OnReceived(bool isWatched) { OnReceived(isWatched, _currentPrize.get()); }
  void UnselectAllPrizes();
  void DisableButtons();
  void EnableCloseButton();
  void EnableTakeButton();

  // The cards in strip order.
  const std::vector<engine::Ref<AwardPrize>>& AllPrizes() const { return _allPrizes; }
  AwardPrize* CurrentPrize() const { return _currentPrize.get(); }
  bool IsRolling() const { return _rollRoutine.IsRunning(); }
  // The card indices a roll may stop on: [_rollStart, card count - 3); empty when the list is short.
  int ChoiceBegin() const { return _rollStart; }
  int ChoiceEnd() const { return static_cast<int>(_allPrizes.size()) - 3; }

 private:
  engine::Routine RollRoutine();
  void OnReceived(bool isWatched, AwardPrize* prize);
  void PlaceStrip(const engine::Vector3& at);

  std::vector<engine::Ref<AwardPrize>> _allPrizes;
  engine::Ref<AwardPrize> _currentPrize;
  engine::RoutineHandle _rollRoutine;
  engine::Tween _takeTween;
  engine::Tween _closeTween;
  engine::ScopedConnection _takeClick;
  engine::ScopedConnection _popupStatus;
};

}  // namespace AwardsRoll
