/*
 * Gives the garage stages their shared helpers for paying, sending broker messages with the stage
 * as sender, and switching canvas and camera.
 */
#include "game/garage/tuning_state_base.h"

#include "engine/reactive/message_broker.h"
#include "game/persistence/money_service.h"

namespace Assets::Core::TuningState {

bool TuningStateBase::TryBuy(int price) { return moneyService && moneyService->TryPopMoney(price); }

void TuningStateBase::Publish(Infrastructure::MessageType type, std::any payload) {
  engine::MessageBroker::Default().Publish(Infrastructure::Message(this, type, std::move(payload)));
}

void TuningStateBase::ShowStage(bool shown) {
  // Canvas and camera are checked separately, so a stage may have just one of them.
  if (engine::GameObject* c = canvas.get()) c->SetActive(shown);
  if (engine::VirtualCamera* cam = vcamera.get()) cam->SetEnabled(shown);
}

}  // namespace Assets::Core::TuningState
