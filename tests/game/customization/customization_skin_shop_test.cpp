// The skin shop: previewing, buying, unlocking by video, money for a video, the worn skin across
// restarts, the seven mesh groups, and the one-click variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/haptics.h"
#include "engine/platform/publisher_sdk.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/customization/mesh_colorizer.h"
#include "game/customization/new_player_castomizer.h"
#include "game/customization/player_castomizer.h"
#include "game/customization/player_color_changer.h"
#include "game/customization/player_color_ui_control.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/ui/popup.h"

namespace {

using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Assets::Core::UI::MeshColorizer;
using Assets::Core::UI::NewPlayerCastomizer;
using Assets::Core::UI::PlayerCastomizer;
using Assets::Core::UI::PlayerColorChanger;
using Assets::Core::UI::PlayerColorUiControl;
using Core::CollectableItems::Items::Factorys::PlayerMaterialData;
using engine::HapticPulse;
using engine::Haptics;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
using Internal::Utils::Popup;

// One row per skin: its price, whether it is open from the start, and whether money or a video can
// unlock it.
struct SkinSetup {
  const char* name;
  int cost;
  bool opened, money, ads;
};
// 0 worn from the start, 1 for money, 2 for a video, 3 either way.
const SkinSetup kSkins[] = {{"Worker", 0, true, true, false},
                            {"Mechanic", 500, false, true, false},
                            {"Racer", 0, false, false, true},
                            {"Royal", 800, false, true, true}};
// Must match the number of rows in kSkins, because MakeSkin uses the id as an index into them.
constexpr int kSkinCount = 4;

// Builds the skin of one row. Each group gets a material object of its own, so that Worn can tell
// by comparing the objects which skin a mesh shows.
std::shared_ptr<PlayerMaterialData> MakeSkin(int id) {
  auto s = std::make_shared<PlayerMaterialData>();
  const SkinSetup& setup = kSkins[id];
  // The id serves as row, card index and end of the stored key, so skin 1 is card 1 and keeps its
  // flag under PlayerMaterialDetailKey1.
  s->_id = id;
  s->_name = setup.name;
  s->_cost = setup.cost;
  s->_canMoneyOpen = setup.money;
  s->_canAdsOpen = setup.ads;
  s->SetAuthoredOpened(setup.opened);
  s->_icon.sprite = "circle";
  s->_color = {0.1f * static_cast<float>(id), 0.5f, 0.5f, 1};
  for (int g = 1; g <= PlayerMaterialData::kMaterialCount; ++g)
    *s->MaterialAt(g) = engine::Material::Create({static_cast<float>(id) / 10.f, static_cast<float>(g) / 10.f, 0, 1});
  return s;
}

// Services, publisher and skins are ready after SetUp, but the scene is made by Build, which each
// test calls itself. That lets a test put money or a saved skin in place before the shop starts.
// From then on a click goes from a card to the shop, and the shop's change reaches the renderers
// through the changer and its colorizers.
class SkinShopWorld : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RegisterServices();
    sdk = std::make_unique<engine::LocalPublisherSdk>();
    // The publisher is registered as a plain pointer while the fixture keeps ownership, so it has
    // to be withdrawn before sdk is released.
    engine::IPublisherSdk::SetInstance(sdk.get());
    engine::IHaptics::SetInstance(nullptr);
    Haptics::SetEnabled(true);
    // The recorder is shared between tests, so pulses counted by an earlier one are cleared.
    Haptics::Recorder().Reset();
    for (int i = 0; i < kSkinCount; ++i) skins.push_back(MakeSkin(i));
  }
  // Kept apart from SetUp because the restart test calls it again after replacing the world. The
  // order matters: the money service is constructed with the save service.
  void RegisterServices() {
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    auto* saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
  }
  // The global pointer is cleared before the object behind it goes, so nothing can reach a
  // destroyed publisher during the rest of the teardown.
  void TearDown() override {
    engine::IPublisherSdk::SetInstance(nullptr);
    sdk.reset();
    GameTest::TearDown();
    Haptics::Recorder().Reset();
  }

  // The shop with its window, cards, buttons, and a changer over one mesh per group (two materials
  // each; the colorizers replace slot 1).
  void Build() {
    // Everything up to EndBuild is put together as one build, so the components have their
    // references before the first Step.
    world->BeginBuild();
    engine::GameObject* root = engine::CreateUIObject(*world, "SkinShop");
    engine::GameObject* windowGo = engine::CreateUIObject(*world, "Window", &root->transform());
    engine::GameObject* body = engine::CreateUIObject(*world, "Body", &windowGo->transform());
    // Build can run twice in one test, and the pointers of the first run belong to a world that is
    // gone.
    cards.clear();
    for (int i = 0; i < kSkinCount; ++i) {
      engine::GameObject* go = engine::CreateUIObject(*world, "Card" + std::to_string(i), &body->transform());
      auto* card = go->AddComponent<PlayerColorUiControl>();
      // Card i shows skin i, which lets the tests use one number for the card, the skin and the
      // expected current id.
      card->_data = skins[static_cast<size_t>(i)];
      card->_bgImage = go->AddComponent<engine::Image>();
      card->_button = go->AddComponent<engine::Button>();
      card->_iconImage = engine::CreateUIObject(*world, "Icon", &go->transform())->AddComponent<engine::Image>();
      card->_lockForm = engine::CreateUIObject(*world, "Lock", &go->transform());
      card->_costPanel = engine::CreateUIObject(*world, "Cost", &go->transform());
      card->_adsPanel = engine::CreateUIObject(*world, "Ads", &go->transform());
      card->_priceText = engine::CreateUIObject(*world, "Price", &go->transform())->AddComponent<engine::Text>();
      // Two plain names, so a test can read from the background which state the card is in.
      card->_spriteSelect = "lit";
      card->_spriteUnselect = "plain";
      cards.push_back(card);
    }
    auto button = [&](const char* name) { return engine::CreateUIObject(*world, name, &body->transform())->AddComponent<engine::Button>(); };
    save = button("Save");
    buy = button("Buy");
    ads = button("Ads");
    moneyForAds = button("MoneyForAds");
    price = engine::CreateUIObject(*world, "Price", &buy->transform())->AddComponent<engine::Text>();
    popup = windowGo->AddComponent<Popup>();
    popup->_body = body;
    shop = root->AddComponent<NewPlayerCastomizer>();
    shop->_popup = popup;
    for (auto* c : cards) shop->_uiControls.emplace_back(c);
    shop->_saveButton = save;
    shop->_moneyOpenButton = buy;
    shop->_costTextField = price;
    shop->_adsOpenButton = ads;
    shop->_moneyForAdsButton = moneyForAds;
    changes = 0;
    // Connected before the build ends, so changes raised during the start are counted too. A test
    // that wants the count of its own steps sets changes back to 0 after Build.
    changed = shop->CurrentColorDataChangedEvent.Connect([this] { ++changes; });
    auto* changer = root->AddComponent<PlayerColorChanger>();
    changer->_newPlayerCastomizer = shop;
    renderers.clear();
    // Groups are numbered from 1 like the skin's materials, while the renderers vector starts at
    // 0.
    for (int g = 1; g <= PlayerColorChanger::kGroupCount; ++g) {
      auto* r = world->CreateGameObject("Part" + std::to_string(g))
                    ->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Box(), engine::Material::Create({1, 1, 1, 1}));
      // The second material gives the mesh a slot 1 for the colorizer to replace; slot 0 keeps the
      // one it was created with.
      r->materials.push_back(engine::Material::Create({1, 1, 1, 1}));
      auto* c = r->gameObject()->AddComponent<MeshColorizer>();
      c->_meshRenderer = r;
      c->_matId = 1;
      changer->ColorizersGroup(g).emplace_back(c);
      renderers.push_back(r);
    }
    world->EndBuild();
    // One frame lets the scene start, so the saved skin is already on the meshes when Build
    // returns.
    Step();
  }
  // The skin the character wears, if every group wears the same one's material; -1 otherwise.
  int Worn() const {
    // Compares material objects, not colours, in slot 1 of every group. A character with only some
    // groups changed matches no skin and gives -1, as do the white materials it starts with.
    for (int id = 0; id < kSkinCount; ++id) {
      bool all = true;
      for (int g = 1; g <= PlayerColorChanger::kGroupCount; ++g)
        all = all && renderers[static_cast<size_t>(g - 1)]->materials[1] == *skins[static_cast<size_t>(id)]->MaterialAt(g);
      if (all) return id;
    }
    return -1;
  }
  // Steps until the video ends by itself. The limit of 600 steps turns a video that does not end
  // into a false result instead of an endless loop; with no video showing it returns true at once.
  bool WatchVideo() {
    for (int i = 0; i < 600 && sdk->IsAdShowing(); ++i) Step();
    return !sdk->IsAdShowing();
  }
  // Presses the close button found by name on the video's panel. Without a panel the list stays
  // empty and nothing happens.
  void CloseVideoEarly() {
    std::vector<engine::Button*> bs;
    if (engine::GameObject* panel = sdk->adPanel()) panel->GetComponentsInChildren(bs, true);
    for (engine::Button* b : bs)
      if (b->gameObject()->name() == engine::LocalPublisherSdk::kCloseButtonName) b->onClick.Raise();
  }
  // Counts whole lines, so "OpenSkinADS not watched" does not count as "OpenSkinADS".
  int LogCount(const std::string& line) const {
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
  }
  // Looks at the button's own flag and not at its parents, so the answer also holds after the
  // popup was closed.
  static bool Shown(const engine::Button* b) { return b->gameObject()->activeSelf(); }

  MoneyService* money = nullptr;
  std::unique_ptr<engine::LocalPublisherSdk> sdk;
  std::vector<std::shared_ptr<PlayerMaterialData>> skins;
  // Plain pointers, here and below, to components that the world owns; they are valid until the
  // world is replaced, after which Build fills them anew.
  std::vector<PlayerColorUiControl*> cards;
  std::vector<engine::MeshRenderer*> renderers;
  engine::Button *save = nullptr, *buy = nullptr, *ads = nullptr, *moneyForAds = nullptr;
  engine::Text* price = nullptr;
  Popup* popup = nullptr;
  NewPlayerCastomizer* shop = nullptr;
  int changes = 0;
  // Ends the subscription when it is destroyed or assigned again.
  engine::ScopedConnection changed;
};

