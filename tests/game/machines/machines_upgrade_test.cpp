/*
 * Runs the machine upgrade components frame by frame in a test world and checks what they show,
 * store, charge and play. A test usually sets money and stored levels first, wires its objects
 * inside a Build callback, then calls Step so the components start before the first check. Later
 * input is either a direct call on a component, a moved character or a simulated pointer. Some
 * effects are expected within the call that causes them and others only after a Step, so the place
 * of each Step is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "game/machines/machine_upgrader.h"
#include "game/machines/open_popup_zone.h"
#include "game/machines/player_tabel.h"
#include "game/machines/saveable_variable_upgreadable.h"
#include "game/machines/upgrade_fx_starter.h"
#include "game/machines/variable_upgrade_panel.h"
#include "game/machines/zoom_camera.h"
#include "machines_fixture.h"

namespace {

using namespace machines_testing;
using engine::HapticPulse;
using Internal::Utils::Popup;

class MachinesUpgradeTest : public MachinesWorld {
 protected:
  // The level goes into the store, not onto the component, so the variable has to load it as it
  // would in play. A negative `stored` writes nothing, which lets a test put its own value under
  // the key first, or leave the key absent.
  SaveableVariable* MakeVariable(const std::string& name, int max, int stored) {
    if (stored >= 0) store.SetInt(name, stored);
    auto* v = Make(name)->AddComponent<SaveableVariable>();
    v->_valueName = name;
    v->_maxValue = max;
    return v;
  }
  // Turns seconds into whole frames at 60 per second. Adding 0.5 before the cast rounds to the
  // nearest frame, so a product that lands just under a whole number does not lose one: 0.9 s
  // gives 54 frames and 0.45 s gives 27.
  int Seconds(float s) const { return static_cast<int>(s * 60.f + 0.5f); }
  // Reads the recorder's running count, so the exact numbers expected below include every pulse of
  // that kind since the recorder was last empty, not just those of the latest action.
  static size_t Pulses(HapticPulse p) { return engine::Haptics::Recorder().Count(p); }
};

// --- Upgrade panel --------------------------------------------------------------------------------------

struct PanelRig {
  // Plain pointers to objects that live in the world. Once a test destroys `panel`, only the other
  // three may still be used.
  SaveableVariable* variable = nullptr;
  VariableUpgradePanel* panel = nullptr;
  engine::Text* text = nullptr;
  engine::Button* button = nullptr;
};

class UpgradePanelTest : public MachinesUpgradeTest {
 protected:
  // Builds one panel with its own variable. `costs[i]` is the price of going from level i to i +
  // 1, and `stored` is passed on to MakeVariable, so a negative value leaves the store alone.
  // Callers Step once before they read the text or the button.
  PanelRig MakePanel(const std::string& name, int max, int stored, std::vector<int> costs) {
    PanelRig r;
    Build([&] {
      r.variable = MakeVariable(name, max, stored);
      engine::GameObject* go = Make(name + "Panel");
      r.text = Make("Cost", &go->transform())->AddComponent<engine::Text>();
      r.button = Make("Button", &go->transform())->AddComponent<engine::Button>();
      r.panel = go->AddComponent<VariableUpgradePanel>();
      r.panel->_variable = r.variable;
      r.panel->_costValues = std::move(costs);
      r.panel->_costText = r.text;
      r.panel->_upgreadButton = r.button;
    });
    return r;
  }
};

TEST_F(UpgradePanelTest, TextAndButtonFollowLevelAndMoney) {
  // The price is looked up by the current level: level 2 of {100, 250, 1500} shows 1500 as "1.5k".
  // Reaching `max` takes precedence over the table, so the spare fourth price 9 is not offered at
  // level 3. At level 1 with a single price, index 1 is past the end, so the text is empty and the
  // button stays off even with 1000000.
  struct Case {
    int max, level, money;
    std::vector<int> costs;
    const char* text;
    bool interactable;
  } cases[] = {
      {3, 0, 100, {100, 250, 1500}, "100", true},     // exactly enough
      {3, 0, 99, {100, 250, 1500}, "100", false},
      {3, 2, 5000, {100, 250, 1500}, "1.5k", true},
      {3, 3, 100000, {100, 250, 1500}, "max", false},  // at the top whatever the money
      {3, 3, 0, {100, 250, 1500, 9}, "max", false},
      {3, 1, 1000000, {100}, "", false},                // a short price table sells nothing past its end
  };
  // The panels of earlier cases stay in the world, so the counter gives each case a variable name,
  // and with it a store key, of its own.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", money " + std::to_string(c.money));
    SetMoney(c.money);
    PanelRig r = MakePanel("Power" + std::to_string(n++), c.max, c.level, c.costs);
    Step();
    EXPECT_EQ(r.variable->Value(), c.level);
    EXPECT_EQ(r.text->text, c.text);
    EXPECT_EQ(r.button->interactable, c.interactable);
  }
}

// The level stays 0, so the price is 100 throughout and only the money moves: 50 is too little,
// 150 enough, 20 too little again. Each change needs a Step before the button is read, because the
// button catches up on the next frame.
TEST_F(UpgradePanelTest, ButtonFollowsTheMoneyCounterFromTheNextFrame) {
  SetMoney(50);
  PanelRig r = MakePanel("Power", 3, 0, {100, 200, 300});
  Step();
  EXPECT_FALSE(r.button->interactable);
  SetMoney(150);
  Step();
  EXPECT_TRUE(r.button->interactable);
  SetMoney(20);
  Step();
  EXPECT_FALSE(r.button->interactable);
}

// The first purchase goes through the button's event and the second calls Upgrade directly; both
// must charge and level up alike. 1000 - 100 leaves 900, then 900 - 300 leaves 600 at level 2, the
// maximum. No Step separates a purchase from its checks, so text and button must be refreshed
// within the call.
TEST_F(UpgradePanelTest, ClickBuysTheNextLevelUntilTheTop) {
  SetMoney(1000);
  PanelRig r = MakePanel("Power", 2, 0, {100, 300});
  Step();
  r.button->onClick.Raise();
  EXPECT_EQ(r.variable->Value(), 1);
  EXPECT_EQ(Money(), 900);
  EXPECT_EQ(store.GetInt("Power"), 1);
  EXPECT_EQ(Pulses(HapticPulse::Success), 1u);
  EXPECT_EQ(r.text->text, "300");
  r.panel->Upgrade();
  EXPECT_EQ(r.variable->Value(), 2);
  EXPECT_EQ(Money(), 600);
  EXPECT_EQ(r.text->text, "max");
  EXPECT_FALSE(r.button->interactable);
  // A further call at the maximum has to be refused by the panel itself: the 600 left would tempt
  // a check on money alone. The Step afterwards shows that the frame update does not switch the
  // button back on, and the pulse count stays at two.
  r.panel->Upgrade();
  Step();
  EXPECT_EQ(r.variable->Value(), 2);
  EXPECT_EQ(Money(), 600);
  EXPECT_FALSE(r.button->interactable);
  EXPECT_EQ(Pulses(HapticPulse::Success), 2u);
}

// Calls Upgrade past the disabled button, so the panel's own money check is what gets tested. 99
// is one short of the price of 100, and the refusal is silent: no pulse of any kind, unlike the
// tap-to-upgrade board, which plays a failure pulse.
TEST_F(UpgradePanelTest, TooLittleMoneyChangesNothing) {
  SetMoney(99);
  PanelRig r = MakePanel("Power", 3, 0, {100, 200, 300});
  Step();
  r.panel->Upgrade();
  EXPECT_EQ(r.variable->Value(), 0);
  EXPECT_EQ(Money(), 99);
  EXPECT_EQ(engine::Haptics::Recorder().total(), 0u);
}

// The variable and the button outlive the panel here. The Step after Destroy lets the removal take
// effect, then both events are raised, which would call into a dead panel if either connection had
// been kept. The zero counts also show that nothing else was listening.
TEST_F(UpgradePanelTest, PanelGoneBeforeItsVariableAndButtonLeavesNoListener) {
  SetMoney(1000);
  PanelRig r = MakePanel("Power", 3, 0, {100, 200, 300});
  Step();
  world->Destroy(r.panel);
  Step();
  r.button->onClick.Raise();
  r.variable->SetValue(2);
  SetMoney(5);
  Step();
  EXPECT_EQ(Money(), 5);
  EXPECT_EQ(r.variable->ValueChangedEvent.SubscriberCount(), 0u);
  EXPECT_EQ(r.button->onClick.SubscriberCount(), 0u);
}

// --- Upgrade effect -------------------------------------------------------------------------------------

TEST_F(MachinesUpgradeTest, UpgradeEffectPlaysOnlyAfterTheFirstSecond) {
  // Timeline in frames: one Step, a change of `power`, then 54 more make 55, still inside the
  // first second, so nothing may play. Another 12 make 67, past the 60 frames of a second, and the
  // change of `speed` must now start effect and sound within the same call.
  SaveableVariable *power = nullptr, *speed = nullptr;
  UpgradeFxStarter* starter = nullptr;
  engine::ParticleSystem* fx = nullptr;
  engine::AudioSource* sound = nullptr;
  Build([&] {
    power = MakeVariable("Power", 5, 2);
    speed = MakeVariable("Speed", 5, 0);
    fx = Make("Fx")->AddComponent<engine::ParticleSystem>();
    // With automatic start and looping both off, an emitting particle system can only mean that
    // the starter played it.
    fx->playOnEnable = false;
    fx->loop = false;
    sound = Make("Sound")->AddComponent<engine::AudioSource>();
    sound->SetClip(engine::AudioClip::Create("Chime", 1, std::vector<float>(24000, 0.1f)));
    starter = Make("Starter")->AddComponent<UpgradeFxStarter>();
    starter->_variables = {power, speed};
    starter->_fx = fx;
    starter->_audioSource = sound;
  });
  Step();
  power->SetValue(3);
  Step(Seconds(0.9f));
  EXPECT_FALSE(fx->isEmitting()) << "the variables loading play nothing";
  EXPECT_FALSE(sound->isPlaying()) << "nor sound";
  Step(Seconds(0.2f));
  EXPECT_TRUE(starter->IsEnabled());
  speed->SetValue(1);
  EXPECT_TRUE(fx->isEmitting());
  EXPECT_TRUE(sound->isPlaying());
}

TEST_F(MachinesUpgradeTest, UpgradeEffectWithoutAnEffectIsHarmless) {
  // The starter gets neither particle system nor audio source, and its list holds a null entry. It
  // must still become enabled after 72 frames, take a level change without either part, and
  // disconnect when destroyed, so that the last SetValue reaches no listener.
  SaveableVariable* power = nullptr;
  UpgradeFxStarter* starter = nullptr;
  Build([&] {
    power = MakeVariable("Power", 5, 2);
    starter = Make("Starter")->AddComponent<UpgradeFxStarter>();
    starter->_variables = {power, nullptr};
  });
  Step(Seconds(1.2f));
  ASSERT_TRUE(starter->IsEnabled());
  power->SetValue(4);
  world->Destroy(starter);
  Step();
  power->SetValue(5);
  EXPECT_EQ(power->ValueChangedEvent.SubscriberCount(), 0u);
}

// --- Popup zone -----------------------------------------------------------------------------------------

class PopupZoneTest : public MachinesUpgradeTest {
 protected:
  // Builds a closed popup, a zoom camera that is off and a trigger box 4 units wide, with the
  // character at x = 20, well outside it. The two Steps let everything start and settle, so that
  // each test begins with nobody in the zone.
  void SetUp() override {
    MachinesUpgradeTest::SetUp();
    Build([&] {
      popupObject = Make("Popup");
      body = Make("Body", &popupObject->transform());
      popup = popupObject->AddComponent<Popup>();
      popup->_body = body;
      engine::GameObject* zoom = Make("ZoomCam");
      zoomCam = Make("VirtualCam", &zoom->transform());
      // Has to start inactive to agree with the ZoomCamera, whose own flag starts as false.
      // ZoomCamera skips writing a value it already holds, so an object left active here would not
      // be switched off by a first SetEnable(false).
      zoomCam->SetActive(false);
      zoomCamera = zoom->AddComponent<ZoomCamera>();
      zoomCamera->_zoomCam = zoomCam;
      engine::GameObject* go = Make("UpgradeZone");
      go->SetLayer(zoneLayer);
      auto* box = go->AddComponent<engine::BoxCollider>();
      box->SetTrigger(true);
      box->SetSize({4, 2, 4});
      ring = Make("Ring", &go->transform())->AddComponent<engine::ParticleSystem>();
      zone = go->AddComponent<ActivatableZone>();
      zone->_zoneFx = ring;
      zone->_activeColor = kActiveRing;
      zone->_defaultColor = kIdleRing;
      area = go->AddComponent<OpenPopupZone>();
      area->_popup = popup;
      area->_zone = zone;
      area->_zoomCamera = zoomCamera;
    });
    character = MakeCharacter({20, 0, 0});
    Step(2);
  }
  engine::GameObject *popupObject = nullptr, *body = nullptr, *zoomCam = nullptr;
  Popup* popup = nullptr;
  ZoomCamera* zoomCamera = nullptr;
  ActivatableZone* zone = nullptr;
  engine::ParticleSystem* ring = nullptr;
  OpenPopupZone* area = nullptr;
  Player* character = nullptr;
};

// Entering switches on the zoom camera, the ring colour and a light pulse at once, while the popup
// waits one second. Leaving undoes all of it without a further delay.
TEST_F(PopupZoneTest, StandingInTheZoneOpensThePopupAfterTheDelay) {
  character->transform().SetPosition({0, 0, 0});
  ASSERT_GT(StepUntil([&] { return area->HasPlayer(); }, 5), 0);
  EXPECT_TRUE(zoomCamera->Enable());
  EXPECT_TRUE(zoomCam->activeSelf());
  EXPECT_TRUE(zone->IsActive());
  EXPECT_EQ(ring->startColor, kActiveRing);
  EXPECT_EQ(Pulses(HapticPulse::Light), 1u);
  // The wait is counted from the frame in which the zone noticed the character, not from the move.
  // One second is 60 frames, so 59 to 62 are accepted, which leaves room for where in the frame
  // the timer starts and is read.
  const int opened = StepUntil([&] { return popup->IsOpen(); }, 120);
  EXPECT_GE(opened, Seconds(1.f) - 1);
  EXPECT_LE(opened, Seconds(1.f) + 2);
  EXPECT_TRUE(area->IsPopupOpen());
  Step(5);
  EXPECT_TRUE(body->activeSelf());
  Step(Seconds(3.f));
  EXPECT_TRUE(popup->IsOpen()) << "opened once, not again and again";

  MoveTo(character, {20, 0, 0});
  EXPECT_FALSE(area->HasPlayer());
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(zoomCam->activeSelf());
  EXPECT_FALSE(zone->IsActive());
  // One light pulse came from entering and the second from leaving; opening and closing the popup
  // add none.
  EXPECT_EQ(Pulses(HapticPulse::Light), 2u);
  // IsOpen turns false as soon as the character leaves, but the popup's object is only required to
  // be inactive after these two frames.
  Step(2);
  EXPECT_FALSE(popupObject->activeSelf()) << "closed with its own object";
}

// The first stay lasts 42 frames and the second is checked after another 42. A timer that kept its
// progress would be at 84, past the 60 needed, and the popup would be open. The last 30 frames
// bring the second stay alone to 72, so it opens then.
TEST_F(PopupZoneTest, SteppingOutBeforeTheDelayOpensNothingAndBackInStartsFromZero) {
  MoveTo(character, {0, 0, 0});
  Step(Seconds(0.7f));
  MoveTo(character, {20, 0, 0});
  Step(Seconds(1.f));
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_FALSE(body->activeSelf());
  character->transform().SetPosition({0, 0, 0});
  ASSERT_GT(StepUntil([&] { return area->HasPlayer(); }, 5), 0);
  Step(Seconds(0.7f));
  EXPECT_FALSE(popup->IsOpen()) << "0.7 s again, not 1.4 s";
  Step(Seconds(0.5f));
  EXPECT_TRUE(popup->IsOpen());
}

TEST_F(PopupZoneTest, OtherCollidersNeitherEnterNorLeave) {
  engine::GameObject* crate = nullptr;
  Build([&] {
    crate = Make("Crate");
    // The crate shares the character's layer, so filtering by layer cannot be what keeps it out.
    // The zone has to tell that the collider does not belong to a Player.
    crate->SetLayer(playerLayer);
    crate->transform().SetPosition({-20, 0, 0});
    crate->AddComponent<engine::SphereCollider>();
  });
  crate->transform().SetPosition({0, 0, 0});
  Step(Seconds(2.f));
  EXPECT_FALSE(area->HasPlayer());
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_EQ(engine::Haptics::Recorder().total(), 0u);
  // Now the character is inside together with the crate, and the crate is taken away. The zone
  // must not count that exit as the character's, or the timer would be reset and the popup would
  // not open within the 72 frames.
  MoveTo(character, {0.5f, 0, 0});
  crate->transform().SetPosition({-20, 0, 0});
  Step(Seconds(1.2f));
  EXPECT_TRUE(area->HasPlayer()) << "the crate leaving is not the character leaving";
  EXPECT_TRUE(popup->IsOpen());
}

TEST_F(PopupZoneTest, ZoneWorksWithoutTheOptionalParts) {
  // The two references are cleared after SetUp has already run the zone for two frames, so the
  // zone must check them when it uses them and not only at its start. Popup timing and closing
  // must not depend on either.
  area->_zone.Reset();
  area->_zoomCamera.Reset();
  MoveTo(character, {0, 0, 0});
  Step(Seconds(1.2f));
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_FALSE(zoomCam->activeSelf());
  MoveTo(character, {20, 0, 0});
  EXPECT_FALSE(popup->IsOpen());
}

// The camera object is left active while the component's flag is false, so the two disagree on
// purpose. That makes a skipped write visible: SetEnable(false) matches the flag and leaves the
// object on. Only after the flag has gone to true does SetEnable(false) reach the object.
TEST_F(MachinesUpgradeTest, ZoomCameraWritesOnlyChanges) {
  ZoomCamera* zoom = nullptr;
  engine::GameObject* cam = nullptr;
  Build([&] {
    cam = Make("Cam");
    zoom = Make("Zoom")->AddComponent<ZoomCamera>();
    zoom->_zoomCam = cam;
  });
  EXPECT_FALSE(zoom->Enable());
  zoom->SetEnable(false);
  EXPECT_TRUE(cam->activeSelf()) << "writing the value held does nothing";
  zoom->SetEnable(true);
  EXPECT_TRUE(cam->activeSelf());
  zoom->SetEnable(false);
  EXPECT_FALSE(cam->activeSelf());
}

// --- Board camera ---------------------------------------------------------------------------------------

TEST_F(MachinesUpgradeTest, BoardCameraShowsForALateCreationOnly) {
  // A creation replayed from the store, or made 1 s after the start, must not move the camera; one
  // made at 2.5 s or 8 s must. For those the camera is off 2.9 s after the creation, on at 3.1 s,
  // still on at 4.9 s and off again by 5.2 s.
  struct Case {
    float createAt;  // seconds after the start; 0: the replay of a stored creation
    bool shown;
  } cases[] = {{0.f, false}, {1.f, false}, {2.5f, true}, {8.f, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createAt);
    // The result depends on the time since the start, so each case needs a fresh one. The numbered
    // name keeps the creation key written for the first case from being taken for that of a later
    // board.
    Restart();
    const std::string name = "Board" + std::to_string(n++);
    // Written before Build, so that the machine finds itself already created when it starts.
    if (c.createAt == 0.f) store.SetInt(CreatedKey(name), 1);
    MachineRig m;
    engine::GameObject* cam = nullptr;
    Build([&] {
      m = MakeMachine(name, 10, {0, 0, 0});
      cam = Make("BoardCam");
      cam->SetActive(false);
      auto* tabel = Make("Tabel")->AddComponent<PlayerTabel>();
      tabel->_machine = m.machine;
      tabel->_cameraObject = cam;
      tabel->_initViewDuration = 2.f;
    });
    Step();
    if (c.createAt > 0.f) {
      // One frame has already passed in the Step above, so one is taken off: for 2.5 s, 1 + 149
      // gives the 150 frames wanted.
      Step(Seconds(c.createAt) - 1);
      m.machine->CreateMachine();
    }
    Step(Seconds(2.9f));
    EXPECT_FALSE(cam->activeSelf());
    Step(Seconds(0.2f));
    EXPECT_EQ(cam->activeSelf(), c.shown);
    Step(Seconds(1.8f));
    EXPECT_EQ(cam->activeSelf(), c.shown);
    Step(Seconds(0.3f));
    EXPECT_FALSE(cam->activeSelf());
  }
}

// --- Tap-to-upgrade board -------------------------------------------------------------------------------

class BoardTest : public MachinesUpgradeTest {
 protected:
  // Wires the board to its variable through the adapter, which is the only route by which the
  // board can read or raise the level. `stored` is the starting level, `costs` is indexed by that
  // level, and `machineCreated` decides whether the board may show from the start. The machine
  // stands at x = 30, away from the board's collider at the origin.
  void BuildBoard(int max, int stored, std::vector<int> costs, bool machineCreated) {
    Build([&] {
      machine = MakeMachine("Workshop", 10, {30, 0, 0}, false, machineCreated);
      level = MakeVariable("Level", max, stored);
      engine::GameObject* adapterObject = Make("LevelUpgreadable");
      upgreadable = adapterObject->AddComponent<SaveableVariableUpgreadable>();
      upgreadable->_variable = level;
      boardObject = Make("Board");
      boardObject->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.5f});
      body = Make("Body", &boardObject->transform());
      affordable = Make("Affordable", &boardObject->transform());
      tooDear = Make("TooDear", &boardObject->transform());
      text = Make("Cost", &boardObject->transform())->AddComponent<engine::Text>();
      board = boardObject->AddComponent<MachineUpgrader>();
      board->_previousMachine = machine.machine;
      board->_cost = std::move(costs);
      board->_body = body;
      board->_costTextField = text;
      board->_activeState = affordable;
      board->_deactiveState = tooDear;
      board->_upgreadableObject = upgreadable;
    });
  }
  // A tap held for `frames` frames, released after.
  void Tap(int frames = 3) {
    // Calls the mouse handlers directly, so no camera or pointer is needed. The hold time comes
    // from the frames stepped in between: the default 3 frames are 0.05 s, well within a short
    // tap.
    board->OnMouseDown();
    Step(frames);
    board->OnMouseUp();
  }

  MachineRig machine;
  SaveableVariable* level = nullptr;
  SaveableVariableUpgreadable* upgreadable = nullptr;
  engine::GameObject *boardObject = nullptr, *body = nullptr, *affordable = nullptr, *tooDear = nullptr;
  engine::Text* text = nullptr;
  MachineUpgrader* board = nullptr;
};

TEST_F(BoardTest, BoardShowsOnceItsMachineIsBuilt) {
  SetMoney(0);
  BuildBoard(3, 0, {100, 200, 300}, false);
  Step();
  EXPECT_FALSE(board->IsOn());
  EXPECT_FALSE(body->activeSelf());
  Tap();
  EXPECT_EQ(engine::Haptics::Recorder().total(), 0u) << "a hidden board takes no taps";
  // No Step follows, so the board must react to the creation inside this call rather than find out
  // on a later frame.
  machine.machine->CreateMachine();
  EXPECT_TRUE(board->IsOn());
  EXPECT_TRUE(body->activeSelf());
}

// The stored level is 1, so the price is the second entry, 200. 150 falls short, and exactly 200
// is enough. Exactly one of the two state objects is active at a time, and they swap on the frame
// after the money changes.
TEST_F(BoardTest, AffordabilityFollowsTheMoney) {
  SetMoney(150);
  BuildBoard(3, 1, {100, 200, 300}, true);
  Step();
  EXPECT_TRUE(board->IsOn());
  EXPECT_EQ(text->text, "200");
  EXPECT_FALSE(board->IsAffordable());
  EXPECT_FALSE(affordable->activeSelf());
  EXPECT_TRUE(tooDear->activeSelf());
  SetMoney(200);
  Step();
  EXPECT_TRUE(board->IsAffordable());
  EXPECT_TRUE(affordable->activeSelf());
  EXPECT_FALSE(tooDear->activeSelf());
}

// The first tap pays 100 and leaves 900, and the next price of 1500 must show without a further
// Step. The second tap can't be paid: level and money stay, and a failure pulse is played.
TEST_F(BoardTest, ShortTapBuysALevelAndShowsTheNextPrice) {
  SetMoney(1000);
  BuildBoard(3, 0, {100, 1500, 300}, true);
  Step();
  EXPECT_EQ(text->text, "100");
  Tap();
  EXPECT_EQ(level->Value(), 1);
  EXPECT_EQ(store.GetInt("Level"), 1) << "stored by the variable";
  EXPECT_EQ(Money(), 900);
  EXPECT_EQ(text->text, "1.5k");
  EXPECT_EQ(Pulses(HapticPulse::Success), 1u);
  EXPECT_FALSE(board->IsAffordable()) << "the new price is too dear";
  Tap();
  EXPECT_EQ(level->Value(), 1);
  EXPECT_EQ(Money(), 900);
  EXPECT_EQ(Pulses(HapticPulse::Failure), 1u);
}

// Held for 36 frames (0.6 s) the press is dropped before any attempt to buy; held for 27 frames
// (0.45 s) it still counts. The time limit therefore has to lie between the two. The second tap
// also shows that a dropped press leaves nothing behind that blocks the next one.
TEST_F(BoardTest, LongPressIsNoTap) {
  SetMoney(1000);
  BuildBoard(3, 0, {100, 200, 300}, true);
  Step();
  Tap(Seconds(0.6f));
  EXPECT_EQ(level->Value(), 0);
  EXPECT_EQ(Money(), 1000);
  EXPECT_EQ(engine::Haptics::Recorder().total(), 0u) << "not even the failure pulse";
  Tap(Seconds(0.45f));
  EXPECT_EQ(level->Value(), 1);
}

// A release only counts when the board itself has seen the press before it. There is money enough
// here, so the missing press is the sole reason for the refusal.
TEST_F(BoardTest, ReleaseWithoutPressDoesNothing) {
  SetMoney(1000);
  BuildBoard(3, 0, {100, 200, 300}, true);
  Step();
  board->OnMouseUp();
  EXPECT_EQ(level->Value(), 0);
  EXPECT_EQ(engine::Haptics::Recorder().total(), 0u);
}

// Going from level 1 to 2 costs 200, which leaves 800. At the top the whole object is switched
// off, not just its body, and this happens within the tap; the extra frames show that nothing more
// is charged.
TEST_F(BoardTest, LastLevelHidesTheBoard) {
  SetMoney(1000);
  BuildBoard(2, 1, {100, 200}, true);
  Step();
  Tap();
  EXPECT_EQ(level->Value(), 2);
  EXPECT_FALSE(boardObject->activeSelf());
  Step(5);
  EXPECT_EQ(Money(), 800);
}

// The stored level already equals the maximum, so the board has to notice it while starting,
// without any tap or level change to prompt it.
TEST_F(BoardTest, BoardAtTheTopHidesAtStart) {
  SetMoney(1000);
  BuildBoard(2, 2, {100, 200}, true);
  Step();
  EXPECT_FALSE(boardObject->activeSelf());
}

// Goes through the real pointer path instead of Tap: screen position, camera and collider decide
// which object is pressed. The collider is 2 units wide around the origin, so x = 0 hits it and x
// = 5 misses.
TEST_F(BoardTest, TapByPointerOnTheBoardsCollider) {
  SetMoney(1000);
  BuildBoard(3, 0, {100, 200, 300}, true);
  engine::Camera* cam = nullptr;
  Build([&] {
    engine::GameObject* go = Make("MainCamera");
    go->transform().SetPosition({0, 0, -10});
    cam = go->AddComponent<engine::Camera>();
  });
  Step();
  const engine::Vector3 onBoard = cam->WorldToScreenPoint({0, 0, 0});
  const engine::Vector3 offBoard = cam->WorldToScreenPoint({5, 0, 0});
  // Takes the place of Step here: the pointer state must be set after BeginFrame and before the
  // Tick that reads it.
  auto frame = [&](bool down, engine::Vector3 at) {
    engine::Input::Instance().BeginFrame();
    engine::Input::Instance().SetPointer(down, {at.x, at.y});
    world->Tick(kFrame);
  };
  frame(true, onBoard);
  frame(true, onBoard);
  frame(false, onBoard);
  EXPECT_EQ(level->Value(), 1);
  frame(true, offBoard);
  frame(false, onBoard);
  EXPECT_EQ(level->Value(), 1) << "the press was not on the board";
  // The press on the board is released beside it, then a press beside it is released on the board.
  // If the first press were still remembered, that last release would buy a level.
  frame(true, onBoard);
  frame(false, offBoard);
  frame(true, offBoard);
  frame(false, onBoard);
  EXPECT_EQ(level->Value(), 1) << "released off the board: cancelled";
  // The one pulse belongs to the single purchase, so the rejected gestures did not even play the
  // failure pulse.
  EXPECT_EQ(engine::Haptics::Recorder().total(), 1u);
}

// -1 keeps MakeVariable from overwriting the stored 7. There is no Step, so the variable has not
// started, and asking the adapter for the level must load it and clamp 7 to the maximum of 5. Once
// the adapter's reference is cleared it reports level 0 of 0 and ignores SetLevel, so the variable
// keeps its 3.
TEST_F(BoardTest, VariableAdapterReadsAndRaisesTheVariable) {
  store.SetInt("Level", 7);
  Build([&] {
    level = MakeVariable("Level", 5, -1);
    upgreadable = Make("LevelUpgreadable")->AddComponent<SaveableVariableUpgreadable>();
    upgreadable->_variable = level;
  });
  EXPECT_FALSE(level->IsInitialized());
  IUpgreadable& u = *upgreadable;
  EXPECT_EQ(u.Level(), 5) << "loads (clamped) before the variable's own start";
  EXPECT_EQ(u.MaxLevel(), 5);
  int heard = -1;
  auto c = level->ValueChangedEvent.Connect([&](int v) { heard = v; });
  u.SetLevel(3);
  EXPECT_EQ(level->Value(), 3);
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(store.GetInt("Level"), 3);
  upgreadable->_variable.Reset();
  EXPECT_EQ(u.Level(), 0);
  EXPECT_EQ(u.MaxLevel(), 0);
  u.SetLevel(1);
  EXPECT_EQ(level->Value(), 3);
}

// The reference is swapped after Build but before the first Step, so the board starts with a
// component it can't upgrade. 1000 would cover the first price of 100, so the refusal comes from
// the missing upgradeable and not from the money.
TEST_F(BoardTest, BoardWithoutAnUpgradeableSellsNothing) {
  SetMoney(1000);
  BuildBoard(3, 0, {100, 200, 300}, true);
  board->_upgreadableObject = text;  // a component that is not upgradeable
  Step();
  EXPECT_FALSE(board->IsAffordable());
  Tap();
  EXPECT_EQ(Money(), 1000);
  EXPECT_EQ(Pulses(HapticPulse::Failure), 1u);
}

}  // namespace
