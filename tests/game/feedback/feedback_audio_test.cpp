// The sounds of play: a collection's arrivals, triggered effects gated by visibility, a car's engine
// following its speed, the sound switch of the settings panel, and the game's synthesised clips.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters_fixture.h"
#include "content/autoplay.h"
#include "content/game_host.h"
#include "content/sounds.h"
#include "content/yard.h"
#include "engine/audio/audio.h"
#include "engine/core/camera.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/feedback/audio_effect_player.h"
#include "game/feedback/audio_settings.h"
#include "game/feedback/car_engine_audio_effect_player.h"
#include "game/feedback/car_viewer.h"
#include "game/feedback/car_collection_change_audio_effect.h"
#include "game/feedback/collection_change_audio_effect.h"
#include "game/machines/spend_money_area.h"
#include "game/machines/upgrade_fx_starter.h"
#include "game/persistence/saveable_variable.h"
#include "items_fixture.h"

namespace feedback_audio_testing {
namespace {

using engine::AudioClipPtr;
using engine::AudioSource;
using IdleByTovrin::GameLogic::Sounds::AudioEffectPlayer;
using IdleByTovrin::GameLogic::Sounds::CarEngineAudioEffectPlayer;
using IdleByTovrin::GameLogic::Sounds::CollectionChangeAudioEffect;
using IdleDemoByTovrin62::GameLogic::Characters::CarViewer;
using items_testing::Item;
using items_testing::ItemsCollection;

// The clip is a flat line at 0.1, since these tests look only at which clip a source holds,
// whether it runs and how far it has got. The length sets the sample count at 48000 a second: the
// default 0.5 s gives 24000 samples, and 0.2 s gives 9600.
AudioClipPtr Clip(const char* name, double seconds = 0.5) {
  return engine::AudioClip::Create(name, 1, std::vector<float>(static_cast<size_t>(seconds * 48000), 0.1f));
}

// NoRenderer is a case of its own and not a kind of off screen: MakeRenderer answers it with null,
// so the component under test has nothing to ask about visibility.
enum class Place { NoRenderer, OnScreen, OffScreen };

// Items, sources and renderers, with a camera at the origin looking along +z.
class AudioWorld : public items_testing::ItemsWorld {
 protected:
  // The square screen is set before the camera is added, so the camera never sees another size.
  // The screen size is static state shared by the whole process, which is why TearDown has to put
  // it back.
  void SetUp() override {
    ItemsWorld::SetUp();
    engine::Screen::SetSize(1000, 1000);
    world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
  }
  // Leaving 1000 by 1000 in place would leak into whatever fixture runs next in the same process.
  void TearDown() override {
    ItemsWorld::TearDown();
    engine::Screen::SetSize(540, 960);
  }
  // Visibility is known once a frame has ended.
  engine::MeshRenderer* MakeRenderer(Place where) {
    if (where == Place::NoRenderer) return nullptr;
    engine::GameObject* go = world->CreateGameObject("Machine");
    // With the camera at the origin facing +z, a box at z = 10 is in front of it and one at z =
    // -10 is behind it. Behind is out of view whatever the field of view or aspect.
    go->transform().SetPosition({0, 0, where == Place::OnScreen ? 10.f : -10.f});
    return go->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Box({1, 1, 1}), nullptr);
  }
  AudioSource* MakeSource(AudioClipPtr clip) {
    auto* s = world->CreateGameObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }
  // The size is written between BeginBuild and EndBuild so that the component has it before it
  // comes alive. Tests that add many items must pass a size that holds them all.
  ItemsCollection* MakeCollection(int size = 20) {
    world->BeginBuild();
    auto* c = world->CreateGameObject("Stack")->AddComponent<ItemsCollection>();
    c->_size = size;
    world->EndBuild();
    return c;
  }
  // All the wiring happens inside the build bracket, so the effect already knows its collection
  // when it subscribes. Tests rely on this: several add an item straight after this call, with no
  // frame run in between, and expect to hear it. By default there is no renderer, no muting and a
  // fixed pitch.
  CollectionChangeAudioEffect* MakeEffect(ItemsCollection* c, AudioSource* s, engine::MeshRenderer* r = nullptr,
                                          bool mute = false, bool randomPitch = false) {
    world->BeginBuild();
    auto* e = world->CreateGameObject("StackSound")->AddComponent<CollectionChangeAudioEffect>();
    e->itemsCollection = c;
    e->_audioSource = s;
    e->_renderer = r;
    e->_enableOutVisionMute = mute;
    e->_enableRandomPitch = randomPitch;
    world->EndBuild();
    return e;
  }
  // The item arrives in one go, without the separate registration that
  // TheSoundGoesWithTheArrivalNotTheRegistration takes apart.
  void Add(ItemsCollection* c, const std::string& name = "Part") { c->AddItem(MakeItem(name)); }
};

// --- Visibility gates ----------------------------------------------------------------------------------

struct GateCase {
  // The name becomes the end of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  // ArrivalGate feeds this to _enableOutVisionMute and TriggeredGate to _onlyVisibleShake. Both
  // switches mean the same here: play only if the renderer is seen.
  bool gate;
  Place where;
  bool plays;
};

// One table serves both suites, so the two components are held to the same rule. Without the gate
// the renderer does not matter. With it, a missing renderer counts as not seen, so the last row
// stays silent just like the off-screen one.
const auto kGateCases = ::testing::Values(GateCase{"UngatedOffScreen", false, Place::OffScreen, true},
                                          GateCase{"UngatedWithoutRenderer", false, Place::NoRenderer, true},
                                          GateCase{"GatedOnScreen", true, Place::OnScreen, true},
                                          GateCase{"GatedOffScreen", true, Place::OffScreen, false},
                                          GateCase{"GatedWithoutRenderer", true, Place::NoRenderer, false});

class ArrivalGate : public AudioWorld, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ArrivalGate, AnArrivalPlaysUnlessMutedOutOfView) {
  const GateCase& c = GetParam();
  ItemsCollection* stack = MakeCollection();
  AudioSource* s = MakeSource(Clip("Pickup"));
  // MakeRenderer runs before the body of MakeEffect, because arguments are evaluated first. The
  // machine is therefore finished before the effect's own build bracket opens, and the two do not
  // nest.
  MakeEffect(stack, s, MakeRenderer(c.where), c.gate);
  Step();
  Add(stack);
  EXPECT_EQ(s->isPlaying(), c.plays);
}

