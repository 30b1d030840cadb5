// The awards roll: its strip of cards, where a roll may stop, taking a prize for a video, the offer's
// cooldown and bucket, and the shipped tuning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/awards_content.h"
#include "engine/core/random.h"
#include "engine/data/data_assets.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/awards/awards_roll.h"
#include "game/awards/awards_roll_activator.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"
#include "game/ui/popup.h"

namespace {

namespace fs = std::filesystem;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using AwardsRoll::AwardPrize;
using AwardsRoll::AwardPrizeData;
using AwardsRoll::AwardsRollActivator;
using IdleByTovrin::GameLogic::SaveableVariable;
using IdleByTovrin::GameLogic::UI::PrizeType;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
using Internal::Utils::Popup;
using Roll = AwardsRoll::AwardsRoll;

// The same key registers the prefab in SetUp and names the card template in MakeRoll, so the two
// must match.
constexpr const char* kCard = "Test/AwardCard";

// Kinds repeat every four entries while amounts run 100, 200, 300 and so on. No two amounts are
// equal, so a card can be recognised by its count after the shuffle.
std::vector<AwardPrizeData> Prizes(int n) {
  std::vector<AwardPrizeData> out;
  for (int i = 0; i < n; ++i) out.push_back({static_cast<PrizeType>(i % 4), 100 * (i + 1)});
  return out;
}

class AwardsWorld : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    // Registered before the money service, which is constructed with a pointer to it.
    auto* saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
    sdk = std::make_unique<engine::LocalPublisherSdk>();
    engine::IPublisherSdk::SetInstance(sdk.get());
    world->RegisterPrefab(kCard, [](engine::Engine& e) {
      engine::GameObject* go = engine::CreateUIObject(e, "Card");
      auto* prize = go->AddComponent<AwardPrize>();
      prize->_bgImage = go->AddComponent<engine::Image>();
      prize->_countText = engine::CreateUIObject(e, "Count", &go->transform())->AddComponent<engine::Text>();
      prize->_iconImage = engine::CreateUIObject(e, "Icon", &go->transform())->AddComponent<engine::Image>();
      prize->_defaultBgSprite = "card";
      prize->_selectedBgSprite = "card_lit";
      // One sprite per kind, in the order money, detail, spoiler, wheel. The card test below
      // checks that each kind picks its own.
      prize->_iconSprites = {"money", "detail", "spoiler", "wheel"};
      return go;
    });
  }
  void TearDown() override {
    // The global pointer is cleared before the SDK is freed, so nothing can reach a dead object
    // during the base teardown.
    engine::IPublisherSdk::SetInstance(nullptr);
    sdk.reset();
    GameTest::TearDown();
  }

  // A window with a strip, a take and a close button, and the roll over it.
  Roll* MakeRoll(std::vector<AwardPrizeData> prizes, int rollStart = 0, float duration = 0.5f) {
    // Builds a fresh window and points strip, take, close and popup at it, so after a second call
    // the helpers refer to the newest window. The body holds the strip and both buttons, while the
    // popup and the roll share the root.
    world->BeginBuild();
    engine::GameObject* root = engine::CreateUIObject(*world, "RollWindow");
    engine::GameObject* body = engine::CreateUIObject(*world, "Body", &root->transform());
    strip = engine::CreateUIObject(*world, "Strip", &body->transform())->GetComponent<engine::RectTransform>();
    take = engine::CreateUIObject(*world, "Take", &body->transform())->AddComponent<engine::Button>();
    close = engine::CreateUIObject(*world, "Close", &body->transform())->AddComponent<engine::Button>();
    popup = root->AddComponent<Popup>();
    popup->_body = body;
    popup->_closePopupButton = close;
    auto* roll = root->AddComponent<Roll>();
    roll->_popup = popup;
    roll->_content = &strip->transform();
    roll->_awardPrizeTemplate = kCard;
    roll->_rollStart = rollStart;
    // A slot of 200 and an offset of 20 put neighbouring cards 220 apart, the step the position
    // checks use.
    roll->_slotSize = 200;
    roll->_offset = 20;
    // A straight curve makes the strip's travel proportional to time.
    roll->_rollCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    roll->_rollDuration = duration;
    // The popup and the roll share this button: the roll hides and shows it, and a click on it
    // closes the popup.
    roll->_closeButton = close;
    roll->_takeButton = take;
    roll->_prizeVariants = std::move(prizes);
    world->EndBuild();
    return roll;
  }
  // Steps until the strip has landed and the take button is up.
  bool Land(Roll* roll, int maxFrames = 600) {
    // The take button turning active is the sign of landing, so the roll must have hidden it
    // first, which opening the popup does. After maxFrames the loop gives up and the result is
    // false unless a card is lit.
    for (int i = 0; i < maxFrames && !take->gameObject()->activeSelf(); ++i) Step();
    return roll->CurrentPrize() && roll->CurrentPrize()->IsSelect();
  }
  // Gives the card's place on the shuffled strip, or -1 when it is not there, as for a null card
  // on a filled strip.
  int IndexOf(Roll* roll, const AwardPrize* card) {
    const auto& all = roll->AllPrizes();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].get() == card) return static_cast<int>(i);
    return -1;
  }
  bool WatchVideo() {
    // Waits at most 600 frames, 10 seconds. With no ad on screen it returns true at once, so a
    // caller that needs a video must check that one is showing first.
    for (int i = 0; i < 600 && sdk->IsAdShowing(); ++i) Step();
    return !sdk->IsAdShowing();
  }
  void CloseVideoEarly() {
    engine::GameObject* panel = sdk->adPanel();
    // A failed assertion here leaves only this helper, not the test that called it, so callers
    // check the ad's state for themselves.
    ASSERT_NE(panel, nullptr);
    std::vector<engine::Button*> buttons;
    panel->GetComponentsInChildren(buttons, true);
    for (engine::Button* b : buttons)
      if (b->gameObject()->name() == engine::LocalPublisherSdk::kCloseButtonName) b->onClick.Raise();
  }

  MoneyService* money = nullptr;
  std::unique_ptr<engine::LocalPublisherSdk> sdk;
  // These point into the window made last and are owned by the world. They must not be used once
  // that window is destroyed.
  engine::RectTransform* strip = nullptr;
  engine::Button* take = nullptr;
  engine::Button* close = nullptr;
  Popup* popup = nullptr;
};

