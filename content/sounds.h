#pragma once
// The game's sounds, synthesised in code (no recorded audio ships with the game) and kept by name.
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace content {

class Sounds {
 public:
  // One-shots.
  static constexpr const char* kPickup = "Pickup";            // an item lands on the stack
  static constexpr const char* kCoin = "Coin";                // money lands, is paid in
  static constexpr const char* kPressStroke = "PressStroke";  // the press comes down on a car
  static constexpr const char* kPurchase = "Purchase";        // a machine or an upgrade is bought
  static constexpr const char* kError = "Error";              // not enough money, refused
  static constexpr const char* kUiClick = "UiClick";          // a button
  static constexpr const char* kCarOnBack = "CarOnBack";      // a whole car lands on the stack: a toot
  static constexpr const char* kScrapOnBack = "ScrapOnBack";  // a scrap car lands there: a clank
  static constexpr const char* kFootstep = "Footstep";        // the worker's boot on gravel
  // Seamless loops.
  static constexpr const char* kEngineIdle = "EngineIdle";
  static constexpr const char* kEngineMove = "EngineMove";
  static constexpr const char* kSprayPaint = "SprayPaint";  // the paint gun's hiss in the garage
  static constexpr const char* kYardAmbience = "YardAmbience";  // wind and a far hum

  // Makes every clip's samples (about a tenth of a second of work) unless made already. Clips make
  // their own at the first read, which only the audio device does; the windowed app calls this on a
  // worker thread at start, so neither the game nor the audio thread waits for a sound later.
  static void SynthesizeAll();
  // nullptr for a name that is not one of the above.
  static engine::AudioClipPtr Get(std::string_view name);
  static const std::vector<std::string_view>& Names();
  static bool IsLoop(std::string_view name);
};

}  // namespace content
