#pragma once
// The yard tutorial: the steps a new player is led through, with a tip on screen and an arrow at the
// screen border for each, from assets/Yard/Tutor.json. Its progress is stored under the tutor's key.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace content {

struct YardTutorSettings {
  static constexpr const char* Path = "Yard/Tutor";
  // Values, ranges and units: the field table of yard_tutor.cpp and assets/Yard/Tutor.json.
  std::string saveKey;
  int upgradeTarget{};      // the press level that ends the upgrade step
  float previewDelay{};     // from a step's start to its camera preview
  float previewDuration{};  // the preview holds the view
  int previewPriority{};    // above the follow camera and the zoom views
  engine::Vector3 previewOffset{0, 0, 0};  // from the place looked at
  std::string tipStartMoney, tipBuyPress, tipScrapToPress, tipUpgradePress, tipBuyParking, tipParkCar;
};

void RegisterYardTutorLoader();
const YardTutorSettings& YardTutor();

// Names the driver, the bot and the tests find the tutorial by.
namespace tutor_names {
inline constexpr const char* kTutor = "Tutor";
inline constexpr const char* kTakeStartMoney = "TakeStartMoney";
inline constexpr const char* kBuyPress = "BuyPress";
inline constexpr const char* kScrapToPress = "CarryScrapToPress";
inline constexpr const char* kUpgradePress = "UpgradePress";
inline constexpr const char* kBuyParking = "BuyParkingLot";
inline constexpr const char* kParkAndOpenGarage = "ParkCarOpenGarage";
inline constexpr const char* kTipPrefix = "TutorTip_";  // + the step's name
inline constexpr const char* kTipsCanvas = "TutorUi";
inline constexpr int kStepCount = 6;  // with the parking lot in the chain; 4 without
}  // namespace tutor_names

// Adds the tutor and its steps to the built yard.
void AddYardTutor(engine::Engine& e);

}  // namespace content