INSTANTIATE_TEST_SUITE_P(Sounds, ArrivalGate, kGateCases, [](const auto& i) { return std::string(i.param.name); });

class TriggeredGate : public AudioWorld, public ::testing::WithParamInterface<GateCase> {};

// The player is wired after AddComponent with no build bracket, so the test relies on the fields
// not being needed before the frame that follows. That frame also settles the renderer's
// visibility, which must be known before PlayAudioEffect asks for it.
TEST_P(TriggeredGate, ATriggeredSoundPlaysUnlessLimitedToWhatIsSeen) {
  const GateCase& c = GetParam();
  AudioSource* s = MakeSource(Clip("PressStroke"));
  auto* p = world->CreateGameObject("PressSound")->AddComponent<AudioEffectPlayer>();
  p->_audioSource = s;
  p->_renderer = MakeRenderer(c.where);
  p->_onlyVisibleShake = c.gate;
  Step();
  p->PlayAudioEffect();
  EXPECT_EQ(s->isPlaying(), c.plays);
  // This runs for the silent rows too, so stopping a source that never started must be harmless.
  p->StopAudioEffect();
  EXPECT_FALSE(s->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Sounds, TriggeredGate, kGateCases, [](const auto& i) { return std::string(i.param.name); });

// --- Arrivals ------------------------------------------------------------------------------------------

TEST_F(AudioWorld, TheSoundGoesWithTheArrivalNotTheRegistration) {
  ItemsCollection* stack = MakeCollection();
  AudioSource* s = MakeSource(Clip("Pickup", 0.2));
  MakeEffect(stack, s);
  Item* item = MakeItem("Car");
  // Registering reserves the item's place and TryAddItem completes the arrival. Keeping the two
  // calls apart lets the test look at the source between them.
  ASSERT_TRUE(stack->TryRegisterItem(item, true));
  EXPECT_FALSE(s->isPlaying()) << "registration is the item taking off";
  ASSERT_TRUE(stack->TryAddItem(item));
  EXPECT_TRUE(s->isPlaying());
  // At 60 frames a second the 0.2 s clip lasts 12 frames, so this stops halfway through. The time
  // of 0 checked next can then come only from a restart, not from a sound that has yet to move.
  Step(6);
  Add(stack);
  EXPECT_EQ(s->time(), 0) << "every arrival plays from the start";
  stack->RemoveItem(item);
  Step(13);
  EXPECT_FALSE(s->isPlaying()) << "a removal is no arrival";
}

TEST_F(AudioWorld, RandomPitchStaysInItsRangeAndVaries) {
  // A fixed seed makes the draws the same on every run, so the check on their spread cannot fail
  // by chance now and then.
  engine::Random::InitState(7);
  // The test adds 41 items in all, and the default size of 20 would run out before the pitches are
  // collected.
  ItemsCollection* stack = MakeCollection(100);
  AudioSource* s = MakeSource(Clip("Pickup"));
  CollectionChangeAudioEffect* e = MakeEffect(stack, s, nullptr, false, true);
  // The range is set after the effect is built, so it has to be read at each arrival and not once
  // at the start.
  e->_minPitch = 0.9f;
  e->_maxPitch = 1.1f;
  std::vector<float> pitches;
  for (int i = 0; i < 40; ++i) {
    Add(stack);
    pitches.push_back(s->pitch());
  }
  EXPECT_GE(*std::min_element(pitches.begin(), pitches.end()), 0.9f);
  EXPECT_LE(*std::max_element(pitches.begin(), pitches.end()), 1.1f);
  // The widest possible spread is 1.1 - 0.9 = 0.2. Asking for more than half of it rules out a
  // pitch that is stuck or barely moves, which the two range checks above would let through.
  EXPECT_GT(*std::max_element(pitches.begin(), pitches.end()) - *std::min_element(pitches.begin(), pitches.end()),
            0.1f);

  e->_enableRandomPitch = false;
  // 1.3 lies outside the random range of 0.9 to 1.1, so finding it unchanged after an arrival
  // proves that no draw took place.
  s->SetPitch(1.3f);
  Add(stack);
  EXPECT_FLOAT_EQ(s->pitch(), 1.3f) << "a fixed pitch is left alone";
}

TEST_F(AudioWorld, AnEffectGoneStopsListening) {
  ItemsCollection* stack = MakeCollection();
  AudioSource* s = MakeSource(Clip("Pickup"));
  CollectionChangeAudioEffect* e = MakeEffect(stack, s);
  // The object is destroyed while the stack lives on, and the frame after it lets the destruction
  // take effect. A subscription left behind would make the next Add call into an effect that is
  // gone, so the count is checked before anything is added.
  world->Destroy(e->gameObject());
  Step();
  EXPECT_EQ(stack->ItemAddedEvent.SubscriberCount(), 0u);
  Add(stack);
  EXPECT_FALSE(s->isPlaying());
}

// --- A car's engine ------------------------------------------------------------------------------------

struct VolumeCase {
  const char* name;
  float minSpeed, maxSpeed, minVolume, maxVolume;
  float speed;
  float volume;
};

class MoveVolume : public ::testing::TestWithParam<VolumeCase> {};

// The player is a plain local with no world or game object around it. GetMoveAudioVolume must
// therefore work from these four fields and the speed alone, without touching the audio source or
// the clips.
TEST_P(MoveVolume, MapsTheSpeedRangeOntoTheVolumeRange) {
  const VolumeCase& c = GetParam();
  CarEngineAudioEffectPlayer p;
  p._minSpeed = c.minSpeed;
  p._maxSpeed = c.maxSpeed;
  p._minVolume = c.minVolume;
  p._maxVolume = c.maxVolume;
  EXPECT_NEAR(p.GetMoveAudioVolume(c.speed), c.volume, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Sounds, MoveVolume,
                         ::testing::Values(VolumeCase{"Midway", 0, 1, 0.4f, 1, 0.5f, 0.7f},
                                           VolumeCase{"BelowTheRange", 0.2f, 1, 0.4f, 1, 0.1f, 0.4f},
                                           VolumeCase{"AboveTheRange", 0, 1, 0.4f, 1, 3, 1},
                                           VolumeCase{"OffsetRange", 1, 3, 0, 0.8f, 2.5f, 0.6f},
                                           VolumeCase{"EmptyRangePlaysAtMinimum", 1, 1, 0.4f, 1, 5, 0.4f},
                                           VolumeCase{"EmptyRangeAtZero", 0, 0, 0.3f, 1, 0.01f, 0.3f}),
                         [](const auto& i) { return std::string(i.param.name); });

class CarEngineSound : public AudioWorld {
 protected:
  void SetUp() override {
    AudioWorld::SetUp();
    // The clips last a second, or 60 frames, which is longer than the 40 frames the speed test
    // runs. The looping source thus never wraps round by itself, and a time of 0 can only mean a
    // restart.
    idle = Clip("EngineIdle", 1);
    move = Clip("EngineMove", 1);
    world->BeginBuild();
    engine::GameObject* car = world->CreateGameObject("Car");
    source = car->AddComponent<AudioSource>();
    source->SetLoop(true);
    player = car->AddComponent<CarEngineAudioEffectPlayer>();
    player->_audioSource = source;
    player->_idleAudioClip = idle;
    player->_moveAudioClip = move;
    // The minimum and maximum volume are left at the component's defaults. The expected values
    // further down, 0.4 just above standing and 1 at the top, depend on those defaults and change
    // with them.
    player->_minSpeed = 0;
    player->_maxSpeed = 1;
    player->_idleVolume = 0.6f;
    world->EndBuild();
  }
  // The fixture keeps both clips so that tests can compare the source's clip with the very same
  // object instead of with a name.
  AudioClipPtr idle, move;
  AudioSource* source = nullptr;
  CarEngineAudioEffectPlayer* player = nullptr;
};

// No frame is run here: the player must have set the idle clip and its volume and started the
// source by the time SetUp closes the build bracket.
TEST_F(CarEngineSound, IdlesWhenEnabled) {
  EXPECT_EQ(source->clip(), idle);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->volume(), 0.6f);
}

// The rows are played in order on one player, so each depends on the one before. Whether a row
// restarts the sound follows from whether it changes the clip the previous row left, and
// reordering the rows changes what is expected.
struct SpeedStep {
  float speed;
  bool moving;           // the moving clip, else the idle one
  // While moving this is the mapped speed, for example 0.4 + 0.5 * 0.6 = 0.7. While idle it is the
  // fixed _idleVolume of 0.6, whatever the moving range would give.
  float volume;
  bool restarted;        // playing from the start again after this step
};

TEST_F(CarEngineSound, FollowsTheSpeedAndSwitchesClipsOnlyWhenItMust) {
  const std::vector<SpeedStep> steps = {
      {0, false, 0.6f, false},      // standing: the idle loop runs on
      {1e-6f, true, 0.4f, true},    // any speed at all is moving
      {0.5f, true, 0.7f, false},    // faster: louder, the loop runs on
      {2, true, 1, false},          // past the top of the range
      {0, false, 0.6f, true},       // exactly zero is idle again
      {-1, false, 0.6f, false},     // still idle: nothing restarts
  };
  // The idle sound has to be off its first sample before the first row, or a loop that runs on
  // would look the same as one that was restarted.
  Step(10);
  for (size_t i = 0; i < steps.size(); ++i) {
    const SpeedStep& st = steps[i];
    player->SetSpeed(st.speed);
    EXPECT_EQ(source->clip(), st.moving ? move : idle) << "step " << i;
    EXPECT_NEAR(source->volume(), st.volume, 1e-6f) << "step " << i;
    EXPECT_TRUE(source->isPlaying()) << "step " << i;
    EXPECT_EQ(source->time() == 0, st.restarted) << "step " << i;
    // These frames serve the next row: they move the playback away from 0 so that its restart
    // check can tell the two cases apart.
    Step(5);
  }
}

// A vehicle-shaped character: its walk drives the "Speed" parameter and the engine sound.
class CarCharacter : public characters_testing::CharacterWorld {
 protected:
  void SetUp() override {
    CharacterWorld::SetUp();
    BuildYard();
    ch = MakeCharacter();
    idle = Clip("EngineIdle", 1);
    move = Clip("EngineMove", 1);
    world->BeginBuild();
    // The model hangs below the character's root and carries the source, the engine player and the
    // viewer together. The viewer alone links them to the walk, through _mover and
    // _audioEffectPlayer.
    engine::GameObject* model = world->CreateGameObject("CarModel", &ch.root->transform());
    source = model->AddComponent<AudioSource>();
    source->SetLoop(true);
    auto* player = model->AddComponent<CarEngineAudioEffectPlayer>();
    player->_audioSource = source;
    player->_idleAudioClip = idle;
    player->_moveAudioClip = move;
    player->_minSpeed = 0;
    player->_maxSpeed = 1;
    viewer = model->AddComponent<CarViewer>();
    viewer->_mover = ch.mover;
    viewer->_audioEffectPlayer = player;
    world->EndBuild();
  }
  characters_testing::CharacterParts ch;
  AudioClipPtr idle, move;
  AudioSource* source = nullptr;
  CarViewer* viewer = nullptr;
};

// The whole chain is run here: the stick moves the mover, and the viewer reads its speed and hands
// it on to both the animator and the engine sound. Nothing in the test calls SetSpeed itself.
TEST_F(CarCharacter, TheWalkDrivesTheSpeedParameterAndTheEngineSound) {
  engine::Animator* animator = viewer->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr) << "the viewer brings its own animation controller";
  Step(3);
  EXPECT_EQ(animator->GetFloat("Speed"), 0.f);
  EXPECT_EQ(source->clip(), idle);
  Stick(0, 1);
  Step(10);
  // The agent walks at 3.5 m/s: 3.5 / 8.
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.4375f);
  EXPECT_EQ(source->clip(), move);
  // The same 0.4375 goes into the volume mapping with the default range of 0.4 to 1, which gives
  // 0.4 + 0.2625 = 0.6625. The sound and the animation therefore share one scaled speed.
  EXPECT_NEAR(source->volume(), 0.4f + 0.4375f * 0.6f, 1e-5f);
  // With the stick let go the speed has to reach exactly 0 within the three frames, because any
  // speed above it, however small, still selects the moving clip.
  Stick(0, 0);
  Step(3);
  EXPECT_EQ(animator->GetFloat("Speed"), 0.f);
  EXPECT_EQ(source->clip(), idle);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(CarCharacter, AMoverGoneLeavesTheLastValues) {
  Stick(0, 1);
  Step(5);
  // Only the mover goes; the character, the viewer and the source stay. The viewer must notice
  // that its mover is gone and leave the animator and the engine sound alone, instead of reading a
  // dead object or falling back to idle.
  world->Destroy(ch.mover);
  Step(3);
  EXPECT_EQ(source->clip(), move);
  EXPECT_GT(viewer->GetComponent<engine::Animator>()->GetFloat("Speed"), 0.f);
}

