/*
 * Lays out the prize cards in random order, slides the strip to a randomly chosen card and pays
 * that card out after a rewarded video. Awake builds the strip and connects the events; opening
 * the popup starts a roll, and each finished video attempt starts another while the window is
 * active. The winner is drawn before the strip moves, so the slide only presents a result already
 * held in _currentPrize. The buttons stay hidden until the strip has landed.
 */
#include "game/awards/awards_roll.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/popup.h"

namespace AwardsRoll {

namespace {
// UI elements are moved by anchoredPosition and drop z; other objects take the full local
// position. GetLocal mirrors this choice, so a position read from the strip can be written back
// unchanged in x and y.
void SetLocal(engine::Transform& t, const engine::Vector3& at) {
  if (auto* rect = t.gameObject()->GetComponent<engine::RectTransform>())
    rect->anchoredPosition = {at.x, at.y};
  else
    t.SetLocalPosition(at);
}
engine::Vector3 GetLocal(const engine::Transform& t) {
  if (auto* rect = t.gameObject()->GetComponent<engine::RectTransform>()) return {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
  return t.localPosition();
}
}  // namespace

void AwardsRoll::Awake() {
  SpawnPrizes();
  if (engine::Button* b = _takeButton.get()) _takeClick = b->onClick.Connect([this] { OnTakeButtonClick(); });
  if (Internal::Utils::Popup* p = _popup.get())
    _popupStatus = p->OpenStatusChangedEvent.Connect([this](bool open) { OnPopupOpenStatusChanged(open); });
}

void AwardsRoll::OnDestroy() {
  _takeClick.Reset();
  _popupStatus.Reset();
  _takeTween.Kill();
  _closeTween.Kill();
}

// Shuffles by drawing without replacement: each variant is removed from a copy once picked, so it
// gets at most one card and _prizeVariants stays intact for another call.
void AwardsRoll::SpawnPrizes() {
  for (const auto& ref : _allPrizes)
    if (AwardPrize* card = ref.get()) engine::Engine::Current().Destroy(card->gameObject());
  _allPrizes.clear();
  engine::Transform* content = _content.get();
  std::vector<AwardPrizeData> left = _prizeVariants;
  const size_t n = left.size();
  for (size_t i = 0; i < n; ++i) {
    engine::GameObject* go = engine::Engine::Current().Instantiate(_awardPrizeTemplate, content);
    AwardPrize* card = go ? go->GetComponent<AwardPrize>() : nullptr;
    const int pick = engine::Random::Range(0, static_cast<int>(left.size()));
    const AwardPrizeData data = left[static_cast<size_t>(pick)];
    // Removed even when no card was created, which keeps one draw per pass: at pass i there are n
    // - i entries left, so the random range is not empty.
    left.erase(left.begin() + pick);
    if (!card) continue;  // the engine has logged the missing template
    // With the defaults the step is 200 + 20 = 220, so card 3 sits at x = 660.
    SetLocal(go->transform(), {(_slotSize + _offset) * static_cast<float>(i), 0, 0});
    card->SetPrize(data.Type, data.Count);
    _allPrizes.emplace_back(card);
  }
}

void AwardsRoll::OnPopupOpenStatusChanged(bool isOpen) {
  if (isOpen) StartRoll();
}

void AwardsRoll::StartRoll() {
  // Two routines moving the same strip would fight over its position, so the old one ends first.
  StopRoutine(_rollRoutine);
  // With 8 cards and _rollStart 2 the choice is 2 to 4, as ChoiceEnd is 5. Failing here keeps
  // RollRoutine from drawing out of an empty range or indexing below zero.
  if (ChoiceBegin() < 0 || ChoiceBegin() >= ChoiceEnd()) {
    // A data fault: the list needs _rollStart + 4 entries. The window stays closable.
    engine::Log("AwardsRoll: " + std::to_string(_allPrizes.size()) + " prizes cannot roll from card " +
                std::to_string(_rollStart) + "; at least " + std::to_string(_rollStart + 4) + " are needed");
    DisableButtons();
    EnableCloseButton();
    return;
  }
  _rollRoutine = StartRoutine(RollRoutine());
}

engine::Routine AwardsRoll::RollRoutine() {
  DisableButtons();
  UnselectAllPrizes();
  engine::Transform* strip = _content.get();
  if (strip) SetLocal(*strip, {0, 0, 0});
  const int k = engine::Random::Range(ChoiceBegin(), ChoiceEnd());
  _currentPrize = _allPrizes[static_cast<size_t>(k)];
  const engine::Vector3 s = strip ? GetLocal(*strip) : engine::Vector3{0, 0, 0};
  // Moving the strip left by the card's own offset brings card k to where card 0 started: k = 4
  // gives -880 with the default sizes.
  const engine::Vector3 f{-(_slotSize + _offset) * static_cast<float>(k), 0, 0};
  co_await engine::WaitSeconds(kRollDelay);
  float t = 0;
  while (t < _rollDuration) {
    t += engine::Time::deltaTime();
    // The last step can pass the end of the duration, and a curve may overshoot; the clamp keeps
    // the strip between start and target.
    const float w = std::clamp(_rollCurve.Evaluate(t / _rollDuration), 0.f, 1.f);
    PlaceStrip(s + (f - s) * w);
    co_await engine::NextFrame{};
  }
  // Lands exactly on the card even if the curve does not end at 1 or a zero duration skipped the
  // loop.
  PlaceStrip(f);
  if (AwardPrize* card = _currentPrize.get()) card->SetIsSelect(true);
  EnableTakeButton();
  co_await engine::WaitSeconds(kCloseButtonDelay);
  EnableCloseButton();
}

void AwardsRoll::PlaceStrip(const engine::Vector3& at) {
  if (engine::Transform* strip = _content.get()) SetLocal(*strip, at);
}

void AwardsRoll::OnTakeButtonClick() {
  // The video may end after the window is gone; the callback only acts on what still exists, and on
  // the card that was showing when the player tapped.
  engine::Ref<AwardsRoll> self(this);
  // Held separately because a new roll can replace _currentPrize while the video plays.
  engine::Ref<AwardPrize> prize = _currentPrize;
  engine::IPublisherSdk::Instance().ShowRewardedVideo([self, prize](bool watched) {
    if (AwardsRoll* roll = self.get()) roll->OnReceived(watched, prize.get());
  });
}

void AwardsRoll::OnReceived(bool isWatched, AwardPrize* prize) {
  if (isWatched) {
    if (engine::Button* take = _takeButton.get()) take->interactable = false;
    if (prize) prize->Collect();
  }
  // A window closed while the video played has nothing to roll; it rolls when opened again.
  if (gameObject()->activeInHierarchy()) StartRoll();
}

void AwardsRoll::UnselectAllPrizes() {
  for (const auto& ref : _allPrizes)
    if (AwardPrize* card = ref.get()) card->SetIsSelect(false);
}

void AwardsRoll::DisableButtons() {
  // A grow tween still running would scale the button up again after it is reset to zero.
  _takeTween.Kill();
  _closeTween.Kill();
  for (engine::Button* b : {_takeButton.get(), _closeButton.get()}) {
    if (!b) continue;
    b->transform().SetLocalScale({0, 0, 0});
    b->gameObject()->SetActive(false);
  }
}

void AwardsRoll::EnableCloseButton() {
  engine::Button* b = _closeButton.get();
  if (!b) return;
  _closeTween.Kill();
  b->transform().SetLocalScale({0, 0, 0});
  b->gameObject()->SetActive(true);
  _closeTween = engine::Tween::Scale(b->transform(), {1, 1, 1}, kCloseGrowSeconds, engine::Ease::InSine);
}

void AwardsRoll::EnableTakeButton() {
  engine::Button* b = _takeButton.get();
  if (!b) return;
  _takeTween.Kill();
  b->transform().SetLocalScale({0, 0, 0});
  b->interactable = true;
  b->gameObject()->SetActive(true);
  _takeTween = engine::Tween::Scale(b->transform(), {1, 1, 1}, kTakeGrowSeconds, engine::Ease::OutElastic);
}

}  // namespace AwardsRoll
