#include "game/items/transfer/take_item_area.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"

namespace Core::CollectableItems::Items::Takers {

using Givers::GiverRef;
using Givers::IItemGiver;

namespace {
IItemGiver* GiverOf(engine::Collider* other) {
  return other ? other->gameObject()->GetComponent<IItemGiver>() : nullptr;
}
}  // namespace

void TakeItemArea::Awake() {
  if (Internal::Utils::TriggerObserver* observer = _triggerObserver.get()) {
    _enterConnection = observer->TriggerEnterEvent.Connect([this](engine::Collider* c) { OnZoneEnter(c); });
    _exitConnection = observer->TriggerExitEvent.Connect([this](engine::Collider* c) { OnZoneExit(c); });
  }
}

void TakeItemArea::OnDestroy() {
  _enterConnection.Reset();
  _exitConnection.Reset();
}

void TakeItemArea::OnZoneEnter(engine::Collider* other) {
  // An object on its way out would only be listed to be dropped again at the end of the frame.
  if (!other || other->gameObject()->isDestroying()) return;
  if (IItemGiver* giver = GiverOf(other)) AddGiver(giver);
}

void TakeItemArea::OnZoneExit(engine::Collider* other) {
  // Also while the other object is being destroyed: its components are still there to be found.
  if (IItemGiver* giver = GiverOf(other)) RemoveGiver(giver);
}

void TakeItemArea::AddGiver(IItemGiver* giver) {
  if (!giver) return;
  GiverRef ref(giver);
  if (!ref.get() || IsListed(ref)) return;
  engine::Log("Add Item Giver");
  DropExpiredGivers();
  _itemGivers.push_back(ref);
}

// Dead entries are passed over by every reader, so they are dropped only where the list is walked or
// grows: a frame that keeps taking from the same giver does not look at every listed one.
void TakeItemArea::DropExpiredGivers() {
  std::erase_if(_itemGivers, [](const GiverRef& g) { return g.expired(); });
}

void TakeItemArea::RemoveGiver(IItemGiver* giver) {
  if (!giver) return;
  GiverRef ref(giver);
  auto it = std::find(_itemGivers.begin(), _itemGivers.end(), ref);
  if (it == _itemGivers.end()) return;
  engine::Log("Remove Item Giver");
  _itemGivers.erase(it);
}

bool TakeItemArea::IsListed(const GiverRef& giver) const {
  return std::find(_itemGivers.begin(), _itemGivers.end(), giver) != _itemGivers.end();
}

bool TakeItemArea::ContainsGiver(IItemGiver* giver) const { return giver && IsListed(GiverRef(giver)); }

size_t TakeItemArea::GiverCount() const {
  return static_cast<size_t>(
      std::count_if(_itemGivers.begin(), _itemGivers.end(), [](const GiverRef& g) { return g.get() != nullptr; }));
}

void TakeItemArea::SetItemGiver(IItemGiver* giver) {
  GiverRef ref(giver);
  if (ref == _currentGiver) return;
  _currentGiver = ref;
  RefreshCollDown();
  ChangeGiverEvent.Raise();
}

void TakeItemArea::SetIsCollecting(bool collecting) {
  if (collecting == _isCollecting) return;
  _isCollecting = collecting;
  CollectingStatusChangedEvent.Raise();
}

float TakeItemArea::TakeProgress() const {
  if (!(_takeCoolDown > 0.f)) return 1.f;
  return std::clamp(1.f - _takeTimer / _takeCoolDown, 0.f, 1.f);
}

void TakeItemArea::RefreshCollDown() {
  const IItemGiver* giver = _currentGiver.get();
  const IItemTaker* taker = Taker();
  const float coeff = giver ? giver->TakeCoolDownCoeff() : 1.f;
  _takeCoolDown = coeff * (taker ? taker->TakeItemCoolDown() : 0.f);
  _takeTimer = _takeCoolDown;
}

void TakeItemArea::Update() {
  IItemTaker* taker = Taker();
  if (!taker || taker->IsFool()) {
    // Giver, chosen item and timer stay, so the countdown resumes where it stopped.
    SetIsCollecting(false);
    return;
  }
  RefreshCurrentGiver(*taker);
  SetIsCollecting(_currentGiver.get() != nullptr);
  if (_isCollecting) CollectingStep(*taker);
}

void TakeItemArea::RefreshCurrentGiver(IItemTaker& taker) {
  const Filters::ItemFilter* filter = taker.Filter();
  if (IItemGiver* current = _currentGiver.get(); current && IsListed(_currentGiver)) {
    // An item queued for destruction is as good as gone: it would not finish the flight to the taker.
    Item* desired = _desiredItem.get();
    if (desired && desired->gameObject()->isDestroying()) desired = nullptr;
    if (current->HasItem(desired)) return;
    // Someone else took the chosen item: choose again from the same giver; the timer keeps running.
    if (Item* next = current->GetItem(filter)) {
      _desiredItem = next;
      return;
    }
  }
  IItemGiver* found = nullptr;
  _desiredItem.Reset();
  DropExpiredGivers();
  for (size_t i = 0; i < _itemGivers.size(); ++i) {
    IItemGiver* giver = _itemGivers[i].get();
    if (!giver) continue;
    Item* item = giver->GetItem(filter);
    _desiredItem = item;
    if (item) {
      found = giver;
      break;
    }
  }
  SetItemGiver(found);
}

void TakeItemArea::CollectingStep(IItemTaker& taker) {
  if (_takeTimer > 0.f) _takeTimer -= engine::Time::deltaTime();
  if (_takeTimer > 0.f) return;

  // Destruction is deferred to the end of the frame, so giver and item picked this frame are alive
  // through the events that taking raises.
  IItemGiver* giver = _currentGiver.get();
  Item* item = _desiredItem.get();
  if (giver && item) {
    if (!taker.CanTakeItem(item)) {
      // Only a collection holding more than its size refuses; the item stays with its giver.
      engine::Log("TakeItem false");
    } else {
      giver->RemoveItem(item);
      const bool taken = taker.TryTakeItem(item);
      engine::Log(taken ? "TakeItem true" : "TakeItem false");
    }
  }
  _desiredItem.Reset();
  SetItemGiver(nullptr);
}

}  // namespace Core::CollectableItems::Items::Takers