// --- The sound switch ----------------------------------------------------------------------------------

class SoundSwitch : public AudioWorld {
 protected:
  // Each call builds a new button and icon and points the members at them, so after a second call
  // the tests look at the new panel. The mixer belongs to the fixture and carries its volume from
  // one panel to the next.
  Core::UI::AudioSettings* MakeSettings() {
    world->BeginBuild();
    auto* icon = engine::CreateUIObject(*world, "SoundIcon")->AddComponent<engine::Image>();
    button = engine::CreateUIObject(*world, "SoundButton")->AddComponent<engine::Button>();
    auto* s = world->CreateGameObject("AudioSettings")->AddComponent<Core::UI::AudioSettings>();
    s->_audioMixer = &mix;
    s->_switchButton = button;
    s->_statusIcon = icon;
    s->_enableSprite = "sound_on";
    s->_disableSprite = "sound_off";
    world->EndBuild();
    this->icon = icon;
    return s;
  }
  float Master() const {
    // A value no volume would have, so a failed GetFloat also shows up in the comparison made by
    // the caller.
    float v = 999;
    EXPECT_TRUE(mix.GetFloat("MasterVolume", v));
    return v;
  }
  engine::AudioMixer mix;
  engine::Button* button = nullptr;
  engine::Image* icon = nullptr;
};

