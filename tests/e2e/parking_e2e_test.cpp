// The parking lot in the shipped yard, in process through the game host and the driver: the lot is
// bought, a whole car is picked up, carried through the press (which must not take it) and left at the
// drop-off; it is parked and stored, the garage button comes alive, and after a restart the car waits
// in the lot again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "content/driver.h"
#include "content/game_host.h"
#include "content/parking_content.h"
#include "content/yard.h"
#include "content/yard_settings.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "game/cars/car_cost_property.h"
#include "game/cars/car_properties.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/create/loot_spawner.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/parking/parking.h"
#include "run_binary.h"
#include "walk_to.h"

namespace {

using json = nlohmann::json;
namespace names = content::yard_names;
using Assets::Core::Cars::CarProperty;
using Assets::Core::Cars::Parking;
using Assets::Core::Infrastructure::Services::AllServices;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Create::LootSpawner;

// Only a ceiling: the loop in Start stops on the first frame that has the player object, and
// reaching the limit without one fails the test.
constexpr int kLoadFrames = 600;

// One host and one driver over one save directory. A test calls Start itself, because the
// preferences it seeds have to be written between the host's start and the first frame.
class ParkingE2E : public ::testing::Test {
 protected:
  // The driver is built over the host, so it goes first. gtest also runs this after a fatal
  // failure, so a test that stops half way still shuts the host down.
  void TearDown() override {
    driver.reset();
    host.Shutdown();
  }
  // `before` runs once the host has its preferences but before this function steps a frame, so the
  // yard loads from the seeded values. The fatal asserts leave only this function, which is why
  // callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Start(const std::function<void(engine::PreferenceStore&)>& before = nullptr) {
    content::HostConfig cfg;
    cfg.saveDir = dir.str();
    cfg.seed = 11;
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    if (before) before(host.prefs());
    driver = std::make_unique<content::Driver>(host);
    for (int i = 0; i < kLoadFrames && !host.engine().Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(host.engine().Find(names::kPlayer), nullptr) << "the yard did not load";
    host.StepFrames(5);
  }
  // Starts again on the same directory with no `before`, so what the second run sees is what the
  // first one saved.
  void Restart() {
    driver.reset();
    host.Shutdown();
    Start();
  }
  // A refused command is a non-fatal failure and its reply is still returned, so callers have to
  // cope with missing fields.
  json Ask(const std::string& line) {
    json a = json::parse(driver->Handle(line));
    EXPECT_TRUE(a.value("ok", false)) << line << " -> " << a.dump();
    return a;
  }
  // A reply without an integer value reads as -1, which none of the flags and counts polled here
  // equals, so a wait simply goes on.
  int Pref(const std::string& key) {
    json a = Ask(R"({"cmd":"pref","key":")" + key + R"("})");
    return a.contains("value") && a["value"].is_number_integer() ? a["value"].get<int>() : -1;
  }
  // The size check is not fatal, hence the guard before the first element is read.
  bool GarageButtonInteractable() {
    json objects = Ask(R"({"cmd":"find","name":"GarageButton"})")["objects"];
    EXPECT_EQ(objects.size(), 1u);
    return !objects.empty() && objects[0].value("interactable", false);
  }
  engine::Vector3 PlayerAt() { return host.engine().Find(names::kPlayer)->transform().position(); }
  // Looked up anew on each call, since a pointer kept across Restart would belong to the old game.
  ItemsCollection* Stack() { return host.engine().Find(names::kPlayerStack)->GetComponent<ItemsCollection>(); }

  int WalkTo(const engine::Vector3& target, float within, int maxFrames) {
    return e2e_support::WalkTo(host, target, within, maxFrames);
  }
  // Steps before it asks, so success is at least 1 even if the condition already held, and -1
  // means it ran out of frames. Callers therefore test for more than 0.
  int StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 1; f <= maxFrames; ++f) {
      host.StepFrame();
      if (done()) return f;
    }
    return -1;
  }

  // Declared first and so destroyed last, after the host that saves into it.
  e2e::TempDir dir{"parking"};
  content::GameHost host;
  std::unique_ptr<content::Driver> driver;
};

