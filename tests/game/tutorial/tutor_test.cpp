// The yard tutorial: the sequencer with its stored step, the steps' rules, hints and arrows, and the
// camera preview.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/arrows_content.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/persistence/saveable_variable.h"
#include "game/tutorial/border_arrow.h"
#include "game/tutorial/border_arrow_factory.h"
#include "game/tutorial/preview_cam.h"
#include "game/tutorial/tutor.h"
#include "game/tutorial/tutor_step.h"

namespace {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using BorderArrows::BorderArrow;
using BorderArrows::BorderArrowFactory;
using BorderArrows::IBorderArrowFactory;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Properties::ScrapCarProperty;
using IdleByTovrin::GameLogic::SaveableVariable;
using IdleByTovrin::GameLogic::Tutor::CollectItemsTutorStep;
using IdleByTovrin::GameLogic::Tutor::ITutorGarage;
using IdleByTovrin::GameLogic::Tutor::OpenGarageTutorStep;
using IdleByTovrin::GameLogic::Tutor::PreviewCam;
using IdleByTovrin::GameLogic::Tutor::Tutor;
using IdleByTovrin::GameLogic::Tutor::TutorStep;
using IdleByTovrin::GameLogic::Tutor::UpgradeVariableTutorStep;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;

// A step that ends when the test says so.
class ManualStep : public TutorStep {
 public:
  // Starting only counts the call and runs the hook. The step never finishes by itself, so the
  // tutor stays on it until the test calls FinishStep().
  void StartStep() override {
    ++starts;
    // The hook is optional, and calling an empty std::function would throw.
    if (onStart) onStart();
  }
  int starts = 0;
  std::function<void()> onStart;
};

// A garage driven by the test. Both events are public members, so a test can raise them through
// Open() and Close() and also count who is still subscribed.
class FakeGarage : public ITutorGarage {
 public:
  engine::Event<>& GarageOpenedEvent() override { return opened; }
  engine::Event<>& GarageClosedEvent() override { return closed; }
  bool IsOpen() const override { return open; }
  void Open() {
    // The flag changes before the event is raised, so a listener that asks IsOpen() while handling
    // the event reads the new state. Close() keeps the same order.
    open = true;
    opened.Raise();
  }
  void Close() {
    open = false;
    closed.Raise();
  }
  engine::Event<> opened, closed;
  bool open = false;
};

class TutorTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RegisterServices();
  }
  // Runs once for each engine, because the arrow prefabs and services belong to the current world.
  // The order matters: MoneyService takes the save registry and the arrow factory takes the asset
  // provider, so those two must be registered first.
  void RegisterServices() {
    content::RegisterArrowPrefabs(*world);
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    auto* registry = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(registry));
    auto* assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    services().RegisterSingle<IBorderArrowFactory>(std::make_unique<BorderArrowFactory>(assets));
  }
  void Restart() {
    // Plays the part of quitting and launching the game again. The old engine is gone before the
    // new one is made, while the store is left alone, so saved values carry over. Pointers to
    // objects of the old world are dead after this; money is set anew by RegisterServices().
    world.reset();
    world = std::make_unique<engine::Engine>();
    RegisterServices();
  }
  template <class F>
  void Build(F&& f) {
    // Components get their fields after AddComponent() has returned, so a scene is wired
    // completely inside one BeginBuild/EndBuild pair and then run with Step().
    world->BeginBuild();
    f();
    world->EndBuild();
  }
  template <class T>
  T* MakeStep(const std::string& name) {
    engine::GameObject* go = world->CreateGameObject(name);
    // A step's object starts switched off, and the tutor switches it on when its turn comes. A
    // test can therefore read from activeSelf() whether a step is running.
    go->SetActive(false);
    return go->AddComponent<T>();
  }
  // A tutor over the given steps; call inside Build.
  Tutor* MakeTutor(const std::vector<TutorStep*>& steps) {
    Tutor* t = world->CreateGameObject("Tutor")->AddComponent<Tutor>();
    // The position in this list is the step's number, and the stored progress refers to it, so the
    // order given here is the order of play.
    for (TutorStep* s : steps) t->_tutorSteps.push_back(s);
    return t;
  }
  // The fallback of -1 tells "nothing stored yet" apart from every step number.
  int Stored() const { return store.GetInt(Tutor::DefaultSaveKey, -1); }
  int LiveArrows() const {
    std::vector<BorderArrow*> all;
    world->FindObjectsOfType(all, true);
    int n = 0;
    // An arrow that is already marked for destruction, or is hidden by itself or through a parent,
    // does not count as live.
    for (BorderArrow* a : all) n += !a->isDestroying() && a->gameObject()->activeInHierarchy();
    return n;
  }
  ItemsCollection* MakeCollection() {
    auto* c = world->CreateGameObject("Stack")->AddComponent<ItemsCollection>();
    c->_size = 20;
    return c;
  }
  Item* MakeItem(const std::string& name = "Item") { return world->CreateGameObject(name)->AddComponent<Item>(); }
  static void Arrive(ItemsCollection* c, Item* item) {
    // Delivery takes two calls: the item is registered first and then added. ASSERT_TRUE leaves
    // only this helper, so a refused item is not added but the calling test still runs on.
    ASSERT_TRUE(c->TryRegisterItem(item, true));
    c->TryAddItem(item);
  }
  engine::GameObject* Hint(const std::string& name) {
    engine::GameObject* go = world->CreateGameObject(name);
    // Hints start hidden, so finding one active proves that a step switched it on.
    go->SetActive(false);
    return go;
  }

  MoneyService* money = nullptr;
};

