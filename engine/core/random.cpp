/*
 * Expands one 64-bit seed into a repeatable sequence of 32-bit draws and maps them to int and
 * float ranges. RandomStream holds the two-word state; the static Random functions forward to one
 * shared stream, so a draw through them shifts what later callers get. RangeFromBits does the
 * float mapping and draws nothing itself.
 */
#include "engine/core/random.h"

namespace engine {

RandomStream Random::stream_;

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void RandomStream::Seed(uint64_t seed) {
  uint64_t x = seed;
  state_[0] = SplitMix(x);
  state_[1] = SplitMix(x);
  // Two zero words would reproduce themselves forever and yield only 0, so one is forced nonzero.
  if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;
}

uint32_t RandomStream::NextUInt() {
  // xorshift128+, upper bits.
  uint64_t s1 = state_[0];
  const uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<uint32_t>((state_[1] + s0) >> 32);
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  // An empty range returns before drawing, so the sequence does not advance.
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift keeps the mapping identical on every platform.
  uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  // r stays below span, so maxExclusive is never returned: Range(10, 16) with draw 0x80000000 has
  // span 6, r 3 and result 13.
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float RandomStream::value() { return static_cast<float>(NextUInt() / 4294967295.0); }

float RandomStream::Range(float min, float max) { return Random::RangeFromBits(NextUInt(), min, max); }

float Random::RangeFromBits(uint32_t bits, float min, float max) {
  // In double, min + (max - min) * 1 is exactly max; a float blend can round past it.
  const double t = bits / 4294967295.0;
  const double v = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
  const float lo = min < max ? min : max, hi = min < max ? max : min;
  const float f = static_cast<float>(v);
  return f < lo ? lo : (f > hi ? hi : f);
}

void Random::InitState(uint64_t seed) { stream_.Seed(seed); }
uint32_t Random::NextUInt() { return stream_.NextUInt(); }
int Random::Range(int minInclusive, int maxExclusive) { return stream_.Range(minInclusive, maxExclusive); }
float Random::Range(float min, float max) { return stream_.Range(min, max); }
float Random::value() { return stream_.value(); }

}  // namespace engine
