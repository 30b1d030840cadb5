/*
 * Builds press lines for tests and records when their stages work. PressWorld registers the save
 * and money services, and MakeLine turns a LineSetup into a wired line, returning pointers to its
 * parts. A test then passes an item to Drop, which registers it with the input collection, and
 * steps the world. WorkLog, attached to the stages beforehand, notes each switch of a working flag
 * with its frame, so that timing can be compared with the frame a test reads from the world.
 */
#pragma once
// A press line built the way a scene builds it: an input collection, stages whose slot and output
// collections each have a one-point viewer with a mover, and a destroyer on the last output. Items
// arrive in a collection when its mover lands them, as in the yard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "create_fixture.h"
#include "engine/physics/physics.h"
#include "game/items/item_filter.h"
#include "game/items/movers/direction_lerp_item_mover.h"
#include "game/items/movers/item_mover.h"
#include "game/items/sinks/items_destroyer.h"
#include "game/items/transfer/item_giver.h"
#include "game/items/transfer/item_taker.h"
#include "game/items/transfer/take_item_area.h"
#include "game/items/transfer/trigger_observer.h"
#include "game/items/viewers/item_slot.h"
#include "game/items/viewers/one_point_item_collection_viewer.h"
#include "game/machines/press/car_press_conveyor.h"
#include "game/machines/press/conveyor_stage.h"
#include "game/persistence/money_service.h"
#include "game/persistence/save_load_service.h"
#include "game/persistence/save_load_service_by_tovrin.h"

namespace press_testing {

using namespace create_testing;
using Assets::Core::Infrastructure::Services::MoneyService;
using Assets::Core::Infrastructure::Services::SaveLoadService;
using Core::CollectableItems::Items::Filters::ItemFilter;
using Core::CollectableItems::Items::Givers::ItemGiver;
using Core::CollectableItems::Items::ItemsBehaviours::ItemsDestroyer;
using Core::CollectableItems::Items::Movers::DirectionLerpItemMover;
using Core::CollectableItems::Items::Movers::ItemMover;
using Core::CollectableItems::Items::Takers::ItemTaker;
using Core::CollectableItems::Items::Takers::TakeItemArea;
using Core::CollectableItems::Items::Viewers::ItemSlot;
using Core::CollectableItems::Items::Viewers::OnePointItemCollectionViewer;
using IdleByTovrin::GameLogic::CarPressConveyor;
using IdleByTovrin::GameLogic::ConveyorStage;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;
using Internal::Infrastructure::Services::SaveLoad::SaveLoadServiceByTovrin;
using Internal::Utils::TriggerObserver;

// The defaults give three stages with room for a single item in each slot and output, so a held-up
// stage soon blocks the one before it; the input takes ten.
struct LineSetup {
  int stages = 3;
  float workTime = 2.f;
  float travel = 0.f;  // seconds of each flight into a collection; 0 lands at once
  int inputSize = 10;
  int slotSize = 1;
  int outSize = 1;
  bool destroyer = true;  // the last output is the press's sink
  // One filter shared by all stages; null leaves them without one.
  ItemFilter* filter = nullptr;
};

// Plain pointers to objects that belong to the world, so a Line is usable only while that world
// lives. Index i means the same stage in stages, slots and outs. The destroyer stays null when the
// setup turns it off or has no stages.
struct Line {
  engine::GameObject* root = nullptr;
  ItemsCollection* input = nullptr;
  std::vector<ConveyorStage*> stages;
  std::vector<ItemsCollection*> slots;
  std::vector<ItemsCollection*> outs;
  ItemsDestroyer* destroyer = nullptr;
  CarPressConveyor* conveyor = nullptr;
};

class PressWorld : public CreateWorld {
 protected:
  void SetUp() override {
    CreateWorld::SetUp();
    services().RegisterSingle<ISaveLoadServiceByTovrin>(std::make_unique<SaveLoadServiceByTovrin>());
    // Registered before the money service, whose constructor takes this pointer.
    auto* saveLoad = services().RegisterSingle<SaveLoadService>(std::make_unique<SaveLoadService>());
    money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(saveLoad));
  }

  // A collection with a one-point viewer, a mover and its slot; call inside a build scope.
  ItemsCollection* MakeSpot(const std::string& name, int size, float travel, engine::Transform* parent,
                            const engine::Vector3& at) {
    engine::GameObject* go = world->CreateGameObject(name, parent);
    go->transform().SetLocalPosition(at);
    auto* c = go->AddComponent<ItemsCollection>();
    c->_size = size;
    ItemMover* mover = nullptr;
    // Zero selects the plain mover instead of a lerp with a duration of 0, so the lerp is only
    // ever given a positive time.
    if (travel > 0.f) {
      auto* lerp = go->AddComponent<DirectionLerpItemMover>();
      lerp->_moveDuration = travel;
      mover = lerp;
    } else {
      mover = go->AddComponent<ItemMover>();
    }
    // Mover and viewer must name the same collection, and the viewer must hold this mover: an item
    // registered in the collection is brought to the slot by the pair of them.
    mover->_itemsCollection = c;
    // A child of the collection's object, so the landing point follows wherever the spot is
    // placed.
    auto* slot = world->CreateGameObject(name + "Slot", &go->transform())->AddComponent<ItemSlot>();
    auto* viewer = go->AddComponent<OnePointItemCollectionViewer>();
    viewer->_itemsCollection = c;
    viewer->_itemMover = mover;
    viewer->_slot = slot;
    return c;
  }