// --- The edge cases, as scenarios ------------------------------------------------------------------

enum class Do { Open, Click, Close, Save, BuyClick, VideoUnlockWatched, VideoUnlockClosed, MoneyForVideoWatched, CheckWorn };
// The argument is the card for Click and the expected skin for CheckWorn; the other steps ignore
// it.
struct Step_ {
  Do what;
  int arg = 0;
};
// One bit per button, so a row can join the expected ones. kBuy | kMoneyForAds is 10; 10 & kAds is
// 0, so the video button must be hidden.
enum Buttons { kSave = 1, kBuy = 2, kAds = 4, kMoneyForAds = 8 };
struct ShopCase {
  const char* name;
  int startMoney;
  std::vector<Step_> steps;
  // Afterwards.
  int current, saved, stored;  // stored -1: nothing under "CurrentSkinId"
  // Can differ from saved, as a preview is on the character before it is bought or kept.
  int worn;
  int money;
  int shown;  // Buttons
  // Compared only when the button is among those shown; for a hidden one the value has no effect.
  bool saveClickable, buyClickable;
  const char* price;  // nullptr: not checked
  int changeEvents;   // -1: not checked
  int mediumPulses;   // -1: not checked
  std::vector<int> unlocked;  // the skins unlocked (and their stored flags 1) at the end
  const char* logLine;        // nullptr: none expected
};

