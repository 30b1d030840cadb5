#pragma once
// The mix: every playing voice summed into the device's buffer, under one exposed master volume.
//
// Two threads meet here. The game thread owns the voice table and posts commands (play, change, stop)
// into a single-producer single-consumer ring; the device's audio thread drains the ring at the top of
// each MixInto and renders. Finished voices come back through a second ring, and only then does the
// game thread release the clip and reuse the slot, so the audio thread never frees memory and never
// reads a clip that is gone. MixInto allocates nothing and takes no lock.
//
// Without a device (headless, or when none could be opened) the game thread plays the device's part
// in Update: it drains the commands and advances the voices by the frame's time without rendering, so
// voices still finish and hand their slots back.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

// A voice of one mixer: slot + generation, so a stale id never reaches the voice that took its slot.
struct VoiceId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no voice
  explicit operator bool() const { return generation != 0; }
  bool operator==(const VoiceId&) const = default;
};

struct VoiceParams {
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate, > 0
  bool loop = false;
  bool mute = false;  // keeps playing, silently
};

namespace detail {
// Lock-free ring for exactly one producer thread and one consumer thread.
template <class T, size_t N>
class SpscRing {
 public:
  bool Push(const T& v) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == N) return false;
    items_[tail % N] = v;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  bool Pop(T& v) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    v = items_[head % N];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<T, N> items_{};
  alignas(64) std::atomic<size_t> head_{0};  // written by the consumer only
  alignas(64) std::atomic<size_t> tail_{0};  // written by the producer only
};
}  // namespace detail

class AudioMixer {
 public:
  static constexpr int kSampleRate = AudioClip::kSampleRate;
  static constexpr int kMaxVoices = 64;  // one bit each in the audio side's set of active voices
  static constexpr size_t kCommandCapacity = 1024;
  static constexpr float kSilentDb = -80;  // this and below: no sound at all
  static constexpr float kMaxDb = 20;
  // Volume changes, starts and stops glide over this long instead of jumping: a jump is a click.
  static constexpr float kRampSeconds = 0.005f;
  static constexpr const char* kMasterVolume = "MasterVolume";

  // The game's mix: every AudioSource plays through it, the app's device pulls from it.
  static AudioMixer& Main();
  // 0 dB is unity gain; kSilentDb and below is exactly 0.
  static float DbToGain(float db);

  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // --- Game thread ---------------------------------------------------------------------------------
  // Exposed parameters by name; false for a name the mix does not expose. Values are clamped to
  // [kSilentDb, kMaxDb] and read back clamped.
  bool SetFloat(std::string_view name, float value);
  bool GetFloat(std::string_view name, float& value) const;
  // Back to the parameter's default (0 dB).
  bool ClearFloat(std::string_view name);

  // An empty id when there is no clip or every voice is taken (the sound is dropped, nothing else).
  VoiceId Play(AudioClipPtr clip, const VoiceParams& params, double delaySeconds = 0);
  // Ids of voices that already finished are ignored.
  void SetParams(VoiceId id, const VoiceParams& params);
  void Stop(VoiceId id);
  // Once a frame: takes finished voices back, posts commands that found the ring full, and when no
  // device is attached advances the voices by `seconds`.
  void Update(double seconds);
  // Voices that are playing, or stopped but not yet handed back by the audio side.
  int busyVoices() const;

  // The device, on the main thread: attach before its callback may run, detach after it can no longer
  // run (SDL_CloseAudioDevice returns only then).
  void AttachDevice() { hasDevice_ = true; }
  void DetachDevice() { hasDevice_ = false; }
  bool hasDevice() const { return hasDevice_; }

  // --- Audio thread (the game thread when no device is attached) --------------------------------------
  // Writes `frames` frames of `channels` interleaved floats, in [-1, 1]. Mono clips go to the first
  // two channels alike, stereo clips are averaged into a mono output; channels past two stay silent.
  void MixInto(float* out, int frames, int channels);

 private:
  struct Command {
    enum Kind : uint8_t { kPlay, kParams, kStop } kind = kPlay;
    uint32_t slot = 0;
    uint32_t generation = 0;
    const AudioClip* clip = nullptr;  // kept alive by the game side's slot until the voice is back
    int64_t delayFrames = 0;
    VoiceParams params;
  };
  struct Released {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  // Game side of a voice.
  struct Slot {
    AudioClipPtr clip;  // released on the game thread once the audio side handed the voice back
    uint32_t generation = 0;
    bool busy = false;
  };
  // Audio side of a voice.
  struct Voice {
    const AudioClip* clip = nullptr;
    uint32_t generation = 0;
    bool active = false;
    bool stopping = false;
    double position = 0;  // in clip frames
    int64_t delayFrames = 0;
    float gain = 0;  // glides toward the target (volume, or 0 when muted or stopping)
    VoiceParams params;
  };

  bool Live(VoiceId id) const;
  void Post(const Command& c);
  void FlushOverflow();
  void DrainReleased();
  // out == nullptr advances without rendering (the null device).
  void Render(float* out, int64_t frames, int channels);
  void Apply(const Command& c);
  void RenderVoice(Voice& v, float* out, int64_t frames, int channels);
  void Finish(Voice& v, uint32_t slot);

  // Game thread.
  std::array<Slot, kMaxVoices> slots_{};
  uint32_t nextGeneration_ = 1;
  uint32_t cursor_ = 0;  // where the search for a free slot starts, so slots are used round-robin
  std::vector<Command> overflow_;  // commands that found the ring full, in order; reserved up front
  float masterDb_ = 0;
  bool hasDevice_ = false;
  double nullDeviceFrames_ = 0;  // fraction of a frame carried between Updates

  // Shared.
  detail::SpscRing<Command, kCommandCapacity> commands_;
  detail::SpscRing<Released, 2 * kMaxVoices> released_;  // at most one per busy slot: never full
  std::atomic<float> masterGain_{1};

  // Audio thread.
  std::array<Voice, kMaxVoices> voices_{};
  uint64_t activeVoices_ = 0;  // bit i: voices_[i].active, so a quiet mix walks nothing
  float masterCurrent_ = 1;
};

}  // namespace engine
