/*
 * Turns game events and a countdown into requests to the publisher SDK. One component polls the
 * SDK's delay each frame and runs its own timer, while the others connect to a collection or
 * button in Awake and ask as soon as it fires. Callbacks given to the SDK carry a Ref and test it
 * first, because the answer may come after the component is gone.
 */
#include "game/ads/ad_starters.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "game/items/items_collection.h"

namespace Core::AnaliticEvents {

using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;

// --- AutoAdNotification --------------------------------------------------------------------------------

void AutoAdNotification::CheckAbTestVersion() {
  if (!engine::IPublisherSdk::Instance().IsInABGroup(BucketName)) gameObject()->engine()->Destroy(gameObject());
}

void AutoAdNotification::ShowTimer(bool show) {
  // SetActive is called only when the state differs, since Update asks for this each frame.
  if (engine::Text* t = _timerText.get(); t && t->gameObject()->activeSelf() != show) t->gameObject()->SetActive(show);
}

void AutoAdNotification::Update() {
  if (isDestroying()) return;  // outside the bucket: going at the end of this frame
  engine::IPublisherSdk& sdk = engine::IPublisherSdk::Instance();
  _delayInterstitial = sdk.InterstitialDelay();
  // A delay that turns positive in mid-count discards the progress, so the next countdown starts
  // from 10 again.
  if (_delayInterstitial > 0) {
    _adTimer = 0;
    ShowTimer(false);
    return;
  }
  // At 3.4 seconds the label rounds 6.6 to 7; from just past 9.5 it already reads 0, shortly
  // before the request goes out.
  _adTimer += engine::Time::deltaTime();
  ShowTimer(true);
  // Whole seconds, halves away from zero: it reads 10 down to 0.
  if (engine::Text* t = _timerText.get())
    t->text = "Ad in " + std::to_string(static_cast<long>(std::lround(CountdownSeconds - _adTimer)));
  if (_adTimer >= CountdownSeconds) {
    // Reset before asking, so if the delay stays at zero the next request waits for another full
    // countdown instead of following in the next frame.
    _adTimer = 0;
    sdk.ShowInterstitial([this, self = engine::Ref<AutoAdNotification>(this)] {
      if (self) OnInterShowed();
    });
  }
}

void AutoAdNotification::OnInterShowed() { engine::Log("Auto InterShowed"); }

// --- InterAddItemStarter -------------------------------------------------------------------------------

void InterAddItemStarter::Awake() {
  if (ItemsCollection* c = _itemsCollection.get())
    _itemAdded = c->ItemAddedEvent.Connect([this](Item* item) { OnItemAdded(item); });
  // Must follow the connection above: the check drops it for the excluded buckets, and in the
  // reverse order a component already on its way out would still be connected.
  CheckAbTestVersion();
}

void InterAddItemStarter::CheckAbTestVersion() {
  if (!_enableCheckAbTestVersion) return;
  engine::IPublisherSdk& sdk = engine::IPublisherSdk::Instance();
  if (sdk.IsInABGroup(NoPress30Bucket) || sdk.IsInABGroup(NoPress45Bucket)) {
    _itemAdded.Reset();  // at once: the removal itself waits for the end of the frame
    // Removes only this component; AutoAdNotification destroys its whole object instead.
    gameObject()->engine()->Destroy(this);
  }
}

void InterAddItemStarter::OnItemAdded(Item*) {
  // The connection stays up while the component is disabled, so the state has to be tested for
  // each item.
  if (!isActiveAndEnabled()) return;
  engine::IPublisherSdk::Instance().ShowInterstitial([self = engine::Ref<InterAddItemStarter>(this)] {
    if (self) self->OnInterShowed();
  });
}

void InterAddItemStarter::OnInterShowed() { engine::Log("InterShowed"); }

// --- InterButtonStarter and GdrpButton ------------------------------------------------------------------

void InterButtonStarter::Awake() {
  if (engine::Button* b = _button.get()) _clicked = b->onClick.Connect([this] { OnClick(); });
}

void InterButtonStarter::OnClick() {
  engine::IPublisherSdk& sdk = engine::IPublisherSdk::Instance();
  sdk.CheckInternetConnection();
  sdk.ShowInterstitial([self = engine::Ref<InterButtonStarter>(this)] {
    if (self) self->OnInterShowed();
  });
}

void InterButtonStarter::OnInterShowed() { engine::Log("InterShowed"); }

void GdrpButton::Awake() {
  if (engine::Button* b = _button.get()) _clicked = b->onClick.Connect([this] { OnClick(); });
}

void GdrpButton::OnClick() { engine::IPublisherSdk::Instance().ShowConsentDialog(); }

}  // namespace Core::AnaliticEvents
