/*
 * Builds option cards and rows in code and stands in for the ad service, so stage tests need no
 * authored UI. CardsWorld registers the card prefab on top of the garage world, then creates the
 * canvas that NewCard and NewRow attach to. A stage given kCardPrefab makes its own cards from the
 * same prefab. HeldVideoSdk counts video requests and keeps the latest callback until a test calls
 * it with the outcome.
 */
#pragma once
// Option cards for the garage stage tests: a card prefab with every panel and text, and the row they
// go into, on the garage world.
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/publisher_sdk.h"

#include "engine/ui/ui.h"
#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/cards/group_viewer.h"
#include "garage_world.h"

namespace garage_testing {

using Assets::Core::UI::DetailItemUiControl;
using Assets::Core::UI::GroupViewer;

inline constexpr const char* kCardPrefab = "UI/GarageTestCard";

// Keeps the rewarded video's callback for the test to answer.
class HeldVideoSdk final : public engine::IPublisherSdk {
 public:
  void CheckInternetConnection() override {}
  bool IsInternetAvailable() const override { return true; }
  bool IsInABGroup(std::string_view) const override { return false; }
  std::string GetABGroupName() const override { return {}; }
  // Returns without answering, so a test can look at the state while the video is pending. A
  // second request replaces the callback of the first, which can then no longer be answered.
  void ShowRewardedVideo(std::function<void(bool)> onDone) override {
    ++shown;
    pending = std::move(onDone);
  }
  bool IsRewardedVideoReady() const override { return ready; }
  void ShowInterstitial(std::function<void()>, float, bool) override {}
  float InterstitialDelay() const override { return 0; }
  void GameStarted(int) override {}
  void GameFinished(bool, float) override {}
  void ShowConsentDialog() override {}

  bool ready = false;  // the painting stage never asks
  int shown = 0;
  std::function<void(bool)> pending;
};

class CardsWorld : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    // The builder captures nothing and works on the engine it is handed, so it does not depend on
    // the fixture. Each field a card needs is filled before the object is returned.
    world->RegisterPrefab(kCardPrefab, [](engine::Engine& e) {
      engine::GameObject* go = engine::CreateUIObject(e, "Card");
      auto* card = go->AddComponent<DetailItemUiControl>();
      card->_bgImage = go->AddComponent<engine::Image>();
      card->_button = go->AddComponent<engine::Button>();
      // The helper holds e and go by reference, which is fine because it is used only while the
      // builder runs.
      auto child = [&](const char* name) { return engine::CreateUIObject(e, name, &go->transform()); };
      card->_iconImage = child("Icon")->AddComponent<engine::Image>();
      card->_lockForm = child("Lock");
      card->_adsPanel = child("Ads");
      card->_costPanel = child("Cost");
      card->_priceText = child("Price")->AddComponent<engine::Text>();
      card->_useAdsPanel = child("UseAds");
      card->_useCostPanel = child("UseCost");
      card->_useCostText = child("UseCostText")->AddComponent<engine::Text>();
      card->_resTypeIcon = child("ResIcon")->AddComponent<engine::Image>();
      // The two "use" panels start hidden, so a test that finds one active knows that the card's
      // code showed it.
      card->_useAdsPanel->SetActive(false);
      card->_useCostPanel->SetActive(false);
      card->_spriteSelect = "selected";
      card->_spriteUnselect = "plain";
      return go;
    });
    // The canvas needs the world from the base SetUp, and NewCard and NewRow dereference it, so
    // neither can be called earlier.
    rowCanvas = engine::CreateCanvas(*world, "Row")->gameObject();
  }

  DetailItemUiControl* NewCard() {
    engine::GameObject* go = world->Instantiate(kCardPrefab, &rowCanvas->transform());
    return go->GetComponent<DetailItemUiControl>();
  }
  // The width varies by caller while the height stays 240. This makes it possible to try content
  // narrower or wider than its cards.
  GroupViewer* NewRow(float width = 700) {
    engine::GameObject* go = engine::CreateUIObject(*world, "Group", &rowCanvas->transform());
    auto* row = go->AddComponent<GroupViewer>();
    auto* content = engine::CreateUIObject(*world, "Content", &go->transform())->GetComponent<engine::RectTransform>();
    content->sizeDelta = {width, 240};
    row->_content = content;
    return row;
  }

  engine::GameObject* rowCanvas = nullptr;
};

}  // namespace garage_testing
