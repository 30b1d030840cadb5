// The bot's account of a run, for the log at its end.
#include "content/autoplay_bot.h"

#include <cstdio>
#include <vector>

namespace content {

namespace {

// The heading of the smoothed row spells out the number 3, so the two have to change together.
constexpr size_t kSmoothMinutes = 3;

// Cuts off fractions and does not turn minutes into hours: 59.9 gives " 0:59" and 3725 gives
// "62:05".
std::string Clock(double seconds) {
  const int s = static_cast<int>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2d:%02d", s / 60, s % 60);
  return buf;
}

}  // namespace

std::string Autoplay::Report() const {
  const AutoplayStats& st = stats();
  std::string out;
  char line[256];
  // Formats into one shared buffer and appends the result, so each call must finish before the
  // next. A piece longer than 255 characters is cut there.
  auto add = [&](const char* fmt, auto... args) {
    std::snprintf(line, sizeof line, fmt, args...);
    out += line;
  };
  // The casts make the arguments match %lld on platforms where a 64-bit count is not a long long.
  add("autoplay: %s game time (%.1f s, %lld frames)\n", Clock(st.gameSeconds).c_str(), st.gameSeconds,
      static_cast<long long>(st.frames));
  add("money: earned %lld, spent %lld, now %d%s\n", static_cast<long long>(st.moneyEarned),
      static_cast<long long>(st.moneySpent), st.money, st.startMoneyTaken ? " (start money picked up)" : "");
  // The temporary string behind c_str() lives until the whole add call is over, so the pointer is
  // still valid while it is formatted.
  add("machines bought: %zu%s\n", st.purchases.size(),
      st.paidTowardsUnfinished ? (" (" + std::to_string(st.paidTowardsUnfinished) + " paid towards the next)").c_str() : "");
  for (const auto& p : st.purchases) add("  %s  %-28s %8d\n", Clock(p.time).c_str(), p.machine.c_str(), p.price);
  if (!st.builtBefore.empty()) {
    out += "  built before this run:";
    // Appended directly and not through add, so a long list of names is not cut to the buffer's
    // size.
    for (const auto& name : st.builtBefore) out += " " + name;
    out += "\n";
  }
  add("upgrades bought: %zu\n", st.upgrades.size());
  for (const auto& u : st.upgrades)
    add("  %s  %-22s level %-3d %8d\n", Clock(u.time).c_str(), u.variable.c_str(), u.level, u.price);
  if (!st.earnedByMinute.empty()) {
    const std::vector<int64_t>& income = st.earnedByMinute;
    // value maps a minute's index to the number to print. A new line starts before minutes 0, 10,
    // 20 and so on.
    auto row = [&](const char* title, auto value) {
      out += title;
      for (size_t m = 0; m < income.size(); ++m) {
        if (m % 10 == 0) out += "\n ";
        add(" %lld", static_cast<long long>(value(m)));
      }
      out += "\n";
    };
    row("income per minute:", [&](size_t m) { return income[m]; });
    // Sales come in garage visits, so single minutes swing between nothing and thousands; the mean of
    // each minute and the ones before it shows the trend. The first minutes average what there is.
    row("income per minute, mean of the last 3 minutes:", [&](size_t m) {
      // Minute 0 averages itself alone, minute 1 covers 0 and 1, and minute 5 covers 3 to 5.
      // Testing m + 1 first keeps the unsigned subtraction from wrapping below zero.
      const size_t from = m + 1 >= kSmoothMinutes ? m + 1 - kSmoothMinutes : 0;
      int64_t sum = 0;
      for (size_t k = from; k <= m; ++k) sum += income[k];
      return sum / static_cast<int64_t>(m + 1 - from);
    });
  }
  add("items: %d scrap cars and %d parts picked up, %d money bundles, %d pressed\n", st.scrapCarsPickedUp,
      st.partsPickedUp, st.moneyPickedUp, st.itemsPressed);
  // Observe stores -1 when there is no tutor left, which is printed as finished.
  add("tutorial: %s\n", st.tutorStep < 0 ? "finished" : ("at step " + std::to_string(st.tutorStep)).c_str());
  add("interstitials closed: %d\n", st.interstitialsClosed);
  add("whole cars: %d picked up, %d parked\n", st.wholeCarsPickedUp, st.carsParked);
  add("garage: %d visits, %d cars sold for %lld", st.garageVisits, st.carsSold, static_cast<long long>(st.moneyFromSales));
  // The test keeps the average from dividing by zero; the line break follows separately because
  // this part may be missing.
  if (st.carsSold > 0) add(" (%lld on average)", static_cast<long long>(st.moneyFromSales / st.carsSold));
  out += "\n";
  add("  %d options unlocked for %lld\n", st.optionsUnlocked, static_cast<long long>(st.moneyOnOptions));
  for (const auto& [stage, added] : st.addedByStage)
    add("  %-22s added %lld\n", stage.c_str(), static_cast<long long>(added));
  add("skins bought: %zu (%d money)\n", st.hud.skinsBought.size(), st.hud.moneySpentOnSkins);
  for (const auto& skin : st.hud.skinsBought) add("  %s\n", skin.c_str());
  // The video count also includes skins unlocked in the shop, so it can be higher than the number
  // of prizes.
  add("awards-roll prizes taken: %zu (%d videos watched)\n", st.hud.prizesTaken.size(), st.hud.videosWatched);
  for (const auto& prize : st.hud.prizesTaken) add("  %s\n", prize.c_str());
  add("bot: %d taps, %d unstuck moves; last: %s\n", st.taps, st.unstuckMoves, s_->activity.c_str());
  return out;
}

}  // namespace content
