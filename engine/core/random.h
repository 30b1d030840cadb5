#pragma once
// The one source of randomness of the engine and the game: seedable, same sequence on every platform.
#include <cstdint>

namespace engine {

// One seedable sequence. Random is the game's; a consumer whose draws must not move the game's (an
// effect simulated only when drawn) keeps a stream of its own, seeded from Random when it is made.
class RandomStream {
 public:
  RandomStream() = default;
  explicit RandomStream(uint64_t seed) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextUInt();
  int Range(int minInclusive, int maxExclusive);
  float Range(float min, float max);
  float value();

 private:
  uint64_t state_[2] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull};
};

class Random {
 public:
  static void InitState(uint64_t seed);
  // [minInclusive, maxExclusive); returns min when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // [min, max], both ends included; order of the arguments does not matter.
  static float Range(float min, float max);
  static float value();  // [0, 1]
  static uint32_t NextUInt();
  // The mapping Range(float) applies to one raw draw: 0 gives min, 0xFFFFFFFF gives max, and nothing
  // falls outside [min, max] however the floats round.
  static float RangeFromBits(uint32_t bits, float min, float max);

 private:
  static RandomStream stream_;
};

}  // namespace engine
