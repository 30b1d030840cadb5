/*
 * Drives a NavMeshAgent either by steering, where Move turns the body and shifts the agent a
 * little each frame, or by a destination given to MoveToPos. Both switch the agent on first.
 * JumpTo switches it off and announces the target through JumpToEvent without moving the character
 * itself; JumpBack switches the agent on again after a delay. CurrentVelocity covers both ways of
 * walking by preferring the steering velocity for a short time after a Move.
 */
#include "game/characters/agent_mover.h"

#include "engine/core/time.h"
#include "engine/navigation/nav_mesh_agent.h"

namespace IdleByTovrin::GameLogic {

void AgentMover::Awake() {
  _transform = &transform();
  engine::NavMeshAgent* agent = GetComponent<engine::NavMeshAgent>();
  // The mover cannot work without an agent; give the object one as the scene editor would.
  if (!agent) agent = gameObject()->AddComponent<engine::NavMeshAgent>();
  _navMeshAgent = agent;
}

void AgentMover::Start() { SwitchAgentOn(); }

void AgentMover::LateUpdate() {
  // A Move during Update sets 2; this frame's late update makes it 1, and the next frame's makes
  // it 0.
  if (_moveToDirStage > 0) --_moveToDirStage;
}

bool AgentMover::AgentIsOn() const {
  engine::NavMeshAgent* agent = _navMeshAgent.get();
  return agent && agent->enabled();
}

void AgentMover::SwitchAgentOn() {
  if (engine::NavMeshAgent* agent = _navMeshAgent.get(); agent && !agent->enabled()) agent->SetEnabled(true);
}

void AgentMover::Move(const engine::Vector3& direction) {
  // Too short to give a direction to turn to. The stage is left alone, so the last steering
  // velocity runs out by itself.
  if (engine::SqrMagnitude(direction) < 1e-10f) return;
  engine::NavMeshAgent* agent = _navMeshAgent.get();
  if (!agent) return;

  const engine::Quaternion target = engine::LookRotation(direction, engine::Vec3::up);
  const float step = agent->angularSpeed() * engine::Time::deltaTime();
  _transform->SetRotation(engine::RotateTowards(_transform->rotation(), target, step));

  // The direction is not normalised here: length 0.5 at speed 4 gives 2.
  _dirVelocity = direction * agent->speed();
  // Needed before the agent is moved, since JumpTo may have left it off.
  SwitchAgentOn();
  agent->Move(_dirVelocity * engine::Time::deltaTime());
  _moveToDirStage = kMoveToDirFrames;
}

void AgentMover::MoveToPos(const engine::Vector3& targetPosition) {
  engine::NavMeshAgent* agent = _navMeshAgent.get();
  if (!agent) return;
  SwitchAgentOn();
  agent->SetDestination(targetPosition);
}

void AgentMover::StopMove() {
  if (!AgentIsOn()) return;
  // Making the current position the destination ends the walk while the agent stays enabled.
  _navMeshAgent->SetDestination(_transform->position());
}

void AgentMover::JumpTo(engine::Transform* pos) {
  // Must come before the agent is disabled, because StopMove returns at once when it is off.
  StopMove();
  if (engine::NavMeshAgent* agent = _navMeshAgent.get()) agent->SetEnabled(false);
  JumpToEvent.Raise(pos);
}

void AgentMover::JumpBack() {
  // A second jump back restarts the wait instead of running two.
  StopRoutine(_jumpBackRoutine);
  _jumpBackRoutine = StartRoutine(JumpBackRoutine());
}

engine::Routine AgentMover::JumpBackRoutine() {
  JumpBackEvent.Raise();
  co_await engine::WaitSeconds(kJumpBackDelay);
  // The routine dies with this component, but the agent may have been removed on its own.
  SwitchAgentOn();
}

float AgentMover::MaxSpeed() const {
  engine::NavMeshAgent* agent = _navMeshAgent.get();
  return agent ? agent->speed() : 0.f;
}

void AgentMover::SetMaxSpeed(float speed) {
  if (engine::NavMeshAgent* agent = _navMeshAgent.get()) agent->SetSpeed(speed);
}

int AgentMover::Priority() const {
  engine::NavMeshAgent* agent = _navMeshAgent.get();
  return agent ? agent->avoidancePriority() : 0;
}

void AgentMover::SetPriority(int priority) {
  if (engine::NavMeshAgent* agent = _navMeshAgent.get()) agent->SetAvoidancePriority(priority);
}

engine::Vector3 AgentMover::CurrentVelocity() const {
  if (!AgentIsOn()) return engine::Vec3::zero;
  if (_moveToDirStage > 0) return _dirVelocity;
  return _navMeshAgent->velocity();
}

bool AgentMover::IsMoveEnd() const {
  // A switched-off agent counts as not arrived, so waiting on this during a jump does not end
  // early.
  if (!AgentIsOn()) return false;
  const engine::NavMeshAgent* agent = _navMeshAgent.get();
  return agent->remainingDistance() < agent->stoppingDistance() + kMoveEndSlack;
}

}  // namespace IdleByTovrin::GameLogic