// --- The sequencer -------------------------------------------------------------------------------------

TEST_F(TutorTest, RunsItsStepsInOrderStoringEachFinishedOneBeforeTheNextStarts) {
  std::vector<ManualStep*> steps;
  Tutor* tutor = nullptr;
  Build([&] {
    for (int i = 0; i < 3; ++i) steps.push_back(MakeStep<ManualStep>("Step" + std::to_string(i)));
    tutor = MakeTutor({steps[0], steps[1], steps[2]});
  });
  // The tutor starts its first step within the first frame. The other steps' objects must still be
  // off.
  Step();
  EXPECT_TRUE(log.Contains("--- TUTOR STARTED ---"));
  EXPECT_TRUE(steps[0]->gameObject()->activeSelf());
  EXPECT_FALSE(steps[1]->gameObject()->activeSelf());
  EXPECT_EQ(steps[0]->starts, 1);

  // The stored value is read inside the next step's StartStep(), the one moment that shows the
  // order of saving and starting. If the hook never ran, the -1 would fail the check below.
  int storedWhenNextStarted = -1;
  steps[1]->onStart = [&] { storedWhenNextStarted = Stored(); };
  steps[0]->FinishStep();
  // The stored number is that of the step to resume at: with step 0 finished it is 1. No frame
  // passes here, so saving, switching off and starting the next step all happen inside
  // FinishStep().
  EXPECT_EQ(storedWhenNextStarted, 1);
  EXPECT_TRUE(log.Contains("--- Tutor step Step0: FINISHED ---"));
  EXPECT_FALSE(steps[0]->gameObject()->activeSelf());
  EXPECT_TRUE(steps[1]->gameObject()->activeSelf());
  EXPECT_EQ(steps[1]->starts, 1);
  EXPECT_EQ(tutor->CurrentStepNumber(), 1);

  steps[0]->FinishStep();  // a finished step raising again is no longer heard
  // Had the tutor still listened to step 0, the number would have moved on to 2 without step 1
  // being finished.
  EXPECT_EQ(Stored(), 1);
  steps[1]->FinishStep();
  steps[2]->FinishStep();
  // With three steps, numbered 0 to 2, a stored 3 lies just past the end. The next test shows that
  // such a number makes a new tutor finish at once.
  EXPECT_EQ(Stored(), 3);
  EXPECT_TRUE(log.Contains("--- TUTOR FINISHED ---"));
  // No frame has run since the last step finished, so the tutor is marked for destruction but can
  // still be read through the plain pointer.
  EXPECT_TRUE(tutor->isDestroying());
}