class SkinShopCases : public SkinShopWorld, public ::testing::WithParamInterface<ShopCase> {};

TEST_P(SkinShopCases, EndInTheExpectedState) {
  const ShopCase& c = GetParam();
  // The money is in place before the shop is built, so its first look at the balance already sees
  // it.
  money->CountMoney.SetValue(c.startMoney);
  Build();
  EXPECT_EQ(Worn(), 0) << "the saved skin is worn from the start";
  // Events and pulses from the start are dropped here, so the expected counts cover the steps of
  // the row alone.
  changes = 0;
  Haptics::Recorder().Reset();
  for (const Step_& s : c.steps) {
    switch (s.what) {
      case Do::Open: popup->OpenPopup(); Step(); break;
      case Do::Click: cards[static_cast<size_t>(s.arg)]->Click(); break;
      case Do::Close: popup->ClosePopup(); Step(); break;
      case Do::Save: save->onClick.Raise(); break;
      // Calls the handler directly instead of raising the button's event, so a purchase is also
      // tried when the button is not clickable.
      case Do::BuyClick: shop->OnMoneyOpenButtonClick(); break;
      // A video that does not end stops the test here, since the results below would mean nothing.
      case Do::VideoUnlockWatched: ads->onClick.Raise(); ASSERT_TRUE(WatchVideo()); break;
      // Ten steps let the video run for a moment before it is closed, well before WatchVideo's
      // limit.
      case Do::VideoUnlockClosed: ads->onClick.Raise(); Step(10); CloseVideoEarly(); break;
      case Do::MoneyForVideoWatched: moneyForAds->onClick.Raise(); ASSERT_TRUE(WatchVideo()); Step(); break;
      // Looks at the character between two steps, where the final state could not show that a
      // preview was worn.
      case Do::CheckWorn: EXPECT_EQ(Worn(), s.arg) << "mid-way"; break;
    }
  }
  EXPECT_EQ(shop->CurrentSkinId(), c.current);
  EXPECT_EQ(shop->SavedSkinId(), c.saved);
  // The key is asked for first, because a stored 0 is a real choice and differs from no choice,
  // written as -1.
  EXPECT_EQ(store.HasKey("CurrentSkinId") ? store.GetInt("CurrentSkinId") : -1, c.stored);
  EXPECT_EQ(Worn(), c.worn);
  EXPECT_EQ(money->CountMoney.Value(), c.money);
  EXPECT_EQ(Shown(save), (c.shown & kSave) != 0);
  EXPECT_EQ(Shown(buy), (c.shown & kBuy) != 0);
  EXPECT_EQ(Shown(ads), (c.shown & kAds) != 0);
  EXPECT_EQ(Shown(moneyForAds), (c.shown & kMoneyForAds) != 0);
  if (c.shown & kSave) EXPECT_EQ(save->interactable, c.saveClickable);
  if (c.shown & kBuy) EXPECT_EQ(buy->interactable, c.buyClickable);
  if (c.price) EXPECT_EQ(price->text, c.price);
  if (c.changeEvents >= 0) EXPECT_EQ(changes, c.changeEvents);
  if (c.mediumPulses >= 0) EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Medium), static_cast<size_t>(c.mediumPulses));
  // Starts at 1 because skin 0 is open by its authored flag and needs no stored one. For the
  // others, the option, the store and the card's lock must agree.
  for (int id = 1; id < kSkinCount; ++id) {
    const bool want = std::find(c.unlocked.begin(), c.unlocked.end(), id) != c.unlocked.end();
    EXPECT_EQ(skins[static_cast<size_t>(id)]->IsOpened(), want) << kSkins[id].name;
    EXPECT_EQ(store.GetInt("PlayerMaterialDetailKey" + std::to_string(id), 0), want ? 1 : 0) << kSkins[id].name;
    EXPECT_EQ(cards[static_cast<size_t>(id)]->_lockForm->activeSelf(), !want) << kSkins[id].name;
  }
  if (c.logLine) EXPECT_EQ(LogCount(c.logLine), 1) << c.logLine;
}

