#pragma once
// The garage's finger hints, each a tutorial step that plays its own queue on a FingerTutor and ends
// when the queue has played, or, where it asks for it, at the player's first touch. A step without its
// finger, or without the thing it points at, ends at once rather than hold its tutor.
#include "engine/core/object.h"
#include "game/tutorial/tutor_step.h"

namespace Assets::Core::UI {
class GroupViewer;
}

namespace Assets::Core::Tutor {

class FingerTutor;

// What every finger step shares: the finger, and an end that comes once per start.
class FingerStep : public IdleByTovrin::GameLogic::Tutor::TutorStep {
 public:
  engine::Ref<FingerTutor> _fingerTutor;

  // The finger's action: ends the step (FinishStep) once per start.
  void Finish();
  bool IsRunning() const { return _running; }

 protected:
  // The finger, ready for this start's queue (emptied first when clear is set); nullptr, with the
  // step already finished, when there is none.
  FingerTutor* Begin(bool clear);
  // Ends the queue: the action, the break-on-touch flag, and plays it.
  void Play(FingerTutor& finger, bool breakOnTouch);
  // The transform of the first option of a row, as it is now.
  static engine::Transform* FirstOption(const UI::GroupViewer* row);

 private:
  bool _running = false;
};

// Two taps on a button.
class StepTap final : public FingerStep {
 public:
  engine::TransformRef _pointTransform;  // the spot to tap
  void StartStep() override;
};

// A press held a second, then let go.
class Pump1 final : public FingerStep {
 public:
  engine::TransformRef _pointTransform;  // the spot to press
  void StartStep() override;
};

// Comes in from the left to the first option of the row and taps it twice.
class SpoilerStep final : public FingerStep {
 public:
  engine::Ref<UI::GroupViewer> _groupViewer;
  void StartStep() override;
};

// Takes the slider's handle and drags it to the right end.
class CollapseTutor final : public FingerStep {
 public:
  bool _isMouseDown = false;  // break off at the first touch
  engine::TransformRef _handle;
  engine::TransformRef _leftPoint;  // kept with the slider; the drag does not use it
  engine::TransformRef _rightPoint;
  void StartStep() override;
};

// Taps the first colour, then strokes the path over the car.
class ChangeColorStep final : public FingerStep {
 public:
  bool _waitMouseDown = false;  // break off at the first touch
  engine::Ref<UI::GroupViewer> _groupViewer;
  engine::TransformRef _point_0, _point_1, _point_2, _point_3, _point_4, _point_5;
  void StartStep() override;
};

// Marks the pumping stage's hint object; it does nothing.
class PumpingTutor final : public engine::Component {};

}  // namespace Assets::Core::Tutor
