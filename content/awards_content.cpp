/*
 * Builds the HUD's prize roll out of a settings file. LoadAwardsRollSettings turns JSON into
 * AwardsRollSettings and rejects a prize list too short to roll, and AwardsRollTuning fetches the
 * result, registering the loader first if nobody has. AddAwardsRoll then lays out the offer
 * button, the popup and the strip, and copies the settings into the roll and its activator. It
 * hands the roll only the card prefab's name, so RegisterAwardsPrefabs has to run before a card is
 * created from that name.
 */
#include "content/awards_content.h"

#include "content/hud_widgets.h"
#include "engine/data/field_table.h"
#include "engine/render/sprites.h"
#include "game/awards/awards_roll.h"
#include "game/awards/awards_roll_activator.h"
#include "game/persistence/saveable_variable.h"

namespace content {

namespace {

using IdleByTovrin::GameLogic::UI::PrizeType;

// Set by RegisterAwardsRollLoader, so that AwardsRollTuning registers the loader only when
// start-up code has not done it yet.
bool g_loaderRegistered = false;

// Pairs the spelling used in the settings file with its prize type. TypeOf compares exactly, so
// "money" in lower case is an error.
struct PrizeName {
  const char* name;
  PrizeType type;
};
constexpr PrizeName kPrizeNames[] = {
    {"MONEY", PrizeType::MONEY}, {"DETAIL", PrizeType::DETAIL}, {"SPOILER", PrizeType::SPOILER}, {"WHEEL", PrizeType::WHEEL}};

// Collects the quoted names while it searches, so that a failed search can list every accepted
// spelling in its message. Nothing is returned after Fail, which therefore must throw.
PrizeType TypeOf(const engine::JsonNode& n) {
  const std::string s = n.String("type");
  std::string names;
  for (const PrizeName& p : kPrizeNames) {
    if (s == p.name) return p.type;
    // The separator goes in before each name but the first: after two misses the text is "MONEY",
    // "DETAIL".
    names += (names.empty() ? "\"" : ", \"") + std::string(p.name) + "\"";
  }
  n.Fail("type", "expected one of " + names + ", got \"" + s + "\"");
}

// A card's look; the icons follow PrizeType's order.
constexpr float kCardWidth = 240, kCardHeight = 300;

// Neither image takes raycasts, so a card's pictures do not catch taps meant for the window. The
// background starts with the same sprite that is stored as the default one.
engine::GameObject* BuildCard(engine::Engine& e) {
  engine::GameObject* card = engine::CreateUIObject(e, "AwardPrize");
  card->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {kCardWidth, kCardHeight}, {0, 0});
  auto* bg = card->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Card;
  bg->raycastTarget = false;
  auto* icon = hud::Place(e, "Icon", &card->transform(), engine::Anchors::TopCenter, {150, 150}, {0, -40})->AddComponent<engine::Image>();
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  engine::Text* count = hud::Label(e, "Count", &card->transform(), engine::Anchors::BottomCenter, {kCardWidth, 90}, {0, 25}, "", 58);
  auto* prize = card->AddComponent<AwardsRoll::AwardPrize>();
  prize->_bgImage = bg;
  prize->_countText = count;
  prize->_iconImage = icon;
  prize->_defaultBgSprite = engine::Sprites::Card;
  prize->_selectedBgSprite = engine::Sprites::CardLit;
  prize->_iconSprites = {engine::Sprites::Coin, engine::Sprites::Gear, engine::Sprites::Star, engine::Sprites::WheelIcon};
  return card;
}

// The first variable with this name wins, and an unknown name gives null, not an error.
IdleByTovrin::GameLogic::SaveableVariable* FindVariable(engine::Engine& e, const std::string& name) {
  std::vector<IdleByTovrin::GameLogic::SaveableVariable*> all;
  e.FindObjectsOfType(all, true);
  for (auto* v : all)
    if (v->_valueName == name) return v;
  return nullptr;
}

}  // namespace

namespace {
constexpr engine::DataField<AwardsRollSettings> kAwardsFields[] = {
    {"cooldown", &AwardsRollSettings::cooldown, 0.f, 86400.f, "s"},
    {"rollStart", &AwardsRollSettings::rollStart, 0, 1000, "card index"},
    {"slotSize", &AwardsRollSettings::slotSize, 1.f, 2000.f, "canvas units"},
    {"offset", &AwardsRollSettings::offset, 0.f, 2000.f, "canvas units"},
    {"rollDuration", &AwardsRollSettings::rollDuration, 0.05f, 60.f, "s"},
};
}  // namespace

