#include "content/yard_feedback.h"

#include <memory>
#include <string>
#include <vector>

#include "content/sounds.h"
#include "content/yard.h"
#include "content/yard_looks.h"
#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/platform/haptics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/controls.h"
#include "game/machines/player_stat_ui_control.h"
#include "game/machines/player_upgrade_panel.h"
#include "game/characters/player.h"
#include "game/feedback/audio_effect_player.h"
#include "game/feedback/car_collection_change_audio_effect.h"
#include "game/feedback/collection_change_audio_effect.h"
#include "game/items/items_collection.h"
#include "game/machines/machine_activator.h"
#include "game/machines/press/press_loot_spawner.h"
#include "game/machines/spend_money_area.h"
#include "game/machines/upgrade_fx_starter.h"
#include "game/persistence/saveable_variable.h"

namespace content {

namespace {

using Core::CollectableItems::ItemsCollection;
using IdleByTovrin::GameLogic::Sounds::AudioEffectPlayer;
using IdleByTovrin::GameLogic::Sounds::CollectionChangeAudioEffect;

// Subscriptions made by the yard's wiring, owned by the object they belong with: they end with it.
class FeedbackLinks : public engine::Component {
 public:
  void Add(engine::ScopedConnection c) { links_.push_back(std::move(c)); }
  void OnDestroy() override { links_.clear(); }

 private:
  std::vector<engine::ScopedConnection> links_;
};

// The thump of a press head: played as the head the stroke clip moves reaches the bottom, so the sound
// lands with the picture whatever the stroke rate.
class PressStrokeSound : public engine::Component {
 public:
  engine::TransformRef _head;
  float _upY = 2.f;
  float _downY = 1.f;
  engine::Ref<AudioEffectPlayer> _player;

  void LateUpdate() override {
    engine::Transform* head = _head.get();
    if (!head) return;
    const float y = head->localPosition().y;
    const float hit = _downY + 0.15f * (_upY - _downY);
    if (_seen && _lastY > hit && y <= hit)
      if (AudioEffectPlayer* p = _player.get()) p->PlayAudioEffect();
    _lastY = y;
    _seen = true;
  }

