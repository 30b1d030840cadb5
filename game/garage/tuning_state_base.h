#pragma once
// The base of every garage stage. A stage never calls the garage: it tells it what happened through
// broker messages (NEXT_STATE to skip itself, STATE_DONT_SKIP to hide the next-stage button,
// TUNING_DONE when its work is complete, CAR_ROTATE to allow drag turning, EXIT_GARAGE).
#include <any>

#include "engine/core/object.h"
#include "engine/render/virtual_camera.h"
#include "game/infrastructure/message.h"

namespace Core::CollectableItems::Items {
class Item;
}
namespace Assets::Core::Infrastructure::Services {
class MoneyService;
}
namespace Assets::Core::Cars {
class Parking;
}

namespace Assets::Core::TuningState {

class TuningStateBase : public engine::Component {
 public:
  engine::Ref<engine::GameObject> canvas;     // the stage's own UI, shown while it runs
  engine::Ref<engine::VirtualCamera> vcamera;  // enabled while it runs
  engine::Ref<::Core::CollectableItems::Items::Item> car;  // the parking's current car, taken at each entry
  Cars::Parking* parking = nullptr;
  Infrastructure::Services::MoneyService* moneyService = nullptr;
  engine::TransformRef centrePoint;  // the garage's car point (its turntable)

  void Start() override { Initialize(); }

  virtual void Initialize() {}
  virtual void Enter() = 0;
  virtual void Exit() = 0;
  // Only the mini-game stages have these, and only they call them; elsewhere they do nothing.
  virtual void StopMiniGame() {}
  virtual bool CheckBrokenDetails() { return false; }

  // Whether the money service could take price (false without one).
  bool TryBuy(int price);

 protected:
  void Publish(Infrastructure::MessageType type, std::any payload = {});
  // Shows or hides the canvas and switches the camera together.
  void ShowStage(bool shown);
};

}  // namespace Assets::Core::TuningState
