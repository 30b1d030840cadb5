#pragma once
// The steps of the yard tutorial. Each lives on its own scene object, which the tutor makes active when
// the step's turn comes (the step looks up its services then) and inactive once it is finished.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reactive/reactive.h"
#include "game/tutorial/border_arrow.h"

namespace Core::CollectableItems {
class ItemsCollection;
}
namespace Core::CollectableItems::Items {
class Item;
}
namespace Core::CollectableItems::Items::Filters {
class ItemFilter;
}
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace BorderArrows {
class IBorderArrowFactory;
}

namespace IdleByTovrin::GameLogic {
class Machine;
class SaveableVariable;
}  // namespace IdleByTovrin::GameLogic

namespace IdleByTovrin::GameLogic::Tutor {

// What a step needs of the garage: whether it is open and when that changes. The garage's scene object
// provides it (the steps never reach into the garage itself).
class ITutorGarage {
 public:
  virtual ~ITutorGarage() = default;
  virtual engine::Event<>& GarageOpenedEvent() = 0;
  virtual engine::Event<>& GarageClosedEvent() = 0;
  virtual bool IsOpen() const = 0;
};

class TutorStep : public engine::Component {
 public:
  engine::Event<> FinishedStepEvent;

  virtual void StartStep() = 0;
  // Every step calls this last: logs the step's end and tells the tutor.
  virtual void FinishStep();
};

// Ends when the listed items have arrived in _collection (an item that arrives twice counts twice).
// A scene whose items are made during play (cars from loot spots) lists none and names a filter
// instead: then _filterCount items that pass it end the step. Listed items that are gone before they
// were collected (a pile cleared away) are not waited for.
class CollectItemsTutorStep : public TutorStep {
 public:
  engine::Ref<engine::GameObject> _tipObject;  // optional
  engine::Ref<engine::GameObject> _previewCam;  // optional: carries a PreviewCam
  engine::TransformRef _arrowTarget;
  std::vector<engine::Ref<Core::CollectableItems::Items::Item>> _items;
  engine::Ref<Core::CollectableItems::ItemsCollection> _collection;
  engine::Ref<Core::CollectableItems::Items::Filters::ItemFilter> _filter;  // only without _items
  int _filterCount = 1;

  void Awake() override;
  void Update() override;
  void OnDestroy() override { _itemAdded.Reset(); }

  void StartStep() override;
  virtual void OnItemCollected(Core::CollectableItems::Items::Item* item);
  void FinishStep() override;

  int CollectedItemsCount() const { return _collectedItemsCount; }
  BorderArrows::BorderArrow* Arrow() const { return _arrow.get(); }

 protected:
  // Everything asked for has arrived.
  virtual void OnAllCollected() { FinishStep(); }
  void ShowHints(bool show);
  void SetUp();
  void TearDown();
  bool Listed(const Core::CollectableItems::Items::Item* item) const;
  int Required() const;

  BorderArrows::IBorderArrowFactory* _arrowFactory = nullptr;
  int _collectedItemsCount = 0;
  engine::Ref<BorderArrows::BorderArrow> _arrow;
  engine::ScopedConnection _itemAdded;
  std::vector<bool> _arrived;  // per listed item
  bool _running = false;
  bool _allCollected = false;
};

// Collect the listed items, then open the garage. Skipped at once when its first listed item is no
// longer in the scene; without a garage, collecting is enough.
class OpenGarageTutorStep : public CollectItemsTutorStep {
 public:
  ITutorGarage* _garage = nullptr;

  void OnDestroy() override;
  void StartStep() override;
  void OnGarageOpened() { FinishStep(); }
  void FinishStep() override;

 protected:
  void OnAllCollected() override;

 private:
  engine::EventToken _opened;
};

// Ends when one of _variables is raised to _targetValue or beyond (a value already there when the step
// starts counts only once it changes). Its hints show while the player has _upgradeCost and the garage
// is closed.
class UpgradeVariableTutorStep : public TutorStep {
 public:
  ITutorGarage* _garage = nullptr;  // optional
  engine::Ref<engine::GameObject> _tipObject;
  engine::Ref<engine::GameObject> _previewCam;
  engine::TransformRef _arrowTarget;
  std::vector<engine::Ref<SaveableVariable>> _variables;
  int _targetValue = 1;
  int _upgradeCost = 0;

  void Awake() override;
  void OnDestroy() override { Unsubscribe(); }

  void StartStep() override;
  void OnValueUpgraded(int value);
  void OnMoneyChanged() { RefreshView(); }
  void RefreshView();
  void FinishStep() override;

  bool HintsWanted() const;
  BorderArrows::BorderArrow* Arrow() const { return _arrow.get(); }

 private:
  void Unsubscribe();

  BorderArrows::IBorderArrowFactory* _arrowFactory = nullptr;
  Assets::Core::Infrastructure::Services::MoneyService* _moneyService = nullptr;
  engine::Ref<BorderArrows::BorderArrow> _arrow;
  engine::Disposable _moneyChangedDispose;
  std::vector<engine::ScopedConnection> _valueChanged;
  engine::EventToken _opened, _closed;
};

// Ends when _machine is bought (at once when it already is).
class BuyMachineTutorStep : public TutorStep {
 public:
  engine::Ref<Machine> _machine;
  engine::Ref<engine::GameObject> _tipObject;
  engine::Ref<engine::GameObject> _previewCam;
  engine::TransformRef _arrowTarget;

  void Awake() override;
  void OnDestroy() override {
    _created.Reset();
    _opened.Reset();
  }
  // A machine not yet open for sale (an earlier one in the chain is still to buy) gets its tip, preview
  // and arrow only once it opens: nothing points at a zone that is not there.
  void StartStep() override;
  void FinishStep() override;

  BorderArrows::BorderArrow* Arrow() const { return _arrow.get(); }

 private:
  void Show();
  BorderArrows::IBorderArrowFactory* _arrowFactory = nullptr;
  engine::Ref<BorderArrows::BorderArrow> _arrow;
  engine::ScopedConnection _created;
  engine::ScopedConnection _opened;
};

}  // namespace IdleByTovrin::GameLogic::Tutor
