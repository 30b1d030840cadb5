#pragma once
// A sound: float PCM at the engine's one rate, mono or stereo, interleaved. Immutable once made, so the
// game thread and the audio thread can read one clip at the same time without locks.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;

  // nullptr when channels is not 1 or 2 or the sample count is not a whole number of frames.
  static AudioClipPtr Create(std::string name, int channels, std::vector<float> interleaved);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }
  double length() const { return static_cast<double>(frames_) / kSampleRate; }
  std::span<const float> samples() const { return samples_; }

  AudioClip(std::string name, int channels, std::vector<float> interleaved);

 private:
  std::string name_;
  int channels_;
  int64_t frames_;
  std::vector<float> samples_;
};

}  // namespace engine
