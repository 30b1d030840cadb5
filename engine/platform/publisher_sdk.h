#pragma once
// The publisher's SDK as the game sees it. Only the local implementation exists on desktop; a phone
// build would put the vendor's SDK behind the same interface.
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Engine;
class Button;
class Text;

class IPublisherSdk {
 public:
  virtual ~IPublisherSdk() = default;
  // Runs the connection check; what is shown when offline is the SDK's own business.
  virtual void CheckInternetConnection() = 0;
  virtual bool IsInternetAvailable() const = 0;
  virtual bool IsInABGroup(std::string_view bucketName) const = 0;
  virtual std::string GetABGroupName() const = 0;

  // Shows a rewarded video. onDone runs exactly once on the main thread: true when the video was watched
  // to its end, false when it was closed early or could not be shown (then at once, inside this call).
  virtual void ShowRewardedVideo(std::function<void(bool watched)> onDone) = 0;
  virtual bool IsRewardedVideoReady() const = 0;
  // Asks for an interstitial; the SDK's pacing decides whether one is shown. onShown runs once one has
  // been shown and closed; a declined request runs nothing. The request is considered delaySeconds
  // (real time) from now; force skips the pacing, never an ad already on screen.
  virtual void ShowInterstitial(std::function<void()> onShown = {}, float delaySeconds = 0, bool force = false) = 0;
  // Seconds until the pacing allows the next interstitial; 0 when one is due.
  virtual float InterstitialDelay() const = 0;

  // Analytics: a level (the game's own count) begins; the running one ends.
  virtual void GameStarted(int level) = 0;
  virtual void GameFinished(bool completed, float score) = 0;
  // Opens the SDK's consent (privacy) dialog.
  virtual void ShowConsentDialog() = 0;

  // The SDK of the running game; a local one with no bucket until the app sets another.
  static IPublisherSdk& Instance();
  static void SetInstance(IPublisherSdk* sdk);  // not owned; nullptr restores the default
};

// Timings of the local ad panel, in unscaled seconds (pausing game time does not stall an ad).
struct LocalAdSettings {
  float rewardedSeconds = 3;         // countdown until a rewarded video counts as watched
  float rewardedCooldown = 5;        // not ready for this long after a rewarded video ended
  float interstitialSeconds = 3;     // an interstitial closes itself after this long
  float interstitialInterval = 30;   // pacing: no interstitial within this long of the last ad's end
  float firstInterstitialAfter = 30;  // nor before the Engine's clock reads this much
  int sortOrder = 30000;             // the panel's canvas: above every game canvas
};

// Ads are shown as an on-screen panel on its own canvas, built on demand in the current Engine and
// kept (hidden, surviving scene loads) for the next ad: a dark full-screen image that swallows taps,
// a title, a countdown and a close button named kCloseButtonName. The countdown running out is a
// watched video; tapping the close button before is not. The same panel runs headless and in tests,
// driven by frames and taps. If the Engine ends while an ad shows, its callback is dropped uncalled.
// The close button is named after what is shown, so a player (or a bot) can tell an interstitial from a
// video. The consent dialog uses the same panel and stays until closed.
//
// With a call log open, every call the game makes (analytics, ad requests and their outcome, consent,
// the internet check) is appended to it as one JSON object per line, flushed at once:
//   {"time":31.5,"call":"ShowInterstitial","delay":0,"force":false,"result":"shown"}
// "time" is the Engine's unscaled clock (0 without one). Queries (readiness, delay, buckets) are not
// written: the game polls them every frame.
class LocalPublisherSdk : public IPublisherSdk {
 public:
  static constexpr const char* kPanelName = "AdPanel";
  static constexpr const char* kCloseButtonName = "AdCloseButton";  // of a rewarded video
  static constexpr const char* kInterstitialCloseButtonName = "InterstitialCloseButton";
  static constexpr const char* kConsentCloseButtonName = "ConsentCloseButton";

  explicit LocalPublisherSdk(std::string abBucket = "");
  ~LocalPublisherSdk() override;
  LocalPublisherSdk(const LocalPublisherSdk&) = delete;
  LocalPublisherSdk& operator=(const LocalPublisherSdk&) = delete;

  void CheckInternetConnection() override;
  bool IsInternetAvailable() const override { return online_; }
  bool IsInABGroup(std::string_view bucketName) const override { return !bucket_.empty() && bucket_ == bucketName; }
  std::string GetABGroupName() const override { return bucket_; }

  // Ready when an Engine runs, no ad is on screen and the cooldown since the last video has passed.
  void ShowRewardedVideo(std::function<void(bool watched)> onDone) override;
  bool IsRewardedVideoReady() const override;
  void ShowInterstitial(std::function<void()> onShown = {}, float delaySeconds = 0, bool force = false) override;
  // The full interval while an ad is on screen.
  float InterstitialDelay() const override;