// Opening the popup counts as one change event and each click on another card as one more. Closing
// adds one only if it has to take back a preview: open, click 1, close gives 3, while a bought or
// unlocked skin is already the saved one and stays at 2. Buying at 500 from 600 leaves 100.
const ShopCase kShopCases[] = {
    // A locked skin previews on the character; closing puts the worn one back and says so again.
    {"PreviewThenClose", 0, {{Do::Open}, {Do::Click, 1}, {Do::CheckWorn, 1}, {Do::Close}},
     0, 0, -1, 0, 0, kSave, false, false, nullptr, 3, 3, {}, nullptr},
    // Buying unlocks and saves in one click; the save button is then shown but has nothing to do.
    {"BuySavesInOneClick", 600, {{Do::Open}, {Do::Click, 1}, {Do::BuyClick}},
     1, 1, 1, 1, 100, kSave, false, false, nullptr, 2, -1, {1}, "TryBuy"},
    // Short of the price: buy shown but not clickable, money for a video offered; the video's 2000
    // reaches the price, so that offer goes and buying is possible.
    {"MoneyForVideoReachesThePrice", 0, {{Do::Open}, {Do::Click, 1}, {Do::MoneyForVideoWatched}},
     1, 0, -1, 1, 2000, kBuy, false, true, "500", -1, -1, {}, "AddMoneyADS"},
    {"ShortOfThePriceOffersMoneyForAVideo", 499, {{Do::Open}, {Do::Click, 1}},
     1, 0, -1, 1, 499, kBuy | kMoneyForAds, false, false, "500", -1, -1, {}, nullptr},
    // A skin for money or a video shows both buttons with the one price.
    {"BothBuyButtonsShowOnePrice", 100, {{Do::Open}, {Do::Click, 3}},
     3, 0, -1, 3, 100, kBuy | kAds | kMoneyForAds, false, false, "800", -1, -1, {}, nullptr},
    // The card already current changes nothing: no pulse, no event.
    {"ClickingTheCurrentCardChangesNothing", 0, {{Do::Open}, {Do::Click, 0}},
     0, 0, -1, 0, 0, kSave, false, false, nullptr, 1, 1, {}, nullptr},
    {"SavingAnUnlockedPreview", 0, {{Do::Open}, {Do::Click, 1}, {Do::Click, 0}, {Do::Save}, {Do::Close}},
     0, 0, 0, 0, 0, kSave, false, false, nullptr, 3, -1, {}, nullptr},
    {"AWatchedVideoUnlocksAndWears", 0, {{Do::Open}, {Do::Click, 2}, {Do::VideoUnlockWatched}, {Do::Close}},
     2, 2, 2, 2, 0, kSave, false, false, nullptr, 2, -1, {2}, "OpenSkinADS"},
    {"AVideoClosedEarlyUnlocksNothing", 0, {{Do::Open}, {Do::Click, 2}, {Do::VideoUnlockClosed}, {Do::Close}},
     0, 0, -1, 0, 0, kSave, false, false, nullptr, 3, -1, {}, "OpenSkinADS not watched"},
    {"BuyingWithoutTheMoneyChangesNothing", 100, {{Do::Open}, {Do::Click, 1}, {Do::BuyClick}},
     1, 0, -1, 1, 100, kBuy | kMoneyForAds, false, false, "500", -1, -1, {}, "NoMoney"},
};

