#pragma once
// The SDL2 audio device: 48 kHz float stereo, pulling from a mix on SDL's audio thread. Opened only for
// windowed runs; headless runs keep the mix on its null device.
#include <cstdint>
#include <string>

namespace engine {
class AudioMixer;
}

namespace app {

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // false with the reason in *error when no device can be opened; the mix then stays on its null device.
  bool Open(engine::AudioMixer& mixer, std::string* error);
  // Returns once SDL's audio thread has left the mix for good, then hands the mix back to its null device.
  void Close();
  // In the background the device stops pulling; the game is paused then too.
  void SetPaused(bool paused);
  bool isOpen() const { return device_ != 0; }

 private:
  static void Pull(void* self, uint8_t* stream, int len);

  uint32_t device_ = 0;
  int channels_ = 2;
  engine::AudioMixer* mixer_ = nullptr;
  bool audioInit_ = false;
};

}  // namespace app