TEST_F(SoundSwitch, ClicksFlipTheMasterVolumeAndTheIcon) {
  mix.SetFloat("MasterVolume", -80);  // whatever the last run left, a start is loud
  Core::UI::AudioSettings* s = MakeSettings();
  Step();
  EXPECT_EQ(Master(), 0.f);
  EXPECT_EQ(icon->sprite, "sound_on");
  // The volume is in decibels: 0 leaves the sound as it is and -80 is as good as silent. The
  // number of clicks is odd on purpose, as the mixer is then left at -80 and the 0 read after the
  // second MakeSettings can come only from the new panel.
  const std::vector<std::pair<float, const char*>> afterClicks = {{-80, "sound_off"}, {0, "sound_on"}, {-80, "sound_off"}};
  for (const auto& [db, sprite] : afterClicks) {
    button->onClick.Raise();
    EXPECT_EQ(Master(), db);
    EXPECT_EQ(icon->sprite, sprite);
    EXPECT_EQ(s->EnableAudio(), db == 0);
  }
  // The button is an object of its own and outlives the panel, so the panel must take its handler
  // off when it goes.
  world->Destroy(s->gameObject());
  Step();
  EXPECT_EQ(button->onClick.SubscriberCount(), 0u);
  MakeSettings();
  Step();
  EXPECT_EQ(Master(), 0.f) << "the choice is not kept: the next start is loud";
  EXPECT_EQ(icon->sprite, "sound_on");
}

