/*
 * Sends a pulse to the current player if vibration is switched on, falling back to a built-in
 * recorder when no player is set.
 */
#include "engine/platform/haptics.h"

namespace engine {

namespace {
IHaptics* g_haptics = nullptr;
bool g_enabled = true;
}  // namespace

const char* ToString(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::Light: return "Light";
    case HapticPulse::Medium: return "Medium";
    case HapticPulse::Warning: return "Warning";
    case HapticPulse::Failure: return "Failure";
    case HapticPulse::Success: return "Success";
    case HapticPulse::Selection: return "Selection";
  }
  return "Unknown";
}

IHaptics& IHaptics::Instance() { return g_haptics ? *g_haptics : Haptics::Recorder(); }

void IHaptics::SetInstance(IHaptics* haptics) { g_haptics = haptics; }

RecordingHaptics::RecordingHaptics() { pulses_.reserve(kMaxKept); }

void RecordingHaptics::Play(HapticPulse pulse) {
  const auto kind = static_cast<size_t>(pulse);
  // The value indexes counts_, so a number cast from outside the enum (6 or more) is dropped here
  // instead of reaching past the array.
  if (kind >= kHapticPulseKinds) return;
  if (pulses_.size() < kMaxKept) pulses_.push_back(pulse);
  ++counts_[kind];
  ++total_;
}

void RecordingHaptics::Reset() {
  // clear() keeps the capacity reserved in the constructor, so recording after a reset still does
  // not allocate.
  pulses_.clear();
  counts_.fill(0);
  total_ = 0;
}

// The switch is tested here only; a direct IHaptics::Instance().Play() ignores it.
void Haptics::Play(HapticPulse pulse) {
  if (g_enabled) IHaptics::Instance().Play(pulse);
}

void Haptics::SetEnabled(bool enabled) { g_enabled = enabled; }

bool Haptics::IsEnabled() { return g_enabled; }

RecordingHaptics& Haptics::Recorder() {
  // A function-local static: usable from other statics' constructors and destructors alike.
  static RecordingHaptics recorder;
  return recorder;
}

}  // namespace engine
