#include "content/sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace content {

namespace {

constexpr double kRate = engine::AudioClip::kSampleRate;
constexpr double kTau = 6.283185307179586;

using Samples = std::vector<float>;

Samples Make(double seconds) { return Samples(static_cast<size_t>(std::llround(seconds * kRate)), 0.f); }
double TimeOf(size_t i) { return static_cast<double>(i) / kRate; }

// White noise as a pure function of the sample index: the same sound on every run, and the engine's
// random sequence (which the game's outcomes depend on) is left alone.
float HashNoise(uint32_t i) {
  uint32_t x = i * 0x9E3779B9u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return static_cast<float>(x) / 2147483648.f - 1.f;
}

// Rises linearly over `attack`, then dies away exponentially with time constant `decay`.
double Pluck(double t, double attack, double decay) {
  if (t < 0) return 0;
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Adds a tone starting at `start` whose frequency may glide; `wave` shapes one period from the phase.
template <class Freq, class Wave, class Env>
void AddTone(Samples& s, double start, double amp, Freq freq, Wave wave, Env env) {
  double phase = 0;
  for (size_t i = static_cast<size_t>(std::max(0.0, start) * kRate); i < s.size(); ++i) {
    const double t = TimeOf(i) - start;
    s[i] += static_cast<float>(amp * env(t) * wave(phase));
    phase += kTau * freq(t) / kRate;
  }
}

// One-pole low-pass over noise; over a loop the filter runs round twice so its state at the seam is
// the state it ends with, and the loop has no step there.
Samples LowNoise(size_t n, double cutoffHz, uint32_t seed, bool periodic) {
  Samples out(n);
  const double a = 1.0 - std::exp(-kTau * cutoffHz / kRate);
  double y = 0;
  for (int pass = 0; pass < (periodic ? 2 : 1); ++pass)
    for (size_t i = 0; i < n; ++i) {
      y += a * (HashNoise(seed + static_cast<uint32_t>(i)) - y);
      out[i] = static_cast<float>(y);
    }
  return out;
}

void Normalize(Samples& s, float peak) {
  float top = 0;
  for (float v : s) top = std::max(top, std::fabs(v));
  if (top <= 0) return;
  const float k = peak / top;
  for (float& v : s) v *= k;
}

// The last few milliseconds go to silence: a one-shot that stops above zero clicks.
void FadeTail(Samples& s, double seconds = 0.006) {
  const size_t n = std::min(s.size(), static_cast<size_t>(seconds * kRate));
  for (size_t k = 0; k < n; ++k) s[s.size() - 1 - k] *= static_cast<float>(k) / static_cast<float>(n);
}

double Sine(double ph) { return std::sin(ph); }

Samples Pickup(Samples s) {
  // A soft "bloop" rising most of an octave.
  AddTone(
      s, 0, 1, [](double t) { return 440.0 * std::pow(2.0, t / 0.14 * 0.8); },
      [](double ph) { return std::sin(ph) + 0.25 * std::sin(2 * ph); }, [](double t) { return Pluck(t, 0.004, 0.045); });
  Normalize(s, 0.6f);
  FadeTail(s);
  return s;
}

Samples Coin(Samples s) {
  // Two bright notes a fourth apart, the second ringing on.
  auto wave = [](double ph) { return std::sin(ph) + 0.2 * std::sin(3 * ph) + 0.08 * std::sin(2 * ph); };
  AddTone(s, 0, 0.8, [](double) { return 987.77; }, wave, [](double t) { return t < 0.08 ? Pluck(t, 0.002, 0.05) : Pluck(t, 0.002, 0.05) * std::max(0.0, 1 - (t - 0.08) / 0.01); });
  AddTone(s, 0.07, 1, [](double) { return 1318.51; }, wave, [](double t) { return Pluck(t, 0.002, 0.12); });
  Normalize(s, 0.55f);
  FadeTail(s);
  return s;
}

Samples PressStroke(Samples s) {
  // The thud: a low sine falling in pitch as it dies.
  AddTone(s, 0, 1, [](double t) { return 45 + 50 * std::exp(-t / 0.04); }, Sine, [](double t) { return Pluck(t, 0.003, 0.12); });
  // The clank: inharmonic partials of struck sheet metal, shorter the higher they are.
  const std::array<std::array<double, 3>, 4> partials{{{387, 0.5, 0.08}, {1013, 0.35, 0.06}, {1619, 0.25, 0.05}, {2305, 0.15, 0.04}}};
  for (const auto& p : partials) {
    const double f = p[0], decay = p[2];
    AddTone(s, 0.005, p[1], [f](double) { return f; }, Sine, [decay](double t) { return Pluck(t, 0.001, decay); });
  }
  // The crunch of the car.
  const Samples noise = LowNoise(s.size(), 2500, 77, false);
  for (size_t i = 0; i < s.size(); ++i) s[i] += static_cast<float>(0.6 * noise[i] * Pluck(TimeOf(i), 0.002, 0.03));
  Normalize(s, 0.8f);
  FadeTail(s);
  return s;
}

Samples Purchase(Samples s) {
  // A rising major arpeggio of bells.
  const std::array<double, 4> notes{1046.5, 1318.51, 1567.98, 2093.0};
  for (size_t k = 0; k < notes.size(); ++k) {
    const double f = notes[k];
    AddTone(
        s, 0.07 * static_cast<double>(k), 1.0 - 0.12 * static_cast<double>(k), [f](double) { return f; },
        [](double ph) { return std::sin(ph) + 0.25 * std::sin(2 * ph) + 0.08 * std::sin(3 * ph); },
        [](double t) { return Pluck(t, 0.003, 0.22); });
  }
  Normalize(s, 0.6f);
  FadeTail(s);
  return s;
}

Samples Error(Samples s) {
  // Two soft-square notes falling a fourth: "no".
  auto wave = [](double ph) { return std::tanh(3 * std::sin(ph)) / std::tanh(3.0); };
  auto gate = [](double length) {
    return [length](double t) { return t < 0 || t > length ? 0.0 : std::min({1.0, t / 0.006, (length - t) / 0.02}); };
  };
  AddTone(s, 0, 0.7, [](double) { return 233.08; }, wave, gate(0.13));
  AddTone(s, 0.15, 0.7, [](double) { return 174.61; }, wave, gate(0.16));
  Normalize(s, 0.45f);
  FadeTail(s);
  return s;
}

Samples UiClick(Samples s) {
  AddTone(s, 0, 1, [](double) { return 1800.0; }, Sine, [](double t) { return Pluck(t, 0.0005, 0.006); });
  for (size_t i = 0; i < s.size(); ++i) s[i] += static_cast<float>(0.3 * HashNoise(static_cast<uint32_t>(i) + 5) * Pluck(TimeOf(i), 0.0003, 0.002));
  Normalize(s, 0.5f);
  FadeTail(s, 0.004);
  return s;
}

Samples CarOnBack(Samples s) {
  // Two short toots of a small car's horn (two detuned soft squares), then the thump of its weight.
  auto horn = [](double ph) { return std::tanh(2.5 * std::sin(ph)) + 0.6 * std::tanh(2.5 * std::sin(1.26 * ph)); };
  auto gate = [](double length) {
    return [length](double t) { return t < 0 || t > length ? 0.0 : std::min({1.0, t / 0.005, (length - t) / 0.015}); };
  };
  AddTone(s, 0, 0.5, [](double) { return 392.0; }, horn, gate(0.07));
  AddTone(s, 0.11, 0.5, [](double) { return 392.0; }, horn, gate(0.09));
  AddTone(s, 0.02, 0.8, [](double t) { return 60 + 40 * std::exp(-t / 0.03); }, Sine, [](double t) { return Pluck(t, 0.002, 0.08); });
  Normalize(s, 0.55f);
  FadeTail(s);
  return s;
}

Samples ScrapOnBack(Samples s) {
  // Loose sheet metal dropped on a pile: inharmonic rattles over a dull knock.
  const std::array<std::array<double, 2>, 3> partials{{{523, 0.05}, {1187, 0.04}, {1931, 0.03}}};
  for (const auto& p : partials) {
    const double f = p[0], decay = p[1];
    AddTone(s, 0, 0.4, [f](double) { return f; }, Sine, [decay](double t) { return Pluck(t, 0.001, decay); });
  }
  AddTone(s, 0, 0.9, [](double t) { return 80 + 30 * std::exp(-t / 0.03); }, Sine, [](double t) { return Pluck(t, 0.002, 0.06); });
  const Samples noise = LowNoise(s.size(), 3000, 91, false);
  for (size_t i = 0; i < s.size(); ++i) s[i] += static_cast<float>(0.4 * noise[i] * Pluck(TimeOf(i), 0.001, 0.04));
  Normalize(s, 0.55f);
  FadeTail(s);
  return s;
}

// An engine loop of exactly one second: every frequency is a whole number of hertz, so the last
// sample runs on into the first.
Samples EngineLoop(Samples s, double fundamental, int harmonics, double rolloff, double wobbleHz, double noiseAmount,
                   double noiseCutoff, uint32_t seed) {
  const Samples noise = LowNoise(s.size(), noiseCutoff, seed, true);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = TimeOf(i);
    // The firing rhythm pulls the pitch a little, at a whole number of hertz too.
    const double ph = kTau * fundamental * t + 0.35 * std::sin(kTau * 3 * t);
    double v = 0;
    for (int k = 1; k <= harmonics; ++k) v += std::sin(k * ph + 0.7 * k) / std::pow(k, rolloff);
    const double throb = 0.8 + 0.2 * std::sin(kTau * wobbleHz * t);
    s[i] = static_cast<float>(v * throb + noiseAmount * noise[i]);
  }
  Normalize(s, 0.5f);
  return s;
}

// A hiss of exactly one second whose noise runs on into its own start.
Samples SprayPaint(Samples s) {
  s = LowNoise(s.size(), 6000, 3003, true);
  Normalize(s, 0.3f);
  return s;
}

// A boot on gravel: a soft low knock under a short scrape of grit.
Samples Footstep(Samples s) {
  AddTone(s, 0, 0.8, [](double t) { return 90 + 40 * std::exp(-t / 0.02); }, Sine, [](double t) { return Pluck(t, 0.002, 0.025); });
  const Samples grit = LowNoise(s.size(), 2500, 4004, false);
  for (size_t i = 0; i < s.size(); ++i) s[i] += static_cast<float>(0.6 * grit[i] * Pluck(TimeOf(i), 0.003, 0.03));
  Normalize(s, 0.4f);
  FadeTail(s);
  return s;
}

// A second of the yard's air that runs on into its own start: low wind and a far machine's hum at a
// whole number of hertz (kept to a second like every clip; a wind has no beat to give the loop away).
Samples YardAmbience(Samples s) {
  s = LowNoise(s.size(), 220, 5005, true);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] + 0.012 * std::sin(kTau * 55 * TimeOf(i)));
  Normalize(s, 0.35f);
  return s;
}

