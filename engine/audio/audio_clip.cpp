/*
 * Builds immutable clips and fills a recipe clip on demand. Both factories reject bad input before
 * constructing, because the constructors divide by or store the channel count unchecked. A lazy
 * clip's data is reached through samples(), which runs the recipe once and then serves the stored
 * vector.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> interleaved)
    : name_(std::move(name)),
      channels_(channels),
      frames_(static_cast<int64_t>(interleaved.size()) / channels),
      samples_(std::move(interleaved)) {}

AudioClip::AudioClip(std::string name, int channels, int64_t frames, std::function<std::vector<float>()> make)
    : name_(std::move(name)), channels_(channels), frames_(frames), lazy_(true), make_(std::move(make)) {}

AudioClipPtr AudioClip::CreateLazy(std::string name, int channels, int64_t frames,
                                   std::function<std::vector<float>()> make) {
  if ((channels != 1 && channels != 2) || frames < 0 || !make) return nullptr;
  return AudioClipPtr(new AudioClip(std::move(name), channels, frames, std::move(make)));
}

std::span<const float> AudioClip::samples() const {
  if (lazy_ && !made_.load(std::memory_order_acquire)) Make();
  return samples_;
}

void AudioClip::Make() const {
  std::call_once(once_, [this] {
    std::vector<float> s = make_();
    // Readers index by frames() without looking at the vector's size, so the recipe's output must
    // match it: 100 stereo frames need 200 floats.
    s.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_), 0.f);
    samples_ = std::move(s);
    make_ = nullptr;
    // Pairs with the acquire in samples(): a thread that sees true also sees the finished vector.
    made_.store(true, std::memory_order_release);
  });
}

AudioClipPtr AudioClip::Create(std::string name, int channels, std::vector<float> interleaved) {
  if (channels != 1 && channels != 2) return nullptr;
  if (interleaved.size() % static_cast<size_t>(channels) != 0) return nullptr;
  return std::make_shared<const AudioClip>(std::move(name), channels, std::move(interleaved));
}

}  // namespace engine
