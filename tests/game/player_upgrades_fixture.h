#pragma once
// The player's upgrade popup on a portrait canvas: rows for player quantities, the buy button with its
// price label, the video button, a local publisher SDK and a recording of the haptic pulses. Taps go
// through the event system by object name, as the automation driver does.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/machines/player_stat_ui_control.h"
#include "game/machines/player_upgrade_panel.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"
#include "game/ui/popup.h"

namespace player_upgrades_testing {

using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using engine::HapticPulse;
using engine::Haptics;
using IdleByTovrin::GameLogic::PlayerStatUiControl;
using IdleByTovrin::GameLogic::PlayerUpgradePanel;
using IdleByTovrin::GameLogic::SaveableVariable;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
using Internal::Utils::Popup;

struct RowSetup {
  std::string valueName;
  int maxValue = 3;
  std::vector<int> costs;
  std::vector<std::string> comments;
};

inline std::vector<RowSetup> DefaultRows() {
  return {{"PlayerLevel", 3, {200, 500, 1234567}, {"Speed 1", "Speed 2", "Speed 3", "Top speed"}},
          {"PlayerCapacity", 2, {50, 80}, {"Bag 4", "Bag 6", "Bag 8"}}};
}

class PlayerUpgradesWorld : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::Input::Instance().SetScreenSize(1080, 1920);
    RegisterServices();
    engine::IHaptics::SetInstance(nullptr);
    Haptics::SetEnabled(true);
    Haptics::Recorder().Reset();
    StartPlatform();
  }
  void TearDown() override {
    StopPlatform();
    GameTest::TearDown();
    Haptics::Recorder().Reset();
  }

  void RegisterServices() {
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    auto* saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
  }
  // The SDK leaves before the event system, and both before their engine.
  void StartPlatform() {
    sdk = std::make_unique<engine::LocalPublisherSdk>();
    engine::IPublisherSdk::SetInstance(sdk.get());
    events = std::make_unique<engine::EventSystem>(*world);
  }
  void StopPlatform() {
    engine::IPublisherSdk::SetInstance(nullptr);
    sdk.reset();
    events.reset();
  }
  // A new process on the same preference store: a new engine with new services, which read the store.
  void Restart() {
    StopPlatform();
    world.reset();
    world = std::make_unique<engine::Engine>();
    RegisterServices();
    StartPlatform();
  }

  // The variables sit on the player; the panel sits on the popup's body, so the panel and the rows
  // wake only when the popup first shows it, as in the yard. With variablesLast the player is built
  // after the popup, so the variables' own Start comes after the panel's.
  void Build(const std::vector<RowSetup>& setups = DefaultRows(), bool panelOnBody = true, bool variablesLast = false) {
    world->BeginBuild();
    if (!variablesLast) BuildVariables(setups);
    engine::GameObject* canvasGo = engine::CreateUIObject(*world, "Canvas");
    canvasGo->AddComponent<engine::Canvas>();
    engine::GameObject* popupGo = engine::CreateUIObject(*world, "PlayerUpgradePopup", &canvasGo->transform());
    popupGo->GetComponent<engine::RectTransform>()->StretchToParent();
    body = engine::CreateUIObject(*world, "Body", &popupGo->transform());
    body->GetComponent<engine::RectTransform>()->StretchToParent();

    rows.clear();
    for (size_t i = 0; i < setups.size(); ++i) {
      engine::GameObject* rowGo = engine::CreateUIObject(*world, "Row" + std::to_string(i), &body->transform());
      rowGo->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::TopCenter, {800, 200},
                                                            {0, -100.f - 250.f * static_cast<float>(i)});
      auto* bg = rowGo->AddComponent<engine::Image>();
      auto* button = rowGo->AddComponent<engine::Button>();
      engine::GameObject* commentGo = engine::CreateUIObject(*world, "Comment" + std::to_string(i), &rowGo->transform());
      auto* comment = commentGo->AddComponent<engine::Text>();
      auto* row = rowGo->AddComponent<PlayerStatUiControl>();
      row->_costValues = setups[i].costs;
      row->_commentByVariableLevel = setups[i].comments;
      row->_button = button;
      row->_commentTextField = comment;
      row->_bgImage = bg;
      row->_spriteSelect = "RowSelected";
      row->_spriteUnselect = "RowUnselected";
      rows.push_back(row);
    }

    // The price label rides on the buy button, so hiding the button hides the price.
    engine::GameObject* buyGo = engine::CreateUIObject(*world, "MoneyButton", &body->transform());
    buyGo->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::BottomLeft, {400, 200}, {100, 100});
    buyGo->AddComponent<engine::Image>();
    buyButton = buyGo->AddComponent<engine::Button>();
    engine::GameObject* costGo = engine::CreateUIObject(*world, "CostText", &buyGo->transform());
    costGo->GetComponent<engine::RectTransform>()->StretchToParent();
    costText = costGo->AddComponent<engine::Text>();
    engine::GameObject* adsGo = engine::CreateUIObject(*world, "AdsButton", &body->transform());
    adsGo->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::BottomRight, {400, 200}, {-100, 100});
    adsGo->AddComponent<engine::Image>();
    adsButton = adsGo->AddComponent<engine::Button>();

    popup = popupGo->AddComponent<Popup>();
    popup->_body = body;
    panel = (panelOnBody ? body : popupGo)->AddComponent<PlayerUpgradePanel>();
    panel->_popup = popup;
    for (PlayerStatUiControl* r : rows) panel->_uiControls.push_back(r);
    panel->_moneyOpenButton = buyButton;
    panel->_costTextField = costText;
    panel->_moneyForAdsButton = adsButton;
    moneyAudio = popupGo->AddComponent<engine::AudioSource>();
    moneyAudio->SetClip(engine::AudioClip::Create("Purchase", 1, std::vector<float>(24000, 0.1f)));
    panel->_moneyAudio = moneyAudio;
    if (variablesLast) BuildVariables(setups);
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->_variable = variables[i];
    world->EndBuild();
  }
  // Opens the popup with no delay: the body shows after the routine step of the next frame, and what
  // woke in it starts in the frame after.
  void Open() {
    popup->OpenPopup();
    Step(2);
  }

  void Frame(bool down, engine::Vector2 p) {
    engine::Input::Instance().BeginFrame();
    engine::Input::Instance().SetPointer(down, p);
    world->Tick(1.f / 60.f);
  }
  // False when no active element of that name is on screen.
  bool Tap(const std::string& name) {
    engine::GameObject* go = events->FindActiveByName(name);
    if (!go) return false;
    const engine::Vector2 p = *engine::EventSystem::ScreenCenterOf(go);
    Frame(true, p);
    Frame(false, p);
    return true;
  }
  int LogCount(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log.lines()) n += l == line ? 1 : 0;
    return n;
  }
  static size_t Pulses(HapticPulse p) { return Haptics::Recorder().Count(p); }
  bool BuyShown() const { return buyButton->gameObject()->activeInHierarchy(); }
  bool AdsShown() const { return adsButton->gameObject()->activeInHierarchy(); }
  std::string Sprite(size_t row) const { return rows[row]->_bgImage->sprite; }

  MoneyService* money = nullptr;
  std::unique_ptr<engine::LocalPublisherSdk> sdk;
  std::unique_ptr<engine::EventSystem> events;
  std::vector<SaveableVariable*> variables;
  std::vector<PlayerStatUiControl*> rows;
  engine::GameObject* body = nullptr;
  Popup* popup = nullptr;
  PlayerUpgradePanel* panel = nullptr;
  engine::Button* buyButton = nullptr;
  engine::Button* adsButton = nullptr;
  engine::AudioSource* moneyAudio = nullptr;
  engine::Text* costText = nullptr;

 private:
  void BuildVariables(const std::vector<RowSetup>& setups) {
    variables.clear();
    engine::GameObject* player = world->CreateGameObject("Player");
    for (const RowSetup& s : setups) {
      auto* v = world->CreateGameObject(s.valueName, &player->transform())->AddComponent<SaveableVariable>();
      v->_valueName = s.valueName;
      v->_maxValue = s.maxValue;
      variables.push_back(v);
    }
  }
};

}  // namespace player_upgrades_testing
