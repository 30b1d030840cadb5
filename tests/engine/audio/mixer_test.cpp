// The mix as a device sees it: what lands in the buffer, when voices end and hand their slots back,
// the master volume, and the hand-off between the game thread and the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio_fixture.h"
#include "support/allocation_counter.h"

namespace audio_testing {
namespace {

using engine::AudioClipPtr;
using engine::AudioMixer;
using engine::VoiceId;
using engine::VoiceParams;

// Largest jump between neighbouring frames of one channel in an interleaved buffer. The walk
// starts at the second frame, so a jump across the seam from an earlier Pull goes unseen, and a
// buffer of one frame gives 0.
float MaxStep(const std::vector<float>& out, int channels, int channel) {
  float worst = 0;
  for (size_t i = static_cast<size_t>(channels + channel); i < out.size(); i += static_cast<size_t>(channels))
    worst = std::max(worst, std::fabs(out[i] - out[i - static_cast<size_t>(channels)]));
  return worst;
}

TEST(AudioClip, RefusesWhatIsNotWholeMonoOrStereoFrames) {
  // Six samples do make two whole frames of three channels, so it is the channel count that is
  // refused here.
  EXPECT_EQ(engine::AudioClip::Create("x", 3, std::vector<float>(6)), nullptr);
  EXPECT_EQ(engine::AudioClip::Create("x", 0, {}), nullptr);
  // Five samples are two and a half stereo frames.
  EXPECT_EQ(engine::AudioClip::Create("x", 2, std::vector<float>(5)), nullptr);
  // Samples are counted over both channels: 48000 of them are 24000 frames, which is half a second
  // at 48000 frames a second.
  auto clip = engine::AudioClip::Create("Coin", 2, std::vector<float>(2 * 24000));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Coin");
  EXPECT_EQ(clip->frames(), 24000);
  EXPECT_DOUBLE_EQ(clip->length(), 0.5);
}

// A clip from a recipe: its length is there at once, its samples at the first read and only then,
// made once however many threads ask together, cut or padded to the stated length.
TEST(AudioClip, FromARecipeKnowsItsLengthAtOnceAndMakesItsSamplesOnceWhenFirstRead) {
  // The recipe would return exactly 3 * 10 samples, so the refusal can come only from the channel
  // count.
  EXPECT_EQ(engine::AudioClip::CreateLazy("x", 3, 10, [] { return std::vector<float>(30); }), nullptr);
  EXPECT_EQ(engine::AudioClip::CreateLazy("x", 1, -1, [] { return std::vector<float>(); }), nullptr);
  EXPECT_EQ(engine::AudioClip::CreateLazy("x", 1, 10, nullptr), nullptr);
  struct Case {
    int channels;
    int64_t frames;
    // Against frames * channels the rows are an exact fit, 100 of 480 samples (380 zeros follow),
    // 700 cut to 100, and an empty clip that drops all 4.
    size_t made;  // samples the recipe returns
  } cases[] = {{1, 480, 480}, {2, 240, 100}, {1, 100, 700}, {2, 0, 4}};
  for (const Case& c : cases) {
    std::atomic<int> calls{0};
    // The counter is atomic because the recipe runs on one of the reader threads. It is declared
    // before the clip, so it outlives the recipe that refers to it.
    auto clip = engine::AudioClip::CreateLazy("Beep", c.channels, c.frames, [&calls, n = c.made] {
      ++calls;
      return std::vector<float>(n, 0.5f);
    });
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames(), c.frames);
    EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(c.frames) / engine::AudioClip::kSampleRate);
    EXPECT_FALSE(clip->made());
    EXPECT_EQ(calls.load(), 0) << "nothing is made before a read";
    std::vector<std::thread> readers;
    std::vector<size_t> sizes(4);
    // Each reader writes its own element of a vector sized beforehand, so no lock is needed. The
    // index is captured by value because the loop moves on while the threads run.
    for (size_t i = 0; i < sizes.size(); ++i) readers.emplace_back([&, i] { sizes[i] = clip->samples().size(); });
    for (auto& t : readers) t.join();
    // Holds for the clip of zero frames too: its recipe still runs once and its samples are
    // dropped.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(clip->made());
    const size_t want = static_cast<size_t>(c.frames) * static_cast<size_t>(c.channels);
    for (size_t n : sizes) EXPECT_EQ(n, want);
    const auto s = clip->samples();
    // Samples below this index come from the recipe and those from it on are padding. For the 240
    // stereo frames that is min(480, 100) = 100.
    const size_t kept = std::min(want, c.made);
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(s[i], i < kept ? 0.5f : 0.f) << "sample " << i;
  }
}

