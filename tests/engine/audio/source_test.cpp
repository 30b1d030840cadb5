// Sources on objects: playing by game time with the null device, and stopping cleanly however an
// object goes away.
#include <gtest/gtest.h>

#include <memory>

#include "audio_fixture.h"
#include "engine/core/engine.h"
#include "support/allocation_counter.h"

namespace audio_testing {
namespace {

using engine::AudioMixer;
using engine::AudioSource;

// Each test gets an Engine of its own, while the mixer is shared by the whole program. The busy
// voice count is therefore checked on both sides of a test, so a leak is reported by the test that
// caused it.
class SourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<engine::Engine>();
    // A failed ASSERT in SetUp keeps the test body from running, so no timing is measured against
    // a real device or with foreign voices in the count.
    ASSERT_FALSE(AudioMixer::Main().hasDevice());
    ASSERT_EQ(AudioMixer::Main().busyVoices(), 0) << "an earlier test left voices behind";
  }
  void TearDown() override {
    // The engine is dropped here rather than by the fixture's destructor, which runs after
    // TearDown, too late for the count below.
    world.reset();
    EXPECT_EQ(AudioMixer::Main().busyVoices(), 0) << "the engine went, its voices stayed";
  }
  AudioSource* MakeSource(engine::AudioClipPtr clip, const char* name = "Speaker") {
    auto* s = world->CreateGameObject(name)->AddComponent<AudioSource>();
    s->SetClip(std::move(clip));
    return s;
  }
  // Time moves only through these ticks, so 18 frames are 0.3 s of game time however long the test
  // itself takes.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Tick(1.f / 60.f);
  }
  // Frames stepped before the source stops reporting playing (capped).
  int FramesPlaying(const AudioSource* s, int cap = 600) {
    int n = 0;
    // The check comes before the step, so a source that has already stopped gives 0. The cap ends
    // the loop for a sound that never stops, and the returned 600 then fails the comparison.
    while (s->isPlaying() && n < cap) {
      Step();
      ++n;
    }
    return n;
  }
  std::unique_ptr<engine::Engine> world;
};

struct TimingCase {
  const char* name;
  double clipSeconds;
  float pitch;
  // In seconds of game time, not scaled by pitch.
  float delay;
  int framesPlaying;  // counted from the frame of the call
};

// SourceTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SourceTiming : public SourceTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SourceTiming, PlaysForItsClipLengthOverPitchAfterItsDelay) {
  const TimingCase& c = GetParam();
  // A frame passes before the source exists, so the sound does not start at the engine's first
  // tick.
  Step();
  AudioSource* s = MakeSource(ConstantClip(c.clipSeconds, 0.1f));
  s->SetPitch(c.pitch);
  if (c.delay > 0)
    s->PlayDelayed(c.delay);
  else
    s->Play();
  EXPECT_TRUE(s->isPlaying());
  // One frame of slack for the rounding of 1/60 s steps.
  EXPECT_NEAR(FramesPlaying(s), c.framesPlaying, 1);
  // After ending by itself the source reports position 0, not the clip's length.
  EXPECT_EQ(s->time(), 0);
}

