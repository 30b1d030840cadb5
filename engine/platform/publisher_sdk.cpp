/*
 * Shows ads and a consent dialog as a panel in the running Engine, paces the ads by the unscaled
 * clock and logs the requests as JSON lines. A request that passes its checks goes to Open, which
 * fills the panel and starts a countdown routine. The countdown, a tap on the close button or the
 * loss of the panel leads to Finish, which clears the state and then runs the callback. show_
 * holds what is on screen and pending_ one delayed interstitial; both take ids from one counter,
 * so a routine left from an earlier ad cannot touch a later one.
 */
#include "engine/platform/publisher_sdk.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
IPublisherSdk* g_sdk = nullptr;
// The routines' tolerance for "the time has come".
constexpr double kEps = 1e-6;

// A call-log line with its time (to the millisecond) and name first.
nlohmann::ordered_json Call(const char* name) {
  Engine* e = Engine::TryCurrent();
  const double t = e ? e->time().unscaledTime : 0;
  // The library's plain json sorts its keys, which would put "call" before "time"; the ordered
  // kind keeps the order of insertion.
  nlohmann::ordered_json j;
  j["time"] = std::round(t * 1000) / 1000;
  j["call"] = name;
  return j;
}

// Takes an int because AdKind is private to the class. The cases must follow that enum's order:
// Rewarded, Interstitial, Consent.
const char* KindName(int kind) {
  switch (kind) {
    case 0: return "rewarded";
    case 1: return "interstitial";
    default: return "consent";
  }
}
}  // namespace

IPublisherSdk& IPublisherSdk::Instance() {
  static LocalPublisherSdk fallback;
  return g_sdk ? *g_sdk : fallback;
}

void IPublisherSdk::SetInstance(IPublisherSdk* sdk) { g_sdk = sdk; }

LocalPublisherSdk::LocalPublisherSdk(std::string abBucket)
    : bucket_(std::move(abBucket)), self_(std::make_shared<LocalPublisherSdk*>(this)) {}

LocalPublisherSdk::~LocalPublisherSdk() {
  // Expires the weak pointer held by the close button's handler, so a tap from here on no longer
  // reaches this object.
  self_.reset();
  // An active ad or request means its Engine is alive (its end would have cleared them first).
  if (show_.active) {
    // Cleared before Stop: freeing the routine's frame runs its guard, which calls OnRoutineGone,
    // and that must find nothing left to do. The waiting callback is dropped uncalled.
    show_.active = false;
    show_.engine->routines().Stop(show_.routine);
  }
  if (pending_.active) {
    pending_.active = false;
    pending_.engine->routines().Stop(pending_.routine);
  }
  // Without a running Engine there is no panel left to remove, and at process exit the object registry
  // may already be gone: leave the handles alone then.
  if (Engine::TryCurrent()) DestroyPanel();
}

void LocalPublisherSdk::CheckInternetConnection() {
  ++checks_;
  auto j = Call("CheckInternetConnection");
  j["online"] = online_;
  WriteCall(j.dump());
  if (!online_) Log("SDK: no internet connection");
}

// --- Analytics and the call log ------------------------------------------------------------------------

void LocalPublisherSdk::GameStarted(int level) {
  ++gameStarted_;
  auto j = Call("GameStarted");
  j["level"] = level;
  WriteCall(j.dump());
}

void LocalPublisherSdk::GameFinished(bool completed, float score) {
  ++gameFinished_;
  auto j = Call("GameFinished");
  j["completed"] = completed;
  j["score"] = score;
  WriteCall(j.dump());
}

bool LocalPublisherSdk::OpenCallLog(const std::string& path, std::string* error) {
  // The old log is closed before the new path is tried, so after a failure no log is open.
  CloseCallLog();
  auto f = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!*f) {
    if (error) *error = "Cannot write the analytics file " + path;
    return false;
  }
  callLog_ = std::move(f);
  return true;
}

void LocalPublisherSdk::CloseCallLog() { callLog_.reset(); }

void LocalPublisherSdk::WriteCall(const std::string& json) {
  if (!callLog_) return;
  *callLog_ << json << '\n';
  callLog_->flush();  // a crash right after a call still leaves it on disk
}

// --- Clock and readiness -------------------------------------------------------------------------------

double LocalPublisherSdk::Now() {
  Engine* e = Engine::TryCurrent();
  return e ? e->time().unscaledTime : 0;
}

