#pragma once
// The places where the game asks the publisher SDK for an interstitial or its consent dialog. The SDK
// decides whether an advert really shows (its own pacing); the game only asks, and the callbacks only
// log.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}

namespace Core::AnaliticEvents {

// For players in the "Adnotification" bucket only (removed for everyone else): once the SDK says an
// interstitial is due, a label counts "Ad in 10" down to 0 and then asks for one.
class AutoAdNotification : public engine::Component {
 public:
  static constexpr const char* BucketName = "Adnotification";
  static constexpr float CountdownSeconds = 10.f;

  engine::Ref<engine::Text> _timerText;

  void Awake() override { CheckAbTestVersion(); }
  void Update() override;

  void CheckAbTestVersion();
  void OnInterShowed();

  float AdTimer() const { return _adTimer; }

 private:
  void ShowTimer(bool show);
  float _delayInterstitial = 0.f;
  float _adTimer = 0.f;
};

// Asks for an interstitial whenever an item lands in the watched collection. With the A/B check on,
// players in "NoPressButton30" or "NoPressButton45" get none (the component removes itself).
class InterAddItemStarter : public engine::Component {
 public:
  static constexpr const char* NoPress30Bucket = "NoPressButton30";
  static constexpr const char* NoPress45Bucket = "NoPressButton45";

  engine::Ref<Core::CollectableItems::ItemsCollection> _itemsCollection;
  bool _enableCheckAbTestVersion = false;

  void Awake() override;
  void OnDestroy() override { _itemAdded.Reset(); }

  void OnItemAdded(Core::CollectableItems::Items::Item* item);
  void CheckAbTestVersion();
  void OnInterShowed();

 private:
  engine::ScopedConnection _itemAdded;
};

// Asks for an interstitial when its button is pressed.
class InterButtonStarter : public engine::Component {
 public:
  engine::Ref<engine::Button> _button;

  void Awake() override;
  void OnDestroy() override { _clicked.Reset(); }
  void OnClick();
  void OnInterShowed();

 private:
  engine::ScopedConnection _clicked;
};

// Opens the SDK's consent dialog when its button is pressed.
class GdrpButton : public engine::Component {
 public:
  engine::Ref<engine::Button> _button;

  void Awake() override;
  void OnDestroy() override { _clicked.Reset(); }
  void OnClick();

 private:
  engine::ScopedConnection _clicked;
};

}  // namespace Core::AnaliticEvents
