#pragma once
// Clips whose every sample is known, and a mixer driven by hand the way a device drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace audio_testing {

constexpr int kRate = engine::AudioClip::kSampleRate;
// Frames a full-scale glide takes (start, stop, volume change).
constexpr int kRampFrames = static_cast<int>(engine::AudioMixer::kRampSeconds * kRate);

inline int64_t FramesOf(double seconds) { return std::llround(seconds * kRate); }

// Every frame holds the same value per channel: what reaches the output is the gain alone.
inline engine::AudioClipPtr ConstantClip(double seconds, float left, float right = 0, int channels = 1,
                                         const std::string& name = "constant") {
  std::vector<float> s;
  const int64_t n = FramesOf(seconds);
  for (int64_t i = 0; i < n; ++i) {
    s.push_back(left);
    if (channels == 2) s.push_back(right);
  }
  return engine::AudioClip::Create(name, channels, std::move(s));
}

// Sample i is i / frames: a read position shows in the value.
inline engine::AudioClipPtr RampClip(int64_t frames) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
  return engine::AudioClip::Create("ramp", 1, std::move(s));
}

// A mixer with a pretend device attached: the test is the audio thread.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer = std::make_unique<engine::AudioMixer>();
    mixer->AttachDevice();
  }
  // `frames` stereo frames, pulled in device-sized blocks, then the game thread's frame work.
  std::vector<float> Pull(int64_t frames, int channels = 2, int block = 256) {
    std::vector<float> out(static_cast<size_t>(frames * channels));
    for (int64_t f = 0; f < frames; f += block) {
      const int n = static_cast<int>(std::min<int64_t>(block, frames - f));
      mixer->MixInto(out.data() + f * channels, n, channels);
    }
    mixer->Update(0);
    return out;
  }
  std::unique_ptr<engine::AudioMixer> mixer;
};

}  // namespace audio_testing