// --- The strip -----------------------------------------------------------------------------------------

class StripOfCards : public AwardsWorld, public ::testing::WithParamInterface<int> {};

TEST_P(StripOfCards, HoldsEveryVariantOnExactlyOneCardInAFixedPlace) {
  const int n = GetParam();
  // A fixed seed for each size keeps the shuffle the same on every run.
  engine::Random::InitState(static_cast<uint64_t>(n) * 7919);
  Roll* roll = MakeRoll(Prizes(n));
  ASSERT_EQ(roll->AllPrizes().size(), static_cast<size_t>(n));
  // Multisets ignore the shuffled order but keep repeats, so a variant dealt twice or left out
  // makes the two differ.
  std::multiset<std::pair<int, int>> want, got;
  for (const AwardPrizeData& d : Prizes(n)) want.insert({static_cast<int>(d.Type), d.Count});
  for (size_t i = 0; i < roll->AllPrizes().size(); ++i) {
    AwardPrize* card = roll->AllPrizes()[i].get();
    ASSERT_NE(card, nullptr);
    got.insert({static_cast<int>(card->Type()), card->Count()});
    // With a step of 220, card 3 stands at 660.
    EXPECT_FLOAT_EQ(card->GetComponent<engine::RectTransform>()->anchoredPosition.x, 220.f * static_cast<float>(i));
    EXPECT_EQ(card->transform().parent(), &strip->transform());
  }
  EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Awards, StripOfCards, ::testing::Values(4, 7, 10, 16));

TEST_F(AwardsWorld, CardsAreShuffledAcrossSeeds) {
  std::set<std::vector<int>> orders;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    engine::Random::InitState(seed);
    Roll* roll = MakeRoll(Prizes(8));
    std::vector<int> order;
    for (const auto& c : roll->AllPrizes()) order.push_back(c->Count());
    orders.insert(order);
    // The old window is destroyed and a frame run before the next seed, so windows do not pile up
    // in the world.
    world->Destroy(roll->gameObject());
    Step();
  }
  // Five different orders out of eight are enough, so a chance repeat between seeds does not fail
  // the test.
  EXPECT_GT(orders.size(), 4u);
}

