#pragma once
// Frame time, read by game code through the static accessors; the running Engine owns the values.
#include <cstdint>

namespace engine {

struct TimeState {
  float deltaTime = 0;          // scaled, capped at maximumDeltaTime
  float unscaledDeltaTime = 0;  // capped, not scaled
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  float timeScale = 1;
  double time = 0;          // scaled game time at the start of this frame
  double unscaledTime = 0;  // unscaled game time
  double fixedTime = 0;
  double realtimeSinceStartup = 0;  // wall clock, fed by the platform loop
  int64_t frameCount = 0;
  bool inFixedStep = false;  // deltaTime reads fixedDeltaTime inside FixedUpdate, as platforms do
};

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static double unscaledTimeAsDouble();
  static float realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  static TimeState& state();  // of the current Engine
};

}  // namespace engine
