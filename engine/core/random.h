#pragma once
// The one source of randomness of the engine and the game: seedable, same sequence on every platform.
#include <cstdint>

namespace engine {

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
  static uint64_t state_[2];
};

}  // namespace engine
