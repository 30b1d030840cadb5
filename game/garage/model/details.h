#pragma once
// The detail models a Car is assembled from. Each shows its whole or its broken mesh; a wheel also
// flattens its tyre (blend shape 0) and is pumped back up step by step.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"
#include "game/cars/car_properties.h"  // DetailSide
#include "game/garage/model/detail_data.h"

namespace Assets::Core::Cars {

class Detail : public engine::Component {
 public:
  bool isBroken = false;  // the template sets the starting value; it only ever goes from set to clear
  std::vector<engine::Ref<engine::MeshRenderer>> _meshes;  // receive paint materials
  engine::Ref<engine::MeshRenderer> meshFilter;            // where the shown mesh goes
  std::vector<engine::MeshPtr> detailMesh;                 // 0 whole, 1 broken; may be empty

  bool IsBroken() const { return isBroken; }

  // The mesh choice is made once on creation; a wheel makes its own (see Wheel::Awake).
  void Awake() override { ChangeMesh(); }

  void ChangeMesh();
  void FixDetail();
  void SetMaterials(const std::vector<engine::MaterialPtr>& materials);
};

class Wheel final : public Detail {
 public:
  float _yOffset = 0.15f;  // a flat wheel sits this far below its rest position (local units)
  float _speed = 0.3f;     // seconds one repair movement takes
  engine::Vector3 _defaultPos{0, 0, 0};
  const DetailData* _data = nullptr;
  engine::Ref<engine::MeshRenderer> _mesh;  // blend shape 0: 0 full tyre, 100 flat
  engine::Vector3 _up{0, 0, 0};             // where the repair movement goes
  DetailSide Side = DetailSide::Left;
  float BlendValue = 0;

  const DetailData* Data() const { return _data; }

  // A broken wheel starts flat; a whole one does nothing (not even the mesh choice).
  void Awake() override;

  void ResetBlendValue();
  // Raises the target by step and moves there over _speed seconds; Recovered() at the end.
  void Fix(float step);
  void Recovered();
  // Back to the rest pose with a full tyre: for a wheel whose broken flag was cleared while building.
  void ClearFlat();

 private:
  engine::Routine RepairMovement();
  engine::RoutineHandle _repair;
};

class Door final : public Detail {
 public:
  const DetailData* _data = nullptr;
  engine::Ref<engine::MeshRenderer> _glassMesh;  // material slot 0 is the window

  const DetailData* Data() const { return _data; }
  // The door point's mirror tells the side.
  DetailSide Side() const;
};

class Hood final : public Detail {
 public:
  const DetailData* _data = nullptr;
  const DetailData* Data() const { return _data; }
};

class Spoiler final : public Detail {
 public:
  const DetailData* _data = nullptr;
  const DetailData* Data() const { return _data; }
};

class Glass final : public Detail {};

}  // namespace Assets::Core::Cars
