/*
 * Keeps each source's playback timeline on the game thread, from the engine's unscaled time, and
 * mirrors it to a mixer voice. Whether a source plays, and where it is, follows from an anchor
 * position and time, not from the mixer, so the answer is the same when no voice was free. Changes
 * to pitch or loop move the anchor first; volume and mute are just passed on. AudioSystem updates
 * the mixer at the end of each frame.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

// --- AudioSource ---------------------------------------------------------------------------------------

double AudioSource::Now() const {
  Engine* e = gameObject() ? gameObject()->engine() : nullptr;
  return e ? e->time().unscaledTime : 0.0;
}

double AudioSource::PositionAt(double now) const {
  // With the anchor at 1 s and pitch 2, half a second later gives 2 s. During a delay the anchor
  // time lies ahead, and the max holds the position still.
  return anchorPos_ + std::max(0.0, now - anchorTime_) * static_cast<double>(pitch_);
}

bool AudioSource::isPlaying() const {
  if (!playing_ || !clip_) return false;
  if (loop_) return clip_->length() > 0;
  return PositionAt(Now()) < clip_->length();
}

double AudioSource::time() const {
  if (!isPlaying()) return 0;
  const double p = PositionAt(Now());
  return loop_ ? std::fmod(p, clip_->length()) : p;
}

// Without a new anchor, a pitch change from 1 to 2 after 3 s would count those 3 s as 6. A sound
// that has run out is marked stopped here, so a later loop or pitch change cannot revive it.
void AudioSource::Rebase(double now) {
  if (!playing_) return;
  if (!isPlaying()) {
    playing_ = false;
    return;
  }
  double p = PositionAt(now);
  if (loop_) p = std::fmod(p, clip_->length());
  anchorPos_ = p;
  // Keeps a pending delay: the anchor never moves ahead of the start.
  anchorTime_ = std::max(now, startTime_);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  const float v = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f);
  // Set every frame by some callers: an unchanged value posts nothing to the audio thread.
  if (v == volume_) return;
  volume_ = v;
  AudioMixer::Main().SetParams(voice_, Params());
}

void AudioSource::SetPitch(float pitch) {
  const float p = std::isnan(pitch) ? 1.f : std::clamp(pitch, kMinPitch, kMaxPitch);
  if (p == pitch_) return;
  Rebase(Now());
  pitch_ = p;
  AudioMixer::Main().SetParams(voice_, Params());
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  Rebase(Now());
  loop_ = loop;
  AudioMixer::Main().SetParams(voice_, Params());
}

void AudioSource::SetMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  AudioMixer::Main().SetParams(voice_, Params());
}

void AudioSource::Play() { StartPlaying(0); }

void AudioSource::PlayDelayed(float seconds) { StartPlaying(std::isnan(seconds) ? 0.0 : std::max(0.f, seconds)); }

void AudioSource::StartPlaying(double delay) {
  if (!clip_ || !isActiveAndEnabled()) return;
  AudioMixer& mixer = AudioMixer::Main();
  // The old voice fades out in its own slot while the new one starts in another.
  mixer.Stop(voice_);
  playing_ = true;
  startTime_ = Now() + delay;
  anchorTime_ = startTime_;
  anchorPos_ = 0;
  voice_ = mixer.Play(clip_, Params(), delay);
}

void AudioSource::Stop() {
  playing_ = false;
  AudioMixer::Main().Stop(voice_);
  voice_ = {};
}

void AudioSource::OnEnable() {
  if (Engine* e = gameObject()->engine()) AudioSystem::Of(*e);
}

// --- AudioSystem ---------------------------------------------------------------------------------------

AudioSystem& AudioSystem::Of(Engine& engine) { return engine.Module<AudioSystem>(); }

void AudioSystem::OnEndOfFrame() { AudioMixer::Main().Update(engine_->time().unscaledDeltaTime); }

// With no device, this advances 0.02 s, or 960 frames, against the 240 of a full fade.
void AudioSystem::OnEngineDestroyed(Engine& engine) {
  // The sources have stopped by now: let their fades run out, so the null device hands the voices back
  // instead of leaving them to whichever engine plays next.
  AudioMixer::Main().Update(4 * AudioMixer::kRampSeconds);
  engine.RemoveSystem(this);
}

}  // namespace engine
