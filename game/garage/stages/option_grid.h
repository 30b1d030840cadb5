#pragma once
// What the option stages share: a row of cards laid out from a catalogue, and the unlock step of a
// choice (money, or a rewarded video that unlocks the option when watched to the end).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/cards/group_viewer.h"
#include "game/garage/tuning_state_base.h"

namespace Assets::Core::TuningState {

// Lays out one card per option under the row, each click calling choose(option, card) for the life of
// the card. tint: the card's icon takes the option's colour (paints and glass tints). Each card is named
// after its prefab's last path part and its place in the row ("PaintCard0"), for the driver and the bot.
template <class Data, class Choose>
void LoadOptionGrid(engine::Component& owner, const std::string& cardPrefab, UI::GroupViewer* group,
                    const std::vector<std::shared_ptr<Data>>& options, bool tint,
                    std::vector<engine::ScopedConnection>& clicks, Choose choose) {
  if (!group || cardPrefab.empty()) return;
  const std::string base = cardPrefab.substr(cardPrefab.rfind('/') + 1);
  for (const std::shared_ptr<Data>& data : options) {
    engine::GameObject* go = owner.gameObject()->engine()->Instantiate(cardPrefab, &group->transform());
    if (go) go->SetName(base + std::to_string(group->Count()));
    UI::DetailItemUiControl* card = go ? go->GetComponent<UI::DetailItemUiControl>() : nullptr;
    if (!card) continue;
    group->Add(card);
    card->Construct(data->Icon(), data->Cost(), data->IsOpened(), data->CanAdsOpen());
    if constexpr (requires { data->Color(); })
      if (tint) card->SetColor(data->Color());
    if (engine::Button* b = card->Button())
      clicks.push_back(b->onClick.Connect(
          [choose, data, ref = engine::Ref<UI::DetailItemUiControl>(card)] { choose(data, ref.get()); }));
  }
}

// The card shows the option open and the option stores it.
template <class Data>
void UnlockOption(Data& data, UI::DetailItemUiControl* card) {
  if (card) card->SetOpenStatus(true);
  data.SetIsOpened(true);
}

// The unlock step of a choice: true when the choice goes on. An open option goes on at once; a video
// option asks for the video (with readyCheck, only when one is ready) and goes on without waiting for
// it; any other is paid for by `stage` or refused with a warning pulse.
template <class Data>
bool UnlockForChoice(TuningStateBase& stage, const std::shared_ptr<Data>& data, UI::DetailItemUiControl* card,
                     bool readyCheck) {
  if (data->IsOpened()) return true;
  if (data->CanAdsOpen()) {
    engine::IPublisherSdk& sdk = engine::IPublisherSdk::Instance();
    if (readyCheck && !sdk.IsRewardedVideoReady()) {
      engine::Haptics::Warning();
      return false;
    }
    // The video may end after the stage is gone; the unlock still belongs to the player.
    sdk.ShowRewardedVideo([data, ref = engine::Ref<UI::DetailItemUiControl>(card)](bool watched) {
      if (watched) UnlockOption(*data, ref.get());
    });
    return true;
  }
  if (!stage.TryBuy(data->Cost())) {
    engine::Haptics::Warning();
    return false;
  }
  UnlockOption(*data, card);
  return true;
}

}  // namespace Assets::Core::TuningState
