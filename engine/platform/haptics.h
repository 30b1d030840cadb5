#pragma once
// Short vibration pulses of the phone. Game code calls Haptics; the pulse goes to the current IHaptics
// unless the player switched vibration off. On desktop and in tests the current one is a recorder; a
// phone build puts the vendor's plug-in behind the same interface.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

enum class HapticPulse : uint8_t { Light, Medium, Warning, Failure, Success, Selection };
inline constexpr size_t kHapticPulseKinds = 6;
const char* ToString(HapticPulse pulse);

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void Play(HapticPulse pulse) = 0;

  // What plays the pulses of the running game; the recorder until the app sets another.
  static IHaptics& Instance();
  static void SetInstance(IHaptics* haptics);  // not owned; nullptr restores the recorder
};

// Keeps the pulses played since the last Reset, in order. Storage is reserved up front so recording
// never touches the heap: past kMaxKept the list stops growing, while the counts go on.
class RecordingHaptics final : public IHaptics {
 public:
  static constexpr size_t kMaxKept = 4096;

  RecordingHaptics();
  void Play(HapticPulse pulse) override;

  const std::vector<HapticPulse>& pulses() const { return pulses_; }
  size_t Count(HapticPulse pulse) const { return counts_[static_cast<size_t>(pulse)]; }
  size_t total() const { return total_; }
  void Reset();

 private:
  std::vector<HapticPulse> pulses_;
  std::array<size_t, kHapticPulseKinds> counts_{};
  size_t total_ = 0;
};

// The game's entry point: one call per pulse kind, and the global switch of the settings panel.
class Haptics {
 public:
  static void Light() { Play(HapticPulse::Light); }
  static void Medium() { Play(HapticPulse::Medium); }
  static void Warning() { Play(HapticPulse::Warning); }
  static void Failure() { Play(HapticPulse::Failure); }
  static void Success() { Play(HapticPulse::Success); }
  static void Selection() { Play(HapticPulse::Selection); }
  // Dropped while switched off: it never reaches the current implementation.
  static void Play(HapticPulse pulse);

  // On at process start.
  static void SetEnabled(bool enabled);
  static bool IsEnabled();

  // The default implementation, whatever is current now.
  static RecordingHaptics& Recorder();
};

}  // namespace engine
