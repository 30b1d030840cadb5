// The game's own calls to the publisher SDK: sold-car analytics, the interstitial starters, the
// automatic countdown and the consent button.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/publisher_sdk.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/ads/ad_starters.h"
#include "game/ads/ga.h"
#include "game/items/item.h"
#include "game/items/items_collection.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace {

using Core::AnaliticEvents::AutoAdNotification;
using Core::AnaliticEvents::GA;
using Core::AnaliticEvents::GdrpButton;
using Core::AnaliticEvents::InterAddItemStarter;
using Core::AnaliticEvents::InterButtonStarter;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

// The local SDK, with the calls the game makes written down in order, and its interstitial delay
// under the test's control when set.
class RecordingSdk : public engine::LocalPublisherSdk {
 public:
  using LocalPublisherSdk::LocalPublisherSdk;
  // Each override writes its line first and then forwards, so the log keeps the game's call order
  // while the local SDK still behaves as usual.
  void GameStarted(int level) override {
    calls.push_back("started " + std::to_string(level));
    LocalPublisherSdk::GameStarted(level);
  }
  // The score is cut to a whole number in the log, so a score of 0.9 would read "finished true 0".
  void GameFinished(bool completed, float score) override {
    calls.push_back(std::string("finished ") + (completed ? "true " : "false ") + std::to_string(static_cast<int>(score)));
    LocalPublisherSdk::GameFinished(completed, score);
  }
  // The request is logged before the base decides whether to show anything, so a request held back
  // by the pacing still counts. The delay is cut to whole seconds, and " forced" is added only
  // when force is set.
  void ShowInterstitial(std::function<void()> onShown, float delaySeconds, bool force) override {
    calls.push_back("interstitial " + std::to_string(static_cast<int>(delaySeconds)) + (force ? " forced" : ""));
    LocalPublisherSdk::ShowInterstitial(std::move(onShown), delaySeconds, force);
  }
  void CheckInternetConnection() override {
    calls.push_back("internet");
    LocalPublisherSdk::CheckInternetConnection();
  }
  void ShowConsentDialog() override {
    calls.push_back("consent");
    LocalPublisherSdk::ShowConsentDialog();
  }
  // An unset delay means the base's own pacing answers. It has to be an optional because 0 is a
  // meaningful value here: an ad is due now.
  float InterstitialDelay() const override { return delay ? *delay : LocalPublisherSdk::InterstitialDelay(); }

  std::vector<std::string> calls;
  std::optional<float> delay;
};

// Shared ground for the tests below: a recording SDK installed as the global instance, and a car
// count the test drives by hand. The SDK, the event and the count are members, so they survive
// Restart while the world does not.
class AdsHooksTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    engine::Input::Instance().SetScreenSize(1080, 1920);
    engine::LocalAdSettings s;
    // The first ad is available at once and the next one 5 seconds later, so two requests in quick
    // succession show one ad.
    s.firstInterstitialAfter = 0;
    s.interstitialInterval = 5;
    sdk.SetAdSettings(s);
    engine::IPublisherSdk::SetInstance(&sdk);
    RegisterServices();
  }
  void TearDown() override {
    // The event system was built on the world, so it goes before the base tears the world down.
    // The SDK pointer is cleared last and stays valid through that teardown, because sdk is a
    // member of this fixture.
    events.reset();
    GameTest::TearDown();
    engine::IPublisherSdk::SetInstance(nullptr);
  }
  void RegisterServices() {
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
  }
  // The next start of the game: the scene and the registry go, the preference store stays.
  void Restart() {
    events.reset();
    // Reset first, so the old engine is gone before the new one is constructed. Assigning the new
    // one directly would have both alive for a moment.
    world.reset();
    world = std::make_unique<engine::Engine>();
    RegisterServices();
    // Cleared so that a test sees just the calls of the new start. The bucket, the delay and the
    // car count are left as they were.
    sdk.calls.clear();
  }
  template <class F>
  void Build(F&& f) {
    // Whatever f creates and wires is complete by the time EndBuild runs, so fields set after
    // AddComponent are in place.
    world->BeginBuild();
    f();
    world->EndBuild();
  }
  // A GA bound to a stand-in parking lot holding `cars`.
  GA* MakeGA() {
    GA* ga = nullptr;
    Build([&] {
      ga = world->CreateGameObject("GA")->AddComponent<GA>();
      // The lambda reads cars when it is called, not when it is bound, so GA gets the count of
      // that moment.
      ga->BindParking(carCountChanged, [this] { return cars; });
    });
    // One frame runs before the GA is handed back, so its opening calls are already in the log.
    Step();
    return ga;
  }
  void SetCars(int n) {
    // The count changes before the event is raised, so a listener that asks the lot agrees with
    // the number it was sent. Setting cars alone, without this method, imitates a lot restored
    // from a save.
    cars = n;
    carCountChanged.Raise(n);
  }
  // Gives -1 when nothing has been stored, which keeps that apart from a stored total of 0.
  int StoredTotal() { return store.GetInt(GA::TotalSoldCarsCountSaveKey, -1); }
  bool Logged(const std::string& line) const { return log.Contains(line); }

  RecordingSdk sdk;
  // It outlives the world in Restart, so a GA that kept its subscription past its own destruction
  // would be called through a dead object.
  engine::Event<int> carCountChanged;
  int cars = 0;
  std::unique_ptr<engine::EventSystem> events;
};