// ReadFields has to run before the prize check, which needs rollStart. A missing variable name
// becomes the empty string, which AddAwardsRoll takes as no condition.
AwardsRollSettings LoadAwardsRollSettings(const engine::JsonNode& n) {
  AwardsRollSettings s;
  engine::ReadFields(n, s, kAwardsFields);
  s.variable = n.StringOr("variable", "");
  s.variableLevel = n.IntOr("variableLevel", 0);
  s.onlyAddsPack = n.Bool("onlyAddsPack");
  s.rollCurve = n.Curve("rollCurve", 1.f);
  for (const engine::JsonNode& p : n.Array("prizes")) s.prizes.push_back({TypeOf(p), p.IntIn("count", 1, 100'000'000)});
  // A roll stops on a card from rollStart up to the fourth from the end, so the range must not be empty.
  const size_t needed = static_cast<size_t>(s.rollStart) + 4;
  // With rollStart 10, 14 cards are needed: the fourth from the end is then index 10, the single
  // card the roll can stop on.
  if (s.prizes.size() < needed)
    n.Fail("prizes", "expected at least " + std::to_string(needed) + " entries (rollStart + 4), got " +
                         std::to_string(s.prizes.size()));
  return s;
}

void RegisterAwardsRollLoader() {
  engine::DataAssets::RegisterLoader<AwardsRollSettings>(LoadAwardsRollSettings);
  g_loaderRegistered = true;
}

// Callers get a reference to the loaded asset, not a copy of their own. A null from Load becomes a
// DataError that names the full file path.
const AwardsRollSettings& AwardsRollTuning() {
  if (!g_loaderRegistered) RegisterAwardsRollLoader();
  const AwardsRollSettings* s = engine::DataAssets::Load<AwardsRollSettings>(AwardsRollSettings::Path);
  if (!s) {
    std::string file = engine::DataAssets::Root() + "/" + AwardsRollSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

void RegisterAwardsPrefabs(engine::Engine& e) { e.RegisterPrefab(awards_names::kAwardPrizeCard, BuildCard); }

// The settings are read before any object is made, so a bad file throws without leaving half a
// window behind. The offer button is a child of the HUD itself, not of the returned root.
engine::GameObject* AddAwardsRoll(engine::Engine& e, engine::GameObject* hud) {
  namespace n = awards_names;
  const AwardsRollSettings& s = AwardsRollTuning();
  engine::GameObject* root = engine::CreateUIObject(e, "AwardsRoll", &hud->transform());
  root->GetComponent<engine::RectTransform>()->StretchToParent();

  hud::IconButtonParts offer = hud::IconButton(e, n::kAwardsRollButton, &hud->transform(), engine::Anchors::TopLeft, {30, -480},
                                               engine::Sprites::Star, {1.f, 0.8f, 0.2f, 1}, "PRIZES");
  // The button starts inactive and at the activator's hidden scale. The activator gets this object
  // below as _awardsRoll.
  offer.button->transform().SetLocalScale({AwardsRoll::AwardsRollActivator::kHiddenScale, AwardsRoll::AwardsRollActivator::kHiddenScale,
                                           AwardsRoll::AwardsRollActivator::kHiddenScale});
  offer.button->gameObject()->SetActive(false);

  hud::PopupParts p = hud::CenteredPopup(e, &root->transform(), n::kAwardsRollPopup, "PRIZE ROLL", {1000, 760},
                                         {1.f, 0.8f, 0.2f, 1}, n::kCloseAwardsButton);
  // The strip's origin is the panel's middle, where the chosen card lands under the marker.
  auto* marker = hud::Place(e, "Marker", p.panel, engine::Anchors::Center, {kCardWidth + 40, kCardHeight + 40}, {0, 20})
                     ->AddComponent<engine::Image>();
  marker->sprite = engine::Sprites::Rounded;
  marker->color = {1.f, 0.8f, 0.2f, 0.35f};
  marker->raycastTarget = false;
  // Same anchor and offset as the marker, so both share one centre. The marker is 40 units larger
  // each way, which leaves a rim of 20 around a card.
  engine::GameObject* strip = hud::Place(e, "Strip", p.panel, engine::Anchors::Center, {kCardWidth, kCardHeight}, {0, 20});
  hud::ButtonParts take = hud::TextButton(e, n::kTakePrizeButton, p.panel, engine::Anchors::BottomCenter, {520, 140}, {0, 50},
                                          {0.95f, 0.6f, 0.1f, 1}, "TAKE (AD)", 54);
  Internal::Utils::Popup* popup = hud::FinishPopup(p);
  hud::OpenOnClick(offer.button, popup);

  auto* roll = p.root->AddComponent<AwardsRoll::AwardsRoll>();
  roll->_popup = popup;
  roll->_content = &strip->transform();
  roll->_awardPrizeTemplate = n::kAwardPrizeCard;
  roll->_rollStart = s.rollStart;
  roll->_slotSize = s.slotSize;
  roll->_offset = s.offset;
  roll->_rollCurve = s.rollCurve;
  roll->_rollDuration = s.rollDuration;
  roll->_closeButton = p.close;
  roll->_takeButton = take.button;
  roll->_prizeVariants = s.prizes;

  auto* activator = root->AddComponent<AwardsRoll::AwardsRollActivator>();
  activator->_awardsRoll = offer.button->gameObject();
  activator->_popup = popup;
  activator->_cooldown = s.cooldown;
  // The lookup happens once, here, so the variable's object has to exist before the HUD's roll is
  // added.
  if (!s.variable.empty()) activator->_variable = FindVariable(e, s.variable);
  activator->_targetVariableValue = s.variableLevel;
  activator->_enableCheckAbTestVersion = s.onlyAddsPack;
  return root;
}

}  // namespace content
