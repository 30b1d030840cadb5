/*
 * Builds the settings button and its window, then hands the window's controls to the components
 * that do the work. Buttons, icons and labels are only laid out here; the sound, vibration and
 * version components get pointers to them along with sprites and save keys. Those components live
 * on a root outside the popup, so they do not depend on the window being open.
 */
#include "content/hud_panels.h"
#include "content/hud_widgets.h"
#include "engine/audio/audio_mixer.h"
#include "engine/render/sprites.h"
#include "game/ads/ad_starters.h"
#include "game/feedback/audio_settings.h"
#include "game/feedback/version_name_viewer.h"
#include "game/feedback/vibration_settings.h"

namespace content {

namespace {

// What a settings component needs from its row: the button to listen to and the icon that shows
// the state.
struct SwitchRow {
  engine::Button* button = nullptr;
  engine::Image* icon = nullptr;
};

// Makes one row of the window, y units from the panel's top centre. The icon is left without a
// sprite, because the component that owns the switch is given the check and cross to put there.
SwitchRow MakeSwitchRow(engine::Engine& e, engine::Transform* panel, const char* name, const char* caption, float y) {
  hud::ButtonParts b = hud::TextButton(e, name, panel, engine::Anchors::TopCenter, {640, 150}, {0, y},
                                       {0.22f, 0.42f, 0.75f, 1}, caption, 54);
  b.label->alignment = engine::TextAnchor::MiddleLeft;
  b.label->GetComponent<engine::RectTransform>()->StretchToParent(40);
  SwitchRow r;
  r.button = b.button;
  r.icon = hud::Place(e, std::string(name) + "Icon", &b.button->transform(), engine::Anchors::MiddleRight, {100, 100}, {-30, 0})
               ->AddComponent<engine::Image>();
  r.icon->preserveAspect = true;
  // The icon lies on top of the button, so it must not catch touches meant for it.
  r.icon->raycastTarget = false;
  return r;
}

}  // namespace

engine::GameObject* AddSettingsPanel(engine::Engine& e, engine::GameObject* hud) {
  namespace n = hud_names;
  // The switches sit on an object that is active from the start, so a stored choice applies at once,
  // not only once the window has been opened.
  engine::GameObject* root = engine::CreateUIObject(e, "Settings", &hud->transform());
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  // The opening button hangs on the HUD itself, not on the returned root, so hiding or removing
  // the root leaves it in place.
  hud::IconButtonParts open = hud::IconButton(e, n::kSettingsButton, &hud->transform(), engine::Anchors::TopLeft, {30, -160},
                                              engine::Sprites::Gear, {0.85f, 0.88f, 0.92f, 1}, "SETTINGS");

  hud::PopupParts p = hud::CenteredPopup(e, &root->transform(), n::kSettingsPopup, "SETTINGS", {820, 900},
                                         {0.85f, 0.88f, 0.92f, 1}, n::kCloseSettingsButton);
  // Rows are 180 units apart and 150 tall, which leaves a gap of 30: -170, -350, then -530 for
  // privacy. A further row has to keep that step.
  const SwitchRow sound = MakeSwitchRow(e, p.panel, n::kSoundButton, "SOUND", -170);
  const SwitchRow vibration = MakeSwitchRow(e, p.panel, n::kVibrationButton, "VIBRATION", -350);
  // The publisher's consent dialog.
  hud::ButtonParts privacy = hud::TextButton(e, n::kPrivacyButton, p.panel, engine::Anchors::TopCenter, {640, 150}, {0, -530},
                                             {0.3f, 0.34f, 0.42f, 1}, "PRIVACY", 54);
  privacy.button->gameObject()->AddComponent<Core::AnaliticEvents::GdrpButton>()->_button = privacy.button;
  // Created empty; the VersionNameViewer below is given this label as its text.
  engine::Text* version = hud::Label(e, n::kVersionLabel, p.panel, engine::Anchors::BottomCenter, {700, 80}, {0, 40}, "", 40,
                                     {0.65f, 0.68f, 0.72f, 1});
  // The popup is finished only after its contents have been added, and the result is what the
  // button opens.
  hud::OpenOnClick(open.button, hud::FinishPopup(p));

  auto* audio = root->AddComponent<Core::UI::AudioSettings>();
  audio->_audioMixer = &engine::AudioMixer::Main();
  audio->_switchButton = sound.button;
  audio->_statusIcon = sound.icon;
  audio->_enableSprite = engine::Sprites::Check;
  audio->_disableSprite = engine::Sprites::Cross;
  audio->_saveKey = n::kSoundSaveKey;
  // Same wiring as the sound switch but with its own save key, so the two choices are stored
  // independently.
  auto* haptics = root->AddComponent<Core::UI::VibrationSettings>();
  haptics->_switchButton = vibration.button;
  haptics->_statusIcon = vibration.icon;
  haptics->_enableSprite = engine::Sprites::Check;
  haptics->_disableSprite = engine::Sprites::Cross;
  haptics->_saveKey = n::kVibrationSaveKey;
  auto* viewer = root->AddComponent<Core::UI::VersionNameViewer>();
  viewer->_text = version;
  return root;
}

}  // namespace content
