#pragma once
// The price label of a purchase zone: "$" and the money still missing, counting toward a new sum over
// _refreshTextDuration (at once when it is 0).
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Text;
}

namespace IdleByTovrin::GameLogic {

class MachineActivator;

class MachineActivatorViewer : public engine::Component {
 public:
  engine::Ref<MachineActivator> _machine;
  engine::Ref<engine::Text> _costTextField;
  float _refreshTextDuration = 0.f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  int ViewedSum() const { return _viewedSum; }

 private:
  void OnSumChanged(int sum);
  void Show(int sum);
  engine::Routine CountRoutine(int start, int finish);

  int _currentSum = 0;
  int _viewedSum = -1;  // below any sum, so the first display always writes the text
  engine::RoutineHandle _countRoutine;
  engine::ScopedConnection _sumChanged;
};

}  // namespace IdleByTovrin::GameLogic