  Line MakeLine(const LineSetup& setup, const std::string& name = "Press") {
    Line line;
    // One build scope spans the whole line. MakeSpot needs it open, and the references between
    // components are assigned only after AddComponent, so they must all be in place before the
    // scope closes.
    world->BeginBuild();
    line.root = world->CreateGameObject(name);
    line.input = MakeSpot("Input", setup.inputSize, setup.travel, &line.root->transform(), {0, 0, 0});
    for (int i = 0; i < setup.stages; ++i) {
      const std::string n = std::to_string(i);
      engine::GameObject* go = world->CreateGameObject("Stage" + n, &line.root->transform());
      // Stages stand 3 apart along z and each output lies 1.5 beyond its slot. Measured from the
      // root, three stages give slots at 3, 6 and 9 and outputs at 4.5, 7.5 and 10.5, with the
      // input at 0.
      go->transform().SetLocalPosition({0, 0, 3.f * (i + 1)});
      auto* stage = go->AddComponent<ConveyorStage>();
      stage->_inCollection = MakeSpot("Slot" + n, setup.slotSize, setup.travel, &go->transform(), {0, 0, 0});
      stage->_outCollection = MakeSpot("Out" + n, setup.outSize, setup.travel, &go->transform(), {0, 0, 1.5f});
      stage->_itemFilter = setup.filter;
      stage->_workTime = setup.workTime;
      line.stages.push_back(stage);
      line.slots.push_back(stage->_inCollection.get());
      line.outs.push_back(stage->_outCollection.get());
    }
    // With zero stages there is no last output, and calling back() on an empty vector is
    // undefined, so the emptiness test has to come first.
    if (setup.destroyer && !line.outs.empty()) {
      line.destroyer = line.outs.back()->gameObject()->AddComponent<ItemsDestroyer>();
      line.destroyer->_itemsCollection = line.outs.back();
    }
    line.conveyor = line.root->AddComponent<CarPressConveyor>();
    line.conveyor->_inputCollection = line.input;
    // Added from the input outwards, so the conveyor's order agrees with the positions and with
    // the indexes in Line.
    for (ConveyorStage* s : line.stages) line.conveyor->_stages.push_back(s);
    world->EndBuild();
    return line;
  }

  // By default the car appears 5 units from the input, on the side away from the stages, so a
  // flight into the line has a distance to cover.
  Item* ScrapCar(const engine::Vector3& at = {0, 0, -5}) { return assets->Instantiate<Item>(kScrapCar, at); }

  // A filter that lets through only the items carrying T.
  template <class T>
  ItemFilter* FilterFor() {
    // The filter refers to a live component as its example of T, so the template object stays in
    // the world with it. This opens a build scope of its own: call it before MakeLine and pass the
    // result in LineSetup::filter.
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("FilterTemplate");
    auto* prop = go->AddComponent<T>();
    auto* f = go->AddComponent<ItemFilter>();
    f->_containingProps.push_back(prop);
    world->EndBuild();
    return f;
  }

  // Drops an item into the line's input the way a taker does: registered at the tail, then flown in.
  static bool Drop(const Line& line, Item* item) { return line.input->TryRegisterItem(item, true); }

  // The same counter that WorkLog stamps on its entries, so the two can be compared directly.
  int64_t Frame() const { return world->time().frameCount; }

  MoneyService* money = nullptr;
};

// Every change of every stage's working flag, with its frame.
struct WorkLog {
  struct Entry {
    int stage;
    bool working;
    int64_t frame;
    // Lets a test compare a whole log with an expected list in one assertion.
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  // The handlers keep the address of this log, so it must not be copied or moved once Watch has
  // run. Holding the connections here ties the subscriptions to the log's lifetime.
  std::vector<engine::ScopedConnection> connections;

  // Adds to what is already watched: a second call with the same stages would record each change
  // twice. The entry's stage number is the position in the vector passed in, captured by value
  // because the loop variable is gone when the event fires.
  void Watch(engine::Engine& world, const std::vector<ConveyorStage*>& stages) {
    for (size_t i = 0; i < stages.size(); ++i)
      connections.push_back(stages[i]->WorkStatusChangedEvent.Connect([this, &world, i](bool w) {
        entries.push_back({static_cast<int>(i), w, world.time().frameCount});
      }));
  }
};

// Makes a failed comparison readable: stage 1 starting in frame 120 prints as {stage 1 on @120}.
inline std::ostream& operator<<(std::ostream& os, const WorkLog::Entry& e) {
  return os << "{stage " << e.stage << (e.working ? " on" : " off") << " @" << e.frame << "}";
}

}  // namespace press_testing
