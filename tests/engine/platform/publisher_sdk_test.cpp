/*
 * Checks the local publisher SDK without an engine: group membership by exact name, a log line
 * from the connection check only while offline, and the fallback instance used when none is set.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/publisher_sdk.h"

namespace {

TEST(PublisherSdk, LocalBucketMembershipIsByExactName) {
  engine::LocalPublisherSdk sdk("NoPressButton30");
  EXPECT_EQ(sdk.GetABGroupName(), "NoPressButton30");
  EXPECT_TRUE(sdk.IsInABGroup("NoPressButton30"));
  EXPECT_FALSE(sdk.IsInABGroup("NoPressButton45"));
  engine::LocalPublisherSdk none;
  EXPECT_FALSE(none.IsInABGroup("")) << "no bucket is in no group, not in the empty one";
}

TEST(PublisherSdk, InternetCheckTellsOnlyWhenOffline) {
  engine::MemoryLogSink log;
  engine::AddLogSink(&log);
  engine::LocalPublisherSdk sdk;
  sdk.CheckInternetConnection();
  EXPECT_TRUE(log.lines().empty());
  sdk.SetOnline(false);
  sdk.CheckInternetConnection();
  // The online check is counted as well, though it logged nothing.
  EXPECT_EQ(sdk.checksRun(), 2);
  EXPECT_TRUE(log.Contains("SDK: no internet connection"));
  engine::RemoveLogSink(&log);
}

TEST(PublisherSdk, InstanceFallsBackToALocalOne) {
  engine::LocalPublisherSdk mine("B");
  engine::IPublisherSdk::SetInstance(&mine);
  EXPECT_EQ(engine::IPublisherSdk::Instance().GetABGroupName(), "B");
  // mine is a local, so the pointer is cleared before it goes out of scope.
  engine::IPublisherSdk::SetInstance(nullptr);
  EXPECT_EQ(engine::IPublisherSdk::Instance().GetABGroupName(), "");
}

}  // namespace
