#pragma once
// The looks of a car item that follow its properties: wheels that tilt and deflate, paint and glass
// materials, the spoiler model, and a one-off random material.
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/cars/car_properties.h"

namespace Assets::Core::Cars {

class WheelViewer final : public engine::Component {
 public:
  engine::Ref<WheelSlot> _wheelSlot;
  float _speed = 0.5f;  // seconds a tyre takes to its new pressure
  float _bumpingBlendShapeMinValue = 100.f;  // blend shape 0 of a flat tyre
  float _bumpingBlendShapeMaxValue = 0.f;    // and of a full one
  engine::Vector3 _bunpingHeightMinValue{0, -0.08f, 0};  // a flat tyre sits this much lower
  engine::Vector3 _bunpingHeightMaxValue{0, 0, 0};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void RefreshModel(const std::string& templatePath);
  void RefreshCollapse(float collapse);
  void RefreshPumping(float pumping, bool smooth);

  engine::GameObject* Model() const { return _model.get(); }
  engine::MeshRenderer* Renderer() const { return _meshRenderer.get(); }

 private:
  engine::Routine Pump();
  // The targets for the stored pressure: blend weight and the model's local position.
  float TargetWeight() const;
  engine::Vector3 TargetHeight() const;

  engine::Ref<engine::GameObject> _model;  // owned: destroyed when replaced
  engine::Ref<engine::MeshRenderer> _meshRenderer;  // the tyre, whose blend shape 0 flattens it
  float _collapse = 0.f;
  float _pumping = 1.f;
  engine::Quaternion _rotationAtMinCollapse{1, 0, 0, 0};
  engine::Quaternion _rotationAtMaxCollapse{1, 0, 0, 0};
  engine::ScopedConnection _diskChanged, _collapseChanged, _pumpingChanged;
};

class CarcasMaterialViewer final : public engine::Component {
 public:
  engine::Ref<CarMaterialProperty> _carMaterialProperty;
  std::vector<engine::Ref<engine::MeshRenderer>> _meshRenderers;  // the body's parts; slot 0 is the paint

  void OnEnable() override;
  void OnDisable() override { _changed.Reset(); }

 private:
  engine::ScopedConnection _changed;
};

class GlassViewer final : public engine::Component {
 public:
  engine::Ref<GlassColorProperty> _glassColorProperty;
  engine::Ref<engine::MeshRenderer> _bodyMesh;
  std::vector<engine::Ref<engine::MeshRenderer>> _doorsMaterials;  // left, right
  int _indexGlassMaterialOnBody = 1;
  int _indexGlassMaterialOnDoorLeft = 1;
  int _indexGlassMaterialOnDoorRight = 1;

  void OnEnable() override;
  void OnDisable() override { _changed.Reset(); }

 private:
  engine::ScopedConnection _changed;
};

class SpoilerViewer final : public engine::Component {
 public:
  engine::Ref<SpoilerProperty> _spoilerProperty;

  void OnEnable() override;
  void OnDisable() override { _changed.Reset(); }

  engine::GameObject* Model() const { return _model.get(); }

 private:
  void Refresh(SpoilerData* data);
  engine::Ref<engine::GameObject> _model;  // owned: destroyed when replaced
  engine::ScopedConnection _changed;
};

class MaterialRandomizer final : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> _meshRenderer;
  int _materialId = 0;
  std::vector<engine::MaterialPtr> _materialVariants;

  void Start() override;
};

// Puts `material` in slot `index`, growing the list with its last entry so the other sub-meshes keep
// what they drew.
void SetMaterialSlot(engine::MeshRenderer& renderer, int index, const engine::MaterialPtr& material);

}  // namespace Assets::Core::Cars