 private:
  float _lastY = 0;
  bool _seen = false;
};

// Every component of type T in the scene, inactive objects included (locked machines wait inactive).
template <class T>
std::vector<T*> AllOf(engine::Engine& e) {
  std::vector<T*> out;
  e.FindObjectsOfType(out, true);
  return out;
}

constexpr const char* kUiSounds = "UiSounds";

engine::AudioSource* AddSource(engine::GameObject* go, const char* sound, float volume) {
  auto* s = go->AddComponent<engine::AudioSource>();
  s->SetClip(Sounds::Get(sound));
  s->SetVolume(volume);
  return s;
}

FeedbackLinks* LinksOn(engine::GameObject* go) {
  if (auto* l = go->GetComponent<FeedbackLinks>()) return l;
  return go->AddComponent<FeedbackLinks>();
}

CollectionChangeAudioEffect* ArrivalSound(ItemsCollection* c, const char* sound, float volume, float minPitch,
                                          float maxPitch, engine::MeshRenderer* muteOffScreen = nullptr) {
  engine::GameObject* go = c->gameObject();
  auto* fx = go->AddComponent<CollectionChangeAudioEffect>();
  fx->itemsCollection = c;
  fx->_audioSource = AddSource(go, sound, volume);
  fx->_enableRandomPitch = true;
  fx->_minPitch = minPitch;
  fx->_maxPitch = maxPitch;
  fx->_enableOutVisionMute = muteOffScreen != nullptr;
  fx->_renderer = muteOffScreen;
  return fx;
}

AudioEffectPlayer* EffectOn(engine::GameObject* go, const char* sound, float volume, engine::MeshRenderer* onlyVisible) {
  auto* p = go->AddComponent<AudioEffectPlayer>();
  p->_audioSource = AddSource(go, sound, volume);
  p->_onlyVisibleShake = onlyVisible != nullptr;
  p->_renderer = onlyVisible;
  return p;
}

}  // namespace

void AddYardFeedback(engine::Engine& e) {
  // What lands on the player's back: a toot for a whole car, a clank for a scrap car.
  if (engine::GameObject* stackGo = e.Find(yard_names::kPlayerStack))
    if (auto* stack = stackGo->GetComponent<ItemsCollection>()) {
      auto* fx = stackGo->AddComponent<IdleByTovrin::GameLogic::Sounds::CarCollectionChangeAudioEffect>();
      fx->itemsCollection = stack;
      fx->_audioSource = AddSource(stackGo, Sounds::kScrapOnBack, 0.7f);
      fx->_carAudioClip = Sounds::Get(Sounds::kCarOnBack);
      fx->_scrapAudioClip = Sounds::Get(Sounds::kScrapOnBack);
    }
  // Money and parts hop into the pocket: a soft bloop each, a little higher or lower.
  if (engine::GameObject* pocketGo = e.Find(yard_names::kPlayerPocket))
    if (auto* pocket = pocketGo->GetComponent<ItemsCollection>()) ArrivalSound(pocket, Sounds::kPickup, 0.5f, 0.9f, 1.15f);

  // Paying into a purchase zone: a coin per bundle. Paid in full: the purchase chime and a success pulse.
  for (auto* area : AllOf<IdleByTovrin::GameLogic::SpendMoneyArea>(e)) {
    if (ItemsCollection* pile = area->_moneyCollection.get()) ArrivalSound(pile, Sounds::kCoin, 0.45f, 0.95f, 1.1f);
    if (auto* activator = area->_machineActivator.get()) {
      AudioEffectPlayer* chime = EffectOn(area->gameObject(), Sounds::kPurchase, 0.8f, nullptr);
      LinksOn(area->gameObject())->Add(activator->TargetSumReachedEvent.Connect([chime = engine::Ref<AudioEffectPlayer>(chime)] {
        if (chime) chime->PlayAudioEffect();
        engine::Haptics::Success();
      }));
    }
  }

  // The press: a thump per stroke and a coin per bundle onto its pay-out stacks, only while in view.
  for (auto* stroke : AllOf<looks::PressStrokeClip>(e)) {
    engine::GameObject* go = stroke->gameObject();
    auto* sound = go->AddComponent<PressStrokeSound>();
    sound->_head = stroke->_head;
    sound->_upY = stroke->_upY;
    sound->_downY = stroke->_downY;
    sound->_player = EffectOn(go, Sounds::kPressStroke, 0.6f, go->GetComponentInChildren<engine::MeshRenderer>(true));
  }
  for (auto* spawner : AllOf<IdleByTovrin::GameLogic::PressLootSpawner>(e))
    for (const auto& ref : spawner->_moneyStacks)
      if (ItemsCollection* c = ref.get())
        ArrivalSound(c, Sounds::kCoin, 0.35f, 0.9f, 1.2f, c->gameObject()->GetComponentInChildren<engine::MeshRenderer>(true));

  // An upgrade bought: the purchase chime when a level the upgrade effects watch goes up. The first
  // announcement is the stored level being loaded, not a purchase.
  for (auto* fx : AllOf<IdleByTovrin::GameLogic::UpgradeFxStarter>(e)) {
    AudioEffectPlayer* chime = EffectOn(fx->gameObject(), Sounds::kPurchase, 0.7f, nullptr);
    for (const auto& ref : fx->_variables) {
      auto* v = ref.get();
      if (!v) continue;
      auto last = std::make_shared<int>(-1);
      LinksOn(fx->gameObject())->Add(v->ValueChangedEvent.Connect([chime = engine::Ref<AudioEffectPlayer>(chime), last](int value) {
        const bool rose = *last >= 0 && value > *last;
        *last = value;
        if (rose && chime) chime->PlayAudioEffect();
      }));
    }
  }

  // A level of the worker bought at the board: the purchase chime.
  for (auto* panel : AllOf<IdleByTovrin::GameLogic::PlayerUpgradePanel>(e))
    panel->_moneyAudio = AddSource(panel->gameObject(), Sounds::kPurchase, 0.7f);

  // Every button of the yard clicks.
  engine::GameObject* ui = e.CreateGameObject(kUiSounds);
  engine::Ref<engine::AudioSource> click = AddSource(ui, Sounds::kUiClick, 0.6f);
  FeedbackLinks* links = LinksOn(ui);
  for (auto* button : AllOf<engine::Button>(e))
    links->Add(button->onClick.Connect([click] {
      if (click) click->Play();
    }));
}

void AddButtonClicks(engine::Engine& e, engine::GameObject* owner, std::initializer_list<engine::GameObject*> roots) {
  engine::GameObject* ui = e.Find(kUiSounds);
  engine::AudioSource* source = ui ? ui->GetComponent<engine::AudioSource>() : nullptr;
  if (!source) return;
  engine::Ref<engine::AudioSource> click = source;
  std::vector<engine::Button*> buttons;
  for (engine::GameObject* root : roots)
    if (root) root->GetComponentsInChildren(buttons, true);
  FeedbackLinks* links = LinksOn(owner);
  for (engine::Button* button : buttons)
    links->Add(button->onClick.Connect([click] {
      if (click) click->Play();
    }));
}

}  // namespace content
