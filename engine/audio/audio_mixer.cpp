/*
 * Mixes voices into an output buffer and manages their slots from the game thread. Play claims a
 * slot and posts a command; Render applies the waiting commands, adds each active voice into the
 * buffer, then applies the master gain. Finish sends the slot back through the released ring, and
 * Update frees it. Game-side methods touch only slots_ and the overflow list, audio-side ones only
 * voices_ and the active set; the rings and masterGain_ connect them.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace engine {

static_assert(AudioMixer::kMaxVoices <= 64, "the active voices are one 64-bit set");

namespace {
constexpr float kGainStep = 1.f / (AudioMixer::kRampSeconds * AudioMixer::kSampleRate);  // per frame, full scale
// Master changes glide exponentially: the same time constant as a voice's ramp.
const float kMasterGlide = 1.f - std::exp(-1.f / (AudioMixer::kRampSeconds * AudioMixer::kSampleRate));
}  // namespace

AudioMixer& AudioMixer::Main() {
  static AudioMixer mixer;
  return mixer;
}

float AudioMixer::DbToGain(float db) {
  // Written as a negated test so that NaN gives 0 as well.
  if (!(db > kSilentDb)) return 0;
  return std::pow(10.f, std::min(db, kMaxDb) / 20.f);
}

AudioMixer::AudioMixer() { overflow_.reserve(256); }

// --- Game thread ---------------------------------------------------------------------------------------

bool AudioMixer::SetFloat(std::string_view name, float value) {
  if (name != kMasterVolume) return false;
  // std::clamp would let NaN through into the master gain, so it counts as silence.
  if (std::isnan(value)) value = kSilentDb;
  masterDb_ = std::clamp(value, kSilentDb, kMaxDb);
  masterGain_.store(DbToGain(masterDb_), std::memory_order_relaxed);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& value) const {
  if (name != kMasterVolume) return false;
  value = masterDb_;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) { return SetFloat(name, 0); }

bool AudioMixer::Live(VoiceId id) const {
  // The slot may have been reused since the id was given out; only a matching generation proves it
  // is the same voice.
  return id && id.slot < kMaxVoices && slots_[id.slot].busy && slots_[id.slot].generation == id.generation;
}

VoiceId AudioMixer::Play(AudioClipPtr clip, const VoiceParams& params, double delaySeconds) {
  if (!clip) return {};
  for (uint32_t i = 0; i < kMaxVoices; ++i) {
    const uint32_t s = (cursor_ + i) % kMaxVoices;
    Slot& slot = slots_[s];
    if (slot.busy) continue;
    cursor_ = (s + 1) % kMaxVoices;
    // Generation 0 marks an empty id, so the counter skips it when it wraps.
    if (nextGeneration_ == 0) nextGeneration_ = 1;
    slot.busy = true;
    slot.generation = nextGeneration_++;
    Command c;
    c.kind = Command::kPlay;
    c.slot = s;
    c.generation = slot.generation;
    c.clip = clip.get();
    c.delayFrames = delaySeconds > 0 ? std::llround(delaySeconds * kSampleRate) : 0;
    c.params = params;
    // The slot takes ownership before the command is posted, as the audio side holds only the raw
    // pointer and may read it at once.
    slot.clip = std::move(clip);
    Post(c);
    return {s, slot.generation};
  }
  return {};
}

void AudioMixer::SetParams(VoiceId id, const VoiceParams& params) {
  if (!Live(id)) return;
  Command c;
  c.kind = Command::kParams;
  c.slot = id.slot;
  c.generation = id.generation;
  c.params = params;
  Post(c);
}

// The slot stays busy until the audio side has faded the voice out and released it, so a stopped
// voice still counts against kMaxVoices.
void AudioMixer::Stop(VoiceId id) {
  if (!Live(id)) return;
  Command c;
  c.kind = Command::kStop;
  c.slot = id.slot;
  c.generation = id.generation;
  Post(c);
}

void AudioMixer::Post(const Command& c) {
  // Behind earlier overflow, so the audio side sees every voice's commands in the order given.
  if (!overflow_.empty() || !commands_.Push(c)) overflow_.push_back(c);
}

void AudioMixer::FlushOverflow() {
  size_t sent = 0;
  while (sent < overflow_.size() && commands_.Push(overflow_[sent])) ++sent;
  overflow_.erase(overflow_.begin(), overflow_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioMixer::DrainReleased() {
  Released r;
  while (released_.Pop(r)) {
    Slot& slot = slots_[r.slot];
    // A release counts only for the voice that holds the slot now.
    if (slot.generation != r.generation) continue;
    slot.busy = false;
    slot.clip.reset();
  }
}

void AudioMixer::Update(double seconds) {
  FlushOverflow();
  if (!hasDevice_) {
    // Carries the fraction so no time is lost: 0.0101 s is 484.8 frames, which advances 484 and
    // keeps 0.8; the next such update reaches 485.6 and advances 485.
    nullDeviceFrames_ += std::max(seconds, 0.0) * kSampleRate;
    const double whole = std::floor(nullDeviceFrames_);
    nullDeviceFrames_ -= whole;
    Render(nullptr, static_cast<int64_t>(whole), 0);
    FlushOverflow();  // the render drained the ring: room for the rest
  }
  // Runs last, so voices that finished in the render above give their slots back in this same
  // update.
  DrainReleased();
}

int AudioMixer::busyVoices() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.busy ? 1 : 0;
  return n;
}

// --- Audio thread --------------------------------------------------------------------------------------

void AudioMixer::MixInto(float* out, int frames, int channels) {
  if (!out || frames <= 0 || channels <= 0) return;
  Render(out, frames, channels);
}

void AudioMixer::Apply(const Command& c) {
  Voice& v = voices_[c.slot];
  switch (c.kind) {
    case Command::kPlay:
      // Clears everything the slot's last voice left behind; gain restarts at 0, which is what
      // makes the new sound fade in.
      v = Voice{};
      v.clip = c.clip;
      v.generation = c.generation;
      v.active = true;
      activeVoices_ |= uint64_t{1} << c.slot;
      v.delayFrames = c.delayFrames;
      v.params = c.params;
      break;
    case Command::kParams:
      if (v.active && v.generation == c.generation) v.params = c.params;
      break;
    case Command::kStop:
      if (!v.active || v.generation != c.generation) break;
      // Still waiting for its delay: nothing was heard, nothing to fade.
      if (v.delayFrames > 0)
        Finish(v, c.slot);
      else
        v.stopping = true;
      break;
  }
}

void AudioMixer::Finish(Voice& v, uint32_t slot) {
  v.active = false;
  activeVoices_ &= ~(uint64_t{1} << slot);
  // Dropped before the push: once the release is visible, the game thread may free the clip.
  v.clip = nullptr;
  released_.Push(Released{slot, v.generation});
}

void AudioMixer::Render(float* out, int64_t frames, int channels) {
  Command c;
  while (commands_.Pop(c)) Apply(c);
  // Voices add to the buffer, so it must start at zero.
  if (out) std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(channels));
  // In slot order, as the sum of floats depends on it; a voice that finishes leaves the set as it goes.
  for (uint64_t live = activeVoices_; live; live &= live - 1) RenderVoice(voices_[std::countr_zero(live)], out, frames, channels);
  const float target = masterGain_.load(std::memory_order_relaxed);
  // Nothing is heard without an output, so the master gain jumps to its target instead of gliding.
  if (!out) {
    masterCurrent_ = target;
    return;
  }
  float m = masterCurrent_;
  const size_t ch = static_cast<size_t>(channels);
  for (int64_t f = 0; f < frames; ++f) {
    m += (target - m) * kMasterGlide;
    // An exponential glide only creeps toward its target; this ends it exactly there.
    if (std::fabs(target - m) < 1e-6f) m = target;
    float* frame = out + static_cast<size_t>(f) * ch;
    for (size_t k = 0; k < ch; ++k) frame[k] = std::clamp(frame[k] * m, -1.f, 1.f);
  }
  masterCurrent_ = m;
}

void AudioMixer::RenderVoice(Voice& v, float* out, int64_t frames, int channels) {
  const uint32_t slot = static_cast<uint32_t>(&v - voices_.data());
  int64_t f = 0;
  if (v.delayFrames > 0) {
    // A delay can span several buffers: 700 frames with 512-frame buffers skips the first one
    // whole, then starts the voice at frame 188 of the second.
    f = std::min(v.delayFrames, frames);
    v.delayFrames -= f;
    if (f == frames) return;
  }
  const AudioClip& clip = *v.clip;
  const int64_t n = clip.frames();
  if (n == 0) {
    Finish(v, slot);
    return;
  }
  // Mute only lowers the target gain; the position below keeps advancing, so unmuting resumes in
  // step with the timeline.
  const float target = v.stopping || v.params.mute ? 0.f : std::clamp(v.params.volume, 0.f, 1.f);
  const double step = v.params.pitch > 0 ? v.params.pitch : 0;
  const double length = static_cast<double>(n);

  if (!out) {
    // The null device: the same timeline, without the samples.
    const int64_t left = frames - f;
    if (v.stopping) {
      // Frames left until the fade reaches 0, about 120 from a gain of 0.5. If they do not fit in
      // this call, the gain drops by the part that did and the fade goes on in the next.
      const auto need = static_cast<int64_t>(std::ceil(v.gain / kGainStep));
      if (need <= left) {
        Finish(v, slot);
        return;
      }
      v.gain -= static_cast<float>(left) * kGainStep;
    } else {
      v.gain = target;
    }
    v.position += step * static_cast<double>(left);
    if (v.position >= length) {
      if (v.params.loop)
        v.position = std::fmod(v.position, length);
      else
        Finish(v, slot);
    }
    return;
  }

  // Reached only when there is an output, so the null device never causes a lazy clip's samples to
  // be made.
  const float* data = clip.samples().data();
  const int cc = clip.channels();
  const size_t oc = static_cast<size_t>(channels);
  for (; f < frames; ++f) {
    // Checked before each read, which keeps i below within the clip.
    if (v.position >= length) {
      if (!v.params.loop) {
        Finish(v, slot);
        return;
      }
      // A high pitch can overshoot a short clip by more than one length, so one subtraction would
      // not do: position 7.5 in a 3-frame loop becomes 1.5.
      v.position = std::fmod(v.position, length);
    }
    if (v.gain < target)
      v.gain = std::min(target, v.gain + kGainStep);
    else if (v.gain > target)
      v.gain = std::max(target, v.gain - kGainStep);
    // A stopped voice is released only when its ramp has reached 0, so its end does not click.
    if (v.stopping && v.gain <= 0) {
      Finish(v, slot);
      return;
    }
    // Linear interpolation between neighbouring frames: position 2.25 takes frame 2 plus a quarter
    // of the way to frame 3.
    const auto i = static_cast<int64_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(i));
    // The frame after the last is the first again for a loop, silence otherwise.
    const int64_t next = i + 1 < n ? i + 1 : (v.params.loop ? 0 : -1);
    float* o = out + static_cast<size_t>(f) * oc;
    if (cc == 1) {
      const float a = data[i];
      const float b = next >= 0 ? data[next] : 0.f;
      const float s = (a + (b - a) * frac) * v.gain;
      o[0] += s;
      if (oc > 1) o[1] += s;
    } else {
      const float al = data[2 * i], ar = data[2 * i + 1];
      const float bl = next >= 0 ? data[2 * next] : 0.f, br = next >= 0 ? data[2 * next + 1] : 0.f;
      const float l = (al + (bl - al) * frac) * v.gain;
      const float r = (ar + (br - ar) * frac) * v.gain;
      if (oc > 1) {
        o[0] += l;
        o[1] += r;
      } else {
        o[0] += 0.5f * (l + r);
      }
    }
    v.position += step;
  }
}

}  // namespace engine