TEST_F(ParkingE2E, ACarCarriedIntoTheLotIsParkedStoredAndBackAfterARestart) {
  const content::YardChainEntry* parkingEntry = nullptr;
  ASSERT_NO_FATAL_FAILURE(Start([](engine::PreferenceStore& prefs) {
    // A yard where the press and the first scrap lot stand, the parking lot is for sale, and the
    // player has the money for it.
    for (const char* m : {"Press", "ScrapLot2"}) {
      prefs.SetInt(std::string("Machine_") + m + "IsOpen", 1);
      prefs.SetInt(std::string("Machine_") + m + "IsCreated", 1);
    }
    // Only the open flag is set; the created flag is left to the purchase, which the test waits
    // for below.
    prefs.SetInt("Machine_ParkingIsOpen", 1);
    prefs.SetInt("CountMoney", 400);
  }));
  // Found by kind, so the name is a separate expectation afterwards.
  for (const content::YardChainEntry& m : content::YardChain().machines)
    if (m.kind == content::YardMachineKind::kParking) parkingEntry = &m;
  ASSERT_NE(parkingEntry, nullptr);
  EXPECT_EQ(parkingEntry->name, "Parking");
  const engine::Vector3 zone = parkingEntry->zone, site = parkingEntry->site, spot = parkingEntry->spots.front();
  EXPECT_FALSE(GarageButtonInteractable()) << "nothing parked yet";

  // Buy the lot.
  ASSERT_GT(WalkTo(zone, 0.4f, 60 * 15), 0) << "walked to the parking lot's purchase zone";
  ASSERT_GT(StepUntil([&] { return Pref("Machine_ParkingIsCreated") == 1; }, 60 * 10), 0) << "paid in full";
  WalkTo(zone + engine::Vector3{0, 0, -2.5f}, 0.5f, 60 * 3);  // out of the zone

  // A whole car appears at the lot's own spot; pick it up.
  LootSpawner* spawner = nullptr;
  // Other spawners may stand in the yard: the cars-only flag and a distance under 0.1 from the
  // lot's spot pick the right one.
  for (LootSpawner* s : [&] {
         std::vector<LootSpawner*> v;
         host.engine().FindObjectsOfType(v, true);
         return v;
       }())
    if (s->_onlyCars && glm::length(s->transform().position() - spot) < 0.1f) spawner = s;
  ASSERT_NE(spawner, nullptr);
  ASSERT_GT(StepUntil([&] { return spawner->CurrentLoot() != nullptr; }, 60 * 6), 0) << "a car spawned";
  // If this were not a whole car, the press check below would prove nothing.
  ASSERT_TRUE(LootSpawner::IsWholeCar(*spawner->CurrentLoot()->GetComponent<Core::CollectableItems::Items::Item>()));
  ASSERT_GT(WalkTo(spot, 0.6f, 60 * 12), 0);
  ASSERT_GT(StepUntil([&] { return Stack()->Count() == 1; }, 60 * 4), 0) << "the car is on the worker's back";
  host.StepFrames(40);  // landed
  ASSERT_NE(Stack()->GetItem(false), nullptr);
  // Kept from before parking, to compare with the stored entry and with the restored car.
  const int model = Stack()->GetItem(false)->GetProperty<CarProperty>()->Id();

  // Through the press's take zone: the press takes scrap cars only.
  engine::GameObject* pressInput = host.engine().Find(names::kPressInput);
  ASSERT_NE(pressInput, nullptr);
  ASSERT_GT(WalkTo(pressInput->transform().position(), 0.5f, 60 * 20), 0) << "walked into the press zone";
  host.StepFrames(120);
  EXPECT_EQ(Stack()->Count(), 1) << "the press took a whole car";

  // To the drop-off, in through the gate.
  ASSERT_GT(WalkTo(zone, 0.8f, 60 * 20), 0);
  ASSERT_GT(WalkTo(site, 0.5f, 60 * 10), 0) << "walked onto the drop-off";
  // Waits on the stored count, not on the empty stack, because the restart below relies on what
  // was saved.
  ASSERT_GT(StepUntil([&] { return Pref("CarsInParkingCount") == 1; }, 60 * 8), 0) << "parked and stored";
  EXPECT_EQ(Stack()->Count(), 0);
  EXPECT_EQ(Pref("CarsInParking0"), model);
  EXPECT_TRUE(GarageButtonInteractable());
  EXPECT_EQ(Ask(R"({"cmd":"text","name":"GarageCarsCount"})")["text"], "1");
  Parking* parking = AllServices::Instance().Single<Parking>();
  ASSERT_NE(parking, nullptr);
  const int price = parking->GetCurrentCar()->gameObject()->GetComponent<Assets::Core::Cars::CarCostProperty>()->Cost();
  EXPECT_GT(price, 0);
  host.StepFrames(60);
  EXPECT_EQ(Ask(R"({"cmd":"text","name":"GarageCarPrice"})")["text"], std::to_string(price)) << "the HUD shows its price";

  ASSERT_NO_FATAL_FAILURE(Restart());
  // The earlier pointer belonged to the game that was shut down, so the service is fetched again.
  parking = AllServices::Instance().Single<Parking>();
  ASSERT_EQ(parking->CountCars(), 1) << "the car waits in the lot after a restart";
  EXPECT_EQ(parking->GetCurrentCar()->GetProperty<CarProperty>()->Id(), model);
  EXPECT_FALSE(parking->GetCurrentCar()->gameObject()->activeSelf());
  EXPECT_EQ(Pref("Machine_ParkingIsCreated"), 1);
  EXPECT_TRUE(GarageButtonInteractable());
  host.StepFrames(60);
  // Asks only for a price other than 0; the figure from before the restart is not compared.
  EXPECT_NE(Ask(R"({"cmd":"text","name":"GarageCarPrice"})")["text"], "0") << "a restored car has its price";
}

}  // namespace