// --- GA ------------------------------------------------------------------------------------------------

TEST_F(AdsHooksTest, AFirstRunStartsLevelZeroAndTheFirstSaleClosesItAndOpensLevelOne) {
  GA* ga = MakeGA();
  EXPECT_EQ(sdk.calls, std::vector<std::string>{"started 0"});
  EXPECT_TRUE(Logged("Start PUSH EVENTS total sold cars count: 0"));
  EXPECT_EQ(store.GetInt(GA::TotalSoldCarsCountSaveKey, -1), -1) << "nothing stored before a sale";

  SetCars(1);  // a car delivered
  EXPECT_EQ(sdk.calls.size(), 1u) << "a car added never counts";
  // The fall from 1 to 0 is the sale: it finishes level 0 with a score of 0, raises the total to 1
  // and starts level 1, in that order.
  SetCars(0);  // and sold
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"started 0", "finished true 0", "started 1"}));
  EXPECT_EQ(ga->TotalSoldCarsCount(), 1);
  EXPECT_EQ(StoredTotal(), 1);
  EXPECT_TRUE(Logged("PUSH EVENTS total sold cars count: 1"));
}

TEST_F(AdsHooksTest, OnlyFallsOfTheCarCountAreSales) {
  struct Case {
    std::vector<int> counts;  // raised in order, starting from an empty lot
    int sold;
  };
  // Rises add nothing. In 1, 2, 1, 0 the falls from 2 to 1 and from 1 to 0 give two sales.
  const Case cases[] = {
      {{1, 2, 3}, 0},
      {{1, 2, 1, 0}, 2},
      {{1, 0, 1, 0}, 2},
      {{2, 2}, 1},  // the same count again: a car left as one arrived
  };
  for (const Case& c : cases) {
    Restart();
    // The total is carried over restarts, so without this the third case would begin from the
    // second's 2 and end at 4.
    store.DeleteAll();
    // The first case leaves 3 cars behind. A GA starting from 3 would take the next case's first
    // raise, 1, for a sale.
    cars = 0;
    GA* ga = MakeGA();
    for (int n : c.counts) SetCars(n);
    EXPECT_EQ(ga->TotalSoldCarsCount(), c.sold) << ::testing::PrintToString(c.counts);
  }
}

TEST_F(AdsHooksTest, AfterARestartWithParkedCarsTheFirstSaleCounts) {
  MakeGA();
  SetCars(1);
  SetCars(0);
  SetCars(1);
  SetCars(2);
  // Of the counts 1, 0, 1, 2 only the step from 1 to 0 is a sale, so one is stored while two cars
  // stay parked.
  ASSERT_EQ(StoredTotal(), 1);

  Restart();
  cars = 2;  // restored from the save: the lot raises nothing for them
  GA* ga = MakeGA();
  EXPECT_EQ(sdk.calls, std::vector<std::string>{"started 1"}) << "the stored total is the level";
  // GA has heard no event since the restart, so it can see this as a fall only if it took the
  // starting count of 2 from the lot.
  SetCars(1);
  EXPECT_EQ(ga->TotalSoldCarsCount(), 2);
  EXPECT_EQ(StoredTotal(), 2);
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"started 1", "finished true 0", "started 2"}));
}

TEST_F(AdsHooksTest, AGAWithoutAParkingLotStillOpensItsLevelAndStopsListeningWhenDestroyed) {
  store.SetInt(GA::TotalSoldCarsCountSaveKey, 4);
  GA* unbound = nullptr;
  Build([&] { unbound = world->CreateGameObject("GA")->AddComponent<GA>(); });
  Step();
  EXPECT_EQ(sdk.calls, std::vector<std::string>{"started 4"});

  GA* ga = MakeGA();
  world->Destroy(ga->gameObject());
  world->Destroy(unbound->gameObject());
  Step();
  // The lot already stood at 0, and a repeated count reads as a sale, so a GA still listening
  // could move the stored total off 4.
  SetCars(0);
  EXPECT_EQ(StoredTotal(), 4);
  EXPECT_EQ(carCountChanged.SubscriberCount(), 0u);
}

