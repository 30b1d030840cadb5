/*
 * Drives the painting stage from choosing a colour to completing or leaving it, and checks
 * payment, progress, sound, haptics and messages. The PaintStage fixture replaces car model 0 with
 * a paintable panel and records published messages. A test calls MakeStage, picks a card with
 * Choose, covers part of the panel with PaintTo and lifts the finger with Release, which is when
 * completion is decided. Progress comes from the fill meter, so tests set exact shares without
 * steering a brush. Since several tests build the stage twice, the old one must be exited and
 * deactivated first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/painting/painting.h"
#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/reactive/message_broker.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "game/garage/stages/color_tuning_state.h"
#include "game/ui/counters/car_cost_viewer.h"
#include "garage_cards_fixture.h"

namespace garage_testing {
namespace {

using Assets::Core::Cars::CarMaterialProperty;
using Assets::Core::TuningState::ColorTuningState;
using Core::CollectableItems::Items::Factorys::CarMaterialData;
using engine::Haptics;
using engine::HapticPulse;

class PaintStage : public CardsWorld {
 protected:
  void SetUp() override {
    CardsWorld::SetUp();
    // The recorder is shared between tests, so it is reset here and again in TearDown to keep
    // pulse counts separate.
    Haptics::SetEnabled(true);
    Haptics::Recorder().Reset();
    // The instance is a pointer to a fixture member, so TearDown must take it back before the
    // fixture is destroyed.
    engine::IPublisherSdk::SetInstance(&sdk);
    // Model 0 with a body of one flat 2 x 2 m panel that takes paint.
    world->RegisterPrefab(Path(0), [](engine::Engine& e) {
      // This runs after the base SetUp, which used the same path, so Park({0}) yields this model.
      // Its rarity and missing spoiler keep the paint preview apart from other costs.
      engine::GameObject* go = e.CreateGameObject("PaintModel");
      go->AddComponent<RarityProperty>()->_rarity = 0;
      go->AddComponent<CarProperty>()->_modelName = "PaintModel";
      auto* material = go->AddComponent<CarMaterialProperty>();
      go->AddComponent<CarCostProperty>();
      engine::GameObject* body = e.CreateGameObject("Body", &go->transform());
      body->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Plane(2, 2), nullptr);
      auto* paintable = body->AddComponent<engine::PaintableMesh>();
      // With 256 texels across 2 m, a column is about 0.0078 m wide and covers 1/256, or about 0.4
      // %, of the panel.
      paintable->resolution = 256;
      material->channelCounter = body->AddComponent<engine::ChannelCounter>();
      go->AddComponent<Item>();
      return go;
    });
    // The handler writes into the fixture, so the subscription is disposed of first in TearDown.
    messages = engine::MessageBroker::Default().Receive<Message>().Subscribe(
        [this](const Message& m) { published.push_back(m.Type()); });
    // Gives id 900 at cost 0, already open, then 901 at 100 and 902 at 200, both locked. The added
    // costs 50, 51 and 52 differ, so a preview shows which paint it came from.
    for (int i = 0; i < 3; ++i) {
      auto paint = std::make_shared<CarMaterialData>();
      paint->_id = 900 + i;
      paint->_cost = 100 * i;
      paint->_addedCost = 50 + i;
      paint->_color = {0.1f * static_cast<float>(i), 0.5f, 1, 1};
      paint->SetAuthoredOpened(i == 0);
      paints.push_back(paint);
    }
    paints[2]->_canAdsOpen = true;
  }
  void TearDown() override {
    messages.Dispose();
    engine::IPublisherSdk::SetInstance(nullptr);
    CardsWorld::TearDown();
    Haptics::Recorder().Reset();
  }

  void MakeStage() {
    // Each call parks a new car and overwrites the fixture's pointers, so a test that builds twice
    // must finish with the first stage before calling again.
    car = Park({0})[0];
    // The argument includes inactive objects, since the car is switched on only afterwards.
    paintable = car->GetComponentInChildren<engine::PaintableMesh>(true);
    // Where the selection puts it: out and at full size.
    car->gameObject()->SetActive(true);
    car->transform().SetLocalScale({1, 1, 1});
    engine::GameObject* ui = engine::CreateCanvas(*world, "PaintCanvas")->gameObject();
    engine::GameObject* go = world->CreateGameObject("ColorTuningState");
    stage = go->AddComponent<ColorTuningState>();
    stage->canvas = ui;
    // The paints must be in place before the first frame, when the cards are laid out from them.
    // The objects are shared, so a test sees cards unlock through its own pointers.
    stage->_carMaterialDatas = paints;
    stage->detailItemUiControlTemplate = kCardPrefab;
    stage->_groupViewer = row = NewRow();
    stage->_clear = go->AddComponent<engine::PaintClearer>();
    stage->_brush = go->AddComponent<engine::PaintBrush>();
    stage->_brushHit = painter = go->AddComponent<engine::ScreenPainter>();
    stage->_fill = fill = go->AddComponent<engine::FillMeter>();
    stage->_fillImage = meter = engine::CreateUIObject(*world, "Meter", &ui->transform())->AddComponent<engine::Image>();
    stage->_procentText = label = engine::CreateUIObject(*world, "Procent", &ui->transform())->AddComponent<engine::Text>();
    stage->_audioSource = sound = go->AddComponent<engine::AudioSource>();
    // The 480000 samples last ten seconds at 48 kHz, so the clip does not run out before the stage
    // stops it after half a second.
    sound->SetClip(engine::AudioClip::Create("paint", 1, std::vector<float>(48000 * 10, 0.1f)));
    engine::GameObject* costGo = engine::CreateUIObject(*world, "Cost", &ui->transform());
    costGo->AddComponent<engine::Text>();
    stage->_carCostViewer = cost = costGo->AddComponent<IdleByTovrin::GameLogic::CarCostViewer>();
    // Both start hidden, so finding them active later shows that choosing a colour turned them on.
    meter->gameObject()->SetActive(false);
    label->gameObject()->SetActive(false);
    Step();  // the stage starts and lays out its cards
    // A failure here returns from MakeStage before Enter; the calling test itself is not stopped.
    // Enter needs the cards that the frame above created.
    ASSERT_EQ(row->Items().size(), paints.size());
    stage->Enter();
  }
  DetailItemUiControl* Card(size_t i) const { return row->Items()[i].get(); }
  // Raises the click directly, with no pointer or raycast, so the choice cannot be mistaken for a
  // finger release.
  void Choose(size_t i) { Card(i)->Button()->onClick.Raise(); }
  // Paints the panel from its left edge until the meter reads at least `share` (a column of texels
  // at a time, about 0.004 each), without touching the pointer.
  void PaintTo(float share) {
    // The sphere is so large that its edge is nearly straight: across the panel's half height of 1
    // m it bends by 1 / (2 * 100) = 0.005 m, less than a texel column. Steps of 0.002 m are about
    // a quarter of a column, so none is skipped. The limit of 1.1 ends the loop once the panel is
    // covered, even if the share is never reached.
    for (float edge = -1.f; fill->value() < share && edge < 1.1f; edge += 0.002f)
      paintable->PaintSphere(paintable->transform().TransformPoint({edge - 100.f, 0, 0}), 100.f, {1, 0, 0, 1});
  }
  // A touch lifted: down in one frame, up in the next.
  void Release() {
    // Both frames are needed, because a release is a change from down to up. The point lies in a
    // corner of the 1080 by 1920 screen.
    StepPointer(true, {5, 5});
    StepPointer(false, {5, 5});
  }
  // Counts since the list was last cleared, including what MakeStage publishes while entering.
  int Published(MessageType type) const { return static_cast<int>(std::count(published.begin(), published.end(), type)); }

  HeldVideoSdk sdk;
  std::vector<std::shared_ptr<CarMaterialData>> paints;
  engine::Disposable messages;
  std::vector<MessageType> published;
  Item* car = nullptr;
  engine::PaintableMesh* paintable = nullptr;
  ColorTuningState* stage = nullptr;
  GroupViewer* row = nullptr;
  engine::ScreenPainter* painter = nullptr;
  engine::FillMeter* fill = nullptr;
  engine::Image* meter = nullptr;
  engine::Text* label = nullptr;
  engine::AudioSource* sound = nullptr;
  IdleByTovrin::GameLogic::CarCostViewer* cost = nullptr;
};

int LinesWithText(const engine::MemoryLogSink& log, const std::string& text) {
  return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), text));
}

TEST_F(PaintStage, EnteringForbidsSkippingAndLeavesPaintingOffUntilAColourIsChosen) {
  MakeStage();
  EXPECT_EQ(Published(MessageType::STATE_DONT_SKIP), 1);
  EXPECT_TRUE(cost->IsAddedMode());
  EXPECT_FALSE(painter->enabled());
  EXPECT_EQ(LinesWithText(log, "Enter change color"), 1);
  // A release before a choice checks that entering alone does not start the completion check.
  Release();
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 0) << "no fill watch runs before a colour is chosen";
  EXPECT_FALSE(stage->Painting());
}

TEST_F(PaintStage, ChoosingAColourStartsPaintingWithItAndPreviewsThePrice) {
  MakeStage();
  paintable->PaintSphere(paintable->transform().position(), 0.5f, {0, 0, 0, 1});  // paint from an earlier try
  Choose(0);
  EXPECT_TRUE(stage->Painting());
  EXPECT_TRUE(painter->enabled());
  EXPECT_EQ(stage->_brush->color, paints[0]->Color());
  EXPECT_DOUBLE_EQ(paintable->paintedArea(), 0) << "the body is wiped";
  EXPECT_TRUE(meter->gameObject()->activeSelf());
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(cost->BonusCost(), paints[0]->AddedCost());
  EXPECT_EQ(Card(0)->_bgImage->sprite, "selected");
  EXPECT_EQ(Card(2)->gameObject()->name(), "GarageTestCard2") << "named for the driver, in row order";
  EXPECT_EQ(Card(2)->_iconImage->color, paints[2]->Color()) << "tinted with its paint";
  ASSERT_EQ(fill->counters.size(), 1u);
  EXPECT_EQ(fill->counters[0].get(), car->GetProperty<CarMaterialProperty>()->channelCounter.get());
  // One message came from entering and the second from choosing the colour.
  EXPECT_EQ(Published(MessageType::STATE_DONT_SKIP), 2);
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Selection), 1u);
}

TEST_F(PaintStage, TheLabelCountsAFifthOfTheBodyAsAHundredAndNeverShowsMore) {
  MakeStage();
  Choose(0);
  struct Case {
    float share;
    int low, high;  // the label lies between, as the meter's texels step by about 0.4 %
  };
  // The label shows the share divided by 0.2: 0.1 gives 50, 0.19 gives 95, and 0.6 would give 300
  // but is capped. One texel column adds about 2 points, hence the upper bounds 52 and 97. Shares
  // must rise from case to case, because PaintTo only adds paint.
  for (const Case c : {Case{0.1f, 50, 52}, Case{0.19f, 95, 97}, Case{0.6f, 100, 100}}) {
    PaintTo(c.share);
    Step();
    SCOPED_TRACE(label->text);
    // The number is read up to the percent sign; rebuilding the text from it then proves that
    // nothing else is in the label.
    const int shown = std::stoi(label->text);
    EXPECT_EQ(label->text, std::to_string(shown) + "%");
    EXPECT_GE(shown, c.low);
    EXPECT_LE(shown, c.high);
  }
  EXPECT_GT(stage->PaintingProgress(), 100.f) << "only the label is capped";
}

TEST_F(PaintStage, ALiftedFingerCompletesOnlyFromNineteenHundredthsPainted) {
  struct Case {
    float share;
    bool completes;
  };
  // The threshold of 0.19 reads 95 % on the label, so completion comes before the label reaches
  // 100.
  for (const Case c : {Case{0.18f, false}, Case{0.19f, true}}) {
    SCOPED_TRACE(c.share);
    // The fixture is kept for both cases, so messages from the first would otherwise count in the
    // second.
    published.clear();
    MakeStage();
    Choose(0);
    PaintTo(c.share);
    // Limits the overshoot to about one column. Otherwise the 0.18 case could slip past 0.19 and
    // complete for the wrong reason.
    ASSERT_LT(fill->value(), c.share + 0.005f);
    Release();
    EXPECT_EQ(Published(MessageType::TUNING_DONE), c.completes ? 1 : 0);
    EXPECT_EQ(car->GetProperty<CarMaterialProperty>()->GetCarMaterialData(), c.completes ? paints[0].get() : nullptr);
    EXPECT_EQ(painter->enabled(), !c.completes);
    EXPECT_EQ(meter->gameObject()->activeSelf(), !c.completes);
    EXPECT_EQ(label->gameObject()->activeSelf(), !c.completes);
    EXPECT_EQ(stage->canvas->activeSelf(), !c.completes);
    stage->Exit();
    // The old stage is switched off so that it does not react to the next case's release, and its
    // car leaves the lot before another is parked.
    stage->gameObject()->SetActive(false);
    parking->RemoveCar(car);
  }
}

TEST_F(PaintStage, ASecondReleaseBeforeTheGarageMovesOnDoesNotCompleteAgain) {
  MakeStage();
  Choose(0);
  PaintTo(0.3f);
  Release();
  ASSERT_EQ(Published(MessageType::TUNING_DONE), 1);
  // Taken after the completion, so its own pulse is in the baseline and only a repeat would raise
  // the count.
  const size_t medium = Haptics::Recorder().Count(HapticPulse::Medium);
  Release();
  Release();
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 1);
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Medium), medium);
}

TEST_F(PaintStage, ChoosingTheSameColourChangesNothingAndAnotherWipesThePaint) {
  money->CountMoney.SetValue(1000);
  MakeStage();
  Choose(0);
  PaintTo(0.1f);
  Step();
  const std::string before = label->text;
  // The total covers pulses of every kind, so the second choice may not give even a selection
  // tick.
  const size_t ticks = Haptics::Recorder().total();
  Choose(0);
  Step();
  EXPECT_GT(fill->value(), 0.09f) << "the paint stays";
  EXPECT_EQ(label->text, before);
  EXPECT_EQ(Haptics::Recorder().total(), ticks) << "not even a tick";

  // 1000 - 100 leaves 900. Choosing it again below must leave that sum alone.
  Choose(1);  // locked, 100 money
  EXPECT_EQ(Money(), 900);
  EXPECT_TRUE(paints[1]->IsOpened());
  EXPECT_FALSE(Card(1)->_lockForm->activeSelf());
  // The label follows the meter on a frame, so the wipe is visible only after a step.
  Step();
  EXPECT_EQ(fill->value(), 0.f);
  EXPECT_EQ(label->text, "0%");
  EXPECT_EQ(Card(0)->_bgImage->sprite, "plain");
  EXPECT_EQ(Card(1)->_bgImage->sprite, "selected");
  EXPECT_EQ(cost->BonusCost(), paints[1]->AddedCost());
  Choose(1);
  EXPECT_EQ(Money(), 900) << "an unlocked paint is never charged again";
}

TEST_F(PaintStage, ALockedPaintNeedsTheMoneyOrIsUnlockedByTheVideoWhilePaintingGoesOn) {
  // 99 is one short of paint 1's price and exactly paint 2's, which tests both sides of the limit:
  // the first is refused and the second leaves 0.
  money->CountMoney.SetValue(99);
  // With the video turned off, choosing this paint must take the money path.
  paints[2]->_canAdsOpen = false;
  paints[2]->_cost = 99;
  paints[1]->_cost = 100;
  MakeStage();
  Choose(1);
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Warning), 1u);
  EXPECT_FALSE(stage->Painting());
  EXPECT_FALSE(paints[1]->IsOpened());
  EXPECT_EQ(Money(), 99);
  Choose(2);
  EXPECT_EQ(Money(), 0);
  EXPECT_TRUE(stage->Painting());

  paints[2]->SetIsOpened(false);
  auto video = std::make_shared<CarMaterialData>();
  video->_id = 950;
  video->_canAdsOpen = true;
  paints = {video};
  stage->Exit();
  stage->gameObject()->SetActive(false);
  MakeStage();  // the row is laid out again with the video paint only
  Choose(0);
  EXPECT_EQ(sdk.shown, 1);
  EXPECT_TRUE(stage->Painting()) << "the choice does not wait for the video";
  EXPECT_FALSE(video->IsOpened());
  // A false answer means no reward: the paint stays locked, though painting has already begun with
  // it.
  sdk.pending(false);
  EXPECT_FALSE(video->IsOpened());
  EXPECT_TRUE(Card(0)->_lockForm->activeSelf());
  Choose(0);  // the same card: nothing, not even another video
  EXPECT_EQ(sdk.shown, 1);
  // Leaving clears the selection, so the same card counts as a new choice and asks for a second
  // video.
  stage->Exit();
  Choose(0);
  // Stops the test here if no new request came, since pending would then still hold the callback
  // already answered.
  ASSERT_EQ(sdk.shown, 2);
  sdk.pending(true);
  EXPECT_TRUE(video->IsOpened());
  EXPECT_FALSE(Card(0)->_lockForm->activeSelf());
}

TEST_F(PaintStage, ThePaintingSoundPlaysWhileThePercentageRisesAndStopsAfterItsDuration) {
  MakeStage();
  stage->_soundDuration = 0.5f;
  Choose(0);
  // Three rises in consecutive frames log three starter lines but one play: later rises extend the
  // sound and do not restart it.
  for (float share : {0.02f, 0.04f, 0.06f}) {
    PaintTo(share);
    Step();
  }
  EXPECT_EQ(LinesWithText(log, "SOUND Starter"), 3);
  EXPECT_EQ(LinesWithText(log, "SOUND PLAY"), 1);
  EXPECT_EQ(LinesWithText(log, "SOUND STOP"), 0);
  // 0.4 s is 24 frames, short of the 0.5 s duration. The next 12 frames bring the wait to 0.6 s,
  // past it.
  Step(Steps(0.4f));
  EXPECT_EQ(LinesWithText(log, "SOUND STOP"), 0) << "0.4 s after the last rise";
  Step(Steps(0.2f));
  EXPECT_EQ(LinesWithText(log, "SOUND STOP"), 1);
  PaintTo(0.08f);
  Step(2);
  EXPECT_EQ(LinesWithText(log, "SOUND PLAY"), 2) << "a new rise starts it again";
}

TEST_F(PaintStage, LeavingForgetsTheSelectionAndThePreviewButKeepsTheCarsPaint) {
  MakeStage();
  Choose(0);
  PaintTo(0.3f);
  // The release completes the stage and gives the car its paint, so Exit has something it must not
  // undo.
  Release();
  stage->Exit();
  EXPECT_EQ(Card(0)->_bgImage->sprite, "plain");
  EXPECT_EQ(stage->activeItemUiControl.get(), nullptr);
  EXPECT_EQ(cost->BonusCost(), 0);
  EXPECT_FALSE(cost->IsAddedMode());
  EXPECT_FALSE(stage->canvas->activeSelf());
  EXPECT_EQ(car->GetProperty<CarMaterialProperty>()->GetCarMaterialData(), paints[0].get());
}

}  // namespace
}  // namespace garage_testing
