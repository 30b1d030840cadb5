// The HUD's windows played through the driver, across a restart: a skin bought is worn at the next
// start, and sound switched off stays off.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "content/driver.h"
#include "content/game_host.h"
#include "content/options_content.h"
#include "engine/audio/audio_mixer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "run_binary.h"

namespace {

using json = nlohmann::json;

// The host and the driver sit behind pointers so that one test can start the game twice. Both
// starts get the same save directory, which is how the second run finds what the first one stored.
class HudWindows : public ::testing::Test {
 protected:
  HudWindows() : dir_("hud-windows") {}
  void TearDown() override { host_.reset(); }

  void Start() {
    // The driver was built on the host about to be replaced, so it goes first.
    driver_.reset();
    host_ = std::make_unique<content::GameHost>();
    content::HostConfig cfg;
    cfg.saveDir = dir_.str();
    std::string error;
    ASSERT_TRUE(host_->Start(cfg, &error)) << error;
    driver_ = std::make_unique<content::Driver>(*host_);
    // Up, and the curtain gone, so taps reach the HUD.
    for (int i = 0; i < 600 && !host_->engine().Find("Player"); ++i) host_->StepFrame();
    ASSERT_NE(host_->engine().Find("Player"), nullptr);
    Ok(R"({"cmd":"step","frames":180})");
  }
  // The old game is shut down before the new one opens the same save directory.
  void Restart() {
    driver_.reset();
    host_->Shutdown();
    Start();
  }
  json Ok(const std::string& line) {
    json a = json::parse(driver_->Handle(line), nullptr, false);
    EXPECT_TRUE(a.is_object() && a.value("ok", false)) << line << " -> " << a.dump();
    return a;
  }
  // Checks that the tap hit the named object itself, so a button covered by something else fails
  // here and not in a later check.
  void Tap(const std::string& name) {
    json a = Ok(R"({"cmd":"tap","name":")" + name + R"("})");
    EXPECT_EQ(a.value("hit", std::string()), name);
    Ok(R"({"cmd":"step","frames":20})");
  }
  // The worker's shirt: the first mesh group.
  engine::MeshRenderer* Torso() {
    engine::GameObject* player = host_->engine().Find("Player");
    engine::Transform* t = player ? player->transform().Find("Model/Body/Torso") : nullptr;
    return t ? t->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
  }

  e2e::TempDir dir_;
  std::unique_ptr<content::GameHost> host_;
  std::unique_ptr<content::Driver> driver_;
};

TEST_F(HudWindows, ASkinBoughtInTheShopIsWornAfterARestart) {
  Start();
  const auto& skins = content::PlayerMaterials().options;
  ASSERT_GE(skins.size(), 6u);
  int pick = -1;  // the first skin sold for money
  for (size_t i = 0; i < skins.size() && pick < 0; ++i)
    if (!skins[i]->IsOpened() && skins[i]->CanMoneyOpen() && skins[i]->Cost() > 0) pick = static_cast<int>(i);
  // Rejects -1, no skin found for sale, and also 0, the skin a first start already wears.
  ASSERT_GT(pick, 0);
  ASSERT_NE(Torso(), nullptr);
  EXPECT_EQ(Torso()->material(), skins[0]->Material1().get()) << "a first start wears the first skin";

  Ok(R"({"cmd":"key","key":"M"})");  // the development aid: +10000
  Ok(R"({"cmd":"step","frames":5})");
  Tap("SkinShopButton");
  Tap("SkinCard" + std::to_string(pick));
  EXPECT_EQ(Torso()->material(), skins[static_cast<size_t>(pick)]->Material1().get()) << "previewed";
  Tap("BuySkinButton");
  // The -1 given for a missing value cannot equal the pick, which is above 0.
  EXPECT_EQ(Ok(R"({"cmd":"pref","key":"CurrentSkinId"})").value("value", -1), pick);
  Tap("CloseSkinShopButton");

  Restart();
  // Read again after the restart, so the comparison uses the skins as the new game has them.
  const auto& again = content::PlayerMaterials().options;
  EXPECT_EQ(Torso()->material(), again[static_cast<size_t>(pick)]->Material1().get());
  EXPECT_TRUE(again[static_cast<size_t>(pick)]->IsOpened());
}

TEST_F(HudWindows, SoundSwitchedOffStaysOffAfterARestart) {
  Start();
  // Starts at a value neither check expects, so a read that left it alone would not pass.
  float db = 1;
  ASSERT_TRUE(engine::AudioMixer::Main().GetFloat(engine::AudioMixer::kMasterVolume, db));
  EXPECT_EQ(db, 0.f);
  Tap("SettingsButton");
  Tap("SoundButton");
  ASSERT_TRUE(engine::AudioMixer::Main().GetFloat(engine::AudioMixer::kMasterVolume, db));
  EXPECT_EQ(db, -80.f);

  // The mixer is reached without going through the host, so a level left by the first run could
  // pass for a restored one. With it put back to 0 here, the -80 read after the restart has to
  // come from the new start.
  engine::AudioMixer::Main().SetFloat(engine::AudioMixer::kMasterVolume, 0);
  Restart();
  ASSERT_TRUE(engine::AudioMixer::Main().GetFloat(engine::AudioMixer::kMasterVolume, db));
  EXPECT_EQ(db, -80.f);
  engine::GameObject* icon = host_->engine().Find("SoundButtonIcon");
  if (!icon) {  // inside the closed window: look it up through the button's own children
    std::vector<engine::Image*> images;
    host_->engine().FindObjectsOfType(images, true);
    for (auto* i : images)
      if (i->gameObject()->name() == "SoundButtonIcon") icon = i->gameObject();
  }
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetComponent<engine::Image>()->sprite, "cross");
  // The settings window is closed after the restart, so it is opened again before the second
  // press, which brings the level from -80 back to 0.
  Tap("SettingsButton");
  Tap("SoundButton");
  ASSERT_TRUE(engine::AudioMixer::Main().GetFloat(engine::AudioMixer::kMasterVolume, db));
  EXPECT_EQ(db, 0.f);
}

}  // namespace
