// The settings panel's switches when they are kept in the key-value store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/haptics.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "fixture.h"
#include "game/feedback/audio_settings.h"
#include "game/feedback/vibration_settings.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace {

using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

// One switch of the panel, seen from outside: what it drives and how to build it.
struct SwitchCase {
  const char* name;
  const char* key;
  bool sound;  // the mix's master volume; else the haptics' global switch
};

class KeptSwitch : public testing_support::GameTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    engine::Haptics::SetEnabled(true);
  }
  void TearDown() override {
    engine::Haptics::SetEnabled(true);
    GameTest::TearDown();
  }

  // A fresh panel, as at the start of a run.
  engine::Component* Make() {
    world->BeginBuild();
    button = engine::CreateUIObject(*world, "SwitchButton")->AddComponent<engine::Button>();
    icon = engine::CreateUIObject(*world, "SwitchIcon")->AddComponent<engine::Image>();
    engine::GameObject* go = world->CreateGameObject("Settings");
    engine::Component* made = nullptr;
    if (GetParam().sound) {
      auto* s = go->AddComponent<Core::UI::AudioSettings>();
      s->_audioMixer = &mix;
      s->_switchButton = button;
      s->_statusIcon = icon;
      s->_enableSprite = "on";
      s->_disableSprite = "off";
      s->_saveKey = GetParam().key;
      made = s;
    } else {
      auto* s = go->AddComponent<Core::UI::VibrationSettings>();
      s->_switchButton = button;
      s->_statusIcon = icon;
      s->_enableSprite = "on";
      s->_disableSprite = "off";
      s->_saveKey = GetParam().key;
      made = s;
    }
    world->EndBuild();
    Step();
    return made;
  }
  // What the switch drives, read from the mixer or the haptics.
  bool DrivenOn() const {
    if (!GetParam().sound) return engine::Haptics::IsEnabled();
    float db = 999;
    EXPECT_TRUE(mix.GetFloat(engine::AudioMixer::kMasterVolume, db));
    EXPECT_TRUE(db == 0.f || db == -80.f) << db;
    return db == 0.f;
  }
  void Restart(engine::Component* panel) {
    world->Destroy(panel->gameObject());
    world->Destroy(button->gameObject());
    world->Destroy(icon->gameObject());
    Step();
  }

  engine::AudioMixer mix;
  engine::Button* button = nullptr;
  engine::Image* icon = nullptr;
};

TEST_P(KeptSwitch, OffIsStoredAndTheNextStartBeginsOff) {
  const char* key = GetParam().key;
  engine::Component* panel = Make();
  EXPECT_TRUE(DrivenOn()) << "nothing stored: a first start is on";
  EXPECT_FALSE(store.HasKey(key)) << "starting writes nothing";

  button->onClick.Raise();
  EXPECT_FALSE(DrivenOn());
  EXPECT_EQ(icon->sprite, "off");
  EXPECT_EQ(store.GetInt(key, -1), 0);
  EXPECT_EQ(store.PendingCount(), 0u) << "flushed with the click";

  // Whatever the device was left at, the stored choice wins at the next start.
  if (GetParam().sound) mix.SetFloat(engine::AudioMixer::kMasterVolume, 0); else engine::Haptics::SetEnabled(true);
  Restart(panel);
  panel = Make();
  EXPECT_FALSE(DrivenOn());
  EXPECT_EQ(icon->sprite, "off");

  button->onClick.Raise();
  EXPECT_TRUE(DrivenOn());
  EXPECT_EQ(store.GetInt(key, -1), 1);
  Restart(panel);
  Make();
  EXPECT_TRUE(DrivenOn());
  EXPECT_EQ(icon->sprite, "on");
}

TEST_P(KeptSwitch, AStoredValueOtherThanOneOrZeroReadsAsOff) {
  // Flags are 1 and 0; anything else is not a switched-on flag.
  store.SetInt(GetParam().key, 7);
  Make();
  EXPECT_FALSE(DrivenOn());
}

INSTANTIATE_TEST_SUITE_P(Settings, KeptSwitch,
                         ::testing::Values(SwitchCase{"Sound", "SoundEnabled", true},
                                           SwitchCase{"Vibration", "VibrationEnabled", false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