struct Entry {
  std::string_view name;
  bool loop;
  engine::AudioClipPtr clip;
};

// Each clip's length is set here and its samples made at the first read: a headless game never makes
// them, a windowed one makes them off the main thread (see SynthesizeAll).
std::vector<Entry>& Library() {
  static std::vector<Entry> library = [] {
    std::vector<Entry> l;
    auto add = [&l](std::string_view name, bool loop, double seconds, auto synth) {
      const int64_t frames = std::llround(seconds * kRate);
      l.push_back({name, loop, engine::AudioClip::CreateLazy(std::string(name), 1, frames, [seconds, synth] {
                     return synth(Make(seconds));
                   })});
    };
    add(Sounds::kPickup, false, 0.14, Pickup);
    add(Sounds::kCoin, false, 0.42, Coin);
    add(Sounds::kPressStroke, false, 0.5, PressStroke);
    add(Sounds::kPurchase, false, 0.75, Purchase);
    add(Sounds::kError, false, 0.32, Error);
    add(Sounds::kUiClick, false, 0.04, UiClick);
    add(Sounds::kCarOnBack, false, 0.36, CarOnBack);
    add(Sounds::kScrapOnBack, false, 0.3, ScrapOnBack);
    add(Sounds::kEngineIdle, true, 1.0, [](Samples s) { return EngineLoop(std::move(s), 25, 12, 1.2, 5, 0.6, 400, 1001); });
    add(Sounds::kEngineMove, true, 1.0, [](Samples s) { return EngineLoop(std::move(s), 40, 16, 1.0, 8, 0.9, 900, 2002); });
    add(Sounds::kSprayPaint, true, 1.0, SprayPaint);
    add(Sounds::kFootstep, false, 0.12, Footstep);
    add(Sounds::kYardAmbience, true, 1.0, YardAmbience);
    return l;
  }();
  return library;
}

}  // namespace

void Sounds::SynthesizeAll() {
  for (const Entry& e : Library()) e.clip->samples();
}

engine::AudioClipPtr Sounds::Get(std::string_view name) {
  for (const Entry& e : Library())
    if (e.name == name) return e.clip;
  return nullptr;
}

const std::vector<std::string_view>& Sounds::Names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const Entry& e : Library()) n.push_back(e.name);
    return n;
  }();
  return names;
}

bool Sounds::IsLoop(std::string_view name) {
  for (const Entry& e : Library())
    if (e.name == name) return e.loop;
  return false;
}

}  // namespace content