// --- The game's clips ----------------------------------------------------------------------------------

class GameClip : public ::testing::TestWithParam<std::string_view> {};

// Gives the average jump between neighbouring samples: 0, 0.1, 0.3 has steps of 0.1 and 0.2 and so
// a mean of 0.15. At least two samples are needed, since the sum is divided by the size less one.
float MeanStep(std::span<const float> s) {
  double sum = 0;
  for (size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
  return static_cast<float>(sum / static_cast<double>(s.size() - 1));
}

TEST_P(GameClip, IsShortInRangeAndClickFree) {
  const AudioClipPtr clip = content::Sounds::Get(GetParam());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), GetParam());
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_GT(clip->length(), 0.02);
  EXPECT_LE(clip->length(), 1.0);
  const auto s = clip->samples();
  float peak = 0;
  for (float v : s) {
    // This has to come before the peak is taken. std::max(peak, v) keeps the old peak when v is
    // not a number, so a broken sample would pass the range checks unseen.
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LE(peak, 0.9f) << "leave headroom for the mix";
  EXPECT_GE(peak, 0.3f) << "too quiet to hear";
  // A loop may start and end at any level as long as the two meet, so its seam is measured against
  // the clip's own usual step. A clip played once starts from and ends in silence, so there both
  // ends must be close to 0.
  if (content::Sounds::IsLoop(GetParam())) {
    // Played round, the last sample runs into the first like any two neighbours do.
    EXPECT_LE(std::fabs(s.front() - s.back()), 3 * MeanStep(s)) << "the loop's seam clicks";
  } else {
    EXPECT_LT(std::fabs(s.front()), 0.05f) << "starts with a click";
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << "ends with a click";
  }
}

