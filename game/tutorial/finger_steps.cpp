/*
 * Tutorial steps in which a finger acts out a gesture for the player. Each StartStep gets the
 * finger from Begin, queues moves, waits and taps on it, and hands it to Play, which runs the
 * queue and calls Finish on completion. A step with no finger, or with no option to point at where
 * it needs one, finishes at once.
 */
#include "game/tutorial/finger_steps.h"

#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/cards/group_viewer.h"
#include "game/tutorial/finger_tutor.h"

namespace Assets::Core::Tutor {

namespace {
constexpr engine::Vector3 kLeftOutside{-1000, 0, 0};
constexpr engine::Vector3 kRightOutside{1000, 0, 0};
constexpr engine::Vector3 kLeftOfMiddle{-200, 0, 0};
}  // namespace

// --- FingerStep ----------------------------------------------------------------------------------------

FingerTutor* FingerStep::Begin(bool clear) {
  // Set before the finger check: Finish does nothing while this is false, so a step without a
  // finger would never end.
  _running = true;
  FingerTutor* finger = _fingerTutor.get();
  if (!finger) {
    Finish();
    return nullptr;
  }
  if (clear) finger->Clear();
  return finger;
}

void FingerStep::Play(FingerTutor& finger, bool breakOnTouch) {
  if (breakOnTouch) finger.BreakeWhenMouseDown();
  // The callback goes through a Ref and does nothing once the step is gone. It is handed over
  // before Run, so it is in place when the queue starts.
  engine::Ref<FingerStep> self = this;
  finger.DoOnComplited([self] {
    if (FingerStep* step = self.get()) step->Finish();
  });
  finger.Run();
}

void FingerStep::Finish() {
  // A queue broken off and stopped again, or stopped by hand, must not count the step twice.
  if (!_running) return;
  // Cleared before FinishStep, so a call to Finish from inside it returns at once.
  _running = false;
  FinishStep();
}

// Gives nullptr for a missing row, an empty one or a first card that is gone; the callers then
// finish the step.
engine::Transform* FingerStep::FirstOption(const UI::GroupViewer* row) {
  if (!row || row->Items().empty()) return nullptr;
  UI::DetailItemUiControl* card = row->Items().front().get();
  return card ? &card->transform() : nullptr;
}

// --- the steps -----------------------------------------------------------------------------------------

void StepTap::StartStep() {
  FingerTutor* f = Begin(true);
  if (!f) return;
  f->SetPosition(kLeftOutside).Wait(1).SetPosition(_pointTransform.get()).OneTap().Wait(1).OneTap().Wait(0.5f);
  Play(*f, true);
}

void Pump1::StartStep() {
  FingerTutor* f = Begin(true);
  if (!f) return;
  f->SetPosition(kLeftOutside).Wait(1).SetPosition(_pointTransform.get()).Hold().Wait(1).Up().Wait(0.5f);
  Play(*f, true);
}

void SpoilerStep::StartStep() {
  FingerTutor* f = Begin(true);
  if (!f) return;
  engine::Transform* first = FirstOption(_groupViewer.get());
  if (!first) {
    Finish();  // nothing to point at
    return;
  }
  f->SetPosition(kLeftOfMiddle).Wait(1).MoveToTransform(first).OneTap().Wait(0.5f).OneTap().Wait(0.5f);
  Play(*f, true);
}

void CollapseTutor::StartStep() {
  FingerTutor* f = Begin(false);
  if (!f) return;
  f->SetPosition(kLeftOutside).Wait(1).SetPosition(_handle.get()).Hold().Wait(0.5f).MoveToTransform(_rightPoint.get()).Wait(0.5f);
  // Here a field decides whether a touch breaks the gesture off; the steps above pass true.
  Play(*f, _isMouseDown);
}

void ChangeColorStep::StartStep() {
  FingerTutor* f = Begin(true);
  if (!f) return;
  engine::Transform* first = FirstOption(_groupViewer.get());
  if (!first) {
    Finish();
    return;
  }
  f->SetPosition(kRightOutside).Wait(1).SetPosition(first).OneTap().MoveToTransform(_point_0.get());
  // Broken off at the first touch the stroke is shown once; played to its end it is shown twice.
  if (!_waitMouseDown) f->Wait(0.5f).MoveToTransform(_point_0.get());
  for (const engine::TransformRef* p : {&_point_1, &_point_2, &_point_3, &_point_4, &_point_5}) f->MoveToTransform(p->get());
  f->Wait(0.5f);
  Play(*f, _waitMouseDown);
}

}  // namespace Assets::Core::Tutor
