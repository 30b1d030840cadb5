/*
 * Plays scripted finger gestures one at a time. The chained calls only fill _observables; Run
 * starts Sequence, which launches one routine per move and polls each frame until Play sets
 * _isNext or a touch or Stop sets _break. Sequence then calls Stop, unless an outside Stop came
 * first, to reset the play and run the action. Moves and the touch flag must therefore be set
 * before Run.
 */
#include "game/tutorial/finger_tutor.h"

#include <algorithm>
#include <utility>

#include "engine/core/camera.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/reactive/frame_streams.h"
#include "engine/ui/rect_transform.h"

namespace Assets::Core::Tutor {

namespace {
constexpr engine::Vector3 kOne{1, 1, 1};

// A null target leaves toObject false, so the overloads taking an object set it to true again.
FingerTutor::Move MoveOf(FingerTutor::MoveKind kind, engine::Transform* target = nullptr) {
  FingerTutor::Move m;
  m.kind = kind;
  m.target = target;
  m.toObject = target != nullptr;
  return m;
}
}  // namespace

// --- the queue ---------------------------------------------------------------------------------------

FingerTutor& FingerTutor::Append(Move move) {
  _observables.push_back(std::move(move));
  return *this;
}

FingerTutor& FingerTutor::SetPosition(const engine::Vector3& point) {
  Move m = MoveOf(MoveKind::Jump);
  m.point = point;
  return Append(std::move(m));
}

// A missing object still makes a move that points at one: the finger then stays where it is.
FingerTutor& FingerTutor::SetPosition(engine::Transform* target) {
  Move m = MoveOf(MoveKind::Jump, target);
  m.toObject = true;
  return Append(std::move(m));
}

FingerTutor& FingerTutor::MoveToPoint(const engine::Vector3& point) {
  Move m = MoveOf(MoveKind::Glide);
  m.point = point;
  return Append(std::move(m));
}

FingerTutor& FingerTutor::MoveToTransform(engine::Transform* target) {
  Move m = MoveOf(MoveKind::Glide, target);
  m.toObject = true;
  return Append(std::move(m));
}

FingerTutor& FingerTutor::OneTap() { return Append(MoveOf(MoveKind::Tap)); }
FingerTutor& FingerTutor::DoubleTap() { return Append(MoveOf(MoveKind::DoubleTap)); }
FingerTutor& FingerTutor::Hold() { return Append(MoveOf(MoveKind::Press)); }
FingerTutor& FingerTutor::Up() { return Append(MoveOf(MoveKind::Release)); }
FingerTutor& FingerTutor::HoldAndUp() { return Append(MoveOf(MoveKind::PressAndRelease)); }

FingerTutor& FingerTutor::Wait(float duration) {
  Move m = MoveOf(MoveKind::Pause);
  m.duration = duration;
  return Append(std::move(m));
}

FingerTutor& FingerTutor::DoOnComplited(std::function<void()> action) {
  _action = std::move(action);
  return *this;
}

// Only sets a flag, which Run reads once: called after Run it has no effect on that play.
FingerTutor& FingerTutor::BreakeWhenMouseDown() {
  _waitMouseDown = true;
  return *this;
}

float FingerTutor::GetTime(const engine::AnimationCurve& curve) {
  return curve.keys().empty() ? 0.f : curve.keys().back().time;
}

// --- control -----------------------------------------------------------------------------------------

void FingerTutor::Awake() { ShowFinger(false); }

void FingerTutor::OnDestroy() {
  // The routines run on the frame runner, which knows nothing of this object.
  _sequence.Stop();
  for (engine::RoutineHandle& h : _moves) h.Stop();
  _moves.clear();
  _disposables.Clear();
}

void FingerTutor::Launch(engine::Routine routine, engine::RoutineHandle* keep) {
  std::erase_if(_moves, [](const engine::RoutineHandle& h) { return !h.IsRunning(); });
  engine::RoutineHandle h = engine::FrameRunner::Start(std::move(routine));
  if (keep)
    *keep = h;
  else
    _moves.push_back(h);
}

// Does not stop a running play: once begun, Sequence walks its own copy of the queue, so
// _observables can be refilled for the next Run.
void FingerTutor::Clear() {
  _disposables.Clear();
  _observables.clear();
  _isNext = false;
  _waitMouseDown = false;
  _break = false;
}

void FingerTutor::Run() {
  // Two plays driving one finger would tangle it, and both would end with the action.
  _sequence.Stop();
  _disposables.Clear();  // the replaced play's touch watch
  _playing = true;
  // Raised before Sequence is launched, since Sequence hands this number to its moves. A glide
  // left over from play 1 that finishes while _play is 2 then leaves _isNext alone.
  ++_play;
  Launch(Sequence(), &_sequence);
  if (_waitMouseDown)
    _disposables.Add(engine::EveryUpdate().Subscribe([this](const int64_t&) {
      if (engine::Input::Instance().GetPointer()) _break = true;
    }));
}

// With _playing false, a Sequence that wakes to find _break set does not call Stop again and run
// the action twice. Everything is reset before the action, as a later reset would wipe out what
// the action queues.
void FingerTutor::Stop() {
  _break = true;
  _playing = false;
  _observables.clear();
  ShowFinger(false);
  _waitMouseDown = false;
  _disposables.Clear();
  // A copy: the action may queue and run the next play, which may set another action.
  if (std::function<void()> action = _action) action();
}

engine::Routine FingerTutor::Sequence() {
  // Moved before it is shown, so it does not flash where the last play left it.
  PlaceFinger(RestPoint);
  ShowFinger(true);
  _break = false;
  // A copy, because Stop and Clear empty _observables while this routine is suspended, which would
  // leave the loop on dead elements.
  const std::vector<Move> queue = _observables;
  for (const Move& move : queue) {
    // Reset before the launch; done afterwards, it could wipe the mark of a move that ends at once
    // and leave the wait below hanging.
    _isNext = false;
    if (_break) break;
    Launch(Play(move, _play), nullptr);
    while (!_isNext && !_break) co_await engine::NextFrame();
  }
  // Stopped from outside while this play ran: that Stop has already ended it and run the action.
  if (_playing) Stop();
}

// --- the finger ----------------------------------------------------------------------------------------

void FingerTutor::ShowFinger(bool shown) {
  engine::Transform* finger = _pointFinger.get();
  if (finger && finger->gameObject()->activeSelf() != shown) finger->gameObject()->SetActive(shown);
}

engine::Vector3 FingerTutor::FingerPosition() const {
  const engine::Transform* finger = _pointFinger.get();
  if (!finger) return {0, 0, 0};
  if (const auto* rt = finger->gameObject()->GetComponent<engine::RectTransform>()) {
    const engine::Vector2 p = rt->canvasPosition();
    return {p.x, p.y, 0};
  }
  return finger->position();
}

void FingerTutor::PlaceFinger(const engine::Vector3& point) {
  engine::Transform* finger = _pointFinger.get();
  if (!finger) return;
  if (auto* rt = finger->gameObject()->GetComponent<engine::RectTransform>())
    rt->SetCanvasPosition({point.x, point.y});
  else
    finger->SetPosition(point);
}

// For a canvas finger the two spaces meet on the screen: the target's screen position is found
// first, then turned into the finger's canvas units.
engine::Vector3 FingerTutor::PositionOf(const engine::Transform& target) const {
  const engine::Transform* finger = _pointFinger.get();
  const auto* fingerRect = finger ? finger->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  if (!fingerRect) return target.position();
  engine::Vector2 screen;
  if (const auto* rt = target.gameObject()->GetComponent<engine::RectTransform>()) {
    screen = rt->screenRect().center();
  } else if (const engine::Camera* cam = engine::Camera::main()) {
    const engine::Vector3 s = cam->WorldToScreenPoint(target.position());
    screen = {s.x, s.y};
  } else {
    return FingerPosition();  // nothing shows it: stay
  }
  const engine::Vector2 p = fingerRect->ScreenToCanvas(screen);
  return {p.x, p.y, 0};
}

engine::Vector3 FingerTutor::TargetOf(const Move& move) const {
  // toObject is tested rather than target, so a lost object does not fall through to the default
  // point (0, 0, 0).
  if (!move.toObject) return move.point;
  const engine::Transform* target = move.target.get();
  return target ? PositionOf(*target) : FingerPosition();  // an object gone: stay where the finger is
}

engine::Vector3 FingerTutor::Scale() const {
  const engine::Transform* finger = _pointFinger.get();
  return finger ? finger->localScale() : kOne;
}

void FingerTutor::SetScale(const engine::Vector3& scale) {
  if (engine::Transform* finger = _pointFinger.get()) finger->SetLocalScale(scale);
}

// --- the moves -----------------------------------------------------------------------------------------

engine::Routine FingerTutor::Play(Move move, unsigned play) {
  switch (move.kind) {
    case MoveKind::Jump:
      co_await JumpRoutine(move);
      break;
    case MoveKind::Glide:
      co_await GlideRoutine(move);
      break;
    case MoveKind::Press:
      // Hold and Up use fixed end scales, not the current one, so an Up without a Hold before it
      // first snaps the finger to the pressed size.
      co_await PressRoutine(kOne, {_pressScale, _pressScale, 1});
      break;
    case MoveKind::Release:
      co_await PressRoutine({_pressScale, _pressScale, 1}, kOne);
      break;
    case MoveKind::Tap:
      co_await CurveRoutine(&_oneTapCurve, {0, 1, 0});  // a tap grows the height only
      break;
    case MoveKind::DoubleTap:
      co_await CurveRoutine(&_doubleTapCurve, {1, 1, 0});
      break;
    case MoveKind::PressAndRelease:
      co_await CurveRoutine(&_holdTapCurve, {1, 1, 0});
      break;
    case MoveKind::Pause:
      co_await PauseRoutine(move.duration);
      break;
  }
  // A move of a play that was broken off plays to its end, but it must not cut short a later play's.
  if (play == _play) _isNext = true;
}

engine::Routine FingerTutor::JumpRoutine(Move move) {
  PlaceFinger(TargetOf(move));
  co_await engine::NextFrame();
}

// The start is fixed, but the end is read anew each frame. With _moveSpeed 0.5 the finger is
// halfway after 0.25 seconds. The time is tested before the division, so a zero _moveSpeed places
// the finger at once.
engine::Routine FingerTutor::GlideRoutine(Move move) {
  const engine::Vector3 from = FingerPosition();
  float t = 0;
  while (true) {
    const engine::Vector3 to = TargetOf(move);  // an object is followed while it moves
    if (t >= _moveSpeed) {
      PlaceFinger(to);
      break;
    }
    PlaceFinger(from + (to - from) * engine::Clamp01(t / _moveSpeed));
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
  }
}

// With the default 0.3 seconds and scale 0.8, a press stands at 0.9 after 0.15 seconds. The last
// SetScale lands on the exact end, which the stepped time would miss, and is all that runs for a
// zero duration.
engine::Routine FingerTutor::PressRoutine(engine::Vector3 from, engine::Vector3 to) {
  float t = 0;
  while (t < _holdUpDuration) {
    SetScale(engine::Lerp(from, to, t / _holdUpDuration));
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
  }
  SetScale(to);
}

engine::Routine FingerTutor::CurveRoutine(const engine::AnimationCurve* curve, engine::Vector3 axes) {
  const float length = GetTime(*curve);
  const engine::Vector3 start = Scale();
  float t = 0;
  while (t < length) {
    const float u = t / length;
    // The curve's value is weighted by u, so the offset starts from nothing: with u 0.5, a curve
    // value of 0.2 and axes {0, 1, 0}, a height of 1 becomes 1.1.
    SetScale(start + axes * (curve->Evaluate(u) * engine::Clamp01(u)));
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
  }
  // Ends at scale one whatever the start was, so a tap made while pressed also releases the
  // finger.
  SetScale(kOne);
}

// A duration of zero or less ends without waiting for a frame.
engine::Routine FingerTutor::PauseRoutine(float duration) {
  float t = 0;
  while (t < duration) {
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
  }
}

}  // namespace Assets::Core::Tutor
