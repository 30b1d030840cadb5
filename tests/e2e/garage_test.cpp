// Whole games in the garage: a person with parked cars opens it from the HUD, chooses, goes through the
// stages and sells; the built-in player does the same by itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "content/autoplay.h"
#include "content/driver.h"
#include "content/game_host.h"
#include "game/cars/car_cost_property.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/parking/parking.h"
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
  static int PriceOf(const Core::CollectableItems::Items::Item* car) {
    auto* cost = car ? car->GetProperty<CarCostProperty>() : nullptr;
    return cost ? cost->Cost() : -1;
  }
  int PriceOfCurrentCar() const { return PriceOf(parking()->GetCurrentCar()); }

  e2e::TempDir dir_;
  content::GameHost host_;
};

class GarageDriven : public GarageGame {
 protected:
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
  bool Active(const std::string& name) {
    json a = Send(R"({"cmd":"find","name":")" + name + "\"}");
    if (!a.contains("objects") || a["objects"].empty()) return false;
    return a["objects"][0].value("active", false);
  }
  int Money() { return Send(R"({"cmd":"counter","name":"CountMoney"})").value("value", -1); }
  int ParkedPref() { return Send(R"({"cmd":"pref","key":"CarsInParkingCount"})").value("value", -1); }

  std::unique_ptr<content::Driver> driver_;
};

TEST_F(GarageDriven, APersonOpensTheGarageChoosesAndSellsACarForItsPrice) {
  StartWithParkedCars(2);
  driver_ = std::make_unique<content::Driver>(host_);
  Tap("GarageButton");
  EXPECT_EQ(Text("NextStateButtonText"), "CHOOSE");
  EXPECT_TRUE(Active("SelectCarPanel"));
  EXPECT_FALSE(Active("Hud")) << "the garage canvas takes the HUD's place";
  const int price = PriceOfCurrentCar();
  ASSERT_GT(price, 0) << "a shipped car has a price";
  Tap("NextStateButton");  // the tuning stages join later: the next stage is the sale
  EXPECT_TRUE(Active("SellPanel"));
  EXPECT_FALSE(Active("NextStateButton")) << "the car can only be sold or the garage left";
  const int before = Money();
  Tap("SellButton");
  Send(R"({"cmd":"step","frames":120})");
  EXPECT_EQ(Money(), before + price);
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
  content::Autoplay bot(host_);
  bot.RunFrames(60 * 20);
  EXPECT_EQ(bot.stats().carsSold, 2) << bot.activity();
  EXPECT_EQ(bot.stats().moneyFromSales, prices);
  EXPECT_EQ(parking()->CountCars(), 0);
  EXPECT_NE(bot.Report().find("2 cars sold"), std::string::npos) << bot.Report();
}

}  // namespace
