#pragma once
// The door and hood of a car item: a broken and a whole mesh, swapped as the property says, with a puff
// of particles when the state changes, and an outline the garage's repair stage switches on.
#include <array>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reactive/disposable.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/cars/car_properties.h"

namespace Assets::Core::Cars {

class DetailViewer : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> meshFilter;  // shows the detail
  std::array<engine::MeshPtr, 2> meshes;         // 0 broken, 1 whole
  engine::Ref<engine::ParticleSystem> particleSystems;  // played when the detail changes
  bool isBroken = false;  // the derived viewers keep their own state instead

 protected:
  void ShowMesh(bool broken);
  void PlayEffect();
};

class DoorViewer final : public DetailViewer {
 public:
  engine::Ref<DoorsProperty> _doorsProperty;
  DetailSide _side = DetailSide::Left;
  engine::Ref<engine::Outline> _outline;

  void OnEnable() override;
  void OnDisable() override;

  bool IsBroken() const { return _isBroken; }

 private:
  void Refresh();

  // Starts true: a door that is whole when first shown plays its effect once.
  bool _isBroken = true;
  engine::CompositeDisposable _disposables;
  engine::ScopedConnection _strengthChanged;
};

class HoodViewer final : public DetailViewer {
 public:
  engine::Ref<HoodProperty> _hoodProperty;
  float _speed = 0.25f;  // seconds per leg of the repair animation
  engine::Ref<engine::Outline> _outline;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnStrengthChanged();
  engine::Routine Animate();

  engine::CompositeDisposable _disposables;
  engine::ScopedConnection _strengthChanged;
};

}  // namespace Assets::Core::Cars
