// The garage's finger hints as the content builds them: shown once on their stage's panel, stored
// under their own key and not shown again after a restart; the finger lets the tap it asks for through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "content/garage_tutor.h"
#include "engine/data/data_assets.h"
#include "engine/ui/ui.h"
#include "game/fixture.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/tutorial/finger_steps.h"
#include "game/tutorial/tutor.h"

namespace {

using Assets::Core::Tutor::PumpingTutor;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
namespace names = content::garage_tutor_names;

class GarageHint : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
    engine::Input::Instance().SetScreenSize(1080, 1920);
    Build();
  }
  void TearDown() override {
    events.reset();
    GameTest::TearDown();
  }
  // The stage's panel, hidden until the stage runs, with a press spot and the pump hint on it.
  void Build() {
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    events = std::make_unique<engine::EventSystem>(*world);
    engine::Canvas* canvas = engine::CreateCanvas(*world, "StageCanvas");
    panel = engine::CreateUIObject(*world, "PumpPanel", &canvas->transform());
    panel->GetComponent<engine::RectTransform>()->StretchToParent();
    panel->SetActive(false);
    engine::GameObject* spot = engine::CreateUIObject(*world, "PumpSpot", &panel->transform());
    spot->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::BottomCenter, {300, 200}, {0, 400});
    spot->AddComponent<engine::Image>();
    button = spot->AddComponent<engine::Button>();
    clicks = 0;
    click = button->onClick.Connect([this] { ++clicks; });
    tutor = content::AddPumpFingerTutor(*world, &panel->transform(), &spot->transform());
  }
  void Restart() {
    events.reset();
    click.Reset();
    world.reset();  // its services and input go with it
    world = std::make_unique<engine::Engine>();
    Build();
  }
  engine::GameObject* Finger() const { return world->Find(std::string(names::kFingerPrefix) + names::kPump); }
  bool TutorAlive() const {
    engine::GameObject* go = world->Find(std::string(names::kTutorPrefix) + names::kPump);
    return go && !go->isDestroying();
  }
  int Stored() const { return store.GetInt(content::GarageTutor().pumpKey, -1); }
  void Frame(bool down, engine::Vector2 at) {
    engine::Input::Instance().BeginFrame();
    engine::Input::Instance().SetPointer(down, at);
    world->Tick(1.f / 60.f);
  }
  // Frames until the finger shows; the count, or -1 if it never did.
  int UntilShown(int max) {
    for (int i = 0; i < max; ++i) {
      Step();
      if (engine::GameObject* f = Finger(); f && f->activeInHierarchy()) return i;
    }
    return -1;
  }
  engine::Vector2 SpotCentre() const { return button->GetComponent<engine::RectTransform>()->screenRect().center(); }

  std::unique_ptr<engine::EventSystem> events;
  engine::GameObject* panel = nullptr;
  engine::Button* button = nullptr;
  engine::ScopedConnection click;
  int clicks = 0;
  IdleByTovrin::GameLogic::Tutor::Tutor* tutor = nullptr;
};

TEST_F(GarageHint, ShowsOnceWhenItsStageRunsAndNeverAgainAfterARestart) {
  ASSERT_NE(tutor, nullptr);
  EXPECT_NE(tutor->GetComponent<PumpingTutor>(), nullptr);
  EXPECT_EQ(UntilShown(60), -1) << "nothing before the stage runs";
  EXPECT_EQ(Stored(), -1);

  panel->SetActive(true);
  ASSERT_GE(UntilShown(60), 0);
  // It ends by itself when nobody touches the screen: about 3.5 s of moves.
  for (int i = 0; i < 400 && TutorAlive(); ++i) Step();
  EXPECT_FALSE(TutorAlive()) << "the finished tutor goes, with its finger";
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(store.GetInt(IdleByTovrin::GameLogic::Tutor::Tutor::DefaultSaveKey, -1), -1) << "a key of its own";

  Restart();
  panel->SetActive(true);
  EXPECT_EQ(UntilShown(240), -1) << "shown once";
  EXPECT_FALSE(TutorAlive());
  EXPECT_EQ(Stored(), 1);
}

TEST_F(GarageHint, TheFingerOverTheSpotLetsTheTapThroughAndTheTapEndsIt) {
  panel->SetActive(true);
  // Until the finger stands on the spot (after its first second out of view).
  bool onSpot = false;
  for (int i = 0; i < 200 && !onSpot; ++i) {
    Frame(false, {0, 0});
    engine::GameObject* f = Finger();
    onSpot = f && f->activeInHierarchy() &&
             glm::length(f->GetComponent<engine::RectTransform>()->screenRect().center() - SpotCentre()) < 200.f;
  }
  ASSERT_TRUE(onSpot);
  const engine::Vector2 at = SpotCentre();
  ASSERT_EQ(events->Raycast(at), button->gameObject()) << "the finger takes no touch";
  Frame(true, at);
  Frame(false, at);
  EXPECT_EQ(clicks, 1);
  for (int i = 0; i < 5; ++i) Frame(false, at);
  EXPECT_EQ(Stored(), 1) << "the player's touch ended the hint";
  EXPECT_FALSE(TutorAlive());
}


// Two hints on one key would share one stored step, so the second would never show: the tuning
// refuses it, naming the key.
TEST(GarageHintTuning, TwoHintsOnOneSaveKeyAreADataError) {
  namespace fs = std::filesystem;
  const std::string previousRoot = engine::DataAssets::Root();
  const fs::path dir = fs::temp_directory_path() / ("scrapyard_finger_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Garage");
  std::stringstream shipped;
  shipped << std::ifstream(std::string(SCRAPYARD_SOURCE_DIR) + "/assets/Garage/FingerTutor.json").rdbuf();
  std::string text = shipped.str();
  const std::string pump = "\"FingerTutorPump\"";
  ASSERT_NE(text.find(pump), std::string::npos);
  text.replace(text.find(pump), pump.size(), "\"FingerTutorHood\"");
  std::ofstream(dir / "Garage/FingerTutor.json") << text;
  engine::DataAssets::ClearCache();
  engine::DataAssets::SetRoot(dir.string());
  content::RegisterGarageTutorLoader();
  try {
    engine::DataAssets::Load<content::GarageTutorSettings>(content::GarageTutorSettings::Path);
    ADD_FAILURE() << "two hints on one key loaded";
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.field(), "saveKeys.pump") << e.what();
  }
  engine::DataAssets::ClearCache();
  engine::DataAssets::SetRoot(previousRoot);
  fs::remove_all(dir);
}

}  // namespace
