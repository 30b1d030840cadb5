/*
 * Tutorial steps that put up hints, listen to the game and report when the player has done what
 * was asked. StartStep shows the hints and connects the events, or finishes at once when there is
 * nothing to wait for. Each derived FinishStep takes down its own hints and subscriptions, then
 * calls the base one, which raises FinishedStepEvent. The garage step reuses the collecting step
 * and adds a second wait.
 */
#include "game/tutorial/tutor_step.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/reactive/frame_streams.h"
#include "game/infrastructure/services/all_services.h"
#include "game/items/item.h"
#include "game/items/item_filter.h"
#include "game/items/items_collection.h"
#include "game/machines/machine.h"
#include "game/persistence/money_service.h"
#include "game/persistence/saveable_variable.h"
#include "game/tutorial/border_arrow.h"
#include "game/tutorial/i_border_arrow_factory.h"

namespace IdleByTovrin::GameLogic::Tutor {

using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;
using BorderArrows::BorderArrow;
using BorderArrows::IBorderArrowFactory;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;

namespace {

void SetShown(const engine::Ref<engine::GameObject>& ref, bool show) {
  if (engine::GameObject* go = ref.get(); go && go->activeSelf() != show) go->SetActive(show);
}

BorderArrow* MakeArrow(IBorderArrowFactory* factory, const engine::TransformRef& target) {
  BorderArrow* arrow = factory ? factory->CreateArrow() : nullptr;
  if (arrow) arrow->SetTarget(target.get());
  return arrow;
}

// The reference is emptied too, so a second call does nothing; starting a step uses this to drop
// an arrow left from before.
void DestroyArrow(engine::Ref<BorderArrow>& ref) {
  if (BorderArrow* arrow = ref.get()) arrow->gameObject()->engine()->Destroy(arrow->gameObject());
  ref.Reset();
}

}  // namespace

// --- TutorStep -----------------------------------------------------------------------------------------

void TutorStep::FinishStep() {
  engine::Log("--- Tutor step " + gameObject()->name() + ": FINISHED ---");
  // Raised last: the listener may deactivate this object and start the next step before Raise
  // returns.
  FinishedStepEvent.Raise();
}

// --- CollectItemsTutorStep -----------------------------------------------------------------------------

void CollectItemsTutorStep::Awake() { _arrowFactory = AllServices::Instance().Single<IBorderArrowFactory>(); }

void CollectItemsTutorStep::StartStep() { SetUp(); }

void CollectItemsTutorStep::SetUp() {
  ShowHints(true);
  DestroyArrow(_arrow);
  _arrow = MakeArrow(_arrowFactory, _arrowTarget);
  _collectedItemsCount = 0;
  // _arrived runs parallel to _items, so the list must keep its size while the step runs.
  _arrived.assign(_items.size(), false);
  _allCollected = false;
  _running = true;
  if (ItemsCollection* c = _collection.get())
    _itemAdded = c->ItemAddedEvent.Connect([this](Item* item) { OnItemCollected(item); });
}

void CollectItemsTutorStep::TearDown() {
  _running = false;
  ShowHints(false);
  DestroyArrow(_arrow);
  _itemAdded.Reset();
}

void CollectItemsTutorStep::ShowHints(bool show) {
  SetShown(_tipObject, show);
  SetShown(_previewCam, show);
}

// A list of items wins over the filter, which is asked only when the list is empty; with neither,
// nothing counts.
bool CollectItemsTutorStep::Listed(const Item* item) const {
  if (!item) return false;
  if (_items.empty()) return _filter && _filter->IsPass(item);
  return std::any_of(_items.begin(), _items.end(), [item](const auto& ref) { return ref.get() == item; });
}

int CollectItemsTutorStep::Required() const { return _items.empty() ? _filterCount : static_cast<int>(_items.size()); }

// With no list and _filterCount 5, the fifth passing item ends the collecting and a sixth is
// ignored. The flag is set before OnAllCollected, so an item arriving during or after that call
// does not trigger it again.
void CollectItemsTutorStep::OnItemCollected(Item* item) {
  if (!_running || _allCollected || !Listed(item)) return;
  ++_collectedItemsCount;
  for (size_t i = 0; i < _items.size(); ++i)
    if (_items[i].get() == item) _arrived[i] = true;
  if (_collectedItemsCount >= Required()) {
    _allCollected = true;
    OnAllCollected();
  }
}

void CollectItemsTutorStep::Update() {
  // Listed items destroyed before they arrived (a pile cleared away after the first pick-up) would
  // hold the tutorial for good: once every listed item has arrived or is gone, the step is done.
  if (!_running || _allCollected || _items.empty() || _collectedItemsCount == 0) return;
  // With three listed items, one arrived and two destroyed means done, while one still lying there
  // keeps the step open. An item already being destroyed counts as gone.
  for (size_t i = 0; i < _items.size(); ++i) {
    const Item* item = _items[i].get();
    if (!_arrived[i] && item && !item->isDestroying()) return;
  }
  _allCollected = true;
  OnAllCollected();
}

void CollectItemsTutorStep::FinishStep() {
  // Hints and the item subscription go first, as the base call may already start the next step.
  TearDown();
  TutorStep::FinishStep();
}

// --- OpenGarageTutorStep -------------------------------------------------------------------------------

void OpenGarageTutorStep::StartStep() {
  const Item* first = _items.empty() ? nullptr : _items.front().get();
  // Only the first listed item is checked, standing for the whole list. The base FinishStep is
  // called directly because SetUp has not run, so there is nothing to take down.
  if (!_items.empty() && (!first || !first->gameObject()->activeInHierarchy())) {
    TutorStep::FinishStep();  // skipped: what it waits for is no longer there
    return;
  }
  SetUp();
}

void OpenGarageTutorStep::OnAllCollected() {
  // A scene without a garage has nothing to open: the step would never end.
  if (!_garage) {
    FinishStep();
    return;
  }
  // Subscribed only now, so an opening before the collecting was done is not counted. The check
  // keeps it to one subscription.
  if (!_opened) _opened = _garage->GarageOpenedEvent().Subscribe([this] { OnGarageOpened(); });
}

void OpenGarageTutorStep::FinishStep() {
  if (_garage && _opened) _garage->GarageOpenedEvent().Unsubscribe(_opened);
  _opened = {};
  CollectItemsTutorStep::FinishStep();
}

// The step can be destroyed while it waits for the garage, whose event would then call into a dead
// object.
void OpenGarageTutorStep::OnDestroy() {
  if (_garage && _opened) _garage->GarageOpenedEvent().Unsubscribe(_opened);
  _opened = {};
  CollectItemsTutorStep::OnDestroy();
}

// --- UpgradeVariableTutorStep --------------------------------------------------------------------------

void UpgradeVariableTutorStep::Awake() {
  _arrowFactory = AllServices::Instance().Single<IBorderArrowFactory>();
  _moneyService = AllServices::Instance().Single<MoneyService>();
}

void UpgradeVariableTutorStep::StartStep() {
  // Dropping the old subscriptions and arrow first keeps a second start from doubling them.
  Unsubscribe();
  DestroyArrow(_arrow);
  _arrow = MakeArrow(_arrowFactory, _arrowTarget);
  if (_garage) {
    _opened = _garage->GarageOpenedEvent().Subscribe([this] { RefreshView(); });
    _closed = _garage->GarageClosedEvent().Subscribe([this] { RefreshView(); });
  }
  if (MoneyService* money = _moneyService)
    _moneyChangedDispose =
        engine::ObserveEveryValueChanged([money] { return money->CountMoney.Value(); }).Subscribe([this](const int&) {
          OnMoneyChanged();
        });
  for (const auto& ref : _variables)
    if (SaveableVariable* v = ref.get())
      _valueChanged.push_back(v->ValueChangedEvent.Connect([this](int value) { OnValueUpgraded(value); }));
  RefreshView();
}

// With _upgradeCost 100, money of 99 hides the hints and 100 shows them, as long as the garage is
// closed. A missing money service counts as 0, a missing garage as closed.
bool UpgradeVariableTutorStep::HintsWanted() const {
  const int money = _moneyService ? _moneyService->CountMoney.Value() : 0;
  return money >= _upgradeCost && !(_garage && _garage->IsOpen());
}

void UpgradeVariableTutorStep::RefreshView() {
  const bool wanted = HintsWanted();
  SetShown(_tipObject, wanted);
  // Shown again, the preview plays again (it starts whenever its object becomes active).
  SetShown(_previewCam, wanted);
  // The arrow is hidden, not destroyed, as the hints may come and go several times before the
  // upgrade.
  if (BorderArrow* arrow = _arrow.get(); arrow && arrow->gameObject()->activeSelf() != wanted) arrow->gameObject()->SetActive(wanted);
}

// One variable reaching the target is enough; the others are not asked.
void UpgradeVariableTutorStep::OnValueUpgraded(int value) {
  if (value >= _targetValue) FinishStep();
}

void UpgradeVariableTutorStep::Unsubscribe() {
  _valueChanged.clear();
  if (_garage) {
    if (_opened) _garage->GarageOpenedEvent().Unsubscribe(_opened);
    if (_closed) _garage->GarageClosedEvent().Unsubscribe(_closed);
  }
  _opened = _closed = {};
  _moneyChangedDispose.Dispose();
}

void UpgradeVariableTutorStep::FinishStep() {
  SetShown(_tipObject, false);
  DestroyArrow(_arrow);
  Unsubscribe();
  TutorStep::FinishStep();
}

// --- BuyMachineTutorStep -------------------------------------------------------------------------------

void BuyMachineTutorStep::Awake() { _arrowFactory = AllServices::Instance().Single<IBorderArrowFactory>(); }

void BuyMachineTutorStep::StartStep() {
  Machine* machine = _machine.get();
  if (!machine || machine->IsCreated()) {
    TutorStep::FinishStep();
    return;
  }
  // Connected before the open check, so a purchase ends the step whether or not the hints have
  // been shown.
  _created = machine->CreateMachineEvent.Connect([this](Machine*) { FinishStep(); });
  if (machine->IsOpen()) {
    Show();
    return;
  }
  _opened = machine->OpenMachineEvent.Connect([this](Machine*) {
    _opened.Reset();
    Show();
  });
}

void BuyMachineTutorStep::Show() {
  SetShown(_tipObject, true);
  SetShown(_previewCam, true);
  DestroyArrow(_arrow);
  _arrow = MakeArrow(_arrowFactory, _arrowTarget);
}

void BuyMachineTutorStep::FinishStep() {
  // Both connections go first, so an opening that comes later cannot bring the hints back.
  _created.Reset();
  _opened.Reset();
  SetShown(_tipObject, false);
  SetShown(_previewCam, false);
  DestroyArrow(_arrow);
  TutorStep::FinishStep();
}

}  // namespace IdleByTovrin::GameLogic::Tutor
