// Whole games in the garage: a person with parked cars opens it from the HUD, chooses, goes through the
// stages and sells; the built-in player does the same by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "content/autoplay.h"
#include "content/driver.h"
#include "content/game_host.h"
#include "content/options_content.h"
#include "engine/input/input.h"
#include "game/cars/car_cost_property.h"
#include "game/cars/car_properties.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
#include "game/persistence/money_service.h"
#include "run_binary.h"

namespace {

using json = nlohmann::json;
using Assets::Core::Cars::CarCostProperty;
using Assets::Core::Cars::Parking;
using Assets::Core::Infrastructure::Services::AllServices;

// A game whose store already holds parked cars (the lot is restored at start).
class GarageGame : public testing::Test {
 protected:
  GarageGame() : dir_("garage") {}
  // Starts a game on the fixture's own save directory, stores the car count and one value for each
  // car, then steps 180 frames and checks that the lot came back. For two cars the store gets
  // CarsInParkingCount = 2, CarsInParking0 = 0 and CarsInParking1 = 0. Call it before using
  // parking(): the code below counts on the non-null result checked here.
  void StartWithParkedCars(int cars) {
    content::HostConfig cfg;
    cfg.saveDir = dir_.str();
    std::string error;
    ASSERT_TRUE(host_.Start(cfg, &error)) << error;
    // Before the first frame, so the start-up load finds them.
    host_.prefs().SetInt("CarsInParkingCount", cars);
    for (int i = 0; i < cars; ++i) host_.prefs().SetInt("CarsInParking" + std::to_string(i), 0);
    host_.StepFrames(180);
    ASSERT_NE(parking(), nullptr);
    ASSERT_EQ(parking()->CountCars(), cars);
  }
  Parking* parking() const { return AllServices::Instance().Single<Parking>(); }
  // Gives -1 both for no car and for a car without a cost property, so one check for a price above
  // 0 catches either.
  static int PriceOf(const Core::CollectableItems::Items::Item* car) {
    auto* cost = car ? car->GetProperty<CarCostProperty>() : nullptr;
    return cost ? cost->Cost() : -1;
  }
  int PriceOfCurrentCar() const { return PriceOf(parking()->GetCurrentCar()); }

  // Declared before the host so that it is destroyed after it: members go in reverse order, and
  // the save directory has to outlast the game that uses it.
  e2e::TempDir dir_;
  content::GameHost host_;
};

// Adds a driver that takes JSON command lines. The fixture leaves driver_ empty; a test creates it
// after StartWithParkedCars and before the first Send, which every helper here goes through. As a
// member of the derived class it is destroyed before the host it was built on.
class GarageDriven : public GarageGame {
 protected:
  // Parsing with exceptions off turns a malformed answer into a non-object, which fails the check
  // with the command and the answer printed. The failure does not end the test; the answer is
  // returned either way.
  json Send(const std::string& line) {
    json answer = json::parse(driver_->Handle(line), nullptr, false);
    EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << line << " -> " << answer.dump();
    return answer;
  }
  void Tap(const std::string& name) {
    Send(R"({"cmd":"tap","name":")" + name + "\"}");
    Send(R"({"cmd":"step","frames":40})");
  }
  std::string Text(const std::string& name) { return Send(R"({"cmd":"text","name":")" + name + "\"}").value("text", ""); }
  // Judges the first object found. A name that matches nothing counts as inactive, so an
  // EXPECT_FALSE holds for a hidden object and an absent one alike.
  bool Active(const std::string& name) {
    json a = Send(R"({"cmd":"find","name":")" + name + "\"}");
    if (!a.contains("objects") || a["objects"].empty()) return false;
    return a["objects"][0].value("active", false);
  }
  int Money() { return Send(R"({"cmd":"counter","name":"CountMoney"})").value("value", -1); }
  int ParkedPref() { return Send(R"({"cmd":"pref","key":"CarsInParkingCount"})").value("value", -1); }
  // Holds a finger down until the gauge's good band lights, lets go and waits out the popup; tyre by
  // tyre until the stage is over.
  void PumpEveryTyre() {
    const std::string at = R"(,"x":540,"y":600})";
    for (int attempt = 0; attempt < 12 && Active("PumpPanel"); ++attempt) {
      Send(R"({"cmd":"pointer","action":"down")" + at);
      // Looks at the gauge every 20 frames, for at most 90 * 20 = 1800 frames, or thirty seconds
      // at 60 frames a second: more than the twenty a flat tyre takes. The release follows the
      // first look that finds the band lit.
      for (int wait = 0; wait < 90 && !Active("GaugeGoodLit"); ++wait) Send(R"({"cmd":"step","frames":20})");
      EXPECT_TRUE(Active("GaugeGoodLit")) << "the needle never reached the good band";
      Send(R"({"cmd":"pointer","action":"up")" + at);
      // Two frames let the release be judged while the popup still shows; the 90 afterwards let it
      // pass before the loop looks at the panel again.
      Send(R"({"cmd":"step","frames":2})");
      EXPECT_EQ(Text("PumpPopup"), "GOOD!");
      Send(R"({"cmd":"step","frames":90})");
    }
  }

  std::unique_ptr<content::Driver> driver_;
};

