/*
 * Drives the tyre pumping stage through simulated frames and pointer input, then checks the gauge
 * on its own and the rejection of bad tuning data. A typical stage test parks a car with ParkCar,
 * builds the stage with Make, calls Enter and holds the pointer with PumpStrokes; the stage judges
 * the release, and waiting afterwards lets the popup and the change of tyre play out. Slot and
 * Price read the car that ParkCar stored, so it comes first. The haptics instance, message broker
 * and data root are process-wide, so each is released or restored afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "engine/data/data_assets.h"
#include "engine/platform/haptics.h"
#include "engine/reactive/message_broker.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/virtual_camera.h"
#include "game/garage/stages/pumping_wheel_tuning.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/factory/game_factory.h"
#include "garage_world.h"
#include "support/process.h"

namespace garage_testing {
namespace {

using Assets::Core::Cars::CarPropertyCosts;
using Assets::Core::Cars::DetailSide;
using Assets::Core::Cars::WheelSlot;
using Assets::Core::Cars::WheelsProperty;
using Assets::Core::Infrastructure::Factory::GameFactory;
using Assets::Core::TuningState::Gradation;
using Assets::Core::TuningState::Metr;
using Assets::Core::TuningState::Pump;
using Assets::Core::TuningState::PumpingWheelTuning;

// Valid for a turn about z alone, where w = cos(a/2) and z = sin(a/2). For -110 degrees atan2
// gives -55, and doubling restores the sign and size.
float DegreesOf(const engine::Quaternion& q) { return glm::degrees(2.f * std::atan2(q.z, q.w)); }
// The turn between two readings, whichever way round: -180 and 180 are the same needle.
float Apart(float a, float b) {
  // fmod drops whole turns and min picks the shorter way: 170 and -170 differ by 340, which reads
  // as 20.
  const float d = std::fmod(std::fabs(a - b), 360.f);
  return std::min(d, 360.f - d);
}

// A stage on a car whose four tyres have these pressures (slots 0, 1 on the left, 2, 3 on the right);
// the pump takes 0.25 s per stroke so a tyre fills in a few seconds.
class PumpingStage : public GarageWorld {
 protected:
  static constexpr float kStroke = 0.25f;
  static constexpr float kPopup = 0.2f;

  // The base fixture goes first because the services and the world used below belong to it.
  void SetUp() override {
    GarageWorld::SetUp();
    engine::IHaptics::SetInstance(&haptics);
    engine::Haptics::SetEnabled(true);
    services().RegisterSingle<GameFactory>(std::make_unique<GameFactory>(assets));
    world->RegisterPrefab(Assets::Core::Infrastructure::AssetPath::PUMP, [](engine::Engine& e) {
      engine::GameObject* go = e.CreateGameObject("Pump");
      auto* pump = go->AddComponent<Pump>();
      engine::MeshPtr mesh = engine::MeshBuilder::Box();
      // The three shapes move no vertex. The tests read just the weights the pump sets, so zero
      // offsets are enough, but there must be one offset per vertex of the box.
      for (int i = 0; i < 3; ++i)
        mesh->AddBlendShape({"S" + std::to_string(i), std::vector<engine::Vector3>(mesh->vertexCount(), {0, 0, 0}), {}});
      pump->_mesh = go->AddComponent<engine::MeshRenderer>(mesh, engine::Material::Create({1, 1, 1, 1}));
      pump->_curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
      pump->_yOffset = 100;
      pump->_delay = kStroke;
      return go;
    });
    // The handler captures this and is held by the default broker, so TearDown has to dispose of
    // it before the fixture goes away.
    messages = engine::MessageBroker::Default().Receive<Message>().Subscribe(
        [this](const Message& m) { published.push_back(m.Type()); });
  }
  void TearDown() override {
    messages.Dispose();
    engine::IHaptics::SetInstance(nullptr);
    GarageWorld::TearDown();
  }

  // Tables call this once per row with new pressures, so registering the prefab again has to
  // replace the previous one. Nothing here removes the car of an earlier row, which is why the lot
  // is then stepped through until the new car is current.
  void ParkCar(std::array<float, 4> pressures) {
    // The pressures are captured by value because the factory runs later, when Park creates the
    // car.
    world->RegisterPrefab(Path(0), [pressures](engine::Engine& e) {
      engine::GameObject* go = e.CreateGameObject("TyreModel");
      go->AddComponent<CarProperty>();
      auto* wheels = go->AddComponent<WheelsProperty>();
      for (int i = 0; i < 4; ++i) {
        engine::GameObject* s = e.CreateGameObject("Wheel" + std::to_string(i), &go->transform());
        // Slots 0 and 1 get x = -0.8, slots 2 and 3 get 0.8; even slots sit at z = 1.2 and odd
        // ones at -1.2. Slot 3 is therefore at (0.8, 0.3, -1.2).
        s->transform().SetLocalPosition({i < 2 ? -0.8f : 0.8f, 0.3f, i % 2 ? -1.2f : 1.2f});
        auto* slot = s->AddComponent<WheelSlot>();
        slot->_side = i < 2 ? DetailSide::Left : DetailSide::Right;
        slot->_pumping = pressures[static_cast<size_t>(i)];
        wheels->_wheelSlots.emplace_back(slot);
      }
      go->AddComponent<CarCostProperty>();
      go->AddComponent<Item>();
      return go;
    });
    car = Park({0})[0];
    while (parking->GetCurrentCar() != car) parking->GetNextCar();  // the garage works on the current car
    car->gameObject()->SetActive(true);
  }
  // Wires up a stage by hand and leaves it not yet entered. Camera, canvas, popup and burst all
  // start switched off, so a test that finds one on knows the stage did it. Each call makes new
  // objects and overwrites stage, label and fx, so a test that loops has to destroy the old stage
  // first.
  PumpingWheelTuning* Make() {
    engine::GameObject* ui = engine::CreateCanvas(*world, "PumpCanvas")->gameObject();
    stage = world->CreateGameObject("PumpStage")->AddComponent<PumpingWheelTuning>();
    stage->canvas = ui;
    auto* cam = world->CreateGameObject("PumpCamera")->AddComponent<engine::VirtualCamera>();
    cam->SetEnabled(false);
    stage->vcamera = cam;
    stage->centrePoint = &world->CreateGameObject("Turntable")->transform();
    // The turntable starts 40 degrees off so that Enter turning it back to rest can be seen.
    stage->centrePoint->SetLocalRotation(engine::Euler(0, 40, 0));
    engine::GameObject* gauge = engine::CreateUIObject(*world, "Gauge", &ui->transform());
    gauge->AddComponent<Metr>()->_arrowPoint = &engine::CreateUIObject(*world, "Needle", &gauge->transform())->transform();
    stage->_metr = gauge->GetComponent<Metr>();
    label = engine::CreateUIObject(*world, "Popup", &ui->transform())->AddComponent<engine::Text>();
    label->SetEnabled(false);
    stage->_popupMessage = label;
    stage->_popupTime = kPopup;
    // One colour per verdict, in the order not enough, good, too much.
    stage->_popupColors = {engine::Vector4{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    fx = world->CreateGameObject("Burst");
    fx->SetActive(false);
    stage->_fxExplosion = fx;
    ui->SetActive(false);
    Step();
    return stage;
  }
  WheelSlot* Slot(int i) const { return car->GetProperty<WheelsProperty>()->WheelSlots()[static_cast<size_t>(i)].get(); }
  int Published(MessageType type) const { return static_cast<int>(std::count(published.begin(), published.end(), type)); }
  int Price() const { return car->GetProperty<CarCostProperty>()->Cost(); }
  // Holds the pointer until the pump has made n strokes on the current tyre, then lets go.
  void PumpStrokes(int strokes) {
    WheelSlot* slot = stage->CurrentWheel();
    int made = 0;
    // Each stroke raises the slot's pressure event once, so counting events counts strokes
    // whatever the frame rate. The scoped connection ends with the helper, and with it the
    // reference to the local counter.
    engine::ScopedConnection count = slot->PumpingChangedEvent.Connect([&](float) { ++made; });
    // The cap of 3600 frames turns a pump that never strokes into a failed assertion instead of an
    // endless loop. Thirteen strokes at 0.25 s need about 3.25 s, far below it.
    for (int frame = 0; made < strokes && frame < 60 * 60; ++frame) StepPointer(true, {540, 500});
    // Checked before letting go, since the release itself sets the pressure to a new value.
    ASSERT_EQ(made, strokes);
    StepPointer(false, {540, 500});
  }
  void Wait(float seconds) {
    for (int i = 0; i < Steps(seconds); ++i) StepPointer(false, {540, 500});
  }
  // Fade in, hold and fade out last kPopup each, 0.6 s together; the extra 0.1 s steps past the
  // end.
  void WaitPopup() { Wait(3 * kPopup + 0.1f); }

  engine::RecordingHaptics haptics;
  engine::Disposable messages;
  std::vector<MessageType> published;
  Item* car = nullptr;
  PumpingWheelTuning* stage = nullptr;
  engine::Text* label = nullptr;
  engine::GameObject* fx = nullptr;
};

TEST_F(PumpingStage, FullTyresSkipTheStageAndAnyLowTyreHoldsIt) {
  struct Case {
    std::array<float, 4> pressures;
    bool skipped;
    int firstWheel;
  };
  // A tyre is done at 1 or above, so 0.99 still holds the stage. Work starts at the lowest slot
  // that is not full: with slots 1 and 3 empty it is slot 1.
  const Case cases[] = {
      {{1, 1, 1, 1}, true, -1},
      {{1, 1.2f, 1, 1}, true, -1},  // over-full counts as pumped
      {{1, 1, 0.99f, 1}, false, 2},
      {{1, 0, 1, 0}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressures[0] << " " << c.pressures[1] << " " << c.pressures[2] << " "
                                    << c.pressures[3]);
    ParkCar(c.pressures);
    // The list belongs to the fixture and would otherwise carry the messages of the previous row
    // into the counts below.
    published.clear();
    // No frame is stepped between Enter and the checks, so the decision to skip, the messages and
    // the pump all have to come from Enter itself.
    Make()->Enter();
    EXPECT_EQ(Published(MessageType::NEXT_STATE), c.skipped ? 1 : 0);
    EXPECT_EQ(Published(MessageType::STATE_DONT_SKIP), c.skipped ? 0 : 1);
    EXPECT_EQ(stage->canvas->activeSelf(), !c.skipped);
    EXPECT_EQ(stage->vcamera->enabled(), !c.skipped);
    EXPECT_EQ(stage->GetPump() != nullptr, !c.skipped) << "the pump is made only when there is work";
    if (!c.skipped) {
      EXPECT_EQ(stage->CurrentWheelIndex(), c.firstWheel);
      EXPECT_EQ(stage->GetPump()->wheel.get(), Slot(c.firstWheel));
      EXPECT_EQ(stage->vcamera->follow.get(), &Slot(c.firstWheel)->transform());
      EXPECT_EQ(stage->centrePoint->localRotation(), engine::Quaternion(1, 0, 0, 0)) << "the car faces its rest";
    }
    stage->Exit();
    world->Destroy(stage->gameObject());
    Step();
  }
}

TEST_F(PumpingStage, TheReleaseIsJudgedByTheStrokesMade) {
  struct Case {
    int strokes;
    const char* text;
    int color;
    bool burst;
    bool nextTyre;
  };
  // A stroke adds 0.1, so from an empty tyre the rows stop near 0.9, 1.0, 1.2 and 1.3. The middle
  // two are the good band, the outer two fall just outside it.
  const Case cases[] = {
      {9, PumpingWheelTuning::NotEnoughText, 0, false, false},
      {10, PumpingWheelTuning::GoodText, 1, false, true},
      {12, PumpingWheelTuning::GoodText, 1, false, true},
      {13, PumpingWheelTuning::TooMuchText, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strokes << " strokes");
    // Two empty tyres, so that a good release on slot 0 has a next tyre to move to.
    ParkCar({0, 0, 1, 1});
    Make()->Enter();
    // Drops pulses recorded in earlier rows, leaving one per stroke to compare with.
    haptics.Reset();
    PumpStrokes(c.strokes);
    EXPECT_EQ(haptics.Count(engine::HapticPulse::Light), static_cast<size_t>(c.strokes)) << "a light pulse per stroke";
    EXPECT_EQ(label->text, c.text);
    // Red and green are enough to tell the verdicts apart: the three colours give (1, 0), (0, 1)
    // and (0, 0).
    EXPECT_EQ(label->color.x, stage->_popupColors[static_cast<size_t>(c.color)].x);
    EXPECT_EQ(label->color.y, stage->_popupColors[static_cast<size_t>(c.color)].y);
    EXPECT_TRUE(label->enabled());
    EXPECT_FALSE(stage->GetPump()->IsPumping());
    EXPECT_EQ(fx->activeSelf(), c.burst);
    if (c.burst) {
      EXPECT_EQ(fx->transform().position(), Slot(0)->transform().position()) << "the burst is at the wheel";
    }
    if (c.nextTyre) {
      EXPECT_GE(Slot(0)->Pumping(), 1.f);
      EXPECT_EQ(stage->CurrentWheelIndex(), 0) << "the next tyre comes half a second later";
      Wait(PumpingWheelTuning::NextWheelDelay + 0.05f);
      EXPECT_EQ(stage->CurrentWheelIndex(), 1);
      EXPECT_EQ(stage->GetPump()->wheel.get(), Slot(1));
    } else {
      EXPECT_EQ(Slot(0)->Pumping(), 0.f) << "a bad release costs the whole tyre";
      // One second outlasts both the half-second delay before a next tyre and the 0.6 s popup, so
      // a wrong move to slot 1 would have shown by now.
      Wait(1.f);
      EXPECT_EQ(stage->CurrentWheelIndex(), 0) << "the same tyre again";
      EXPECT_EQ(stage->_metr->GetGradation(), Gradation::Bad);
    }
    stage->Exit();
    world->Destroy(stage->gameObject());
    // Make creates another burst object for each row, so the old one goes together with its stage.
    world->Destroy(fx);
    Step();
  }
}

TEST_F(PumpingStage, TheStageEndsWhenTheLastTyreIsGoodAndThePriceFollows) {
  // Slots 1 and 2 are full already, so the stage has to jump from slot 0 straight to slot 3, and
  // the price may rise just twice.
  ParkCar({0.35f, 1, 1, 0});
  Make()->Enter();
  const int before = Price();
  PumpStrokes(6);  // 0.35 -> 0.95: in the good band, though short of full
  EXPECT_EQ(label->text, PumpingWheelTuning::GoodText);
  EXPECT_EQ(Slot(0)->Pumping(), 1.f) << "a good release counts the tyre as pumped";
  EXPECT_EQ(Price(), before + CarPropertyCosts::WheelPumpingCost);
  // At 0.7 s this covers the popup as well as the delay before the next tyre, so the stage accepts
  // touches again when the pumping resumes.
  WaitPopup();
  EXPECT_EQ(stage->CurrentWheelIndex(), 3);
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 0);
  PumpStrokes(10);
  Wait(PumpingWheelTuning::NextWheelDelay + 0.05f);
  EXPECT_EQ(Published(MessageType::TUNING_DONE), 1);
  EXPECT_EQ(Price(), before + 2 * CarPropertyCosts::WheelPumpingCost);
  EXPECT_FALSE(stage->canvas->activeSelf());
  EXPECT_FALSE(stage->GetPump()->gameObject()->activeSelf()) << "the pump is put away";
  // Pressing again does nothing once the stage is done.
  const float pumped = Slot(3)->Pumping();
  // Long enough for two strokes if the finished stage still listened to the pointer.
  for (int i = 0; i < Steps(2 * kStroke); ++i) StepPointer(true, {540, 500});
  StepPointer(false, {540, 500});
  EXPECT_EQ(Slot(3)->Pumping(), pumped);
}

TEST_F(PumpingStage, ThePopupFadesInHoldsAndFadesOutWhileInputWaits) {
  ParkCar({0, 1, 1, 1});
  Make()->Enter();
  PumpStrokes(3);
  ASSERT_EQ(label->text, PumpingWheelTuning::NotEnoughText);
  EXPECT_FALSE(stage->CanTouch());
  // Sample the alpha through the three phases while the pointer is held: nothing pumps meanwhile.
  std::vector<float> alpha;
  // Stops one frame short of the whole popup so that each sample falls while the label is still
  // enabled, as the assertion in the loop demands.
  for (int i = 0; i < Steps(3 * kPopup) - 1; ++i) {
    StepPointer(true, {540, 500});
    alpha.push_back(label->color.w);
    ASSERT_TRUE(label->enabled());
  }
  EXPECT_EQ(Slot(0)->Pumping(), 0.f) << "holding during the popup does not pump";
  EXPECT_FALSE(stage->GetPump()->IsPumping());
  // Splits the samples into the three equal phases. With 35 samples third is 11, and the hold is
  // read at index 16, near its middle and clear of both fades.
  const size_t third = alpha.size() / 3;
  EXPECT_LT(alpha.front(), 0.3f);
  EXPECT_TRUE(std::is_sorted(alpha.begin(), alpha.begin() + static_cast<long>(third))) << "fade in";
  EXPECT_FLOAT_EQ(alpha[third + third / 2], 1.f) << "hold";
  // Reverse iterators walk back from the last sample, so rising values here mean that alpha falls
  // as time goes on.
  EXPECT_TRUE(std::is_sorted(alpha.rbegin(), alpha.rbegin() + static_cast<long>(third))) << "fade out";
  EXPECT_LT(alpha.back(), 0.3f);
  // A few spare frames carry the popup over its end before the pointer is read again.
  Step(3);
  StepPointer(true, {540, 500});
  EXPECT_FALSE(label->enabled());
  EXPECT_TRUE(stage->CanTouch());
  EXPECT_TRUE(stage->GetPump()->IsPumping()) << "a finger still down pumps once the popup is gone";
}

TEST_F(PumpingStage, TheCameraSwingsOnlyBetweenSides) {
  struct Case {
    std::array<float, 4> pressures;
    std::vector<float> axisPerTyre;
  };
  // Left tyres use axis 0 and right ones OrbitAxisValue. The rows cover left to left, left to
  // right from either left slot, and right to right, where the camera has to be on the right side
  // from Enter on.
  const Case cases[] = {
      {{0, 0, 1, 1}, {0, 0}},
      {{1, 0, 0, 1}, {0, PumpingWheelTuning::OrbitAxisValue}},
      {{0, 1, 1, 0}, {0, PumpingWheelTuning::OrbitAxisValue}},
      {{1, 1, 0, 0}, {PumpingWheelTuning::OrbitAxisValue, PumpingWheelTuning::OrbitAxisValue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pressures[0] << " " << c.pressures[1] << " " << c.pressures[2] << " "
                                    << c.pressures[3]);
    ParkCar(c.pressures);
    Make()->Enter();
    for (size_t t = 0; t < c.axisPerTyre.size(); ++t) {
      EXPECT_EQ(stage->OrbitAxis(), c.axisPerTyre[t]) << "tyre " << t;
      EXPECT_TRUE(stage->vcamera->orbit);
      EXPECT_FLOAT_EQ(stage->vcamera->orbitYaw, stage->_orbitHeading + c.axisPerTyre[t]);
      EXPECT_EQ(stage->vcamera->follow.get(), &stage->CurrentWheel()->transform());
      PumpStrokes(10);
      // This wait can end slightly before the 0.6 s popup does. The next PumpStrokes still counts
      // correctly, because a held pointer begins to pump once the popup has gone and the helper
      // counts strokes, not time.
      Wait(PumpingWheelTuning::NextWheelDelay + 0.05f);
    }
    EXPECT_EQ(Published(MessageType::TUNING_DONE), 1);
    // TUNING_DONE is expected once per row, so the count starts again from nothing.
    published.clear();
    stage->Exit();
    world->Destroy(stage->gameObject());
    Step();
  }
}

TEST_F(PumpingStage, ThePumpStandsBesideItsWheelOutsideTheCar) {
  ParkCar({0, 1, 0, 1});
  Make()->Enter();
  // The pointer is fetched once and used for both wheels, so the test relies on one pump being
  // moved from tyre to tyre.
  const Assets::Core::TuningState::Pump* pump = stage->GetPump();
  // Outside means smaller x on the left and larger x on the right, which holds because Enter has
  // turned the car to its rest.
  EXPECT_LT(pump->transform().position().x, Slot(0)->transform().position().x) << "left of a left wheel";
  EXPECT_FLOAT_EQ(pump->transform().localPosition().y, 0.f) << "on the floor";
  PumpStrokes(10);
  Wait(PumpingWheelTuning::NextWheelDelay + 0.05f);
  ASSERT_EQ(stage->CurrentWheelIndex(), 2);
  EXPECT_GT(pump->transform().position().x, Slot(2)->transform().position().x) << "right of a right wheel";
}

TEST_F(PumpingStage, ThePumpSqueezesDuringAStrokeAndLeavingStopsIt) {
  ParkCar({0, 1, 1, 1});
  Make()->Enter();
  const engine::MeshRenderer* mesh = stage->GetPump()->_mesh.get();
  // 80% of a stroke leaves the pump squeezed with no stroke finished, so the pressure must still
  // be 0 at the end of the test.
  for (int i = 0; i < Steps(kStroke * 0.8f); ++i) StepPointer(true, {540, 500});
  const float w = mesh->GetBlendShapeWeight(0);
  EXPECT_GT(w, 0.f);
  EXPECT_EQ(mesh->GetBlendShapeWeight(1), w);
  EXPECT_EQ(mesh->GetBlendShapeWeight(2), w);
  stage->Exit();
  EXPECT_FALSE(stage->GetPump()->IsPumping());
  EXPECT_FALSE(stage->vcamera->enabled());
  EXPECT_FALSE(stage->canvas->activeSelf());
  for (int i = 0; i < Steps(2 * kStroke); ++i) StepPointer(true, {540, 500});
  EXPECT_EQ(Slot(0)->Pumping(), 0.f) << "nothing pumps after leaving";
}

// A gauge with a needle and no stage around it, so bands and angles can be checked from values set
// directly.
class Gauge : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    metr = world->CreateGameObject("Gauge")->AddComponent<Metr>();
    metr->_arrowPoint = &world->CreateGameObject("Needle", &metr->transform())->transform();
  }
  Metr* metr = nullptr;
};

TEST_F(Gauge, ReadsTheBandsAndKeepsItsReadingOnABound) {
  struct Case {
    float value;
    Gradation before, after;
  };
  // Below 0.92 is Bad, between 0.92 and 1.3 Good, above 1.3 Worst. Exactly on a bound nothing
  // changes, so those rows start from different readings and expect the same one back; the bound
  // has to be the identical float for that.
  const Case cases[] = {
      {0.5f, Gradation::Good, Gradation::Bad},    {0.95f, Gradation::Bad, Gradation::Good},
      {1.29f, Gradation::Bad, Gradation::Good},   {1.31f, Gradation::Good, Gradation::Worst},
      {0.92f, Gradation::Worst, Gradation::Worst}, {0.92f, Gradation::Bad, Gradation::Bad},
      {1.3f, Gradation::Good, Gradation::Good},   {1.3f, Gradation::Worst, Gradation::Worst},
  };
  for (const Case& c : cases) {
    metr->SetGradation(c.before);
    metr->SetValue(c.value);
    EXPECT_EQ(metr->GetGradation(), c.after) << c.value;
  }
  metr->Refresh();
  EXPECT_EQ(metr->GetGradation(), Gradation::Bad) << "a new attempt starts unjudged";
}

TEST_F(Gauge, TheNeedleClimbsToFullAndSevenDegreesPerStrokeBeyondUpToALimit) {
  EXPECT_NEAR(DegreesOf(metr->TargetFor(0)), 0, 1e-3);
  EXPECT_NEAR(DegreesOf(metr->TargetFor(1)), -110, 1e-3);
  // A straight line from 0 to -110 would give -55 here. The wide range accepts a curved climb but
  // not a needle stuck near either end.
  const float half = DegreesOf(metr->TargetFor(0.5f));
  EXPECT_LT(half, -30);
  EXPECT_GT(half, -80);
  // Stroke by stroke, as the pump feeds it: the needle follows each step the short way round.
  float v = 1;
  metr->SetValue(v);
  // _speed is the length of a move in seconds; at 60 frames per second, two more frames let it
  // finish.
  Step(static_cast<int>(metr->_speed * 60) + 2);
  EXPECT_LT(Apart(DegreesOf(metr->_arrowPoint->rotation()), -110), 8.f) << "a move stops just short of its target";
  for (int stroke = 1; stroke <= 12; ++stroke) {
    v += 0.1f;
    metr->SetValue(v);
    // The tenth stroke reaches -110 - 70 = -180, so strokes 11 and 12 expect the needle to stay
    // there. CurrentMaxValue is not limited in that way and goes on to -194.
    const float expected = std::max(-110 - 7.f * static_cast<float>(stroke), -180.f);
    EXPECT_NEAR(metr->CurrentMaxValue(), -110 - 7.f * static_cast<float>(stroke), 1e-3) << stroke;
    // Compared through Apart because a needle at the limit may read as 180 or -180.
    EXPECT_LT(Apart(DegreesOf(metr->TargetFor(v)), expected), 1e-2) << stroke;
    Step(static_cast<int>(metr->_speed * 60) + 2);
    EXPECT_LT(Apart(DegreesOf(metr->_arrowPoint->rotation()), expected), 3.f) << stroke;
  }
  metr->Refresh();
  // No frame is stepped after Refresh, so the needle has to jump to zero rather than travel there.
  EXPECT_NEAR(DegreesOf(metr->_arrowPoint->rotation()), 0, 1e-3);
  EXPECT_EQ(metr->CurrentMaxValue(), Metr::_maxValue);
}

// The tyre stage's tuning is checked when the game starts, like every data file.
TEST(TyreTuningFile, ABadValueStopsStartUpNamingTheField) {
  struct Case {
    std::string from, to, expect;
  };
  // Each row swaps a piece of the shipped text for a bad one: a number below its range, two
  // colours instead of three, a colour with two components, and a bound that is a proper number
  // but does not fit the good band.
  const Case cases[] = {
      {R"("strokeSeconds": 0.6)", R"("strokeSeconds": 0)", R"(field "strokeSeconds": expected a number from 0.05)"},
      {R"("popupColors": [[1, 0.8, 0.2], )", R"("popupColors": [)", R"(field "popupColors": expected three colours)"},
      {R"([0.35, 1, 0.4])", R"([0.35, 1])", R"(field "popupColors[1]": expected [r, g, b])"},
      {R"("gaugeWorstFrom": 1.3)", R"("gaugeWorstFrom": 1.0)", R"(field "gaugeWorstFrom": the good band)"},
  };
  // The edits are made in a temporary copy, with the whole assets folder present because
  // LoadDataAssets reads more than this one file.
  test_support::TempDir dir("tyre-tuning");
  std::filesystem::copy(std::string(SCRAPYARD_SOURCE_DIR) + "/assets", dir / "assets", std::filesystem::copy_options::recursive);
  const std::string previousRoot = engine::DataAssets::Root();
  engine::DataAssets::SetRoot(dir / "assets");
  const std::string file = dir / "assets/Garage/GarageStages.json";
  std::string shipped;
  {
    std::ifstream f(file);
    shipped.assign(std::istreambuf_iterator<char>(f), {});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const size_t at = shipped.find(c.from);
    ASSERT_NE(at, std::string::npos) << "the shipped file changed; update the case";
    // Every row edits a fresh copy of the shipped text, so faults do not pile up. The temporary
    // stream closes at the end of the statement, which puts the text on disk before it is loaded.
    std::ofstream(file, std::ios::trunc) << std::string(shipped).replace(at, c.from.size(), c.to);
    // Without this the loader could answer from data parsed earlier and miss the edit.
    engine::DataAssets::ClearCache();
    try {
      content::LoadDataAssets();
      ADD_FAILURE() << "started with a bad file";
    } catch (const engine::DataError& e) {
      // The message must name the file as well as the field, so that whoever edited the data can
      // find the place.
      EXPECT_NE(std::string(e.what()).find("GarageStages"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
  // Loading the untouched text from the same folder shows that the failures came from the edits
  // and not from the copy.
  std::ofstream(file, std::ios::trunc) << shipped;
  engine::DataAssets::ClearCache();
  EXPECT_NO_THROW(content::LoadDataAssets()) << "the shipped file loads";
  // Cleared before the root goes back, so later tests do not meet data read from the temporary
  // folder.
  engine::DataAssets::ClearCache();
  engine::DataAssets::SetRoot(previousRoot);
}

}  // namespace
}  // namespace garage_testing
