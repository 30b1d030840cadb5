#pragma once
// A sound emitter on an object: plays its clip through the main mix.
//
// Whether it is playing is kept on the game thread from game time (unscaled: sound does not slow down
// with the time scale), never read back from the audio thread: a clip of 0.3 s played at frame N
// reports playing until about frame N + 18 at 60 frames a second, with a device, with the null device,
// and in every run of the same inputs alike.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

class AudioSource : public Component {
 public:
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 3.f;

  const AudioClipPtr& clip() const { return clip_; }
  // Another clip stops the one playing, as on the platforms; the same clip changes nothing.
  void SetClip(AudioClipPtr clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // clamped to [kMinPitch, kMaxPitch]
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  // From the start of the clip, cutting off what this source was playing. Nothing happens without a
  // clip or while the source is disabled or its object inactive.
  void Play();
  // Playing (isPlaying) from now on, audible after `seconds` of game time.
  void PlayDelayed(float seconds);
  void Stop();
  bool isPlaying() const;
  // Seconds into the clip; 0 when not playing.
  double time() const;

  // Disabled, deactivated or destroyed: the sound stops (fading out over a few milliseconds).
  void OnEnable() override;
  void OnDisable() override { Stop(); }

 private:
  double Now() const;
  double PositionAt(double now) const;
  // Marks a sound that ran out as stopped, then re-anchors the timeline at now, before a change of
  // pitch or loop alters how it continues.
  void Rebase(double now);
  VoiceParams Params() const { return {volume_, pitch_, loop_, mute_}; }
  void StartPlaying(double delay);

  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;

  bool playing_ = false;
  double startTime_ = 0;   // when the clip becomes audible (after the delay)
  double anchorTime_ = 0;  // game time at which the clip stood at anchorPos_ (never before startTime_)
  double anchorPos_ = 0;   // seconds into the clip
  VoiceId voice_;
};

// Advances the main mix once a frame, at the end of the frame: hands finished voices back and, while
// no device is attached, is the null device. Joins an Engine when its first AudioSource is enabled.
class AudioSystem final : public System {
 public:
  static AudioSystem& Of(Engine& engine);

  void OnEndOfFrame() override;
  void OnEngineDestroyed(Engine& engine) override;

 private:
  friend class Engine;  // makes it as one of its modules
  explicit AudioSystem(Engine& engine) : engine_(&engine) {}
  Engine* engine_;
};

}  // namespace engine
