// A child plays (the built-in player) and is killed with SIGKILL at seeded pseudo-random moments, over
// and over on one save dir. After each kill the store must open as it is, no machine flag may be lost,
// and what it holds must be one moment of the game: never a purchase without its payment.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <thread>

#include "content/autoplay.h"
#include "content/game_host.h"
#include "engine/prefs/preference_store.h"
#include "game/infrastructure/services/all_services.h"
#include "game/machines/machine.h"
#include "game/persistence/money_service.h"
#include "support/process.h"

namespace {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

// One moment a flush took: the frame and the live state it carried.
struct Moment {
  int64_t wallNs;  // steady clock, the same in parent and child
  int64_t frame;
  int money;    // the counter plus money held by unfinished purchases
  int created;  // machines created
};

// Shared with the child, written by it only.
struct Shared {
  std::atomic<int64_t> frame;
  std::atomic<int> playing;  // the yard is up
  std::atomic<int> count;
  Moment moments[1 << 14];
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A write asked for this long before the kill must be on the disk, however loaded the machine is.
constexpr int64_t kWriteLatencyNs = 1'000'000'000;

int CreatedMachines(engine::Engine& e) {
  int n = 0;
  for (const auto& go : e.objects())
    if (go && !go->isDestroying())
      if (auto* m = go->GetComponent<IdleByTovrin::GameLogic::Machine>(); m && m->IsCreated()) ++n;
  return n;
}

[[noreturn]] void Play(const std::string& dir, uint64_t seed, Shared* shared) {
  content::GameHost host;
  content::HostConfig cfg;
  cfg.saveDir = dir;
  cfg.seed = seed;
  std::string error;
  if (!host.Start(cfg, &error)) {
    std::fprintf(stderr, "child: %s\n", error.c_str());
    ::_exit(3);
  }
  host.prefs().AddFlushHook([&] {
    auto* money = AllServices::Instance().Single<MoneyService>();
    const int i = shared->count.load();
    if (!money || i >= static_cast<int>(std::size(shared->moments))) return;
    shared->moments[i] = {NowNs(), host.engine().time().frameCount, money->StoredMoney(), CreatedMachines(host.engine())};
    shared->count.store(i + 1);
  });
  content::Autoplay bot(host);
  for (;;) {
    bot.RunFrames(1);
    shared->frame.store(host.engine().time().frameCount);
    if (host.engine().time().frameCount > 240) shared->playing.store(1);
  }
}

struct Stored {
  int money = 0;
  int created = 0;
  std::vector<std::string> createdKeys;
};

bool ReadStore(const std::string& dir, Stored* out, std::string* error) {
  auto store = engine::PreferenceStore::OpenReadOnly(dir, error);
  if (!store) return false;
  out->money = store->GetInt(MoneyService::CountMoneySaveKey, 0);
  for (const auto& e : store->Entries()) {
    const std::string suffix = "IsCreated";
    if (e.key.size() > suffix.size() && e.key.compare(e.key.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        e.type == engine::PrefType::Int && e.intValue == 1)
      out->createdKeys.push_back(e.key);
  }
  out->created = static_cast<int>(out->createdKeys.size());
  return true;
}

TEST(CrashLoop, EveryKillLeavesAStoreThatOpensKeepsEveryFlagAndHoldsOneMomentOfTheGame) {
  const char* asked = std::getenv("SCRAPYARD_CRASH_KILLS");
  const int kills = asked ? std::max(1, std::atoi(asked)) : 100;
  test_support::TempDir dir("crash");
  auto* shared = static_cast<Shared*>(
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  std::mt19937 rng(20261226);
  std::vector<double> lossSeconds, lossMoney;
  Stored before;
  int purchasesSeen = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    shared->frame = 0;
    shared->playing = 0;
    shared->count = 0;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Play(dir.str(), 1000 + static_cast<uint64_t>(k), shared);
    // Killed while playing: after the yard is up, a little later each time.
    for (int i = 0; i < 20000 && !shared->playing; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 250)(rng)));
    const int64_t killedNs = NowNs();
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);

    Stored after;
    std::string error;
    ASSERT_TRUE(ReadStore(dir.str(), &after, &error)) << error;
    for (const std::string& key : before.createdKeys)
      EXPECT_NE(std::find(after.createdKeys.begin(), after.createdKeys.end(), key), after.createdKeys.end())
          << key << " was lost";
    // The stored state is the latest flush this child made, or (none committed yet) the one it started from.
    const int n = shared->count.load();
    const Moment* match = nullptr;
    for (int i = n - 1; i >= 0 && !match; --i)
      if (shared->moments[i].money == after.money && shared->moments[i].created == after.created) match = &shared->moments[i];
    if (!match) {
      EXPECT_TRUE(after.money == before.money && after.created == before.created)
          << "stored money " << after.money << " with " << after.created
          << " machines is no moment of the game (a purchase without its payment, or the reverse)";
    } else {
      const int64_t killedAt = shared->frame.load();
      lossSeconds.push_back(static_cast<double>(killedAt - match->frame) / 60.0);
      // No flush asked for well before the kill may be missing: the store is at most one interval (plus
      // the write in flight) behind.
      for (int i = n - 1; i >= 0 && &shared->moments[i] != match; --i) {
        const Moment& later = shared->moments[i];
        const bool sameState = later.money == match->money && later.created == match->created;
        if (!sameState && later.wallNs < killedNs - kWriteLatencyNs) {
          ADD_FAILURE() << "a flush of frame " << later.frame << ", asked for "
                        << (killedNs - later.wallNs) / 1'000'000 << " ms before the kill, is not on the disk";
          break;
        }
      }
    }
    if (after.created > before.created) ++purchasesSeen;
    before = after;
  }
  ::munmap(shared, sizeof(Shared));
  ASSERT_FALSE(lossSeconds.empty());
  std::sort(lossSeconds.begin(), lossSeconds.end());
  auto at = [&](double q) { return lossSeconds[static_cast<size_t>(q * (lossSeconds.size() - 1))]; };
  std::printf("crash loop: %d kills, %d with a new machine stored; game seconds lost per kill: median %.2f, p90 %.2f, "
              "max %.2f\n",
              kills, purchasesSeen, at(0.5), at(0.9), lossSeconds.back());
  EXPECT_GT(purchasesSeen, 0) << "the runs never got as far as a purchase";
  // One flush interval (assets/Config/Saving.json: 3 s) for most kills; the rest is the write still on its
  // way when the kill came, which at this run's hundreds of times real time can be many game seconds
  // (checked above in wall time).
  EXPECT_LE(at(0.5), 3.0) << "half the kills lose at most one flush interval";
}

}  // namespace
