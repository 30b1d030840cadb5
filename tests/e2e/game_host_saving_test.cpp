// How a running game's progress reaches the disk: every few game seconds without waiting for a clean
// exit, and, when the disk refuses it, the player is told and the run does not claim success.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "content/game_host.h"
#include "content/save_notice.h"
#include "engine/ui/graphic.h"
#include "game/persistence/money_service.h"
#include "run_binary.h"

namespace {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

MoneyService* Money() { return AllServices::Instance().Single<MoneyService>(); }

int StoredMoney(const std::string& dir) {
  std::string error;
  auto other = engine::PreferenceStore::OpenReadOnly(dir, &error);
  EXPECT_NE(other, nullptr) << error;
  return other ? other->GetInt("CountMoney", -1) : -1;
}

// The notice's text while it is shown; empty while hidden or never made.
std::string NoticeText(engine::Engine& e) {
  for (const auto& go : e.objects())
    if (go && go->name() == std::string(content::kSaveNoticeName) + "Text" && go->activeInHierarchy())
      if (auto* t = go->GetComponent<engine::Text>()) return t->text;
  return {};
}

class HostSaving : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg_.saveDir = dir_.str();
    std::string error;
    ASSERT_TRUE(host_.Start(cfg_, &error)) << error;
    host_.StepFrames(240);  // into the yard
    ASSERT_NE(Money(), nullptr);
  }
  void StepSeconds(double s) { host_.StepFrames(static_cast<int64_t>(s * 60)); }

  e2e::TempDir dir_{"host-saving"};
  content::HostConfig cfg_;
  content::GameHost host_;
};

TEST_F(HostSaving, ProgressReachesTheDiskWithinAFewGameSecondsWithoutAnExit) {
  for (int value : {4242, 77}) {
    Money()->CountMoney.SetValue(value);
    StepSeconds(4);
    ASSERT_TRUE(host_.prefs().WaitForWrites());
    EXPECT_EQ(StoredMoney(dir_.str()), value) << "another reader sees it while the game runs";
  }
}

TEST_F(HostSaving, AFailingDiskIsShownAtOnceKeptInMemoryRetriedAndMakesTheLastSaveFail) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.str() + "/prefs.db").c_str(), &holder), SQLITE_OK);
  auto hold = [&] { ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK); };
  auto release = [&] { sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr); };

  // The writer may be inside a periodic write of its own; the lock is taken once it is done.
  ASSERT_TRUE(host_.prefs().WaitForWrites());
  hold();
  Money()->CountMoney.SetValue(999);
  StepSeconds(4);
  host_.prefs().WaitForWrites();
  host_.StepFrame();
  EXPECT_NE(NoticeText(host_.engine()).find("NOT being saved"), std::string::npos) << NoticeText(host_.engine());
  EXPECT_FALSE(host_.saveError().empty());
  EXPECT_EQ(Money()->CountMoney.Value(), 999) << "still in memory";

  release();
  StepSeconds(4);
  host_.prefs().WaitForWrites();
  host_.StepFrame();
  EXPECT_EQ(NoticeText(host_.engine()), "") << "hidden once saving works again";
  EXPECT_TRUE(host_.saveError().empty());
  EXPECT_EQ(StoredMoney(dir_.str()), 999) << "the kept change was written by a retry";

  hold();
  Money()->CountMoney.SetValue(1000);
  host_.Shutdown();
  EXPECT_TRUE(host_.lastSaveFailed());
  release();
  sqlite3_close(holder);
  EXPECT_EQ(StoredMoney(dir_.str()), 999);
}

}  // namespace
