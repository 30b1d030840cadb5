#pragma once
// Walks the character over the navigation mesh. Steering is a relative move along a world direction
// each frame (the agent keeps it on the mesh and slides it along obstacles); destinations and jumps are
// kept for content that wants them.
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace IdleByTovrin::GameLogic {

class AgentMover : public engine::Component {
 public:
  // How long a direct move keeps being reported as the current velocity, in late updates: the rest of
  // its own frame and the whole next one, whatever order the frame's components run in.
  static constexpr int kMoveToDirFrames = 2;
  static constexpr float kJumpBackDelay = 0.8f;
  // Added to the agent's stopping distance when deciding that a walk to a destination has ended.
  static constexpr float kMoveEndSlack = 0.2f;

  engine::Event<engine::Transform*> JumpToEvent;
  engine::Event<> JumpBackEvent;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // A unit direction for this frame, or the zero vector (no turn, no move) when there is no input.
  void Move(const engine::Vector3& direction);
  void MoveToPos(const engine::Vector3& targetPosition);
  void StopMove();
  void JumpTo(engine::Transform* pos);
  void JumpBack();

  float MaxSpeed() const;
  void SetMaxSpeed(float speed);
  int Priority() const;
  void SetPriority(int priority);
  engine::Vector3 CurrentVelocity() const;
  bool IsMoveEnd() const;

  engine::NavMeshAgent* Agent() const { return _navMeshAgent.get(); }
  int MoveToDirStage() const { return _moveToDirStage; }

 private:
  bool AgentIsOn() const;
  void SwitchAgentOn();
  engine::Routine JumpBackRoutine();

  engine::Ref<engine::NavMeshAgent> _navMeshAgent;
  engine::Transform* _transform = nullptr;  // our own; lives as long as we do
  engine::Vector3 _dirVelocity{0, 0, 0};
  int _moveToDirStage = 0;
  engine::RoutineHandle _jumpBackRoutine;
};

}  // namespace IdleByTovrin::GameLogic
