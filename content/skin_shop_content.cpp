/*
 * Builds the skin shop: a button on the HUD that opens it, a popup with one card per skin option,
 * a row of action buttons, and the components that run them. AddSkinShop sizes the popup from the
 * number of skins, MakeCard fills it, and the finished cards, buttons and purchase sound are then
 * handed to NewPlayerCastomizer. A PlayerColorChanger on the same root is linked to that shop and
 * to the worker's body. The code here is layout and wiring; reacting to a choice is left to those
 * components.
 */
#include <string>

#include "content/hud_panels.h"
#include "content/hud_widgets.h"
#include "content/options_content.h"
#include "content/sounds.h"
#include "content/worker_model.h"
#include "content/yard.h"
#include "engine/audio/audio_source.h"
#include "engine/render/sprites.h"
#include "game/customization/new_player_castomizer.h"
#include "game/customization/player_color_changer.h"
#include "game/customization/player_color_ui_control.h"

namespace content {

namespace {

using Assets::Core::UI::NewPlayerCastomizer;
using Assets::Core::UI::PlayerColorChanger;
using Assets::Core::UI::PlayerColorUiControl;
using Core::CollectableItems::Items::Factorys::PlayerMaterialData;

// Cards in rows of up to six, so two rows at most for the shipped skins and the panel stays low.
constexpr int kColumns = 6;
// Six cards and their gaps take 6 * 150 + 5 * 10 = 950, which leaves 25 on each side of the 1000
// wide panel. More columns or wider cards need a wider panel.
constexpr float kCardWidth = 150, kCardHeight = 200, kGap = 10;
constexpr float kButtonsHeight = 170;  // the button row under the cards
constexpr float kTitleHeight = 110;

// Builds the card for one skin and returns its control, with all the parts it switches already
// assigned. index must lie in 0 to count - 1; count is needed to centre a last row that is not
// full.
PlayerColorUiControl* MakeCard(engine::Engine& e, engine::Transform* panel, int index, int count,
                               const std::shared_ptr<PlayerMaterialData>& skin) {
  const int rows = (count + kColumns - 1) / kColumns;
  const int row = index / kColumns, column = index % kColumns;
  // With 8 skins, row 0 holds 6 cards and row 1 holds min(6, 8 - 6) = 2.
  const int inRow = std::min(kColumns, count - row * kColumns);
  // Centres the row on the panel: six cards run from x = -400 to 400 in steps of 160, while a row
  // of two sits at -80 and 80.
  const float x = (static_cast<float>(column) - static_cast<float>(inRow - 1) * 0.5f) * (kCardWidth + kGap);
  (void)rows;
  // Negative y goes down from the panel's top edge: row 0 starts at -110, under the title, and row
  // 1 at -320.
  const float y = -kTitleHeight - static_cast<float>(row) * (kCardHeight + kGap);
  engine::GameObject* go = hud::Place(e, hud_names::kSkinCardPrefix + std::to_string(index), panel, engine::Anchors::TopCenter,
                                      {kCardWidth, kCardHeight}, {x, y});
  auto* bg = go->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Card;
  auto* button = go->AddComponent<engine::Button>();
  auto* icon = hud::Place(e, "Icon", &go->transform(), engine::Anchors::TopCenter, {96, 96}, {0, -14})->AddComponent<engine::Image>();
  icon->preserveAspect = true;
  // The images laid over the card give up raycasts, so a click reaches the card's background and
  // its button.
  icon->raycastTarget = false;
  hud::Label(e, "Name", &go->transform(), engine::Anchors::BottomCenter, {kCardWidth, 40}, {0, 48}, skin->Name(), 28);

  // The padlock and both the cost and ads panels are children of this object, so hiding it clears
  // every sign of a locked skin at once. The two panels take the same spot and are meant as
  // alternatives.
  engine::GameObject* lock = hud::Place(e, "Lock", &go->transform(), engine::Anchors::Center, {kCardWidth, kCardHeight}, {0, 0});
  auto* shade = lock->AddComponent<engine::Image>();
  shade->sprite = engine::Sprites::Rounded;
  shade->color = {0, 0, 0, 0.35f};
  shade->raycastTarget = false;
  auto* padlock = hud::Place(e, "Padlock", &lock->transform(), engine::Anchors::TopRight, {40, 40}, {-8, -8})->AddComponent<engine::Image>();
  padlock->sprite = engine::Sprites::Lock;
  padlock->raycastTarget = false;
  engine::GameObject* cost = hud::Place(e, "CostPanel", &lock->transform(), engine::Anchors::BottomCenter, {kCardWidth, 40}, {0, 8});
  auto* coin = hud::Place(e, "Coin", &cost->transform(), engine::Anchors::MiddleLeft, {32, 32}, {18, 0})->AddComponent<engine::Image>();
  coin->sprite = engine::Sprites::Coin;
  coin->raycastTarget = false;
  engine::Text* price = hud::Label(e, "Price", &cost->transform(), engine::Anchors::MiddleLeft, {100, 40}, {54, 0}, "", 30,
                                   {1.f, 0.85f, 0.3f, 1});
  price->alignment = engine::TextAnchor::MiddleLeft;
  engine::GameObject* ads = hud::Place(e, "AdsPanel", &lock->transform(), engine::Anchors::BottomCenter, {kCardWidth, 40}, {0, 8});
  hud::Label(e, "AdsLabel", &ads->transform(), engine::Anchors::Center, {kCardWidth, 40}, {0, 0}, "VIDEO", 30, {0.95f, 0.6f, 0.1f, 1});

  auto* card = go->AddComponent<PlayerColorUiControl>();
  card->_data = skin;
  card->_bgImage = bg;
  card->_iconImage = icon;
  card->_button = button;
  card->_lockForm = lock;
  card->_adsPanel = ads;
  card->_costPanel = cost;
  card->_priceText = price;
  card->_spriteSelect = engine::Sprites::CardLit;
  // Has to match the sprite the background was given above, so that a card starts out looking
  // unselected.
  card->_spriteUnselect = engine::Sprites::Card;
  return card;
}

}  // namespace

engine::GameObject* AddSkinShop(engine::Engine& e, engine::GameObject* hud) {
  namespace n = hud_names;
  const auto& skins = PlayerMaterials().options;
  engine::GameObject* root = engine::CreateUIObject(e, "SkinShop", &hud->transform());
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  hud::IconButtonParts open = hud::IconButton(e, n::kSkinShopButton, &hud->transform(), engine::Anchors::TopLeft, {30, -320},
                                              engine::Sprites::Circle, {0.93f, 0.3f, 0.25f, 1}, "SKINS");

  const int count = static_cast<int>(skins.size());
  // Rounds up to whole rows: 8 skins make 2 rows, 420 high, and a panel of 110 + 420 + 170 = 700.
  // With no skins the height is 0 and only the title and button strips remain.
  const float rowsHeight = (kCardHeight + kGap) * static_cast<float>((count + kColumns - 1) / kColumns);
  // Low on the screen with a light backdrop: the worker above wears the skin being looked at.
  hud::PopupParts p = hud::CenteredPopup(e, &root->transform(), n::kSkinShopPopup, "SKINS",
                                         {1000, kTitleHeight + rowsHeight + kButtonsHeight}, {1.f, 1.f, 1.f, 1},
                                         n::kCloseSkinShopButton, engine::Anchors::BottomCenter, {0, 30}, 0.15f);
  std::vector<PlayerColorUiControl*> cards;
  for (int i = 0; i < count; ++i) cards.push_back(MakeCard(e, p.panel, i, count, skins[static_cast<size_t>(i)]));

  const engine::Vector4 green{0.2f, 0.7f, 0.3f, 1}, orange{0.95f, 0.6f, 0.1f, 1};
  // This button and the buy button below share one place, so only one of them should be visible at
  // a time. The three places are 300 wide at x = -320, 0 and 320, which leaves gaps of 20.
  hud::ButtonParts save = hud::TextButton(e, n::kSaveSkinButton, p.panel, engine::Anchors::BottomCenter, {300, 120}, {-320, 30},
                                          green, "WEAR", 48);
  hud::ButtonParts buy = hud::TextButton(e, n::kBuySkinButton, p.panel, engine::Anchors::BottomCenter, {300, 120}, {-320, 30},
                                         green, "", 48);
  auto* coin = hud::Place(e, "Coin", &buy.button->transform(), engine::Anchors::MiddleLeft, {60, 60}, {25, 0})->AddComponent<engine::Image>();
  coin->sprite = engine::Sprites::Coin;
  coin->raycastTarget = false;
  hud::ButtonParts unlock = hud::TextButton(e, n::kUnlockSkinAdsButton, p.panel, engine::Anchors::BottomCenter, {300, 120},
                                            {320, 30}, orange, "UNLOCK (AD)", 40);
  hud::ButtonParts moneyForAds = hud::TextButton(e, n::kSkinMoneyForAdsButton, p.panel, engine::Anchors::BottomCenter, {300, 120},
                                                 {0, 30}, orange, "+2000 (AD)", 40);
  Internal::Utils::Popup* popup = hud::FinishPopup(p);
  hud::OpenOnClick(open.button, popup);

  auto* money = root->AddComponent<engine::AudioSource>();
  money->SetClip(Sounds::Get(Sounds::kPurchase));
  money->SetVolume(0.7f);
  auto* shop = root->AddComponent<NewPlayerCastomizer>();
  shop->_popup = popup;
  shop->_moneyAudio = money;
  // The shop gets the cards in the order of the skin options, the same order as their indices on
  // screen.
  for (PlayerColorUiControl* c : cards) shop->_uiControls.emplace_back(c);
  shop->_saveButton = save.button;
  shop->_moneyOpenButton = buy.button;
  shop->_costTextField = buy.label;
  shop->_adsOpenButton = unlock.button;
  shop->_moneyForAdsButton = moneyForAds.button;

  auto* changer = root->AddComponent<PlayerColorChanger>();
  changer->_newPlayerCastomizer = shop;
  // The worker is looked up once, while the shop is built. Without a player or its "Model/Body"
  // the shop is still complete, but this code gives the changer no parts to colour, so the worker
  // should exist before the HUD.
  if (engine::GameObject* player = e.Find(yard_names::kPlayer))
    if (engine::Transform* body = player->transform().Find("Model/Body")) CollectWorkerColorizers(*body, *changer);
  return root;
}

}  // namespace content