// The row's name becomes the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Skins, SkinShopCases, ::testing::ValuesIn(kShopCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- Pulses of the failures ---------------------------------------------------------------------------

TEST_F(SkinShopWorld, NoMoneyWarnsAndAMissedVideoFails) {
  Build();
  popup->OpenPopup();
  cards[1]->Click();
  // Reset after the preview click, so that the pulses counted are those of the refused purchase
  // and the missed video.
  Haptics::Recorder().Reset();
  shop->OnMoneyOpenButtonClick();
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Warning), 1u);
  // No reset in between: the two failures use different pulses and are counted separately.
  cards[2]->Click();
  ads->onClick.Raise();
  Step(10);
  CloseVideoEarly();
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Failure), 1u);
  EXPECT_FALSE(skins[2]->IsOpened());
}

// --- Across restarts ----------------------------------------------------------------------------------

TEST_F(SkinShopWorld, TheSavedSkinIsWornFromTheStartOfTheNextRun) {
  // Enough for skin 1 at 500. Here the purchase goes through the button's own event, unlike the
  // BuyClick step.
  money->CountMoney.SetValue(1000);
  Build();
  popup->OpenPopup();
  cards[1]->Click();
  buy->onClick.Raise();
  // Without the stored choice the second half would have nothing to restore, so the test stops
  // here.
  ASSERT_EQ(store.GetInt("CurrentSkinId", -1), 1);
  // A new run: a fresh shop, fresh services and fresh skins read the store.
  world = std::make_unique<engine::Engine>();
  RegisterServices();
  // New skin objects are needed because the old ones remember that they were unlocked; the new
  // ones have to learn it from the store.
  skins.clear();
  for (int i = 0; i < kSkinCount; ++i) skins.push_back(MakeSkin(i));
  Build();
  EXPECT_EQ(shop->CurrentSkinId(), 1);
  EXPECT_EQ(Worn(), 1);
  // Skin 1 is authored locked, so it can be open here only through the flag stored in the first
  // run.
  EXPECT_TRUE(skins[1]->IsOpened());
  EXPECT_TRUE(log.Contains("SetPlayerSkin - Mechanic"));
}

