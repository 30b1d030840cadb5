#pragma once
// A sound: float PCM at the engine's one rate, mono or stereo, interleaved. Immutable once made, so the
// game thread and the audio thread can read one clip at the same time without locks. A clip may also
// be made from a recipe: its length is known at once, its samples are made at their first read.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
  // The samples come from make() at the first samples() call, once, on whichever thread reads first
  // (one reading meanwhile waits for them); a game that never plays the clip aloud never makes them.
  // What make() returns is cut or padded with silence to frames. nullptr for a bad channel count, a
  // negative length or no recipe.
  static AudioClipPtr CreateLazy(std::string name, int channels, int64_t frames, std::function<std::vector<float>()> make);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int64_t frames() const { return frames_; }
  double length() const { return static_cast<double>(frames_) / kSampleRate; }
  std::span<const float> samples() const;
  // The samples exist already (always so for a clip made from samples).
  bool made() const { return !lazy_ || made_.load(std::memory_order_acquire); }

  AudioClip(std::string name, int channels, std::vector<float> interleaved);

 private:
  AudioClip(std::string name, int channels, int64_t frames, std::function<std::vector<float>()> make);
  void Make() const;

  std::string name_;
  int channels_;
  int64_t frames_;
  bool lazy_ = false;
  mutable std::once_flag once_;
  mutable std::atomic<bool> made_{false};
  mutable std::function<std::vector<float>()> make_;
  mutable std::vector<float> samples_;  // written once, under once_, before made_
};

}  // namespace engine