// Covers an empty list, a stored number just past the last step (2 of 2) and one far beyond it (7
// of 2). None of them may index into the step list or start a step.
TEST_F(TutorTest, FinishesAtOnceWithNoStepsOrWhenTheStoredStepIsPastTheEnd) {
  struct Case {
    int steps;
    int stored;  // -1: nothing stored
  };
  for (const Case c : {Case{0, -1}, Case{2, 2}, Case{2, 7}}) {
    Restart();
    // The store outlives Restart(), so each case has to clear it. The log is cleared too, or the
    // messages of the previous case would satisfy the checks below.
    store.DeleteAll();
    log.Clear();
    if (c.stored >= 0) store.SetInt(Tutor::DefaultSaveKey, c.stored);
    std::vector<TutorStep*> steps;
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<Tutor> tutor;
    Build([&] {
      for (int i = 0; i < c.steps; ++i) steps.push_back(MakeStep<ManualStep>("S"));
      tutor = MakeTutor(steps);
    });
    // Two frames leave time for the tutor to start and for its destruction to be carried out.
    Step(2);
    EXPECT_FALSE(tutor) << c.steps << " steps, stored " << c.stored;
    EXPECT_TRUE(log.Contains("--- TUTOR STARTED ---"));
    EXPECT_TRUE(log.Contains("--- TUTOR FINISHED ---"));
    for (TutorStep* s : steps) EXPECT_FALSE(s->gameObject()->activeSelf());
  }
}

// Progress is stored per step and not within one, so the collected count is lost on a restart
// while the step number is kept.
TEST_F(TutorTest, ARestartResumesAtTheRunningStepAndAHalfDoneStepStartsOver) {
  // The out parameters are references because the scene is built twice: after Restart() the old
  // objects no longer exist and every pointer has to be replaced.
  auto build = [&](ItemsCollection*& c, std::vector<Item*>& items, CollectItemsTutorStep*& collect) {
    Build([&] {
      c = MakeCollection();
      items = {MakeItem("A"), MakeItem("B")};
      ManualStep* first = MakeStep<ManualStep>("First");
      collect = MakeStep<CollectItemsTutorStep>("Collect");
      collect->_collection = c;
      for (Item* i : items) collect->_items.push_back(i);
      MakeTutor({first, collect});
    });
    Step();
  };
  // A stored 1 makes the tutor begin at index 1, the collecting step, without running "First".
  store.SetInt(Tutor::DefaultSaveKey, 1);
  ItemsCollection* c = nullptr;
  std::vector<Item*> items;
  CollectItemsTutorStep* collect = nullptr;
  build(c, items, collect);
  ASSERT_TRUE(collect->gameObject()->activeSelf()) << "the first step was finished in an earlier game";
  Arrive(c, items[0]);
  EXPECT_EQ(collect->CollectedItemsCount(), 1);

  Restart();
  build(c, items, collect);
  EXPECT_EQ(collect->CollectedItemsCount(), 0);
  Arrive(c, items[0]);
  EXPECT_EQ(Stored(), 1) << "one of two is not enough";
  Arrive(c, items[1]);
  EXPECT_EQ(Stored(), 2);
}

// --- Collecting ----------------------------------------------------------------------------------------

TEST_F(TutorTest, CollectingCountsListedArrivalsOnlyAndShowsItsHintsAndArrowMeanwhile) {
  ItemsCollection* c = nullptr;
  CollectItemsTutorStep* step = nullptr;
  engine::GameObject* tip = nullptr;
  engine::GameObject* target = nullptr;
  Item *a = nullptr, *b = nullptr, *stranger = nullptr;
  Build([&] {
    c = MakeCollection();
    a = MakeItem("A");
    b = MakeItem("B");
    stranger = MakeItem("Stranger");
    tip = Hint("Tip");
    target = world->CreateGameObject("Target");
    step = MakeStep<CollectItemsTutorStep>("Collect");
    step->_collection = c;
    // Two listed items mean that two counted arrivals are needed.
    step->_items = {a, b};
    step->_tipObject = tip;
    step->_arrowTarget = &target->transform();
    MakeTutor({step});
  });
  Step();
  EXPECT_TRUE(tip->activeSelf());
  // ASSERT_NE ends the test here on a null arrow, since the next line dereferences it.
  ASSERT_NE(step->Arrow(), nullptr);
  EXPECT_EQ(step->Arrow()->Target(), &target->transform());

  Arrive(c, stranger);
  EXPECT_EQ(step->CollectedItemsCount(), 0);
  Arrive(c, a);
  // Taking the item out does not lower the count. A arrives twice, which makes 2 of 2, and the
  // step ends although B never came.
  c->RemoveItem(a);
  Arrive(c, a);  // the same listed item again counts again
  EXPECT_EQ(Stored(), 1);
  EXPECT_FALSE(tip->activeSelf());
  Step();
  EXPECT_EQ(LiveArrows(), 0);
}

