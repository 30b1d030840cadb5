#pragma once
// The yard tutorial's sequencer: runs its steps one after another and stores, under _saveKey, how many
// are finished, so a restarted game resumes at the running step and a finished one never shows it.
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace Internal::Infrastructure::Services::SaveLoad {
class ISaveLoadServiceByTovrin;
}

namespace IdleByTovrin::GameLogic::Tutor {

class TutorStep;

class Tutor : public engine::Component {
 public:
  static constexpr const char* DefaultSaveKey = "SaveKey";

  std::vector<engine::Ref<TutorStep>> _tutorSteps;  // each on its own object, inactive until its turn
  std::string _saveKey = DefaultSaveKey;

  void Awake() override { Construct(); }
  void Start() override;
  void OnDestroy() override { _stepFinished.Reset(); }

  void Construct();
  void Load();
  void Save();
  void StartCurrentStep();
  void OnStepFinished();
  void Finished();

  int CurrentStepNumber() const { return _currentStepNumber; }
  TutorStep* CurrentStep() const;

 private:
  Internal::Infrastructure::Services::SaveLoad::ISaveLoadServiceByTovrin* _saveLoadService = nullptr;
  int _currentStepNumber = 0;
  engine::Ref<TutorStep> _currentStep;
  engine::ScopedConnection _stepFinished;
  bool _starting = false;  // inside a step's StartStep
};

}  // namespace IdleByTovrin::GameLogic::Tutor
