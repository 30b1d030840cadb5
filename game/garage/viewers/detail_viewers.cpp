/*
 * Swaps door and hood meshes between broken and whole and drives their outlines. Both viewers show
 * the current state in OnEnable, then follow the property's strength event and a polled outline
 * flag until OnDisable drops both. A door changes its mesh at once, while the hood plays a two-leg
 * movement first and changes its mesh at the end.
 */
#include "game/garage/viewers/detail_viewers.h"

#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/reactive/frame_streams.h"

namespace Assets::Core::Cars {

void DetailViewer::ShowMesh(bool broken) {
  if (engine::MeshRenderer* r = meshFilter.get()) r->mesh = meshes[broken ? 0 : 1];
}

void DetailViewer::PlayEffect() {
  if (engine::ParticleSystem* fx = particleSystems.get()) fx->Play();
}

namespace {
// Shows the outline while the flag is true: polled once a frame, the current value at once.
engine::Disposable WatchOutline(const engine::ReactiveProperty<bool>& flag, engine::Ref<engine::Outline> outline) {
  // The poll reads through this raw pointer on later frames, so the subscription must end before
  // the property is destroyed; the viewers end it by clearing _disposables.
  const engine::ReactiveProperty<bool>* f = &flag;
  if (engine::Outline* o = outline.get()) o->SetEnabled(f->Value());
  return engine::ObserveEveryValueChanged([f] { return f->Value(); }).Subscribe([outline](const bool& show) {
    if (engine::Outline* o = outline.get()) o->SetEnabled(show);
  });
}
}  // namespace

void DoorViewer::OnEnable() {
  DoorsProperty* doors = _doorsProperty.get();
  if (!doors) return;
  Refresh();
  _strengthChanged = doors->StrengthChangedEvent.Connect([this] { Refresh(); });
  _disposables.Add(WatchOutline(_side == DetailSide::Left ? doors->IsShowOutlineLeft : doors->IsShowOutlineRight, _outline));
}

void DoorViewer::OnDisable() {
  _strengthChanged.Reset();
  _disposables.Clear();
}

void DoorViewer::Refresh() {
  const DoorsProperty* doors = _doorsProperty.get();
  if (!doors) return;
  const bool broken = _side == DetailSide::Left ? doors->LeftDoorIsBroken() : doors->RightDoorIsBroken();
  // The strength event is shared by both doors, so the comparison keeps a change to one side from
  // playing the other side's effect.
  if (broken != _isBroken) {
    PlayEffect();
    _isBroken = broken;
  }
  ShowMesh(_isBroken);
}

void HoodViewer::OnEnable() {
  HoodProperty* hood = _hoodProperty.get();
  if (!hood) return;
  // The first display is silent, with neither particles nor movement.
  ShowMesh(hood->HoodIsBroken());
  _strengthChanged = hood->StrengthChangedEvent.Connect([this] { OnStrengthChanged(); });
  _disposables.Add(WatchOutline(hood->IsShowOutline, _outline));
}

void HoodViewer::OnDisable() {
  _strengthChanged.Reset();
  _disposables.Clear();
}

void HoodViewer::OnStrengthChanged() {
  PlayEffect();
  StartRoutine(Animate());
}

engine::Routine HoodViewer::Animate() {
  engine::Transform& t = transform();
  // Off along the hood's forward: the first leg stops short of its end, the second drops it back in.
  const engine::Vector3 from = t.localPosition();
  const engine::Vector3 away = t.forward() * 3.f;
  // The fraction stays below 1: with a _speed of 0.25 and frames of 0.1 seconds the steps are 0,
  // 0.4 and 0.8.
  for (float e = 0.f; e < _speed; e += engine::Time::deltaTime()) {
    t.SetLocalPosition(from + (away - from) * (e / _speed));
    co_await engine::NextFrame{};
  }
  const engine::Vector3 above{0, 5, 0};
  for (float e = 0.f; e < _speed; e += engine::Time::deltaTime()) {
    // The second leg begins 5 units above the local origin, wherever the first one ended, and
    // sinks towards it.
    t.SetLocalPosition(above * (1.f - e / _speed));
    co_await engine::NextFrame{};
  }
  // The loop stops short of the origin, so the hood is seated exactly here.
  t.SetLocalPosition({0, 0, 0});
  // The state is read only now, so the old mesh stays visible during the movement and the newest
  // state wins.
  if (const HoodProperty* hood = _hoodProperty.get()) ShowMesh(hood->HoodIsBroken());
}

}  // namespace Assets::Core::Cars