bool LocalPublisherSdk::IsRewardedVideoReady() const {
  if (!Engine::TryCurrent() || show_.active) return false;
  if (!lastRewardedEnd_) return true;
  const double now = Now();
  // A clock behind the last end belongs to a newer Engine: that video ended in an earlier game.
  if (now < *lastRewardedEnd_) return true;
  // With a cooldown of 5, a video that ended at 40 makes the next one ready at 45.
  return now + kEps >= *lastRewardedEnd_ + ads_.rewardedCooldown;
}

double LocalPublisherSdk::InterstitialDueAt() const {
  const double now = Now();
  // Before the first ad, or when the clock is behind the last end (a newer Engine), the first-ad
  // threshold applies: 30 by default. Rewarded videos count as ads too, so one that ended at 50
  // puts the next interstitial at 80.
  if (!lastAdEnd_ || now < *lastAdEnd_) return ads_.firstInterstitialAfter;
  return *lastAdEnd_ + ads_.interstitialInterval;
}

float LocalPublisherSdk::InterstitialDelay() const {
  if (show_.active) return ads_.interstitialInterval;
  const double left = InterstitialDueAt() - Now();
  return left > kEps ? static_cast<float>(left) : 0.f;
}

// --- Requests ------------------------------------------------------------------------------------------

void LocalPublisherSdk::ShowRewardedVideo(std::function<void(bool watched)> onDone) {
  auto j = Call("ShowRewardedVideo");
  if (!IsRewardedVideoReady()) {
    j["result"] = "not ready";
    WriteCall(j.dump());
    Log("SDK: rewarded video not ready");
    if (onDone) onDone(false);
    return;
  }
  j["result"] = "shown";
  WriteCall(j.dump());
  ++rewardedShown_;
  // The readiness check passed, so there is a current Engine and the pointer is not null.
  Open(*Engine::TryCurrent(), AdKind::Rewarded, std::move(onDone), nullptr);
}

void LocalPublisherSdk::ShowInterstitial(std::function<void()> onShown, float delaySeconds, bool force) {
  auto j = Call("ShowInterstitial");
  j["delay"] = delaySeconds;
  j["force"] = force;
  Engine* e = Engine::TryCurrent();
  if (!e) {
    j["result"] = "declined";
    WriteCall(j.dump());
    return;
  }
  if (delaySeconds <= 0) {
    j["result"] = TryInterstitial(std::move(onShown), force) ? "shown" : "declined";
    WriteCall(j.dump());
    return;
  }
  j["result"] = pending_.active ? "declined" : "waiting";
  WriteCall(j.dump());
  if (pending_.active) return;  // one waiting request at a time
  // Pacing is judged when the delay ends, not now: a request made at 100 with a delay of 2 is
  // weighed at 102 and can still be declined then.
  pending_.active = true;
  pending_.id = nextId_++;
  pending_.dueAt = Now() + delaySeconds;
  pending_.force = force;
  pending_.onShown = std::move(onShown);
  pending_.engine = e;
  // The guard takes the new id into the routine's frame. If the Engine ends during the wait,
  // freeing the frame clears this request.
  pending_.routine = e->routines().StartNextFrame(RunDelay(this, RoutineGuard(this, pending_.id)));
}

// force skips the pacing only; a missing Engine, or an ad or consent dialog on screen, still
// declines. A declined onShown is destroyed uncalled.
bool LocalPublisherSdk::TryInterstitial(std::function<void()> onShown, bool force) {
  Engine* e = Engine::TryCurrent();
  if (!e || show_.active) return false;
  if (!force && InterstitialDelay() > 0) return false;
  ++interstitialsShown_;
  Open(*e, AdKind::Interstitial, nullptr, std::move(onShown));
  return true;
}

void LocalPublisherSdk::ShowConsentDialog() {
  auto j = Call("ShowConsentDialog");
  Engine* e = Engine::TryCurrent();
  const bool shown = e && !show_.active;
  j["result"] = shown ? "shown" : "declined";
  WriteCall(j.dump());
  if (!shown) return;
  ++consentShown_;
  Open(*e, AdKind::Consent, nullptr, nullptr);
}

// Waits frame by frame for the due time, then gives the request a single try. A request that was
// cleared or replaced meanwhile no longer matches the id, and the routine just ends.
Routine LocalPublisherSdk::RunDelay(LocalPublisherSdk* self, RoutineGuard guard) {
  const uint64_t id = guard.id;
  while (self->pending_.active && self->pending_.id == id && Now() + kEps < self->pending_.dueAt)
    co_await NextFrame{};
  if (!self->pending_.active || self->pending_.id != id) co_return;
  Pending& p = self->pending_;
  // Released before the try, so a new delayed request can be queued at once and the guard finds
  // nothing to clear when this frame goes.
  p.active = false;
  p.routine = {};
  std::function<void()> onShown = std::move(p.onShown);
  p.onShown = nullptr;
  // The request itself was logged as "waiting", so its real outcome gets a line of its own.
  auto j = Call("InterstitialDue");
  j["result"] = self->TryInterstitial(std::move(onShown), p.force) ? "shown" : "declined";
  self->WriteCall(j.dump());
}