// Takes one car through the stages in order: tyres, hood, doors, camber, glass, paint, sale. The
// price is taken again after a stage that raises it, so each comparison measures the gain since
// then, and the last value is what the sale must pay.
TEST_F(GarageDriven, APersonOpensTheGarageChoosesAndSellsACarForItsPrice) {
  StartWithParkedCars(2);
  driver_ = std::make_unique<content::Driver>(host_);
  Tap("GarageButton");
  EXPECT_EQ(Text("NextStateButtonText"), "CHOOSE");
  EXPECT_TRUE(Active("SelectCarPanel"));
  EXPECT_FALSE(Active("Hud")) << "the garage canvas takes the HUD's place";
  int price = PriceOfCurrentCar();
  ASSERT_GT(price, 0) << "a shipped car has a price";
  auto* money = AllServices::Instance().Single<Assets::Core::Infrastructure::Services::MoneyService>();
  money->CountDetails.SetValue(5);  // enough parts for every panel
  money->CountWheels.SetValue(0);
  money->CountSpoilers.SetValue(0);
  const Core::CollectableItems::Items::Item* car = parking()->GetCurrentCar();
  const auto* hood = car->GetProperty<Assets::Core::Cars::HoodProperty>();
  const auto* doors = car->GetProperty<Assets::Core::Cars::DoorsProperty>();
  const bool anyBroken = hood->HoodIsBroken() || doors->LeftDoorIsBroken() || doors->RightDoorIsBroken();
  ASSERT_TRUE(anyBroken) << "a fresh car always has body work";
  const auto& wheels = car->GetProperty<Assets::Core::Cars::WheelsProperty>()->WheelSlots();
  ASSERT_TRUE(std::any_of(wheels.begin(), wheels.end(), [](const auto& w) { return w->IsBroken(); }))
      << "a fresh car always has a flat tyre";
  Tap("NextStateButton");
  EXPECT_TRUE(Active("PumpPanel")) << "the tyres come first";
  EXPECT_FALSE(Active("NextStateButton")) << "pumping cannot be skipped";
  EXPECT_TRUE(Active("GaugeBadLit")) << "an untouched tyre reads low";
  // A quick tap on the pump's pad is a release far below the good band: the tyre goes flat.
  Send(R"({"cmd":"tap","name":"PumpButton"})");
  Send(R"({"cmd":"step","frames":3})");
  EXPECT_EQ(Text("PumpPopup"), "NOT ENOUGH!");
  EXPECT_TRUE(std::any_of(wheels.begin(), wheels.end(), [](const auto& w) { return w->Pumping() == 0.f; }));
  Send(R"({"cmd":"step","frames":90})");
  PumpEveryTyre();
  for (size_t i = 0; i < wheels.size(); ++i) EXPECT_GE(wheels[i]->Pumping(), 1.f) << "tyre " << i;
  EXPECT_FALSE(Active("PumpPanel"));
  EXPECT_GT(PriceOfCurrentCar(), price) << "pumped tyres add to the price";
  price = PriceOfCurrentCar();
  // The broken panel may be a door, with the hood whole; this stage is then passed over. A hood
  // repair gets 150 frames on top of Tap's 40.
  if (hood->HoodIsBroken()) {
    EXPECT_TRUE(Active("HoodPanel"));
    EXPECT_FALSE(Active("NextStateButton")) << "a repair cannot be skipped";
    Tap("FixHoodButton");
    Send(R"({"cmd":"step","frames":150})");
  }
  // Two presses at most, one for each side. With a single broken door the panel is gone after the
  // first press, and with none the loop does not run.
  for (int press = 0; press < 2 && Active("DoorPanel"); ++press) {
    Tap("FixDoorButton");
    Send(R"({"cmd":"step","frames":60})");
  }
  Send(R"({"cmd":"step","frames":30})");
  EXPECT_FALSE(hood->HoodIsBroken());
  EXPECT_FALSE(doors->LeftDoorIsBroken());
  EXPECT_FALSE(doors->RightDoorIsBroken());
  // The strict rise holds for any mix of damage, because anyBroken was asserted above: at least
  // one repair has been made.
  EXPECT_GT(PriceOfCurrentCar(), price) << "each repair adds to the price";
  price = PriceOfCurrentCar();
  EXPECT_TRUE(Active("CollapsePanel"));
  Tap("CollapseSlider");  // the middle of the bar: half tilt on all four wheels
  EXPECT_GT(PriceOfCurrentCar(), price) << "camber adds to the price";
  price = PriceOfCurrentCar();
  Tap("NextStateButton");
  // No wheels or spoilers in stock: those stages skip themselves.
  EXPECT_TRUE(Active("GlassPanel"));
  EXPECT_TRUE(Active("NextStateButton")) << "a tint is a choice, not a must";
  Tap("NextStateButton");
  EXPECT_TRUE(Active("PaintPanel"));
  EXPECT_FALSE(Active("NextStateButton")) << "painting cannot be skipped";
  Tap("PaintCard0");  // the open white
  EXPECT_TRUE(Active("PaintPercent"));
  EXPECT_EQ(Text("PaintPercent"), "0%");
  // Strokes across the body, each lifted at its end, until the stage completes and the sale comes.
  const int w = engine::Input::Instance().screenWidth(), h = engine::Input::Instance().screenHeight();
  for (int stroke = 0; stroke < 6 && !Active("SellPanel"); ++stroke) {
    for (int row = 0; row < 7; ++row)
      for (int i = 0; i < 10; ++i) {
        // Ten columns from 10% to 90% of the width, seven rows from 36% to 66% of the height. Odd
        // rows run backwards, so the finger snakes down the body without jumping back across it.
        // On a 1000 x 1000 screen the first row goes x = 100, 188, 277 and on to 900 at y = 360,
        // and the last row lies at y = 660.
        const int x = w / 10 + w * 8 / 10 * (row % 2 ? 9 - i : i) / 9, y = h * 36 / 100 + h * 30 / 100 * row / 6;
        // Only the first of the 70 points presses the finger down; the other 69 move it, which
        // keeps a pass one unbroken stroke until the lift below.
        Send(std::string(R"({"cmd":"pointer","action":")") + (row + i == 0 ? "down" : "move") + R"(","x":)" +
             std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
      }
    Send(R"({"cmd":"pointer","action":"up","x":)" + std::to_string(w / 2) + R"(,"y":)" + std::to_string(h * 2 / 3) + "}");
    Send(R"({"cmd":"step","frames":120})");
  }
  ASSERT_TRUE(Active("SellPanel")) << "painted " << Text("PaintPercent");
  const auto* paint = parking()->GetCurrentCar()->GetProperty<Assets::Core::Cars::CarMaterialProperty>();
  EXPECT_EQ(paint->GetCarMaterialData(), content::CarMaterials().options[0].get()) << "the chosen paint is on the body";
  // The price dates from the camber stage, so this also shows that leaving the glass without a
  // tint changed nothing.
  EXPECT_EQ(PriceOfCurrentCar(), price) << "white adds nothing to the price";
  EXPECT_FALSE(Active("NextStateButton")) << "the car can only be sold or the garage left";
  const int before = Money();
  Tap("SellButton");
  Send(R"({"cmd":"step","frames":120})");
  EXPECT_EQ(Money(), before + price);
  // The stored count has to fall along with the live one: it is what the next start restores the
  // lot from.
  EXPECT_EQ(ParkedPref(), 1);
  EXPECT_EQ(parking()->CountCars(), 1);
  // Back at the selection with the other car.
  EXPECT_TRUE(Active("SelectCarPanel"));
  EXPECT_EQ(Text("NextStateButtonText"), "CHOOSE");
  EXPECT_TRUE(Active("NextStateButton"));
  Tap("ExitGarageButton");
  EXPECT_TRUE(Active("Hud"));
  EXPECT_FALSE(Active("GarageCanvas"));
}

TEST_F(GarageGame, TheBuiltInPlayerSellsEveryParkedCar) {
  StartWithParkedCars(2);
  int prices = 0;
  for (int i = 0; i < 2; ++i) {
    const int price = PriceOf(parking()->CarAt(i));
    ASSERT_GT(price, 0) << "a shipped car has a price";
    prices += price;
  }
  // No parts in stock and no money: the body stages skip themselves and the first car can have only
  // the open options, which add nothing; the second may get options bought with the first one's pay.
  auto* money = AllServices::Instance().Single<Assets::Core::Infrastructure::Services::MoneyService>();
  money->CountDetails.SetValue(0);
  money->CountMoney.SetValue(0);
  content::Autoplay bot(host_);
  // Pumping a flat tyre takes twenty seconds of holding.
  for (int chunk = 0; chunk < 60 && bot.stats().carsSold < 2; ++chunk) bot.RunFrames(60 * 10);
  EXPECT_EQ(bot.stats().carsSold, 2) << bot.activity();
  int64_t added = 0;
  for (const auto& [stage, amount] : bot.stats().addedByStage) {
    EXPECT_TRUE(stage != "HoodTuningState" && stage != "DoorTuningState") << stage << " ran without parts";
    added += amount;
  }
  EXPECT_EQ(bot.stats().moneyFromSales, prices + added) << "each car sells for exactly its price";
  EXPECT_EQ(parking()->CountCars(), 0);
  EXPECT_NE(bot.Report().find("2 cars sold"), std::string::npos) << bot.Report();
}

TEST_F(GarageGame, TheBuiltInPlayerRepairsWhatTheStockAllowsAndSellsForMore) {
  StartWithParkedCars(2);
  // Broken doors are counted before the bot mends them, for the stock check after the sales. Two
  // cars have at most four, so the ten parts set below cannot run out on doors; with three broken,
  // 7 must remain.
  int prices = 0, brokenDoors = 0;
  for (int i = 0; i < 2; ++i) {
    prices += PriceOf(parking()->CarAt(i));
    const auto* doors = parking()->CarAt(i)->GetProperty<Assets::Core::Cars::DoorsProperty>();
    brokenDoors += (doors->LeftDoorIsBroken() ? 1 : 0) + (doors->RightDoorIsBroken() ? 1 : 0);
  }
  auto* money = AllServices::Instance().Single<Assets::Core::Infrastructure::Services::MoneyService>();
  money->CountDetails.SetValue(10);
  content::Autoplay bot(host_);
  for (int chunk = 0; chunk < 60 && bot.stats().carsSold < 2; ++chunk) bot.RunFrames(60 * 10);
  EXPECT_EQ(bot.stats().carsSold, 2) << bot.activity();
  EXPECT_GT(bot.stats().moneyFromSales, prices) << "every fresh car has a broken panel to repair";
  EXPECT_EQ(money->CountDetails.Value(), 10 - brokenDoors) << "a part per door, none for a hood";
  int64_t added = 0;
  for (const auto& [stage, amount] : bot.stats().addedByStage) added += amount;
  EXPECT_EQ(added, bot.stats().moneyFromSales - prices) << "the stages account for all the price rose";
  // Found by the stage's exact name, which has no "State" at its end, unlike the hood's. The
  // ASSERT has to stay ahead of the line that reads the entry's amount.
  const auto pumping = std::find_if(bot.stats().addedByStage.begin(), bot.stats().addedByStage.end(),
                                    [](const auto& entry) { return entry.first == "PumpingWheelTuning"; });
  ASSERT_NE(pumping, bot.stats().addedByStage.end()) << bot.Report();
  EXPECT_GE(pumping->second, 2 * Assets::Core::Cars::CarPropertyCosts::WheelPumpingCost) << "a flat tyre or more a car";
  for (int i = 0; i < parking()->CountCars(); ++i) ADD_FAILURE() << "a car left unsold";
  EXPECT_NE(bot.Report().find("PumpingWheelTuning"), std::string::npos) << bot.Report();
  EXPECT_NE(bot.Report().find("on average"), std::string::npos) << bot.Report();
  EXPECT_NE(bot.Report().find("HoodTuningState"), std::string::npos) << bot.Report();
}

}  // namespace
