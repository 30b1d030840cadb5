// The built-in player on the shipped yard, in-process: what ten game minutes from a fresh save reach,
// that its books balance with the game's counter, that a seeded run is the same every time, and that a
// second session on the same save carries on. Plus the binary's --autoplay and no-display runs.
#include "content/autoplay.h"

#include <gtest/gtest.h>

#include <numeric>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "content/game_host.h"
#include "game/characters/player.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/money_service.h"
#include "run_binary.h"

namespace {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using e2e::RunGame;
using e2e::TempDir;

constexpr int64_t kMinute = 60 * 60;  // frames

struct Session {
  content::AutoplayStats stats;
  std::string report;
  int moneyAtStart = 0;
  int moneyAtEnd = 0;
};

// One bot session of `frames` frames on the save in `dir`.
Session Play(const TempDir& dir, int64_t frames, uint64_t seed = 1) {
  Session out;
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir.str();
  cfg.seed = seed;
  std::string error;
  EXPECT_TRUE(host.Start(cfg, &error)) << error;
  if (!host.running()) return out;
  content::Autoplay bot(host);
  bot.RunFrames(1);
  if (auto* money = AllServices::Instance().Single<MoneyService>()) out.moneyAtStart = money->CountMoney.Value();
  bot.RunFrames(frames - 1);
  if (auto* money = AllServices::Instance().Single<MoneyService>()) out.moneyAtEnd = money->CountMoney.Value();
  out.stats = bot.stats();
  out.report = bot.Report();
  host.Shutdown();
  return out;
}

// The figures on the indented lines that follow a title line of the report.
std::vector<int64_t> NumbersAfter(const std::string& report, const std::string& title) {
  std::vector<int64_t> out;
  size_t at = report.find(title + "\n");
  if (at == std::string::npos) return out;
  at += title.size() + 1;
  while (at < report.size() && report[at] == ' ') {
    const size_t end = report.find('\n', at);
    std::istringstream line(report.substr(at, end - at));
    for (int64_t v; line >> v;) out.push_back(v);
    at = end == std::string::npos ? report.size() : end + 1;
  }
  return out;
}

const content::AutoplayPurchase* Bought(const content::AutoplayStats& s, const std::string& machine) {
  for (const auto& p : s.purchases)
    if (p.machine == machine) return &p;
  return nullptr;
}

// The bot steers by the camera it sees; under any camera that looks down on the yard, the stick it
// pushes must walk the player the way it wants to go.
TEST(Autoplay, TheJoystickItPushesWalksThePlayerWhereItWants) {
  using IdleByTovrin::GameLogic::Player;
  const engine::Vector3 cameras[] = {{50, 0, 0}, {90, 0, 0}, {35, 45, 0}, {60, 180, 0}, {70, -120, 10}, {40, 300, -15}};
  const engine::Vector3 wanted[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, -1}, {0.3f, 0, -2}, {-4, 0, 0.1f}};
  for (const engine::Vector3& euler : cameras) {
    const engine::Quaternion rot = engine::Euler(euler.x, euler.y, euler.z);
    for (const engine::Vector3& dir : wanted) {
      const engine::Vector2 stick = content::JoystickFor(dir, rot);
      EXPECT_NEAR(stick.x * stick.x + stick.y * stick.y, 1.f, 1e-4f) << "full deflection, outside the dead zone";
      const engine::Vector3 walked = Player::DirectionFromAxis(stick, rot);
      const engine::Vector3 unit = dir / engine::Magnitude(dir);
      EXPECT_NEAR(walked.x, unit.x, 1e-3f) << euler.x << "," << euler.y << "," << euler.z;
      EXPECT_NEAR(walked.z, unit.z, 1e-3f) << euler.x << "," << euler.y << "," << euler.z;
    }
  }
}