  void GameStarted(int level) override;
  void GameFinished(bool completed, float score) override;
  // Shown unless an ad or the dialog is already on screen.
  void ShowConsentDialog() override;

  // Appends to path from now on (creating it); false with *error when it cannot be written. Closing
  // (or opening another) ends the current log.
  bool OpenCallLog(const std::string& path, std::string* error);
  void CloseCallLog();

  void SetBucket(std::string bucket) { bucket_ = std::move(bucket); }
  // Desktop builds are treated as online; tests flip this to see the offline notice.
  void SetOnline(bool online) { online_ = online; }
  int checksRun() const { return checks_; }

  void SetAdSettings(const LocalAdSettings& settings) { ads_ = settings; }
  const LocalAdSettings& adSettings() const { return ads_; }
  bool IsAdShowing() const { return show_.active && show_.kind != AdKind::Consent; }
  bool IsConsentShowing() const { return show_.active && show_.kind == AdKind::Consent; }
  bool IsInterstitialShowing() const { return show_.active && show_.kind == AdKind::Interstitial; }
  int rewardedVideosShown() const { return rewardedShown_; }
  int interstitialsShown() const { return interstitialsShown_; }
  int consentDialogsShown() const { return consentShown_; }
  int gameStartedCalls() const { return gameStarted_; }
  int gameFinishedCalls() const { return gameFinished_; }
  // The panel's root, or nullptr before the first ad (or once its Engine is gone).
  GameObject* adPanel() const { return panel_.get(); }

 private:
  enum class AdKind : uint8_t { Rewarded, Interstitial, Consent };
  struct Showing {
    bool active = false;
    uint64_t id = 0;
    AdKind kind = AdKind::Rewarded;
    double startedAt = 0;
    float seconds = 0;
    int shownCount = -1;  // the number on the countdown label
    std::function<void(bool)> onDone;
    std::function<void()> onShown;
    Engine* engine = nullptr;  // alive while active: its end clears active first
    RoutineHandle routine;
  };
  struct Pending {
    bool active = false;
    uint64_t id = 0;
    double dueAt = 0;
    bool force = false;
    std::function<void()> onShown;
    Engine* engine = nullptr;
    RoutineHandle routine;
  };
  // Lives in the frame of a countdown or delay routine; the frame is freed when the routine ends for
  // any reason, including the Engine stopping every routine as it goes.
  struct RoutineGuard {
    LocalPublisherSdk* sdk;
    uint64_t id;
    RoutineGuard(LocalPublisherSdk* s, uint64_t i) : sdk(s), id(i) {}
    RoutineGuard(RoutineGuard&& o) noexcept : sdk(std::exchange(o.sdk, nullptr)), id(o.id) {}
    RoutineGuard(const RoutineGuard&) = delete;
    ~RoutineGuard() {
      if (sdk) sdk->OnRoutineGone(id);
    }
  };

  static Routine RunCountdown(LocalPublisherSdk* self, RoutineGuard guard);
  static Routine RunDelay(LocalPublisherSdk* self, RoutineGuard guard);
  static double Now();

  bool TryInterstitial(std::function<void()> onShown, bool force);
  void Open(Engine& engine, AdKind kind, std::function<void(bool)> onDone, std::function<void()> onShown);
  void Finish(bool watched, bool fromRoutine);
  void OnRoutineGone(uint64_t id);
  void RefreshCountdown(double left);
  void BuildPanel(Engine& engine);
  void DestroyPanel();
  double InterstitialDueAt() const;
  // Appends one finished JSON object and a newline to the call log, if one is open.
  void WriteCall(const std::string& json);

  std::string bucket_;
  bool online_ = true;
  int checks_ = 0;

  LocalAdSettings ads_;
  Showing show_;
  Pending pending_;
  uint64_t nextId_ = 1;
  std::optional<double> lastRewardedEnd_;  // unscaled Engine time
  std::optional<double> lastAdEnd_;
  int rewardedShown_ = 0;
  int interstitialsShown_ = 0;
  int consentShown_ = 0;
  int gameStarted_ = 0;
  int gameFinished_ = 0;
  std::unique_ptr<std::ofstream> callLog_;

  Ref<GameObject> panel_;
  Ref<Text> title_;
  Ref<Text> countdown_;
  Ref<Button> close_;
  EventToken closeToken_;
  // The close button's handler holds this weakly, so a panel left in an Engine never calls a dead SDK.
  std::shared_ptr<LocalPublisherSdk*> self_;
};

}  // namespace engine