// --- The panel on screen -------------------------------------------------------------------------------

void LocalPublisherSdk::Open(Engine& engine, AdKind kind, std::function<void(bool)> onDone,
                             std::function<void()> onShown) {
  // Comes before show_ is filled, because the lines below write to title_, close_ and countdown_,
  // which may be empty until then.
  BuildPanel(engine);
  show_.active = true;
  show_.id = nextId_++;
  show_.kind = kind;
  show_.startedAt = Now();
  // Consent gets the interstitial's seconds too, but they have no effect: RunCountdown never
  // reaches the time check for it.
  show_.seconds = kind == AdKind::Rewarded ? ads_.rewardedSeconds : ads_.interstitialSeconds;
  // No countdown number is -1, so the first RefreshCountdown writes the label even if the last ad
  // left the same number there.
  show_.shownCount = -1;
  show_.onDone = std::move(onDone);
  show_.onShown = std::move(onShown);
  show_.engine = &engine;
  switch (kind) {
    case AdKind::Rewarded:
      title_->text = "Rewarded video";
      close_->gameObject()->SetName(kCloseButtonName);
      break;
    case AdKind::Interstitial:
      title_->text = "Advertisement";
      close_->gameObject()->SetName(kInterstitialCloseButtonName);
      break;
    case AdKind::Consent:
      title_->text = "Privacy";
      close_->gameObject()->SetName(kConsentCloseButtonName);
      countdown_->text = "This game collects no personal data";
      break;
  }
  if (kind != AdKind::Consent) RefreshCountdown(show_.seconds);
  panel_->SetActive(true);
  show_.routine = engine.routines().StartNextFrame(RunCountdown(this, RoutineGuard(this, show_.id)));
}

Routine LocalPublisherSdk::RunCountdown(LocalPublisherSdk* self, RoutineGuard guard) {
  const uint64_t id = guard.id;
  for (;;) {
    Showing& s = self->show_;
    // Checked anew after each frame: a tap may have closed this ad, and a new one may already
    // occupy show_.
    if (!s.active || s.id != id) co_return;
    // Someone else destroyed the panel: the video cannot have been watched.
    if (!self->panel_) {
      self->Finish(false, true);
      co_return;
    }
    // The dialog has no countdown: it stays until it is closed.
    if (s.kind == AdKind::Consent) {
      co_await NextFrame{};
      continue;
    }
    const double left = s.startedAt + s.seconds - Now();
    if (left <= kEps) {
      self->Finish(true, true);
      co_return;
    }
    self->RefreshCountdown(left);
    co_await NextFrame{};
  }
}

void LocalPublisherSdk::RefreshCountdown(double left) {
  // Rounds up, so 2.4 seconds left reads 3 and the label stays at 1 through the last second. The
  // tolerance keeps 2.0000001 at 2 instead of jumping to 3.
  const int n = std::max(0, static_cast<int>(std::ceil(left - kEps)));
  // The text is touched only when the whole number changes, not on every frame.
  if (n == show_.shownCount) return;
  show_.shownCount = n;
  if (Text* t = countdown_.get())
    t->text = (show_.kind == AdKind::Rewarded ? "Reward in " : "Closes in ") + std::to_string(n);
}

// The one way an ad ends with its callback run. watched is true only when the countdown ran out; a
// tap and a lost panel pass false. The active check makes a second call do nothing.
void LocalPublisherSdk::Finish(bool watched, bool fromRoutine) {
  if (!show_.active) return;
  // State first, callback last: the callback may ask for the next ad at once.
  show_.active = false;
  const AdKind kind = show_.kind;
  std::function<void(bool)> onDone = std::move(show_.onDone);
  std::function<void()> onShown = std::move(show_.onShown);
  show_.onDone = nullptr;
  show_.onShown = nullptr;
  RoutineHandle routine = std::exchange(show_.routine, {});
  const double now = Now();
  // The consent dialog is no ad: it leaves the pacing and the video cooldown alone.
  if (kind != AdKind::Consent) lastAdEnd_ = now;
  if (kind == AdKind::Rewarded) lastRewardedEnd_ = now;
  {
    auto j = Call(kind == AdKind::Consent ? "ConsentClosed" : "AdClosed");
    if (kind != AdKind::Consent) {
      j["kind"] = KindName(static_cast<int>(kind));
      j["watched"] = watched;
    }
    WriteCall(j.dump());
  }
  if (GameObject* p = panel_.get()) p->SetActive(false);
  // A countdown that called in returns by itself right afterwards; only a tap leaves a waiting
  // routine to stop. This has to precede the callback, which may open the next ad and overwrite
  // show_.
  if (!fromRoutine) show_.engine->routines().Stop(routine);
  if (kind == AdKind::Rewarded) {
    if (onDone) onDone(watched);
  } else if (onShown) {
    onShown();
  }
}