// Items that do not exist when the scene is wired cannot be listed, so the step is given a filter
// and a number of matches in place of a list.
TEST_F(TutorTest, ItemsMadeDuringPlayAreCountedByAFilter) {
  ItemsCollection* c = nullptr;
  CollectItemsTutorStep* step = nullptr;
  Item *scrap = nullptr, *other = nullptr;
  Build([&] {
    c = MakeCollection();
    engine::GameObject* filters = world->CreateGameObject("Filters");
    auto* filter = filters->AddComponent<ItemFilter>();
    // The filter holds its own ScrapCarProperty and the scrap item carries another, so the match
    // goes by the kind of property and not by the instance.
    filter->_containingProps.push_back(filters->AddComponent<ScrapCarProperty>());
    scrap = MakeItem("Scrap");
    scrap->gameObject()->AddComponent<ScrapCarProperty>();
    other = MakeItem("Other");
    step = MakeStep<CollectItemsTutorStep>("Press");
    step->_collection = c;
    step->_filter = filter;
    // One matching arrival is enough. The other item is delivered first to show that it does not
    // use up this count.
    step->_filterCount = 1;
    MakeTutor({step});
  });
  Step();
  Arrive(c, other);
  EXPECT_EQ(Stored(), -1);
  Arrive(c, scrap);
  EXPECT_EQ(Stored(), 1);
}

// The step needs at least one real arrival, and after that it waits only for listed items that
// still exist. Here one arrived plus two destroyed accounts for all three.
TEST_F(TutorTest, ListedItemsThatAreGoneBeforeTheyArrivedAreNotWaitedFor) {
  ItemsCollection* c = nullptr;
  std::vector<Item*> items;
  Build([&] {
    c = MakeCollection();
    items = {MakeItem("A"), MakeItem("B"), MakeItem("C")};
    auto* step = MakeStep<CollectItemsTutorStep>("Money");
    step->_collection = c;
    for (Item* i : items) step->_items.push_back(i);
    MakeTutor({step});
  });
  Step();
  world->Destroy(items[2]->gameObject());
  // The step gets several frames to notice the loss of C, so the unchanged store is not just a
  // matter of timing.
  Step(3);
  EXPECT_EQ(Stored(), -1) << "nothing arrived yet: a pile cleared before any pick-up is not the player's doing";
  Arrive(c, items[0]);
  Step();
  EXPECT_EQ(Stored(), -1) << "B is still there to be picked up";
  // With A delivered and C gone, B was the last item being waited for. Destroying it ends the step
  // without another delivery.
  world->Destroy(items[1]->gameObject());
  Step(2);
  EXPECT_EQ(Stored(), 1);
}

// --- Opening the garage --------------------------------------------------------------------------------

TEST_F(TutorTest, TheGarageStepWaitsForItsItemsThenForTheGarageToOpen) {
  FakeGarage garage;
  ItemsCollection* c = nullptr;
  OpenGarageTutorStep* step = nullptr;
  engine::GameObject* tip = nullptr;
  Item* car = nullptr;
  Build([&] {
    c = MakeCollection();
    car = MakeItem("Car");
    tip = Hint("Tip");
    step = MakeStep<OpenGarageTutorStep>("Garage");
    step->_garage = &garage;
    step->_collection = c;
    step->_items = {car};
    step->_tipObject = tip;
    MakeTutor({step});
  });
  Step();
  // The garage is opened and closed again before the delivery, so it is shut when the car arrives
  // and the step has to wait for a fresh opening.
  garage.Open();
  garage.Close();
  EXPECT_EQ(Stored(), -1) << "opening before the car is delivered does not count";
  Arrive(c, car);
  EXPECT_EQ(Stored(), -1);
  EXPECT_TRUE(tip->activeSelf()) << "hints stay until the garage opens";
  EXPECT_NE(step->Arrow(), nullptr);
  garage.Open();
  // Raising the event finishes the step at once, with no frame in between.
  EXPECT_EQ(Stored(), 1);
  EXPECT_FALSE(tip->activeSelf());
  // The step must unsubscribe when it ends, or a later opening would call into a finished step.
  EXPECT_EQ(garage.opened.SubscriberCount(), 0u);
}

