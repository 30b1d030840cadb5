#include "engine/audio/audio_clip.h"

namespace engine {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> interleaved)
    : name_(std::move(name)),
      channels_(channels),
      frames_(static_cast<int64_t>(interleaved.size()) / channels),
      samples_(std::move(interleaved)) {}

AudioClipPtr AudioClip::Create(std::string name, int channels, std::vector<float> interleaved) {
  if (channels != 1 && channels != 2) return nullptr;
  if (interleaved.size() % static_cast<size_t>(channels) != 0) return nullptr;
  return std::make_shared<const AudioClip>(std::move(name), channels, std::move(interleaved));
}

}  // namespace engine