TEST(Autoplay, TenMinutesFromAFreshSaveBuyThePressPressCarsAndBuyAnUpgrade) {
  TempDir dir("autoplay-ten");
  Session s = Play(dir, 10 * kMinute);
  const content::AutoplayStats& st = s.stats;
  SCOPED_TRACE(s.report);
  EXPECT_TRUE(st.startMoneyTaken);
  const content::AutoplayPurchase* press = Bought(st, "Press");
  ASSERT_NE(press, nullptr) << "the press line was never bought";
  EXPECT_GE(st.itemsPressed, 10);
  EXPECT_GE(st.scrapCarsPickedUp, st.itemsPressed) << "every pressed car was carried there first";
  EXPECT_GE(st.upgrades.size(), 1u);
  EXPECT_TRUE(st.builtBefore.empty()) << "a fresh save has nothing built";
  // The parking lot comes early in the chain, and whole cars go there.
  const content::AutoplayPurchase* parking = Bought(st, "Parking");
  ASSERT_NE(parking, nullptr) << "the parking lot was never bought";
  EXPECT_LT(parking->time, 4 * 60.0) << "a new player meets the parking lot in the first minutes";
  EXPECT_GE(st.carsParked, 1);
  EXPECT_GE(st.wholeCarsPickedUp, st.carsParked) << "every parked car was carried there first";
  EXPECT_NE(s.report.find("whole cars: " + std::to_string(st.wholeCarsPickedUp) + " picked up, " +
                          std::to_string(st.carsParked) + " parked"),
            std::string::npos);

  // The bot's books are the counter's: what it saw come in and go out is what the counter moved by.
  EXPECT_EQ(st.moneyEarned - st.moneySpent, s.moneyAtEnd - s.moneyAtStart);
  EXPECT_EQ(st.money, s.moneyAtEnd);
  // The income of each minute adds up to what was earned, one entry per minute played.
  EXPECT_EQ(st.earnedByMinute.size(), 10u);
  EXPECT_EQ(std::accumulate(st.earnedByMinute.begin(), st.earnedByMinute.end(), int64_t{0}), st.moneyEarned);
  EXPECT_NE(s.report.find("income per minute:"), std::string::npos);
  // Beside the lumpy minutes, the report smooths them: each figure the mean of its minute and the two
  // before, fewer at the start, one figure per minute.
  const std::vector<int64_t> smoothed = NumbersAfter(s.report, "income per minute, mean of the last 3 minutes:");
  ASSERT_EQ(smoothed.size(), st.earnedByMinute.size());
  for (size_t m = 0; m < smoothed.size(); ++m) {
    const size_t n = std::min<size_t>(3, m + 1);
    const int64_t sum = std::accumulate(st.earnedByMinute.begin() + static_cast<std::ptrdiff_t>(m + 1 - n),
                                        st.earnedByMinute.begin() + static_cast<std::ptrdiff_t>(m + 1), int64_t{0});
    EXPECT_EQ(smoothed[m], sum / static_cast<int64_t>(n)) << "minute " << m + 1;
  }
  int64_t paid = 0;
  for (const auto& p : st.purchases) paid += p.price;
  for (const auto& u : st.upgrades) paid += u.price;
  EXPECT_EQ(paid + st.paidTowardsUnfinished + st.hud.moneySpentOnSkins + st.moneyOnOptions, st.moneySpent)
      << "every coin spent went into a machine, an upgrade, a skin or a garage option";
  EXPECT_FALSE(st.hud.skinsBought.empty()) << "ten minutes visit the skin shop";
  EXPECT_FALSE(st.hud.prizesTaken.empty()) << "the awards roll is offered within ten minutes and its prize taken";
  EXPECT_TRUE(std::is_sorted(st.purchases.begin(), st.purchases.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; }));
  EXPECT_NEAR(st.gameSeconds, 600, 0.1);
}

// Once the parking lot stands, whole cars used to pile up on the drop-off and on the worker's back, and
// the bot stood by cars it had no room for: minutes went by with no income. From minute four on, the
// yard always has something to press or sell, so no two minutes in a row may pass without income.
TEST(Autoplay, IncomeNeverStopsForTwoMinutesOnceTheYardIsGoing) {
  for (uint64_t seed : {2u, 3u}) {
    TempDir dir("autoplay-income-" + std::to_string(seed));
    Session s = Play(dir, 6 * kMinute, seed);
    const std::vector<int64_t>& income = s.stats.earnedByMinute;
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + s.report);
    ASSERT_EQ(income.size(), 6u);
    for (size_t m = 4; m < income.size(); ++m)
      EXPECT_TRUE(income[m - 1] > 0 || income[m] > 0) << "no income in minutes " << m << " and " << m + 1;
    EXPECT_GE(s.stats.carsParked, 3) << "whole cars reach the lot";
  }
}

TEST(Autoplay, ASeededRunIsTheSameEveryTime) {
  TempDir a("autoplay-same-a"), b("autoplay-same-b");
  Session first = Play(a, 2 * kMinute, 42);
  Session second = Play(b, 2 * kMinute, 42);
  EXPECT_EQ(first.report, second.report);
  EXPECT_FALSE(first.stats.purchases.empty()) << "two minutes buy at least the first machine:\n" << first.report;
}

TEST(Autoplay, ASecondSessionOnTheSameSaveCarriesOn) {
  TempDir dir("autoplay-again");
  Session first = Play(dir, 4 * kMinute);
  ASSERT_FALSE(first.stats.purchases.empty()) << first.report;
  ASSERT_FALSE(first.stats.upgrades.empty()) << first.report;
  Session second = Play(dir, 4 * kMinute);
  SCOPED_TRACE(first.report + "\n" + second.report);
  for (const auto& p : first.stats.purchases) {
    EXPECT_NE(std::find(second.stats.builtBefore.begin(), second.stats.builtBefore.end(), p.machine),
              second.stats.builtBefore.end())
        << p.machine << " was built in the first session";
    EXPECT_EQ(Bought(second.stats, p.machine), nullptr) << p.machine << " is not bought twice";
  }
  // Levels are stored as they are bought: the second session goes on from where the first left each.
  for (const auto& later : second.stats.upgrades) {
    for (const auto& earlier : first.stats.upgrades) {
      if (later.variable == earlier.variable) {
        EXPECT_GT(later.level, earlier.level) << later.variable;
      }
    }
  }
}

TEST(Autoplay, TheBinaryPlaysHeadlessAndWithoutADisplayAndReports) {
  TempDir dir("autoplay-binary");
  const struct {
    std::string save, args, env, says;
  } cases[] = {
      {"headless", "--autoplay --headless --seconds 40", "", "autoplay ran 2400 frames"},
      // No display: the player is told, and the built-in player plays instead.
      {"nodisplay", "--seconds 40", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
       "the built-in player plays headless"},
  };
  for (const auto& c : cases) {
    auto r = RunGame(c.args + " --save-dir " + (dir.path() / c.save).string(), c.env);
    EXPECT_EQ(r.exitCode, 0) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find("autoplay:  0:40 game time"), std::string::npos) << c.args << "\n" << r.out;
    // The first machine is bought within seconds; which later ones follow is the yard's tuning.
    EXPECT_NE(r.out.find("machines bought: "), std::string::npos) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find("  Press "), std::string::npos) << c.args << "\n" << r.out;
  }
}

}  // namespace