// The _garage field is left unset. There is no opening to wait for, so the last delivery ends the
// step.
TEST_F(TutorTest, WithoutAGarageTheGarageStepEndsOnceItsItemsArrived) {
  ItemsCollection* c = nullptr;
  Item* car = nullptr;
  Build([&] {
    c = MakeCollection();
    car = MakeItem("Car");
    auto* step = MakeStep<OpenGarageTutorStep>("Garage");
    step->_collection = c;
    step->_items = {car};
    MakeTutor({step});
  });
  Step();
  EXPECT_EQ(Stored(), -1);
  Arrive(c, car);
  EXPECT_EQ(Stored(), 1);
}

// If the car is no longer active in the scene, it was dealt with earlier and can never be
// delivered; waiting for it would block the tutorial for good.
TEST_F(TutorTest, TheGarageStepIsSkippedWhenItsFirstItemIsNoLongerInTheScene) {
  FakeGarage garage;
  ManualStep* next = nullptr;
  Build([&] {
    Item* car = MakeItem("Car");
    car->gameObject()->SetActive(false);
    auto* step = MakeStep<OpenGarageTutorStep>("Garage");
    step->_garage = &garage;
    step->_collection = MakeCollection();
    step->_items = {car};
    next = MakeStep<ManualStep>("Next");
    MakeTutor({step, next});
  });
  Step();
  // The skipped step is stored and logged like a finished one, and the next step starts in the
  // same frame.
  EXPECT_EQ(Stored(), 1);
  EXPECT_TRUE(log.Contains("--- Tutor step Garage: FINISHED ---"));
  EXPECT_EQ(next->starts, 1);
  EXPECT_EQ(LiveArrows(), 0);
}

// --- Upgrading -----------------------------------------------------------------------------------------

class UpgradeStepTest : public TutorTest {
 protected:
  void Make(int startValue, int target, int cost) {
    // The start value is written under the key the variable is given below, and before the
    // variable is built, so that it begins from this number.
    store.SetInt("PressPower", startValue);
    Build([&] {
      variable = world->CreateGameObject("Power")->AddComponent<SaveableVariable>();
      variable->_valueName = "PressPower";
      tip = Hint("Tip");
      cam = Hint("Preview");
      step = MakeStep<UpgradeVariableTutorStep>("Upgrade");
      step->_garage = &garage;
      step->_variables = {variable};
      step->_targetValue = target;
      step->_upgradeCost = cost;
      step->_tipObject = tip;
      step->_previewCam = cam;
      MakeTutor({step});
    });
    Step();
  }
  // Tip, camera and arrow must appear and disappear together, so the tip and camera are compared
  // with the arrow on each call. A missing arrow counts as hidden. EXPECT is used because ASSERT
  // cannot be used in a function that returns a value.
  bool HintsShown() const {
    const BorderArrow* arrow = step->Arrow();
    const bool arrowShown = arrow && arrow->gameObject()->activeSelf();
    EXPECT_EQ(tip->activeSelf(), arrowShown);
    EXPECT_EQ(cam->activeSelf(), arrowShown);
    return arrowShown;
  }

  FakeGarage garage;
  SaveableVariable* variable = nullptr;
  UpgradeVariableTutorStep* step = nullptr;
  engine::GameObject* tip = nullptr;
  engine::GameObject* cam = nullptr;
};

TEST_F(UpgradeStepTest, HintsShowFromTheUpgradeCostAndHideWhileTheGarageIsOpen) {
  // One below the cost of 100; the exact amount further down is enough, so the comparison includes
  // the cost itself.
  money->CountMoney.SetValue(99);
  Make(0, 1, 100);
  EXPECT_FALSE(HintsShown());
  money->CountMoney.SetValue(100);
  Step();
  EXPECT_TRUE(HintsShown()) << "the money watch sees the new value within a frame";
  // Garage events act immediately, unlike money changes, which need a frame to be seen. That is
  // why no Step() follows Open() or Close().
  garage.Open();
  EXPECT_FALSE(HintsShown());
  garage.Close();
  EXPECT_TRUE(HintsShown());
  // Hints are not shown for good once the cost was reached: spending the money hides them again.
  money->CountMoney.SetValue(40);
  Step();
  EXPECT_FALSE(HintsShown());
}