// --- Interstitial starters -----------------------------------------------------------------------------

struct ItemStarterCase {
  const char* name;
  const char* bucket;
  // Whether the starter looks at the bucket at all; when false, the bucket must make no
  // difference.
  bool check;
  int requests;  // for two items collected
};

class InterAddItemStarterTest : public AdsHooksTest, public ::testing::WithParamInterface<ItemStarterCase> {};

TEST_P(InterAddItemStarterTest, AsksOncePerItemUnlessTheBucketSwitchesItOff) {
  const ItemStarterCase& c = GetParam();
  sdk.SetBucket(c.bucket);
  ItemsCollection* collection = nullptr;
  InterAddItemStarter* starter = nullptr;
  std::vector<Item*> items;
  Build([&] {
    collection = world->CreateGameObject("Pile")->AddComponent<ItemsCollection>();
    collection->_size = 10;
    starter = collection->gameObject()->AddComponent<InterAddItemStarter>();
    starter->_itemsCollection = collection;
    starter->_enableCheckAbTestVersion = c.check;
    for (int i = 0; i < 2; ++i) items.push_back(world->CreateGameObject("Item")->AddComponent<Item>());
  });
  Step();
  for (Item* item : items) {
    // An item has to be registered before it is added. The frame after each add keeps the two
    // requests on separate frames.
    ASSERT_TRUE(collection->TryRegisterItem(item, true));
    collection->TryAddItem(item);
    Step();
  }
  int requests = 0;
  // The comparison adds 1 or 0. A forced request or one with a delay of a second or more has a
  // different text and is not counted, which the size check below then exposes.
  for (const std::string& call : sdk.calls) requests += call == "interstitial 0";
  EXPECT_EQ(requests, c.requests);
  EXPECT_EQ(sdk.calls.size(), static_cast<size_t>(c.requests)) << "delay 0, never forced";
  if (c.requests > 0) {
    EXPECT_EQ(sdk.interstitialsShown(), 1) << "the SDK's pacing holds back the second";
    // 200 frames are about 3.3 seconds, enough for the ad to run and its callback to log.
    Step(200);
    EXPECT_TRUE(Logged("InterShowed"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buckets, InterAddItemStarterTest,
    ::testing::Values(ItemStarterCase{"NoBucketCheckOn", "", true, 2}, ItemStarterCase{"Press30CheckOn", "NoPressButton30", true, 0},
                      ItemStarterCase{"Press45CheckOn", "NoPressButton45", true, 0},
                      ItemStarterCase{"OtherBucketCheckOn", "Adnotification", true, 2},
                      ItemStarterCase{"Press30CheckOff", "NoPressButton30", false, 2},
                      ItemStarterCase{"Press45CheckOff", "NoPressButton45", false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsHooksTest, AStarterAsksOnlyWhileEnabled) {
  ItemsCollection* collection = nullptr;
  InterAddItemStarter* starter = nullptr;
  Item* item = nullptr;
  Build([&] {
    collection = world->CreateGameObject("Pile")->AddComponent<ItemsCollection>();
    collection->_size = 10;
    starter = collection->gameObject()->AddComponent<InterAddItemStarter>();
    starter->_itemsCollection = collection;
    item = world->CreateGameObject("Item")->AddComponent<Item>();
  });
  // Switched off after the build, with its collection wired and no bucket set, so the disabled
  // state is what has to keep it silent.
  starter->SetEnabled(false);
  ASSERT_TRUE(collection->TryRegisterItem(item, true));
  collection->TryAddItem(item);
  EXPECT_TRUE(sdk.calls.empty());
}

TEST_F(AdsHooksTest, ButtonsCheckTheConnectionAndAskForAnAdOrOpenTheConsentDialog) {
  events = std::make_unique<engine::EventSystem>(*world);
  engine::Button* adButton = nullptr;
  engine::Button* consentButton = nullptr;
  Build([&] {
    engine::Canvas* canvas = engine::CreateCanvas(*world, "Ui");
    // The buttons sit 300 above and 300 below the centre and are 120 high, so they do not overlap.
    auto button = [&](const char* name, float y) {
      engine::GameObject* go = engine::CreateUIObject(*world, name, &canvas->gameObject()->transform());
      go->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {300, 120}, {0, y});
      go->AddComponent<engine::Image>();
      return go->AddComponent<engine::Button>();
    };
    adButton = button("AdButton", 300);
    consentButton = button("PrivacyButton", -300);
    adButton->gameObject()->AddComponent<InterButtonStarter>()->_button = adButton;
    consentButton->gameObject()->AddComponent<GdrpButton>()->_button = consentButton;
  });
  Step();
  // The click is raised directly, without a pointer. The connection check must come before the ad
  // request.
  adButton->onClick.Raise();
  EXPECT_EQ(sdk.calls, (std::vector<std::string>{"internet", "interstitial 0"}));
  EXPECT_TRUE(sdk.IsAdShowing());
  Step(200);
  EXPECT_TRUE(Logged("InterShowed"));
  consentButton->onClick.Raise();
  EXPECT_EQ(sdk.calls.back(), "consent");
  EXPECT_TRUE(sdk.IsConsentShowing());
}

// --- AutoAdNotification --------------------------------------------------------------------------------

class AutoAdTest : public AdsHooksTest {
 protected:
  void Make() {
    Build([&] {
      engine::Canvas* canvas = engine::CreateCanvas(*world, "Ui");
      engine::GameObject* go = engine::CreateUIObject(*world, "AutoAd", &canvas->gameObject()->transform());
      engine::GameObject* label = engine::CreateUIObject(*world, "AdTimerText", &go->transform());
      text = label->AddComponent<engine::Text>();
      // The label starts hidden, so if it is seen later the component has shown it.
      label->SetActive(false);
      notification = go->AddComponent<AutoAdNotification>();
      notification->_timerText = text;
    });
  }
  // The reference is tested first because the label is destroyed along with its parent when the
  // bucket does not match.
  bool Shown() const { return text && text->gameObject()->activeInHierarchy(); }

  engine::Ref<engine::Text> text;
  engine::Ref<AutoAdNotification> notification;
};

TEST_F(AutoAdTest, OutsideItsBucketThereIsNoCountdown) {
  sdk.SetBucket("NoPressButton30");
  sdk.delay = 0.f;
  Make();
  // 900 frames are 15 seconds with an ad due throughout, longer than a full countdown, so only the
  // bucket can explain the silence.
  Step(900);
  EXPECT_FALSE(notification) << "the component's object is gone";
  EXPECT_FALSE(text);
  EXPECT_TRUE(sdk.calls.empty());
}

TEST_F(AutoAdTest, CountsTenSecondsDownOnceAnAdIsDueThenAsksForOne) {
  sdk.SetBucket(AutoAdNotification::BucketName);
  sdk.delay = 2.f;
  Make();
  Step(60);
  EXPECT_FALSE(Shown()) << "hidden while the SDK says no ad is due";
  sdk.delay = 0.f;
  Step();
  ASSERT_TRUE(Shown());
  EXPECT_EQ(text->text, "Ad in 10");
  Step(89);  // 1.5 s counted: 8.5 reads 9 (halves away from zero)
  EXPECT_EQ(text->text, "Ad in 9");
  // 121 frames counted, about 2.02 s, leave 7.98, which reads 8.
  Step(31);
  EXPECT_EQ(text->text, "Ad in 8");
  EXPECT_TRUE(sdk.calls.empty());
  Step(478);  // 599 frames: just short of 10 s
  EXPECT_EQ(text->text, "Ad in 0");
  EXPECT_TRUE(sdk.calls.empty());
  // 601 frames in all. The one past 600 absorbs rounding in the summed frame times, and is why the
  // timer below may already hold one frame, about 0.017 s.
  Step(2);
  EXPECT_EQ(sdk.calls, std::vector<std::string>{"interstitial 0"});
  EXPECT_LT(notification->AdTimer(), 0.02f) << "counting again from 0";
  sdk.delay.reset();  // the SDK's own delay: the ad on screen, then its pacing
  Step();
  EXPECT_FALSE(Shown());
  Step(200);
  EXPECT_TRUE(Logged("Auto InterShowed"));
}

TEST_F(AutoAdTest, TheCountdownStartsOverWheneverTheDelayGoesAboveZero) {
  sdk.SetBucket(AutoAdNotification::BucketName);
  sdk.delay = 0.f;
  Make();
  // 360 frames are 6 seconds, which leaves 4 on the label.
  Step(360);
  ASSERT_EQ(text->text, "Ad in 4");
  sdk.delay = 0.5f;
  Step();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(notification->AdTimer(), 0.f);
  sdk.delay = 0.f;
  Step();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text->text, "Ad in 10");
  // With the frame above this makes 599, just short of ten seconds. Had the earlier 6 seconds been
  // kept, the request would have come long before.
  Step(598);
  EXPECT_TRUE(sdk.calls.empty()) << "ten full seconds from the restart";
  Step(2);
  EXPECT_EQ(sdk.calls.size(), 1u);
}

}  // namespace
