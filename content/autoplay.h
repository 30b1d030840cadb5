#pragma once
// The built-in player (`scrapyard --autoplay`). It plays the real game the way a person does: through
// the joystick axes "Horizontal"/"Vertical" and taps on the screen, fed between Input::BeginFrame and
// the engine's tick. To decide, it reads the scene as the driver does (objects by component, positions,
// prices, the money counter).
//
// What it does, first that applies:
//   1. picks up the start money;
//   2. pays for the active purchase zone earliest in the unlock chain that it can afford;
//   3. buys upgrades it can afford (taps the buttons of an upgrade zone's popup, the player upgrade
//      board's rows, or a tap-to-upgrade board in the yard), unless that would delay the next machine;
//   4. takes money lying in the yard or paid into the press's money stacks;
//   5. carries scrap cars to the press input, and whole cars to the parking lot's drop-off, once its
//      stack is full (or nothing is left to pick up);
//   6. picks up whole cars (once the parking lot stands), scrap cars and parts, nearest first.
// Besides, standing still meanwhile, it takes the awards roll's prizes for videos whenever the offer is
// up and now and then visits the skin shop (content/autoplay_hud.h).
// While the yard tutorial shows its upgrade hint, that upgrade comes first. An interstitial on screen is
// closed at once.
// It walks along navigation-mesh paths when the yard has a mesh (straight at the target otherwise) and
// gets itself unstuck by stepping aside when it has not moved for a while.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/autoplay_hud.h"
#include "content/game_host.h"
#include "engine/core/math.h"

namespace content {

struct AutoplayPurchase {
  std::string machine;  // the Machine's object name
  double time = 0;      // game seconds (unscaled) when it was created
  int price = 0;
};

struct AutoplayUpgrade {
  std::string variable;  // the upgraded variable's name
  int level = 0;         // its level after the purchase
  double time = 0;
  int price = 0;  // from its seller's table; 0 when no seller in the yard lists it
};

struct AutoplayStats {
  double gameSeconds = 0;  // the game's unscaled clock
  int64_t frames = 0;      // fed by the bot
  int64_t moneyEarned = 0;  // every rise of the money counter, summed
  int64_t moneySpent = 0;   // every fall
  std::vector<int64_t> earnedByMinute;  // moneyEarned split by the game minute it was earned in
  int money = 0;            // the counter now
  int paidTowardsUnfinished = 0;  // paid into purchase zones whose machine is not created yet
  bool startMoneyTaken = false;
  std::vector<AutoplayPurchase> purchases;  // in the order the machines were created
  std::vector<std::string> builtBefore;     // machines already created when the bot started
  std::vector<AutoplayUpgrade> upgrades;
  int scrapCarsPickedUp = 0;  // arrived in the player's stack
  int partsPickedUp = 0;
  int moneyPickedUp = 0;  // bundles
  int itemsPressed = 0;   // consumed by the press line's destroyers
  int wholeCarsPickedUp = 0;
  int carsParked = 0;     // delivered to the parking lot in this run
  int taps = 0;           // UI and board taps sent
  int interstitialsClosed = 0;
  int tutorStep = -1;     // the yard tutorial's running step; -1 once it is finished (or not there)
  int garageVisits = 0;
  int carsSold = 0;
  int64_t moneyFromSales = 0;
  std::vector<std::pair<std::string, int64_t>> addedByStage;  // by garage work stage, see GarageBotStats
  int optionsUnlocked = 0;  // garage options paid for with money
  int64_t moneyOnOptions = 0;
  int unstuckMoves = 0;
  AutoplayHudStats hud;   // skins bought, awards-roll prizes taken, videos watched
};

// The joystick deflection (unit length) that makes the player walk along the horizontal direction
// `dir` under a camera with this rotation: the inverse of Player::DirectionFromAxis.
engine::Vector2 JoystickFor(const engine::Vector3& dir, const engine::Quaternion& cameraRotation);

class Autoplay {
 public:
  // The host must be started; the bot may be made before the yard is loaded.
  explicit Autoplay(GameHost& host);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Reads what the last frame did and sets this frame's axes and pointer. Call it between
  // Input::BeginFrame and the engine's tick, once per frame (GameHost::StepFrame's feed).
  void FeedInput();
  // `frames` frames of exactly 1/60 s through the host.
  void RunFrames(int64_t frames);

  const AutoplayStats& stats() const;
  // One screen of text: game time, money earned and spent, each machine and when it was bought, the
  // upgrades, the income of each game minute, the items picked up and pressed.
  std::string Report() const;
  // What the bot is doing now, in a few words (for watching and for tests' failure messages).
  const std::string& activity() const;

  struct State;  // opaque: the bot's memory between frames

 private:
  GameHost& host_;
  std::unique_ptr<State> s_;
};

}  // namespace content