TEST_F(AwardsWorld, ACardShowsItsAmountAbbreviatedAndTheIconOfItsKind) {
  Roll* roll = MakeRoll({{PrizeType::SPOILER, 1500}, {PrizeType::WHEEL, 2}, {PrizeType::MONEY, 999}, {PrizeType::DETAIL, 1000}});
  std::map<int, std::pair<std::string, std::string>> seen;  // count -> (text, icon)
  // The strip is shuffled, so cards are looked up by count rather than by place. 999 and 1000
  // stand on either side of the point where amounts are shortened.
  for (const auto& c : roll->AllPrizes())
    seen[c->Count()] = {c->_countText->text, c->_iconImage->sprite};
  EXPECT_EQ(seen[1500], std::make_pair(std::string("+1.5k"), std::string("spoiler")));
  EXPECT_EQ(seen[2], std::make_pair(std::string("+2"), std::string("wheel")));
  EXPECT_EQ(seen[999], std::make_pair(std::string("+999"), std::string("money")));
  EXPECT_EQ(seen[1000], std::make_pair(std::string("+1.0k"), std::string("detail")));
}

// --- Where a roll stops ------------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  int cards, rollStart;
  // Both ends are included, and last is cards minus 4, so ten cards give 6.
  int first, last;  // the cards a roll may stop on
};

class RollRange : public AwardsWorld, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RollRange, StopsOnlyFromRollStartToTheFourthFromTheEnd) {
  const RangeCase& c = GetParam();
  engine::Random::InitState(42);
  Roll* roll = MakeRoll(Prizes(c.cards), c.rollStart);
  popup->OpenPopup();
  std::set<int> stops;
  for (int i = 0; i < 400; ++i) {
    // The stop is chosen as soon as a roll starts, so it can be read without running a frame, and
    // 400 rolls stay quick.
    roll->StartRoll();
    stops.insert(IndexOf(roll, roll->CurrentPrize()));
  }
  // The set is sorted, so its ends are the lowest and highest stops seen. With those right, the
  // size check below proves there are no gaps between them.
  EXPECT_EQ(*stops.begin(), c.first);
  EXPECT_EQ(*stops.rbegin(), c.last);
  EXPECT_EQ(stops.size(), static_cast<size_t>(c.last - c.first + 1)) << "every card in the range is reachable";
}

// Four cards from 0 and eight from 4 are the tightest lists that still roll: start and last stop
// coincide, leaving one possible card.
INSTANTIATE_TEST_SUITE_P(Awards, RollRange,
                         ::testing::Values(RangeCase{"TenFromZero", 10, 0, 0, 6}, RangeCase{"TenFromThree", 10, 3, 3, 6},
                                           RangeCase{"FourFromZero", 4, 0, 0, 0}, RangeCase{"EightFromFour", 8, 4, 4, 4}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AwardsWorld, TheStripSlidesTheChosenCardOntoItsOriginAndLightsIt) {
  engine::Random::InitState(5);
  // Starting at 2 of ten cards puts the stop between 2 and 6, so the strip has at least 440 to
  // travel and a midway position can be told from both ends.
  Roll* roll = MakeRoll(Prizes(10), 2, 0.5f);
  popup->OpenPopup();
  const int k = IndexOf(roll, roll->CurrentPrize());
  EXPECT_FALSE(take->gameObject()->activeSelf()) << "buttons hidden while rolling";
  EXPECT_FALSE(close->gameObject()->activeSelf());
  Step(30);
  EXPECT_FLOAT_EQ(strip->anchoredPosition.x, 0.f) << "the slide waits a second";
  // 70 frames are about 1.17 s: one second of waiting and roughly a third of the 0.5 s slide.
  Step(40);
  const float mid = strip->anchoredPosition.x;
  EXPECT_LT(mid, 0.f);
  EXPECT_GT(mid, -220.f * static_cast<float>(k));
  ASSERT_TRUE(Land(roll));
  // The strip moves left by the card's own offset. For card 4 that is 880, which brings it to the
  // origin.
  EXPECT_FLOAT_EQ(strip->anchoredPosition.x, -220.f * static_cast<float>(k));
  for (int i = 0; i < 10; ++i) {
    AwardPrize* card = roll->AllPrizes()[static_cast<size_t>(i)].get();
    EXPECT_EQ(card->IsSelect(), i == k);
    EXPECT_EQ(card->_bgImage->sprite, i == k ? "card_lit" : "");
  }
  EXPECT_FALSE(close->gameObject()->activeSelf()) << "the close button comes 1.5 s later";
  // 95 frames are about 1.58 s, just past the 1.5 s wait.
  Step(95);
  EXPECT_TRUE(close->gameObject()->activeSelf());
  // The scales below are compared exactly, so both buttons must have finished growing by now.
  Step(40);
  EXPECT_EQ(close->transform().localScale(), engine::Vector3(1, 1, 1));
  EXPECT_EQ(take->transform().localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(AwardsWorld, AListTooShortForItsRollStartDoesNotRollAndLeavesTheWindowClosable) {
  // Five cards allow stops up to index 1, which lies below the start of 2, so there is nothing to
  // choose from. Starting at 2 takes 2 + 4 = 6 cards.
  Roll* roll = MakeRoll(Prizes(5), 2);
  popup->OpenPopup();
  // Two seconds cover the one-second wait and the 0.5 s slide, so a roll that had started would
  // have landed.
  Step(120);
  EXPECT_EQ(roll->CurrentPrize(), nullptr);
  EXPECT_FALSE(take->gameObject()->activeSelf());
  EXPECT_TRUE(close->gameObject()->activeSelf());
  EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.find("at least 6 are needed") != std::string::npos; }));
  close->onClick.Raise();
  Step(5);
  EXPECT_FALSE(popup->IsOpen());
}