struct ChannelCase {
  const char* name;
  int clipChannels;
  // A mono clip ignores the right value, since ConstantClip writes it only for two channels.
  float left, right;
  int outChannels;
  std::vector<float> expected;  // per output channel, once the start glide is over
};

class ChannelMapping : public MixerTest, public ::testing::WithParamInterface<ChannelCase> {};

// The output is judged on its last frame, where the start glide is over and the default volume
// leaves the clip's own values.
TEST_P(ChannelMapping, ClipChannelsLandOnTheOutputChannels) {
  const ChannelCase& c = GetParam();
  mixer->Play(ConstantClip(0.1, c.left, c.right, c.clipChannels), {});
  const auto out = Pull(2 * kRampFrames, c.outChannels);
  // Index of the first channel of the last frame; the other channels follow it.
  const size_t last = out.size() - static_cast<size_t>(c.outChannels);
  for (int ch = 0; ch < c.outChannels; ++ch) EXPECT_NEAR(out[last + ch], c.expected[ch], 1e-6f) << "channel " << ch;
  // The start glides in: the first frame is nearly silent.
  EXPECT_LT(std::fabs(out[0]), 0.01f);
}

// Stereo into mono is the average of the two sides: (0.25 - 0.5) / 2 = -0.125. Mono goes to the
// first two outputs at full value, not split between them.
INSTANTIATE_TEST_SUITE_P(
    Mixer, ChannelMapping,
    ::testing::Values(ChannelCase{"MonoToStereo", 1, 0.5f, 0, 2, {0.5f, 0.5f}},
                      ChannelCase{"MonoToMono", 1, 0.5f, 0, 1, {0.5f}},
                      ChannelCase{"StereoToStereo", 2, 0.25f, -0.5f, 2, {0.25f, -0.5f}},
                      ChannelCase{"StereoToMono", 2, 0.25f, -0.5f, 1, {-0.125f}},
                      ChannelCase{"MonoToQuadLeavesTheRestSilent", 1, 0.5f, 0, 4, {0.5f, 0.5f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
  const char* name;
  float pitch;
  int64_t clipFrames;
};

class VoiceLength : public MixerTest, public ::testing::WithParamInterface<LengthCase> {};

// The end is pinned to a window of four frames: the voice must still be busy two frames before the
// computed end and gone two frames after it.
TEST_P(VoiceLength, AVoiceEndsAfterItsClipAtItsPitchAndHandsItsSlotBack) {
  const LengthCase& c = GetParam();
  VoiceParams p;
  p.pitch = c.pitch;
  auto clip = RampClip(c.clipFrames);
  mixer->Play(clip, p);
  // A part frame at the end still needs an output frame, hence the rounding up: 3001 / 1.37 is
  // about 2190.5, so 2191 frames.
  const auto expectedFrames = static_cast<int64_t>(std::ceil(static_cast<double>(c.clipFrames) / c.pitch));
  Pull(expectedFrames - 2);
  EXPECT_EQ(mixer->busyVoices(), 1) << "ended early";
  Pull(4);
  EXPECT_EQ(mixer->busyVoices(), 0) << "still running past its end";
  // The one remaining reference is the test's own.
  EXPECT_EQ(clip.use_count(), 1) << "the mixer still holds the clip";
}

INSTANTIATE_TEST_SUITE_P(Mixer, VoiceLength,
                         ::testing::Values(LengthCase{"Normal", 1.f, 4800}, LengthCase{"Double", 2.f, 4800},
                                           LengthCase{"Half", 0.5f, 4800}, LengthCase{"Odd", 1.37f, 3001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixerTest, PitchReadsBetweenSamples) {
  VoiceParams p;
  p.pitch = 0.5f;
  mixer->Play(RampClip(4800), p);
  // At half pitch the clip lasts 9600 frames, so these 2000 stay well inside it. Neighbouring
  // samples differ by 1/4800, about 0.0002, so a read that snapped to the nearest sample would
  // miss the tolerance below.
  const auto out = Pull(2000);
  // Frame k reads clip position k/2: 1001 (after the glide) sits halfway between samples 500 and 501.
  EXPECT_NEAR(out[2 * 1001], 500.5f / 4800.f, 1e-5f);
}

TEST_F(MixerTest, StopFadesOutWithoutAClickAndThenReleases) {
  VoiceParams p;
  p.loop = true;
  auto clip = ConstantClip(0.05, 0.8f);
  const VoiceId id = mixer->Play(clip, p);
  auto before = Pull(FramesOf(0.2));  // four times round the loop
  EXPECT_EQ(mixer->busyVoices(), 1) << "a loop ends only when stopped";
  EXPECT_NEAR(before[before.size() - 1], 0.8f, 1e-6f);
  mixer->Stop(id);
  const auto after = Pull(2 * kRampFrames);
  // A straight glide from 0.8 to 0 over kRampFrames moves 0.8 / kRampFrames a frame; one percent
  // is allowed for rounding.
  EXPECT_LE(MaxStep(after, 2, 0), 0.8f / kRampFrames * 1.01f) << "the stop jumped";
  // MaxStep cannot see the join between the two pulls, so the first frame after the stop is
  // checked by itself.
  EXPECT_NEAR(after[0], 0.8f, 0.01f);
  EXPECT_EQ(after[after.size() - 2], 0.f);
  EXPECT_EQ(mixer->busyVoices(), 0);
  EXPECT_EQ(clip.use_count(), 1);
}

TEST_F(MixerTest, VolumeChangesGlide) {
  const VoiceId id = mixer->Play(ConstantClip(1, 1.f), {});
  Pull(2 * kRampFrames);
  VoiceParams p;
  p.volume = 0.25f;
  mixer->SetParams(id, p);
  const auto out = Pull(2 * kRampFrames);
  // The limit is the pace of a full-scale glide, though this change covers only 0.75 of the scale.
  EXPECT_LE(MaxStep(out, 2, 0), 1.f / kRampFrames * 1.01f);
  EXPECT_NEAR(out[out.size() - 1], 0.25f, 1e-6f);
  // The volume stays at 0.25 in the same params, so the silence that follows is due to the mute
  // alone.
  p.mute = true;
  mixer->SetParams(id, p);
  const auto muted = Pull(2 * kRampFrames);
  EXPECT_EQ(muted[muted.size() - 1], 0.f);
  EXPECT_EQ(mixer->busyVoices(), 1) << "muted voices go on playing";
}

TEST_F(MixerTest, DelayedVoiceIsSilentUntilItsTime) {
  mixer->Play(ConstantClip(0.1, 0.5f), {}, 0.01);
  const auto out = Pull(FramesOf(0.01) + 2 * kRampFrames);
  // The delay is 480 frames and must hold to the exact frame. Only the left channel is looked at,
  // hence the step of two.
  for (int64_t f = 0; f < FramesOf(0.01); ++f) ASSERT_EQ(out[static_cast<size_t>(2 * f)], 0.f) << "frame " << f;
  EXPECT_NEAR(out[out.size() - 1], 0.5f, 1e-6f);
}

TEST_F(MixerTest, StoppedDuringItsDelayItIsNeverHeard) {
  const VoiceId id = mixer->Play(ConstantClip(0.1, 0.5f), {}, 0.05);
  Pull(FramesOf(0.01));
  mixer->Stop(id);
  // The stop came 480 frames into a delay of 2400, so these 4800 frames run well past the moment
  // the voice would have started.
  const auto out = Pull(FramesOf(0.1));
  // The clip holds positive values only, so a maximum of 0 means silence throughout.
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.f);
  EXPECT_EQ(mixer->busyVoices(), 0);
}

TEST_F(MixerTest, VoicesSumAndTheOutputStaysInRange) {
  for (int i = 0; i < 3; ++i) mixer->Play(ConstantClip(0.1, 0.2f), {});
  auto out = Pull(2 * kRampFrames);
  EXPECT_NEAR(out[out.size() - 1], 0.6f, 1e-5f);
  // Ten more voices add 9.0 to the sum, far over full scale, so the output must be held at 1.
  for (int i = 0; i < 10; ++i) mixer->Play(ConstantClip(0.1, 0.9f), {});
  out = Pull(2 * kRampFrames);
  EXPECT_EQ(out[out.size() - 1], 1.f);
  EXPECT_LE(*std::max_element(out.begin(), out.end()), 1.f);
}

// One setting in decibels, the value GetFloat must then report, and the linear gain it amounts to.
// The first two differ where the setting lies outside -80 to 20.
struct DbCase {
  float set;
  float readBack;
  float gain;
};

class MasterVolume : public MixerTest, public ::testing::WithParamInterface<DbCase> {};

TEST_P(MasterVolume, ScalesTheMixByItsDecibels) {
  const DbCase& c = GetParam();
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", c.set));
  // A start value that no row reads back, so a GetFloat that wrote nothing would show.
  float v = 123;
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", v));
  EXPECT_FLOAT_EQ(v, c.readBack);
  // The raw setting goes in here, so DbToGain has to limit it as well: 60 dB must give the 10 of
  // 20 dB, not 1000.
  EXPECT_NEAR(AudioMixer::DbToGain(c.set), c.gain, 1e-4f);
  mixer->Play(ConstantClip(0.5, 0.1f), {});
  // The check is on the last of 9600 frames, leaving time for the voice's start and the master
  // gain to settle.
  const auto out = Pull(FramesOf(0.2));
  EXPECT_NEAR(out[out.size() - 1], std::min(1.f, 0.1f * c.gain), 1e-4f);
}

// Gain is 10^(dB / 20), so 6.0206 dB doubles and -6.0206 dB halves, while the bottom of the range
// counts as full silence.
INSTANTIATE_TEST_SUITE_P(Mixer, MasterVolume,
                         ::testing::Values(DbCase{0, 0, 1}, DbCase{-6.0206f, -6.0206f, 0.5f}, DbCase{-80, -80, 0},
                                           DbCase{-200, -80, 0}, DbCase{6.0206f, 6.0206f, 2}, DbCase{60, 20, 10}));

TEST_F(MixerTest, OnlyTheExposedParameterIsKnown) {
  float v = 7;
  EXPECT_FALSE(mixer->SetFloat("Music", -10));
  EXPECT_FALSE(mixer->GetFloat("Music", v));
  // A refused read leaves the caller's variable as it was.
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(mixer->SetFloat("MasterVolume", -30));
  // Clearing brings the parameter back to 0 dB, which is unchanged volume.
  EXPECT_TRUE(mixer->ClearFloat("MasterVolume"));
  EXPECT_TRUE(mixer->GetFloat("MasterVolume", v));
  EXPECT_EQ(v, 0);
}

TEST_F(MixerTest, MasterSwitchOffGlidesToSilence) {
  mixer->Play(ConstantClip(1, 0.5f), {});
  Pull(2 * kRampFrames);
  mixer->SetFloat("MasterVolume", -80);
  const auto out = Pull(FramesOf(0.1));
  // No frame may move by more than 0.005, one percent of the level that was playing.
  EXPECT_LE(MaxStep(out, 2, 0), 0.5f * 0.01f) << "switching the sound off clicked";
  EXPECT_LT(std::fabs(out[out.size() - 1]), 1e-5f);
}

TEST_F(MixerTest, WhenEveryVoiceIsTakenANewSoundIsDroppedUntilOneIsBack) {
  std::vector<VoiceId> ids;
  // Nothing is pulled while the slots fill, so no voice can end and free one early.
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i) ids.push_back(mixer->Play(ConstantClip(0.01, 0.01f), {}));
  for (const VoiceId& id : ids) ASSERT_TRUE(id);
  EXPECT_FALSE(mixer->Play(ConstantClip(0.01, 0.01f), {}));
  mixer->Stop(ids[5]);
  Pull(2 * kRampFrames);
  VoiceParams loop;
  loop.loop = true;
  EXPECT_TRUE(mixer->Play(ConstantClip(0.01, 0.01f), loop));
}

TEST_F(MixerTest, AStaleIdNeverReachesTheVoiceThatTookItsSlot) {
  // The clip is only 48 frames long, so the voice is over and its slot free after one short pull.
  const VoiceId old = mixer->Play(ConstantClip(0.001, 0.5f), {});
  Pull(kRampFrames);
  ASSERT_EQ(mixer->busyVoices(), 0);
  VoiceParams loop;
  loop.loop = true;
  // Walk round the slots until the old one is handed out again.
  VoiceId fresh = mixer->Play(ConstantClip(0.1, 0.5f), loop);
  // Each turn stops the voice and pulls a full glide, so its slot is back before the next Play.
  // The number of turns is bounded, and the assertion after the loop reports a slot that never
  // came round.
  for (int i = 0; i < AudioMixer::kMaxVoices && fresh.slot != old.slot; ++i) {
    mixer->Stop(fresh);
    Pull(kRampFrames);
    fresh = mixer->Play(ConstantClip(0.1, 0.5f), loop);
  }
  ASSERT_EQ(fresh.slot, old.slot);
  // The slot number is the same again, so the generation is all that tells the two ids apart.
  ASSERT_NE(fresh.generation, old.generation);
  mixer->Stop(old);
  VoiceParams quiet;
  mixer->SetParams(old, quiet);
  // Long enough for a stop that wrongly reached the new voice to fade it out and show in both
  // checks.
  const auto out = Pull(4 * kRampFrames);
  EXPECT_EQ(mixer->busyVoices(), 1);
  EXPECT_NEAR(out[out.size() - 1], 0.5f, 1e-6f);
}

TEST_F(MixerTest, CommandsThatFindTheRingFullAreNeitherLostNorReordered) {
  VoiceParams loop;
  loop.loop = true;
  // More changes than the ring holds, all before the device pulls once; the last one must win.
  const VoiceId id = mixer->Play(ConstantClip(0.1, 0.5f), loop);
  VoiceParams p = loop;
  // The odd count makes the last index even, so the last volume is 0.3 and the output must settle
  // at 0.5 * 0.3 = 0.15. Had the change before it won, the output would be 0.3.
  for (size_t i = 0; i < 2 * AudioMixer::kCommandCapacity + 1; ++i) {
    p.volume = (i % 2) ? 0.6f : 0.3f;
    mixer->SetParams(id, p);
  }
  std::vector<float> out;
  // Each Pull mixes and then runs Update, so several rounds give commands that did not fit at
  // first the chance to get through.
  for (int i = 0; i < 4; ++i) out = Pull(4 * kRampFrames);
  EXPECT_NEAR(out[out.size() - 1], 0.15f, 1e-6f);
  mixer->Stop(id);
  for (int i = 0; i < 4 && mixer->busyVoices() > 0; ++i) Pull(4 * kRampFrames);
  EXPECT_EQ(mixer->busyVoices(), 0) << "the stop was lost";
}

TEST_F(MixerTest, MixingAllocatesNothing) {
  if (!test_support::AllocationCountingAvailable()) GTEST_SKIP() << "allocation counting unavailable here";
  VoiceParams loop;
  loop.loop = true;
  std::vector<VoiceId> ids;
  // Mono and stereo clips alternate, so both kinds are mixed while allocations are counted.
  for (int i = 0; i < 8; ++i) ids.push_back(mixer->Play(ConstantClip(0.05, 0.05f, 0.05f, 1 + i % 2), loop));
  std::vector<float> out(2 * 512);
  // Lets the mixer take up the new voices before counting starts.
  mixer->MixInto(out.data(), 512, 2);
  // The clips, the ids and the output buffer all exist by now. MixInto is called directly below
  // because Pull would allocate a buffer of its own.
  test_support::CountAllocations count;
  for (int i = 0; i < 50; ++i) mixer->MixInto(out.data(), 512, 2);
  for (const VoiceId& id : ids) mixer->Stop(id);
  // 2560 frames give the stopped voices time to fade out, so the ending of voices is counted too.
  for (int i = 0; i < 5; ++i) mixer->MixInto(out.data(), 512, 2);
  mixer->Update(0);
  EXPECT_EQ(count.count(), 0);
  EXPECT_EQ(mixer->busyVoices(), 0);
}

TEST(NullDevice, AdvancesVoicesByTheGameTimeGiven) {
  AudioMixer mixer;  // no device attached
  VoiceParams p;
  p.pitch = 2;
  auto clip = ConstantClip(0.3, 0.5f);
  mixer.Play(clip, p);
  // At double pitch 0.3 seconds of clip last 0.15 seconds: still playing at 0.14, over at 0.16.
  mixer.Update(0.14);
  EXPECT_EQ(mixer.busyVoices(), 1);
  mixer.Update(0.02);
  EXPECT_EQ(mixer.busyVoices(), 0);
  EXPECT_EQ(clip.use_count(), 1);

  p.loop = true;
  const VoiceId id = mixer.Play(clip, p);
  // Two seconds of game time, over thirteen times round the loop at this pitch.
  for (int i = 0; i < 120; ++i) mixer.Update(1.0 / 60);
  EXPECT_EQ(mixer.busyVoices(), 1);
  mixer.Stop(id);
  mixer.Update(1.0 / 60);
  EXPECT_EQ(mixer.busyVoices(), 0);
}

// Every slot keeps its own timeline: 64 voices of eight lengths, spread over all the slots, end each
// in the step its length says, whatever the slots around it do, and the freed slots are taken again.
TEST(NullDevice, EveryVoiceInEverySlotEndsInTheStepItsLengthSays) {
  AudioMixer mixer;
  constexpr double kStep = 0.01;
  std::vector<int> steps;  // of each voice, in play order
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
    // Multiplying by 5 visits all eight lengths in a mixed order (1, 6, 3, 8, 5, 2, 7, 4, then
    // again), so neighbouring slots end at different times.
    steps.push_back(1 + (i * 5) % 8);
    ASSERT_TRUE(mixer.Play(ConstantClip(kStep * steps.back(), 0.1f), {}));
  }
  for (int step = 1; step <= 8; ++step) {
    mixer.Update(kStep);
    int playing = 0;
    // A voice of s steps is gone once step s has run, so only longer ones count: 56 of the 64
    // after the first step.
    for (int s : steps) playing += s > step ? 1 : 0;
    ASSERT_EQ(mixer.busyVoices(), playing) << "after step " << step;
    // A freed slot is played into again at once and lives its own length.
    if (step == 3) {
      ASSERT_TRUE(mixer.Play(ConstantClip(kStep * 2, 0.1f), {}));
      // Started after step 3 with a length of two steps, it ends in step 5, so it is entered as if
      // it had begun with the others.
      steps.push_back(step + 2);
    }
  }
  EXPECT_EQ(mixer.busyVoices(), 0);
}

// The game thread plays and stops while a device thread pulls; every voice must come back and every
// clip be released by the game thread alone (the sanitizer build sees any read of a freed clip).
TEST(MixerThreads, PlayAndStopWhileTheDevicePulls) {
  AudioMixer mixer;
  mixer.AttachDevice();
  std::atomic<bool> run{true};
  // This thread calls nothing but MixInto; playing, stopping and Update stay with the test's own
  // thread.
  std::thread device([&] {
    std::vector<float> out(2 * 480);
    while (run.load()) {
      mixer.MixInto(out.data(), 480, 2);
      std::this_thread::yield();
    }
  });
  // Weak references, so the test keeps no clip alive and can tell at the end whether the mixer let
  // go of each one.
  std::vector<std::weak_ptr<const engine::AudioClip>> clips;
  std::vector<VoiceId> loops;
  for (int round = 0; round < 400; ++round) {
    // Lengths run from 96 to 480 frames, at most one device block, so at normal pitch voices end
    // while others are being started.
    AudioClipPtr clip = ConstantClip(0.002 * (1 + round % 5), 0.1f);
    clips.push_back(clip);
    VoiceParams p;
    p.loop = round % 3 == 0;
    p.pitch = 0.5f + 0.25f * static_cast<float>(round % 4);
    // The move gives away the test's last strong reference. Every seventh round starts with a
    // delay of 48 frames.
    const VoiceId id = mixer.Play(std::move(clip), p, round % 7 == 0 ? 0.001 : 0);
    if (p.loop) loops.push_back(id);
    if (round % 4 == 0 && !loops.empty()) {
      mixer.Stop(loops.front());
      loops.erase(loops.begin());
    }
    mixer.Update(0);
  }
  // Of the 134 loops started, 100 were stopped on the way; the other 34 would never end by
  // themselves.
  for (const VoiceId& id : loops) mixer.Stop(id);
  // The time limit turns a voice that never comes back into a failed check instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (mixer.busyVoices() > 0 && std::chrono::steady_clock::now() < deadline) {
    mixer.Update(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  run = false;
  // The device thread has to be finished before the mixer is detached and destroyed, as it uses
  // the mixer until its loop ends.
  device.join();
  mixer.DetachDevice();
  EXPECT_EQ(mixer.busyVoices(), 0);
  for (size_t i = 0; i < clips.size(); ++i) EXPECT_TRUE(clips[i].expired()) << "clip " << i << " still held";
}

}  // namespace
}  // namespace audio_testing