TEST_F(SkinShopWorld, AStoredIndexBeyondTheCardsFallsBackToTheFirstSkin) {
  // Four cards give the indexes 0 to 3, so 9 points at none of them.
  store.SetInt("CurrentSkinId", 9);
  Build();
  EXPECT_EQ(shop->CurrentSkinId(), 0);
  EXPECT_EQ(Worn(), 0);
  // Opening the popup selects the saved skin again, which must not bring the bad index back.
  popup->OpenPopup();
  EXPECT_EQ(shop->CurrentSkinId(), 0);
}

TEST_F(SkinShopWorld, OnlyAnUnlockedCardLightsUpWhenSelected) {
  Build();
  popup->OpenPopup();
  Step();
  EXPECT_EQ(cards[0]->_bgImage->sprite, "lit");
  // The locked card's background is remembered as it is, since the test asks only that selecting
  // the card leaves it alone.
  const std::string before = cards[1]->_bgImage->sprite;
  cards[1]->Click();
  EXPECT_EQ(cards[1]->_bgImage->sprite, before) << "a locked card keeps its background";
  // The card that was selected before still goes back to its plain background, although the new
  // one does not light up.
  EXPECT_EQ(cards[0]->_bgImage->sprite, "plain");
  EXPECT_FALSE(cards[1]->_costPanel->activeSelf() && cards[1]->_adsPanel->activeSelf());
  EXPECT_TRUE(cards[1]->_costPanel->activeSelf()) << "a money skin shows its price";
  EXPECT_TRUE(cards[2]->_adsPanel->activeSelf()) << "a video skin shows the video panel";
  EXPECT_EQ(cards[1]->_priceText->text, "500");
}

// --- Colorizers ---------------------------------------------------------------------------------------

TEST_F(SkinShopWorld, AColorizerReplacesOnlyItsSlotAndIgnoresOneThatIsNotThere) {
  world->BeginBuild();
  auto* r = world->CreateGameObject("Mesh")->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Box(),
                                                                                  engine::Material::Create({1, 0, 0, 1}));
  // Kept to show that slot 0 still holds the same object afterwards.
  const engine::MaterialPtr first = r->materials[0];
  r->materials.push_back(engine::Material::Create({0, 1, 0, 1}));
  auto* c = r->gameObject()->AddComponent<MeshColorizer>();
  c->_meshRenderer = r;
  c->_matId = 1;
  world->EndBuild();
  const engine::MaterialPtr m = engine::Material::Create({0, 0, 1, 1});
  c->SetMaterial(m);
  ASSERT_EQ(r->materials.size(), 2u);
  EXPECT_EQ(r->materials[0], first);
  EXPECT_EQ(r->materials[1], m);
  // The mesh has slots 0 and 1 only. A number beyond them must neither add a slot nor fall back to
  // an existing one, so the size and slot 1 stay as they were.
  c->_matId = 5;
  c->SetMaterial(engine::Material::Create({1, 1, 1, 1}));
  EXPECT_EQ(r->materials.size(), 2u);
  EXPECT_EQ(r->materials[1], m);
}

