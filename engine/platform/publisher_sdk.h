#pragma once
// The publisher's SDK as the game sees it. Only the local implementation exists on desktop; a phone
// build would put the vendor's SDK behind the same interface.
#include <string>
#include <string_view>

namespace engine {

class IPublisherSdk {
 public:
  virtual ~IPublisherSdk() = default;
  // Runs the connection check; what is shown when offline is the SDK's own business.
  virtual void CheckInternetConnection() = 0;
  virtual bool IsInternetAvailable() const = 0;
  virtual bool IsInABGroup(std::string_view bucketName) const = 0;
  virtual std::string GetABGroupName() const = 0;

  // The SDK of the running game; a local one with no bucket until the app sets another.
  static IPublisherSdk& Instance();
  static void SetInstance(IPublisherSdk* sdk);  // not owned; nullptr restores the default
};

class LocalPublisherSdk : public IPublisherSdk {
 public:
  explicit LocalPublisherSdk(std::string abBucket = "") : bucket_(std::move(abBucket)) {}
  void CheckInternetConnection() override;
  bool IsInternetAvailable() const override { return online_; }
  bool IsInABGroup(std::string_view bucketName) const override { return !bucket_.empty() && bucket_ == bucketName; }
  std::string GetABGroupName() const override { return bucket_; }

  void SetBucket(std::string bucket) { bucket_ = std::move(bucket); }
  // Desktop builds are treated as online; tests flip this to see the offline notice.
  void SetOnline(bool online) { online_ = online; }
  int checksRun() const { return checks_; }

 private:
  std::string bucket_;
  bool online_ = true;
  int checks_ = 0;
};

}  // namespace engine
