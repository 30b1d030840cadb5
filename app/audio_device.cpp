#include "app/audio_device.h"

#include "app/sdl_api.h"

#include "engine/audio/audio_mixer.h"

namespace app {

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(engine::AudioMixer& mixer, std::string* error) {
  Close();
  if (std::string why; !sdl::Load(&why)) {
    *error = "no sound device (" + why + ")";
    return false;
  }
  if (sdl::InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = std::string("no sound device (") + sdl::GetError() + ")";
    return false;
  }
  audioInit_ = true;
  SDL_AudioSpec want{};
  want.freq = engine::AudioMixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 11 ms: short enough for a tap's click to feel immediate
  want.callback = &AudioDevice::Pull;
  want.userdata = this;
  SDL_AudioSpec have{};
  mixer_ = &mixer;
  // No changes allowed: SDL converts to whatever the hardware wants, so the mix always renders this format.
  device_ = sdl::OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    *error = std::string("no sound device (") + sdl::GetError() + ")";
    mixer_ = nullptr;
    sdl::QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
    return false;
  }
  channels_ = have.channels;
  // Attached before the first pull: from here the audio thread alone drains the mix's commands.
  mixer.AttachDevice();
  sdl::PauseAudioDevice(device_, 0);
  return true;
}

void AudioDevice::Close() {
  if (device_ != 0) {
    sdl::CloseAudioDevice(device_);
    device_ = 0;
    mixer_->DetachDevice();
    mixer_ = nullptr;
  }
  if (audioInit_) {
    sdl::QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
  }
}

void AudioDevice::SetPaused(bool paused) {
  if (device_ != 0) sdl::PauseAudioDevice(device_, paused ? 1 : 0);
}

void AudioDevice::Pull(void* self, uint8_t* stream, int len) {
  auto* d = static_cast<AudioDevice*>(self);
  const int frames = len / static_cast<int>(sizeof(float) * static_cast<size_t>(d->channels_));
  d->mixer_->MixInto(reinterpret_cast<float*>(stream), frames, d->channels_);
}

}  // namespace app