// --- Taking a prize ---------------------------------------------------------------------------------------

struct CollectCase {
  const char* name;
  PrizeType type;
  int money, details, wheels, spoilers;  // the counters after collecting 7
};

class CollectPrize : public AwardsWorld, public ::testing::WithParamInterface<CollectCase> {};

TEST_P(CollectPrize, RaisesTheCounterOfItsKindOnly) {
  const CollectCase& c = GetParam();
  // Four equal prizes make the shuffle irrelevant: whichever card comes first has the kind and
  // amount under test.
  Roll* roll = MakeRoll({{c.type, 7}, {c.type, 7}, {c.type, 7}, {c.type, 7}});
  roll->AllPrizes().front()->Collect();
  EXPECT_EQ(money->CountMoney.Value(), c.money);
  EXPECT_EQ(money->CountDetails.Value(), c.details);
  EXPECT_EQ(money->CountWheels.Value(), c.wheels);
  EXPECT_EQ(money->CountSpoilers.Value(), c.spoilers);
}

INSTANTIATE_TEST_SUITE_P(Awards, CollectPrize,
                         ::testing::Values(CollectCase{"Money", PrizeType::MONEY, 7, 0, 0, 0},
                                           CollectCase{"Detail", PrizeType::DETAIL, 0, 7, 0, 0},
                                           CollectCase{"Spoiler", PrizeType::SPOILER, 0, 0, 0, 7},
                                           CollectCase{"Wheel", PrizeType::WHEEL, 0, 0, 7, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(AwardsWorld, AWatchedVideoPaysTheLandedCardAndRollsAgain) {
  engine::Random::InitState(9);
  Roll* roll = MakeRoll(Prizes(8), 0, 0.2f);
  popup->OpenPopup();
  ASSERT_TRUE(Land(roll));
  // Kept now, because the roll that follows the video chooses a new current card.
  AwardPrize* landed = roll->CurrentPrize();
  const engine::ReactiveProperty<int>& counter = money->Counter(IdleByTovrin::GameLogic::UI::ResTypeOf(landed->Type()));
  take->onClick.Raise();
  EXPECT_TRUE(sdk->IsAdShowing());
  // The click alone pays nothing; the amount arrives once the video has been watched.
  EXPECT_EQ(counter.Value(), 0);
  ASSERT_TRUE(WatchVideo());
  EXPECT_EQ(counter.Value(), landed->Count());
  EXPECT_FALSE(take->gameObject()->activeSelf()) << "a new roll hides the buttons";
  // A card is lit on landing, not when it is chosen, so this holds even if the new roll picks the
  // same card.
  EXPECT_FALSE(landed->IsSelect());
  EXPECT_TRUE(roll->IsRolling());
}

TEST_F(AwardsWorld, AVideoClosedEarlyPaysNothingAndRollsAgain) {
  Roll* roll = MakeRoll(Prizes(8), 0, 0.2f);
  popup->OpenPopup();
  ASSERT_TRUE(Land(roll));
  take->onClick.Raise();
  Step(10);
  CloseVideoEarly();
  EXPECT_FALSE(sdk->IsAdShowing());
  // The kind of the landed card is not fixed here, so the four counters are checked together.
  EXPECT_EQ(money->CountMoney.Value() + money->CountDetails.Value() + money->CountWheels.Value() + money->CountSpoilers.Value(), 0);
  EXPECT_TRUE(roll->IsRolling());
}

TEST_F(AwardsWorld, AVideoEndingAfterTheWindowIsGoneIsHarmless) {
  Roll* roll = MakeRoll(Prizes(8), 0, 0.2f);
  popup->OpenPopup();
  ASSERT_TRUE(Land(roll));
  take->onClick.Raise();
  // The video is still running when its window goes, so whatever the roll left with the SDK is
  // called with the roll already destroyed. The test passes by getting through that.
  world->Destroy(roll->gameObject());
  Step();
  EXPECT_TRUE(WatchVideo());
}

// --- The offer ----------------------------------------------------------------------------------------

class Offer : public AwardsWorld {
 protected:
  AwardsRollActivator* MakeOffer(float cooldown, bool onlyAddsPack = false, SaveableVariable* variable = nullptr, int level = 0) {
    // Comes first because the activator needs the popup that MakeRoll creates.
    MakeRoll(Prizes(6), 0, 0.2f);
    world->BeginBuild();
    control = engine::CreateUIObject(*world, "AwardsRollButton");
    // The control starts hidden at a tenth of its size. It grows from there to full size and
    // returns to the same scale when it shrinks away.
    control->transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    control->SetActive(false);
    // The activator sits on its own object rather than on the control it shows and hides.
    auto* a = world->CreateGameObject("Activator")->AddComponent<AwardsRollActivator>();
    a->_awardsRoll = control;
    a->_popup = popup;
    a->_cooldown = cooldown;
    a->_enableCheckAbTestVersion = onlyAddsPack;
    a->_variable = variable;
    a->_targetVariableValue = level;
    world->EndBuild();
    return a;
  }
  // Gives the number of frames run until the control became active, counting from 1, or -1 if it
  // did not within maxFrames. At least one frame runs, even when the control is already up.
  int FramesUntilOffered(int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      Step();
      if (control->activeSelf()) return i;
    }
    return -1;
  }
  engine::GameObject* control = nullptr;
};

TEST_F(Offer, GrowsInWhenTheCooldownRunsOut) {
  MakeOffer(2.f);
  const int frames = FramesUntilOffered(400);
  // Two seconds are 120 frames; the upper limit leaves four more for start-up and rounding.
  EXPECT_GE(frames, 120);
  EXPECT_LE(frames, 124);
  Step(61);
  EXPECT_EQ(control->transform().localScale(), engine::Vector3(1, 1, 1));
}

TEST_F(Offer, ClosingTheWindowShrinksItAwayAndRestartsTheFullCooldown) {
  AwardsRollActivator* a = MakeOffer(2.f);
  ASSERT_GT(FramesUntilOffered(400), 0);
  Step(5);  // shown only briefly
  popup->OpenPopup();
  Step(30);
  EXPECT_TRUE(control->activeSelf()) << "opening the window leaves the offer up";
  popup->ClosePopup();
  EXPECT_FALSE(a->IsAwardsRollActive());
  // The cooldown is refilled on closing, not once the control has finished shrinking.
  EXPECT_FLOAT_EQ(a->Timer(), 2.f);
  Step(30);
  EXPECT_TRUE(control->activeSelf()) << "still shrinking";
  Step(35);
  EXPECT_FALSE(control->activeSelf());
  EXPECT_NEAR(control->transform().localScale().x, 0.1f, 1e-5f);
  const int again = FramesUntilOffered(400);
  // The cooldown ran on while the control shrank, so the 65 frames stepped since closing are taken
  // off: 55 to 59 remain.
  EXPECT_GE(again, 120 - 65);
  EXPECT_LE(again, 124 - 65);
}

TEST_F(Offer, WaitsForTheVariableToReachItsLevel) {
  world->BeginBuild();
  auto* v = world->CreateGameObject("Press")->AddComponent<SaveableVariable>();
  v->_valueName = "Power";
  v->_maxValue = 5;
  world->EndBuild();
  MakeOffer(0.5f, false, v, 2);
  // The 0.5 s cooldown is over after about 30 of these 120 frames, so the variable is what holds
  // the offer back.
  EXPECT_EQ(FramesUntilOffered(120), -1);
  v->SetValue(1);
  EXPECT_EQ(FramesUntilOffered(60), -1);
  v->SetValue(2);
  // The very next frame brings the offer, because the cooldown had already run out while the level
  // was too low.
  EXPECT_EQ(FramesUntilOffered(3), 1);
}

struct BucketCase {
  const char* name;
  const char* bucket;
  bool check;
  bool offered;
};

class OfferBucket : public Offer, public ::testing::WithParamInterface<BucketCase> {};

TEST_P(OfferBucket, TheBucketCheckLimitsTheOfferToAddsPack) {
  sdk->SetBucket(GetParam().bucket);
  MakeOffer(0.2f, GetParam().check);
  // The cooldown is 12 frames, so 200 are ample. No offer gives -1, which the comparison turns
  // into false.
  EXPECT_EQ(FramesUntilOffered(200) > 0, GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Awards, OfferBucket,
                         ::testing::Values(BucketCase{"NoBucketChecked", "", true, false},
                                           BucketCase{"OtherBucketChecked", "NoPressButton30", true, false},
                                           BucketCase{"AddsPackChecked", "AddsPack", true, true},
                                           BucketCase{"NoBucketUnchecked", "", false, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// --- The tuning file ---------------------------------------------------------------------------------------

class AwardsTuning : public ::testing::Test {
 protected:
  void SetUp() override {
    // The asset root is shared by the whole process, so it is remembered here and put back in
    // TearDown.
    previousRoot = engine::DataAssets::Root();
    // The process id keeps test processes running side by side out of each other's directory.
    dir = (fs::temp_directory_path() / ("scrapyard_awards_" + std::to_string(::getpid()))).string();
    fs::create_directories(fs::path(dir) / "Hud");
    engine::DataAssets::ClearCache();
    content::RegisterAwardsRollLoader();
  }
  void TearDown() override {
    // Assets loaded from this test's root must not be served to a later test from the cache.
    engine::DataAssets::ClearCache();
    engine::DataAssets::SetRoot(previousRoot);
    fs::remove_all(dir);
  }
  // Writes a complete tuning file in which only the roll start and the number of equal prizes
  // vary, so a rejected file can be put down to those two.
  static std::string Json(int rollStart, int prizes) {
    std::string list;
    for (int i = 0; i < prizes; ++i) list += std::string(i ? "," : "") + R"({"type": "WHEEL", "count": 2})";
    return R"({"cooldown": 10, "onlyAddsPack": false, "rollStart": )" + std::to_string(rollStart) +
           R"(, "slotSize": 200, "offset": 10, "rollDuration": 2, "rollCurve": [[0,0,0,0],[1,1,0,0]], "prizes": [)" + list + "]}";
  }
  std::string previousRoot;
  std::string dir;
};

TEST_F(AwardsTuning, APrizeListShorterThanRollStartPlusFourIsADataError) {
  engine::DataAssets::SetRoot(dir);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is loaded.
  std::ofstream(fs::path(dir) / "Hud/AwardsRoll.json") << Json(3, 6);
  try {
    engine::DataAssets::Load<content::AwardsRollSettings>(content::AwardsRollSettings::Path);
    // Reached only if the load did not throw, which would otherwise pass unnoticed.
    FAIL() << "a list of 6 with rollStart 3 loaded";
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.field(), "prizes");
    EXPECT_NE(std::string(e.what()).find("at least 7"), std::string::npos) << e.what();
  }
  // Without this the second load might not read the rewritten file. Seven prizes with a start of 3
  // are exactly enough, 3 + 4.
  engine::DataAssets::ClearCache();
  std::ofstream(fs::path(dir) / "Hud/AwardsRoll.json") << Json(3, 7);
  EXPECT_EQ(engine::DataAssets::Load<content::AwardsRollSettings>(content::AwardsRollSettings::Path)->prizes.size(), 7u);
}

TEST_F(AwardsTuning, TheShippedRollOffersAllFourKindsWithinTheFirstFiveMinutes) {
  engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
  const content::AwardsRollSettings& s = content::AwardsRollTuning();
  EXPECT_GE(s.prizes.size(), 8u);
  // A set drops repeats, so a size of 4 means each kind appears at least once.
  std::set<PrizeType> kinds;
  for (const AwardPrizeData& p : s.prizes) kinds.insert(p.Type);
  EXPECT_EQ(kinds.size(), 4u);
  EXPECT_LE(s.cooldown, 300.f);
  EXPECT_TRUE(s.variable.empty()) << "a variable gate could hold the first offer past five minutes";
  EXPECT_FALSE(s.onlyAddsPack) << "a player in no bucket must see the roll";
}

}  // namespace
