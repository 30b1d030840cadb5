#include "content/ads_content.h"

#include <string>

#include "content/yard.h"
#include "engine/ui/ui.h"
#include "game/ads/ad_starters.h"
#include "game/ads/ga.h"
#include "game/items/items_collection.h"

namespace content {

namespace {

using namespace Core::AnaliticEvents;

engine::GameObject* FindAny(engine::Engine& e, const char* name) {
  for (const auto& go : e.objects())
    if (go && !go->isDestroying() && go->name() == name) return go.get();
  return nullptr;
}

// Under the HUD's counters, left of the settings button: the countdown before an
// automatic interstitial.
void AddCountdown(engine::Engine& e, engine::Transform* canvas) {
  engine::GameObject* autoAd = engine::CreateUIObject(e, ads_names::kAutoAd, canvas);
  autoAd->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::TopCenter, {320, 84}, {0, -160});
  engine::GameObject* timer = engine::CreateUIObject(e, ads_names::kAdTimerText, &autoAd->transform());
  timer->GetComponent<engine::RectTransform>()->StretchToParent();
  auto* timerText = timer->AddComponent<engine::Text>();
  timerText->fontSize = 44;
  timerText->bold = true;
  timerText->color = {1.f, 0.85f, 0.3f, 1};
  timer->SetActive(false);
  autoAd->AddComponent<AutoAdNotification>()->_timerText = timerText;
}

}  // namespace

void AddYardAdHooks(engine::Engine& e) {
  e.BeginBuild();
  // Sold cars are counted from the parking lot's car count.
  e.CreateGameObject(ads_names::kAnalytics)->AddComponent<GA>();
  // An interstitial may follow each scrap car handed to the press (the SDK's pacing decides); the
  // players of the two no-press buckets get none.
  if (engine::GameObject* pile = FindAny(e, "PressInputPile"))
    if (auto* input = pile->GetComponent<Core::CollectableItems::ItemsCollection>()) {
      auto* starter = pile->AddComponent<InterAddItemStarter>();
      starter->_itemsCollection = input;
      starter->_enableCheckAbTestVersion = true;
    }
  // And one may follow closing an upgrade popup.
  for (const auto& go : e.objects())
    if (go && go->name() == yard_names::kClosePopupButton)
      if (auto* button = go->GetComponent<engine::Button>()) go->AddComponent<InterButtonStarter>()->_button = button;
  if (engine::GameObject* canvas = e.Find("YardUi")) AddCountdown(e, &canvas->transform());
  e.EndBuild();
}

}  // namespace content