// Runs whenever a routine's frame is freed, after a normal end too. The id protects a successor:
// if ad 7's callback has opened ad 8, the guard of 7 arrives with show_.id at 8 and changes
// nothing.
void LocalPublisherSdk::OnRoutineGone(uint64_t id) {
  // Only a routine that did not finish its ad gets here with its ad still active: its Engine is ending.
  // The callbacks go uncalled; the panel went with the Engine's objects.
  if (show_.active && show_.id == id) {
    show_.active = false;
    show_.routine = {};
    // The callbacks die with these locals, when show_ is already inactive, so a captured object
    // whose destructor calls back in finds no ad running.
    std::function<void(bool)> onDone = std::move(show_.onDone);
    std::function<void()> onShown = std::move(show_.onShown);
    show_.onDone = nullptr;
    show_.onShown = nullptr;
  }
  if (pending_.active && pending_.id == id) {
    pending_.active = false;
    pending_.routine = {};
    std::function<void()> onShown = std::move(pending_.onShown);
    pending_.onShown = nullptr;
  }
}

void LocalPublisherSdk::BuildPanel(Engine& engine) {
  GameObject* existing = panel_.get();
  // Reused only if it belongs to this Engine and its labels and button are still alive; otherwise
  // the remains are removed and all of it is built again.
  if (existing && existing->engine() == &engine && title_ && countdown_ && close_) return;
  DestroyPanel();

  Canvas* canvas = CreateCanvas(engine, kPanelName, ads_.sortOrder);
  GameObject* root = canvas->gameObject();
  engine.DontDestroyOnLoad(root);

  GameObject* bg = CreateUIObject(engine, "AdBackground", &root->transform());
  bg->GetComponent<RectTransform>()->StretchToParent();
  bg->AddComponent<Image>()->color = {0.04f, 0.04f, 0.06f, 0.94f};  // raycast target: eats every tap

  auto label = [&engine](const char* name, Transform* parent, float size) {
    GameObject* go = CreateUIObject(engine, name, parent);
    Text* t = go->AddComponent<Text>();
    t->color = {1, 1, 1, 1};
    t->fontSize = size;
    return t;
  };
  Text* title = label("AdTitle", &root->transform(), 84);
  title->bold = true;
  title->GetComponent<RectTransform>()->PlaceAt(Anchors::Center, {960, 140}, {0, 180});
  Text* countdown = label("AdCountdown", &root->transform(), 60);
  countdown->GetComponent<RectTransform>()->PlaceAt(Anchors::Center, {960, 110}, {0, 20});

  GameObject* closeGo = CreateUIObject(engine, kCloseButtonName, &root->transform());
  closeGo->GetComponent<RectTransform>()->PlaceAt(Anchors::TopRight, {150, 150}, {-48, -48});
  closeGo->AddComponent<Image>()->color = {0.86f, 0.86f, 0.88f, 1};
  Button* close = closeGo->AddComponent<Button>();
  Text* cross = label("AdCloseLabel", &closeGo->transform(), 72);
  cross->text = "X";
  cross->color = {0.1f, 0.1f, 0.12f, 1};
  cross->GetComponent<RectTransform>()->StretchToParent();

  std::weak_ptr<LocalPublisherSdk*> weak = self_;
  closeToken_ = close->onClick.Subscribe([weak] {
    if (auto self = weak.lock()) (*self)->Finish(false, false);
  });

  // Stays hidden until Open has set the texts and the button's name.
  root->SetActive(false);
  panel_ = root;
  title_ = title;
  countdown_ = countdown;
  close_ = close;
}

// Tests each handle for itself, since the button or the whole panel may already be gone, and
// empties them all so that BuildPanel starts anew.
void LocalPublisherSdk::DestroyPanel() {
  if (Button* b = close_.get()) b->onClick.Unsubscribe(closeToken_);
  if (GameObject* p = panel_.get()) p->engine()->Destroy(p);
  panel_.Reset();
  title_.Reset();
  countdown_.Reset();
  close_.Reset();
  closeToken_ = {};
}

}  // namespace engine
