#include "game/tutorial/tutor.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/save_load_service_by_tovrin.h"
#include "game/tutorial/tutor_step.h"

namespace IdleByTovrin::GameLogic::Tutor {

using Assets::Core::Infrastructure::Services::AllServices;
using Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin;

void Tutor::Construct() {
  _saveLoadService = AllServices::Instance().Single<ISaveLoadServiceByTovrin>();
  Load();
}

void Tutor::Load() { _currentStepNumber = _saveLoadService ? _saveLoadService->LoadInt(_saveKey, 0) : 0; }

void Tutor::Save() {
  if (_saveLoadService) _saveLoadService->SaveInt(_saveKey, _currentStepNumber);
}

TutorStep* Tutor::CurrentStep() const { return _currentStep.get(); }

void Tutor::Start() {
  engine::Log("--- TUTOR STARTED ---");
  StartCurrentStep();
}

void Tutor::StartCurrentStep() {
  // A step may finish inside its own start (one with nothing left to do); the loop then moves on here
  // instead of nesting one call per skipped step.
  while (true) {
    if (_currentStepNumber < 0) _currentStepNumber = 0;
    if (_currentStepNumber >= static_cast<int>(_tutorSteps.size())) {
      Finished();
      return;
    }
    TutorStep* step = _tutorSteps[static_cast<size_t>(_currentStepNumber)].get();
    if (!step) {
      // A step the scene no longer has cannot be shown: count it done rather than stall the tutorial.
      ++_currentStepNumber;
      Save();
      continue;
    }
    _currentStep = step;
    const int number = _currentStepNumber;
    _stepFinished = step->FinishedStepEvent.Connect([this] { OnStepFinished(); });
    step->gameObject()->SetActive(true);
    _starting = true;
    step->StartStep();
    _starting = false;
    // Finished while starting: OnStepFinished has moved the number on and left the next start to us.
    if (_currentStepNumber == number) return;
  }
}

void Tutor::OnStepFinished() {
  _stepFinished.Reset();
  if (TutorStep* step = _currentStep.get()) step->gameObject()->SetActive(false);
  _currentStep.Reset();
  ++_currentStepNumber;
  Save();
  if (!_starting) StartCurrentStep();
}

void Tutor::Finished() {
  engine::Log("--- TUTOR FINISHED ---");
  gameObject()->engine()->Destroy(gameObject());
}

}  // namespace IdleByTovrin::GameLogic::Tutor