// What counts is a change that goes up and lands on or above the target, not the value by itself.
// With target 1, going from 2 to 3 ends the step, while resting at 2 does not.
TEST_F(UpgradeStepTest, EndsOnlyWhenAVariableIsRaisedToTheTarget) {
  struct Case {
    int start;
    std::vector<int> writes;
    bool ends;
  };
  const Case cases[] = {
      {0, {1}, true},
      {0, {2}, true},   // past the target
      {2, {}, false},   // already past it at the start: not until it changes
      {2, {3}, true},
      {1, {0}, false},  // lowered
  };
  for (const Case& c : cases) {
    Restart();
    // A finished case leaves 1 in the store. For a tutor with a single step that is past the end,
    // so the next case would finish before its step ran.
    store.DeleteAll();
    Make(c.start, 1, 0);
    for (int v : c.writes) variable->SetValue(v);
    Step();
    EXPECT_EQ(Stored() == 1, c.ends) << "from " << c.start << ", " << ::testing::PrintToString(c.writes);
  }
}

TEST_F(UpgradeStepTest, FinishingLetsGoOfTheGarageAndTheMoney) {
  // The money covers the cost, so the hints are up before the step ends and their removal really
  // is tested.
  money->CountMoney.SetValue(500);
  Make(0, 1, 100);
  variable->SetValue(1);
  EXPECT_EQ(Stored(), 1);
  EXPECT_FALSE(tip->activeSelf());
  // Both garage events are summed, so one forgotten subscription is enough to fail.
  EXPECT_EQ(garage.opened.SubscriberCount() + garage.closed.SubscriberCount(), 0u);
  variable->SetValue(2);  // heard by nobody now
  EXPECT_EQ(Stored(), 1);
  Step();
  EXPECT_EQ(LiveArrows(), 0);
}

// --- The camera preview --------------------------------------------------------------------------------

TEST_F(TutorTest, APreviewShowsItsCameraAfterTheDelayForTheDurationEachTimeItIsShown) {
  PreviewCam* preview = nullptr;
  engine::GameObject* view = nullptr;
  Build([&] {
    engine::GameObject* go = Hint("Preview");
    // The view is a child of the preview and starts off, so it is the component that has to switch
    // it on.
    view = world->CreateGameObject("View", &go->transform());
    view->SetActive(false);
    preview = go->AddComponent<PreviewCam>();
    preview->_cameraObj = view;
    // At 60 frames a second the delay is 30 frames and the duration 60, so the view should be on
    // from about frame 30 to frame 90.
    preview->_delay = 0.5f;
    preview->_duration = 1.f;
  });
  // The second round proves that the timing starts afresh whenever the object is shown.
  for (int round = 0; round < 2; ++round) {
    preview->gameObject()->SetActive(true);
    // The checks fall at frames 29, 31, 89 and 91, one frame on either side of each switch, so
    // they do not depend on the exact frame of the change.
    Step(29);
    EXPECT_FALSE(view->activeSelf()) << "round " << round;
    Step(2);
    EXPECT_TRUE(view->activeSelf()) << "round " << round;
    Step(58);
    EXPECT_TRUE(view->activeSelf());
    Step(2);
    EXPECT_FALSE(view->activeSelf());
    preview->gameObject()->SetActive(false);
  }
  preview->gameObject()->SetActive(true);
  // Forty frames is about ten frames into the view, well before it would end by itself.
  Step(40);
  ASSERT_TRUE(view->activeSelf());
  preview->gameObject()->SetActive(false);  // hidden mid-preview
  // This reads the view's own flag, not its state in the hierarchy. Hiding the parent alone would
  // leave the flag set, and the view could then appear at the next showing without its delay.
  EXPECT_FALSE(view->activeSelf()) << "the camera does not keep the view";
}

}  // namespace