// Expected frames are (delay + clip / pitch) * 60. For DelayedAtDoublePitch that is (0.1 + 0.6 /
// 2) * 60 = 24.
INSTANTIATE_TEST_SUITE_P(Source, SourceTiming,
                         ::testing::Values(TimingCase{"PointThreeSeconds", 0.3, 1, 0, 18},
                                           TimingCase{"DoublePitch", 0.3, 2, 0, 9},
                                           TimingCase{"HalfPitch", 0.3, 0.5f, 0, 36},
                                           TimingCase{"Delayed", 0.3, 1, 0.5f, 48},
                                           TimingCase{"DelayedAtDoublePitch", 0.6, 2, 0.1f, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SourceTest, APitchChangeMidwayStretchesWhatIsLeft) {
  AudioSource* s = MakeSource(ConstantClip(0.6, 0.1f));
  s->Play();
  Step(18);  // 0.3 s in
  EXPECT_NEAR(s->time(), 0.3, 1e-3);
  s->SetPitch(0.5f);
  // 0.3 s of clip left at half speed: 0.6 s more.
  EXPECT_NEAR(FramesPlaying(s), 36, 1);
}

TEST_F(SourceTest, APitchChangeDuringTheDelayLeavesTheDelayAlone) {
  AudioSource* s = MakeSource(ConstantClip(0.3, 0.1f));
  s->PlayDelayed(0.5f);
  Step(15);
  EXPECT_EQ(s->time(), 0) << "still waiting";
  s->SetPitch(2);
  // 0.25 s of delay left, then 0.15 s of clip.
  EXPECT_NEAR(FramesPlaying(s), 24, 1);
}

TEST_F(SourceTest, ALoopPlaysUntilStoppedAndEndsItsRoundWhenLoopingIsTurnedOff) {
  AudioSource* s = MakeSource(ConstantClip(0.5, 0.1f));
  s->SetLoop(true);
  s->Play();
  Step(75);  // 1.25 s: a quarter into the third round
  EXPECT_TRUE(s->isPlaying());
  // The position wraps with the loop: 1.25 s less two rounds of 0.5 s leaves 0.25 s.
  EXPECT_NEAR(s->time(), 0.25, 1e-3);
  // Turning the loop off does not cut the sound: the 0.25 s left of this round, 15 frames, still
  // play.
  s->SetLoop(false);
  EXPECT_NEAR(FramesPlaying(s), 15, 1);
}

TEST_F(SourceTest, PlayRestartsStopEndsAtOnceAndMuteKeepsPlaying) {
  AudioSource* s = MakeSource(ConstantClip(0.5, 0.1f));
  s->Play();
  Step(10);
  // A second Play goes back to the start. Had it been ignored, 20 frames would be left below
  // instead of 30.
  s->Play();
  EXPECT_EQ(s->time(), 0);
  EXPECT_NEAR(FramesPlaying(s), 30, 1);
  s->Play();
  s->SetMute(true);
  Step(5);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  // isPlaying turns false within Stop itself, while the voice count is read only after two more
  // frames.
  Step(2);
  EXPECT_EQ(AudioMixer::Main().busyVoices(), 0);
}

TEST_F(SourceTest, VolumeAndPitchAreClamped) {
  AudioSource* s = MakeSource(ConstantClip(0.1, 0.1f));
  s->SetVolume(3);
  EXPECT_EQ(s->volume(), 1);
  s->SetVolume(-1);
  EXPECT_EQ(s->volume(), 0);
  s->SetPitch(0);
  EXPECT_EQ(s->pitch(), AudioSource::kMinPitch);
  s->SetPitch(10);
  EXPECT_EQ(s->pitch(), AudioSource::kMaxPitch);
}

TEST_F(SourceTest, AnotherClipStopsTheSoundTheSameClipDoesNot) {
  auto clip = ConstantClip(1, 0.1f);
  AudioSource* s = MakeSource(clip);
  s->Play();
  // Setting the clip that is already there must not interrupt it; below, a different clip of the
  // same length does.
  s->SetClip(clip);
  EXPECT_TRUE(s->isPlaying());
  s->SetClip(ConstantClip(1, 0.2f));
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SourceTest, NothingPlaysWithoutAClipOrWhileDisabledOrInactive) {
  AudioSource* none = MakeSource(nullptr);
  none->Play();
  EXPECT_FALSE(none->isPlaying());
  AudioSource* off = MakeSource(ConstantClip(1, 0.1f));
  // Disabled before Play, so this covers a call that must not start anything, not a running sound
  // being cut off.
  off->SetEnabled(false);
  off->Play();
  EXPECT_FALSE(off->isPlaying());
  AudioSource* away = MakeSource(ConstantClip(1, 0.1f));
  away->gameObject()->SetActive(false);
  away->Play();
  EXPECT_FALSE(away->isPlaying());
  EXPECT_EQ(AudioMixer::Main().busyVoices(), 0);
}

// The first two leave the component alive, the other three free it, and the checks at the end of
// the test depend on that difference.
enum class GoneBy { Disable, Deactivate, DestroyComponent, DestroyObject, DestroyParent };

class SourceGone : public SourceTest, public ::testing::WithParamInterface<GoneBy> {};

TEST_P(SourceGone, APlayingLoopStopsAndHandsItsVoiceAndClipBack) {
  auto* parent = world->CreateGameObject("Car");
  auto* s = world->CreateGameObject("Engine", &parent->transform())->AddComponent<AudioSource>();
  auto clip = ConstantClip(0.2, 0.1f);
  std::weak_ptr<const engine::AudioClip> watch = clip;
  // The test gives up its own reference here. If it kept one, the weak pointer could not expire
  // once the source is gone.
  s->SetClip(std::move(clip));
  s->SetLoop(true);
  s->Play();
  Step(3);
  ASSERT_EQ(AudioMixer::Main().busyVoices(), 1);
  switch (GetParam()) {
    case GoneBy::Disable: s->SetEnabled(false); break;
    // The source sits on the child, so deactivating the parent has to reach it through the
    // hierarchy.
    case GoneBy::Deactivate: parent->SetActive(false); break;
    case GoneBy::DestroyComponent: world->Destroy(s); break;
    case GoneBy::DestroyObject: world->Destroy(s->gameObject()); break;
    case GoneBy::DestroyParent: world->Destroy(parent); break;
  }
  // Destroy is deferred to the end of a frame, so frames must run before the voice and the clip
  // can be expected back.
  Step(2);
  EXPECT_EQ(AudioMixer::Main().busyVoices(), 0);
  // After the three destroying cases s points to freed memory, so it may be read only in the other
  // branch.
  if (GetParam() != GoneBy::Disable && GetParam() != GoneBy::Deactivate) {
    EXPECT_TRUE(watch.expired()) << "the clip outlived its source";
  } else {
    EXPECT_FALSE(s->isPlaying());
  }
}

INSTANTIATE_TEST_SUITE_P(Source, SourceGone,
                         ::testing::Values(GoneBy::Disable, GoneBy::Deactivate, GoneBy::DestroyComponent,
                                           GoneBy::DestroyObject, GoneBy::DestroyParent));

TEST_F(SourceTest, AnEngineTornDownWhileLoopsPlayLeavesNoVoice) {
  for (int i = 0; i < 5; ++i) {
    AudioSource* s = MakeSource(ConstantClip(0.2, 0.1f));
    s->SetLoop(true);
    s->Play();
  }
  Step();
  EXPECT_EQ(AudioMixer::Main().busyVoices(), 5);
  world.reset();
  // Read with no frame in between: the engine's destructor itself has to release the voices.
  EXPECT_EQ(AudioMixer::Main().busyVoices(), 0);
  world = std::make_unique<engine::Engine>();  // a second engine in the same process starts clean
  AudioSource* s = MakeSource(ConstantClip(0.2, 0.1f));
  s->Play();
  EXPECT_NEAR(FramesPlaying(s), 12, 1);
}


// A car's engine sets its volume and pitch every frame; a pickup sound restarts often.
TEST_F(SourceTest, SteadyFramesOfPlayingSourcesAllocateNothing) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "allocation counting unavailable here";
  AudioSource* engineSound = MakeSource(ConstantClip(0.5, 0.1f), "Engine");
  engineSound->SetLoop(true);
  engineSound->Play();
  AudioSource* pickup = MakeSource(ConstantClip(0.05, 0.1f), "Pickup");
  // Frames run before counting starts, so allocations made while the looping source gets going are
  // left out.
  Step(5);
  test_support::CountAllocations count;
  for (int f = 0; f < 300; ++f) {
    // Volume sweeps from 0.4 to 0.499 and pitch from 0.8 to 0.998, then both jump back, so the
    // values differ from one frame to the next.
    engineSound->SetVolume(0.4f + 0.001f * static_cast<float>(f % 100));
    engineSound->SetPitch(0.8f + 0.002f * static_cast<float>(f % 100));
    // The pickup lasts 0.05 s, about 3 frames, so it has ended by the next Play 7 frames later.
    // Its very first Play, at f = 0, is inside the count too.
    if (f % 7 == 0) pickup->Play();
    Step();
  }
  EXPECT_EQ(count.count(), 0);
  EXPECT_TRUE(engineSound->isPlaying());
}

}  // namespace
}  // namespace audio_testing
