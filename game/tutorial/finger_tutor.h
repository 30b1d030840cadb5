#pragma once
// The garage's pointing finger: a small sequencer of finger moves (jumps, glides, taps, presses,
// pauses) queued by chained calls and played once, one move after the other, on the frame runner.
//
// Positions are those of the finger's own space. For a finger drawn on a canvas that is the canvas
// space (canvas units from the canvas's centre, see RectTransform::canvasPosition), so (1000, 0, 0) is
// off the right edge of a portrait screen and (-200, 0, 0) a little left of its middle. An object
// pointed at is found there by where it shows: a UI element by the centre of its rectangle, a 3D object
// by where the main camera shows it. A finger without a RectTransform moves in world space.
#include <functional>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reactive/disposable.h"

namespace Assets::Core::Tutor {

class FingerTutor final : public engine::Component {
 public:
  static constexpr engine::Vector3 RestPoint{1000, 0, 0};  // where each play starts, out of view

  std::function<void()> _action;        // run once when the queue has played or was broken off
  engine::TransformRef _pointFinger;    // the finger graphic; hidden while idle
  float _moveSpeed = 0.5f;              // seconds one glide takes (a time, not a speed)
  engine::AnimationCurve _oneTapCurve;  // the time of the last key is the tap's length
  engine::AnimationCurve _doubleTapCurve;
  engine::AnimationCurve _holdTapCurve;
  float _holdUpDuration = 0.3f;  // seconds of a press or of a release
  float _pressScale = 0.8f;      // x and y scale while pressed

  // What a queued move does; the queue keeps these and makes each routine when its turn comes.
  enum class MoveKind { Jump, Glide, Tap, DoubleTap, Press, Release, PressAndRelease, Pause };
  struct Move {
    MoveKind kind = MoveKind::Pause;
    engine::Vector3 point{0, 0, 0};  // Jump, Glide: where to, unless target is set
    engine::TransformRef target;     // Jump, Glide: read when the move plays (a glide follows it)
    bool toObject = false;
    float duration = 0;  // Pause
  };

  // The queue, each call appending one move.
  FingerTutor& SetPosition(const engine::Vector3& point);
  // A jump to where the object is when the jump plays (the view may still be moving when it is queued).
  FingerTutor& SetPosition(engine::Transform* target);
  FingerTutor& MoveToPoint(const engine::Vector3& point);
  FingerTutor& MoveToTransform(engine::Transform* target);
  FingerTutor& OneTap();
  FingerTutor& DoubleTap();
  FingerTutor& Hold();
  FingerTutor& Up();
  FingerTutor& HoldAndUp();
  FingerTutor& Wait(float duration);

  FingerTutor& DoOnComplited(std::function<void()> action);
  FingerTutor& BreakeWhenMouseDown();

  // Ends the touch watch, empties the queue and clears the flags (the action stays).
  void Clear();
  // Plays the queue once from the next frame on; a play still running is replaced, without its action.
  void Run();
  // Ends the play: hides the finger, empties the queue, ends the touch watch and runs the action.
  void Stop();

  static float GetTime(const engine::AnimationCurve& curve);

  const std::vector<Move>& Queue() const { return _observables; }
  bool IsPlaying() const { return _playing; }
  bool WaitsForTouch() const { return _waitMouseDown; }
  engine::Vector3 FingerPosition() const;
  // Where the finger stands when it points at target.
  engine::Vector3 PositionOf(const engine::Transform& target) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  FingerTutor& Append(Move move);
  void PlaceFinger(const engine::Vector3& point);
  void ShowFinger(bool shown);
  void SetScale(const engine::Vector3& scale);
  engine::Vector3 Scale() const;
  engine::Vector3 TargetOf(const Move& move) const;
  void Launch(engine::Routine routine, engine::RoutineHandle* keep);

  engine::Routine Sequence();
  engine::Routine Play(Move move, unsigned play);
  engine::Routine JumpRoutine(Move move);
  engine::Routine GlideRoutine(Move move);
  engine::Routine PressRoutine(engine::Vector3 from, engine::Vector3 to);
  engine::Routine CurveRoutine(const engine::AnimationCurve* curve, engine::Vector3 axes);
  engine::Routine PauseRoutine(float duration);

  bool _isNext = false;         // the move now playing has finished
  bool _waitMouseDown = false;  // break the queue off at the first touch
  bool _break = false;          // the queue is to stop
  bool _playing = false;        // between Run and Stop
  unsigned _play = 0;           // which Run is playing: a move left over from an earlier one ends nothing
  std::vector<Move> _observables;
  engine::CompositeDisposable _disposables;  // the touch watch
  engine::RoutineHandle _sequence;
  std::vector<engine::RoutineHandle> _moves;  // moves may outlive a broken-off play; not this object
};

}  // namespace Assets::Core::Tutor