// The parameters are string views, so the characters behind Names() must live as long as the tests
// do. Each name also becomes part of a test name, which allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Sounds, GameClip, ::testing::ValuesIn(content::Sounds::Names()),
                         [](const auto& i) { return std::string(i.param); });

TEST(GameSounds, EveryNameTheYardUsesIsThereAndNothingElseAnswers) {
  for (const char* name : {content::Sounds::kPickup, content::Sounds::kCoin, content::Sounds::kPressStroke,
                           content::Sounds::kPurchase, content::Sounds::kError, content::Sounds::kUiClick,
                           content::Sounds::kEngineIdle, content::Sounds::kEngineMove})
    EXPECT_NE(content::Sounds::Get(name), nullptr) << name;
  EXPECT_TRUE(content::Sounds::IsLoop(content::Sounds::kEngineIdle));
  EXPECT_FALSE(content::Sounds::IsLoop(content::Sounds::kCoin));
  EXPECT_EQ(content::Sounds::Get("coin"), nullptr);
  EXPECT_EQ(content::Sounds::Get(""), nullptr);
  // One clip per name, shared: a second lookup synthesises nothing new.
  EXPECT_EQ(content::Sounds::Get(content::Sounds::kCoin), content::Sounds::Get(content::Sounds::kCoin));
}


// --- The shipped yard ----------------------------------------------------------------------------------

class YardSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that share a machine out of each other's saves. Ids are used
    // again in time, so whatever an earlier run left under this one is removed before the host
    // starts; otherwise its progress would be loaded.
    dir = std::filesystem::temp_directory_path() / ("scrapyard-yard-sounds-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    content::HostConfig cfg;
    cfg.saveDir = dir.string();
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
  }
  // `before` writes a save to replay before the yard loads.
  void Load(const std::function<void(engine::PreferenceStore&)>& before = nullptr) {
    // The save is written before the first frame is stepped, so the yard finds it when it loads.
    // Written later, the values would miss the moment they are read.
    if (before) before(host.prefs());
    // Loading is spread over frames, so this steps until the player exists and gives up after 600.
    // The further 30 frames let the newly made yard get past its start.
    for (int i = 0; i < 600 && !host.engine().Find(content::yard_names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(host.engine().Find(content::yard_names::kPlayer), nullptr);
    host.StepFrames(30);
  }
  void TearDown() override {
    // The host goes down before its save directory is deleted, so that nothing it still writes can
    // bring the directory back. The overload with an error code keeps a failed removal from
    // throwing out of TearDown.
    host.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The list is gathered anew on each call, as sources can come and go while the yard is played.
  std::vector<AudioSource*> Sources() {
    std::vector<AudioSource*> out;
    host.engine().FindObjectsOfType(out, true);
    return out;
  }
  // Names of the clips that started in the frame just run.
  void CollectStarted(std::set<std::string>& heard) {
    // A source that plays but still stands at 0 has only just begun. One frame later its time has
    // moved on, so this must be called after every single frame or short sounds are missed.
    for (AudioSource* s : Sources())
      if (s->isPlaying() && s->time() == 0 && s->clip()) heard.insert(s->clip()->name());
  }
  // One object can carry several sources, each with its own clip, so a plain GetComponent could
  // return the wrong one. The result is null if none holds the clip, and it says nothing about
  // whether the source is playing.
  static AudioSource* SourceWith(engine::GameObject* go, std::string_view clip) {
    std::vector<AudioSource*> all;
    go->GetComponents(all);
    for (AudioSource* s : all)
      if (s->clip() && s->clip()->name() == clip) return s;
    return nullptr;
  }

  std::filesystem::path dir;
  content::GameHost host;
};

TEST_F(YardSounds, ThePlayersStackAndEveryPurchasePileSoundTheirArrivals) {
  Load();
  engine::GameObject* stackGo = host.engine().Find(content::yard_names::kPlayerStack);
  ASSERT_NE(stackGo, nullptr);
  // Cars land on the back with a sound of their kind; money and parts in the pocket with a bloop.
  auto* cars = stackGo->GetComponent<IdleByTovrin::GameLogic::Sounds::CarCollectionChangeAudioEffect>();
  ASSERT_NE(cars, nullptr);
  // Comparing the pointers is enough, because Get hands out one shared clip for each name.
  EXPECT_EQ(cars->_carAudioClip, content::Sounds::Get(content::Sounds::kCarOnBack));
  EXPECT_EQ(cars->_scrapAudioClip, content::Sounds::Get(content::Sounds::kScrapOnBack));
  ASSERT_TRUE(cars->_audioSource);
  engine::GameObject* pocketGo = host.engine().Find(content::yard_names::kPlayerPocket);
  ASSERT_NE(pocketGo, nullptr);
  auto* effect = pocketGo->GetComponent<CollectionChangeAudioEffect>();
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->_enableRandomPitch) << "a run of pickups would drone";
  ASSERT_TRUE(effect->_audioSource);
  EXPECT_EQ(effect->_audioSource->clip(), content::Sounds::Get(content::Sounds::kPickup));

  std::vector<IdleByTovrin::GameLogic::SpendMoneyArea*> areas;
  host.engine().FindObjectsOfType(areas, true);
  // With no areas the loop below would check nothing and still pass. The same guard stands before
  // the other loops and lookups over found objects.
  ASSERT_FALSE(areas.empty());
  for (auto* area : areas) {
    ItemsCollection* pile = area->_moneyCollection.get();
    ASSERT_NE(pile, nullptr);
    auto* coin = pile->gameObject()->GetComponent<CollectionChangeAudioEffect>();
    ASSERT_NE(coin, nullptr) << area->gameObject()->name();
    EXPECT_EQ(coin->itemsCollection.get(), pile);
    EXPECT_EQ(coin->_audioSource->clip(), content::Sounds::Get(content::Sounds::kCoin));
    // Coins sound at the pile where they land, while the purchase sound sits on the area itself,
    // so the two can overlap without cutting each other off.
    EXPECT_NE(SourceWith(area->gameObject(), content::Sounds::kPurchase), nullptr) << area->gameObject()->name();
  }
}

TEST_F(YardSounds, AnUpgradeChimesButLoadingTheStoredLevelDoesNot) {
  // The press stands already, with its upgrades.
  Load([](engine::PreferenceStore& prefs) {
    prefs.SetInt("Machine_PressIsOpen", 1);
    prefs.SetInt("Machine_PressIsCreated", 1);
  });
  std::vector<IdleByTovrin::GameLogic::UpgradeFxStarter*> starters;
  host.engine().FindObjectsOfType(starters, true);
  ASSERT_FALSE(starters.empty());
  auto* fx = starters.front();
  AudioSource* chime = SourceWith(fx->gameObject(), content::Sounds::kPurchase);
  ASSERT_NE(chime, nullptr);
  EXPECT_FALSE(chime->isPlaying()) << "the level loaded at start is no purchase";
  ASSERT_FALSE(fx->_variables.empty());
  IdleByTovrin::GameLogic::SaveableVariable* v = fx->_variables.front().get();
  ASSERT_NE(v, nullptr);
  // Synchronize announces the value again without changing it. The listener has to compare it with
  // the level it knew before and cannot treat each announcement as a purchase.
  v->Synchronize();
  EXPECT_FALSE(chime->isPlaying()) << "an unchanged level is announced, not bought";
  v->SetValue(v->Value() + 1);
  EXPECT_TRUE(chime->isPlaying());
}

TEST_F(YardSounds, EveryButtonOfTheYardClicks) {
  Load();
  std::vector<engine::Button*> buttons;
  host.engine().FindObjectsOfType(buttons, true);
  ASSERT_FALSE(buttons.empty());
  engine::GameObject* ui = host.engine().Find("UiSounds");
  ASSERT_NE(ui, nullptr);
  AudioSource* click = SourceWith(ui, content::Sounds::kUiClick);
  ASSERT_NE(click, nullptr);
  for (engine::Button* b : buttons) {
    // The HUD is made after the yard, so its buttons carry their own click.
    AudioSource* own = SourceWith(b->gameObject(), content::Sounds::kUiClick);
    AudioSource* expected = own ? own : click;
    // Many buttons share one source, which may still be sounding from the button before. Without
    // this stop a button that makes no click would pass on its neighbour's.
    expected->Stop();
    b->onClick.Raise();
    EXPECT_TRUE(expected->isPlaying()) << b->gameObject()->name();
  }
}

// The built-in player plays for three game minutes; what it did is heard.
TEST_F(YardSounds, PlayingTheYardIsHeard) {
  Load();
  content::Autoplay bot(host);
  std::set<std::string> heard;
  // 180 seconds at 60 frames each make 10800 frames. The input is fed inside the frame and the
  // sounds are gathered right after it, before the next frame moves them on.
  for (int f = 0; f < 180 * 60; ++f) {
    host.StepFrame([&] { bot.FeedInput(); });
    CollectStarted(heard);
  }
  const content::AutoplayStats& st = bot.stats();
  // It captures by reference, so the text is put together only when a check fails and shows
  // everything heard up to then.
  auto said = [&] {
    std::string s;
    for (const auto& h : heard) s += h + " ";
    return s + "\n" + bot.Report();
  };
  // The checks below apply only to what the bot really did. Without this one, a bot that stood
  // still would skip them all and the test would pass in silence.
  ASSERT_GT(st.scrapCarsPickedUp + st.partsPickedUp + st.moneyPickedUp, 0) << said();
  if (st.partsPickedUp + st.moneyPickedUp > 0) {
    EXPECT_TRUE(heard.count(content::Sounds::kPickup)) << said();
  }
  if (st.scrapCarsPickedUp > 0) {
    EXPECT_TRUE(heard.count(content::Sounds::kScrapOnBack)) << said();
  }
  if (!st.purchases.empty()) {
    EXPECT_TRUE(heard.count(content::Sounds::kPurchase)) << said();
    EXPECT_TRUE(heard.count(content::Sounds::kCoin)) << "paying in is heard: " << said();
  }
  if (st.itemsPressed > 0) {
    EXPECT_TRUE(heard.count(content::Sounds::kPressStroke)) << said();
  }
  // The main mixer is shared by the whole process. Sounds that end must give their voice back, so
  // after three minutes of play at most half of the voices may be in use.
  EXPECT_LE(engine::AudioMixer::Main().busyVoices(), engine::AudioMixer::kMaxVoices / 2)
      << "voices are piling up instead of being handed back";
}

}  // namespace
}  // namespace feedback_audio_testing