// --- The one-click variant ------------------------------------------------------------------------------

class OneClickShop : public SkinShopWorld {
 protected:
  // Gives the cards their data, a background and its two sprites, and leaves button, lock, panels
  // and texts unset, so both the card and the variant have to manage without them. The tests call
  // Click on the card directly.
  void BuildOneClick() {
    world->BeginBuild();
    oneClick.clear();
    for (int i = 0; i < kSkinCount; ++i) {
      engine::GameObject* go = engine::CreateUIObject(*world, "Card" + std::to_string(i));
      auto* card = go->AddComponent<PlayerColorUiControl>();
      card->_data = skins[static_cast<size_t>(i)];
      card->_bgImage = go->AddComponent<engine::Image>();
      card->_spriteSelect = "lit";
      card->_spriteUnselect = "plain";
      oneClick.push_back(card);
    }
    variant = world->CreateGameObject("OneClick")->AddComponent<PlayerCastomizer>();
    for (auto* c : oneClick) variant->_uiControls.emplace_back(c);
    world->EndBuild();
    Step();
  }
  // Separate from the base fixture's cards, which stay empty because these tests do not call
  // Build.
  std::vector<PlayerColorUiControl*> oneClick;
  PlayerCastomizer* variant = nullptr;
};

TEST_F(OneClickShop, WearsUnlockedAtOnceBuysLockedAndStoresEveryChoice) {
  // Covers skin 1 at 500 and leaves 100, too little for skin 3 at 800.
  money->CountMoney.SetValue(600);
  BuildOneClick();
  oneClick[1]->Click();
  EXPECT_EQ(variant->CurrentSkinId(), 1);
  EXPECT_EQ(money->CountMoney.Value(), 100);
  EXPECT_EQ(store.GetInt("CurrentSkinId", -1), 1);
  EXPECT_TRUE(skins[1]->IsOpened());
  EXPECT_EQ(LogCount("TryBuy"), 1);
  oneClick[3]->Click();  // 800 > 100, not by video first? it is: Royal is also a video skin
  EXPECT_EQ(LogCount("ADS"), 1);
  // Closing the video early ends the attempt: the choice stays at skin 1, which was bought before.
  CloseVideoEarly();
  EXPECT_EQ(LogCount("NoAds"), 1);
  EXPECT_EQ(variant->CurrentSkinId(), 1);
  // Skin 0 is already open, so it is worn without a purchase; the line "Select" belongs to this
  // path, as buying skin 1 did not log it.
  oneClick[0]->Click();
  EXPECT_EQ(LogCount("Select"), 1);
  EXPECT_EQ(store.GetInt("CurrentSkinId", -1), 0);
  oneClick[0]->Click();
  // Every click is logged, also the last one on the current card: cards 1, 3, 0 and 0 make four.
  EXPECT_EQ(LogCount("Click"), 4);
  EXPECT_EQ(LogCount("Select"), 1) << "the current card is ignored";
}

// With 100 against a price of 500 and no video for this skin, the click leads to the warning, and
// both the choice and the money stay as they were.
TEST_F(OneClickShop, ALockedMoneySkinTooDearWarns) {
  money->CountMoney.SetValue(100);
  BuildOneClick();
  Haptics::Recorder().Reset();
  oneClick[1]->Click();
  EXPECT_EQ(LogCount("Close"), 1);
  EXPECT_EQ(LogCount("NoMoney"), 1);
  EXPECT_EQ(Haptics::Recorder().Count(HapticPulse::Warning), 1u);
  EXPECT_EQ(variant->CurrentSkinId(), 0);
  EXPECT_EQ(money->CountMoney.Value(), 100);
}

}  // namespace
