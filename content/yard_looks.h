#pragma once
// The yard's procedural low-poly look: one palette, mesh helpers, the models of the items, and the
// small clips that turn Animator parameters into motion (walk bob, press stroke, sliding gate, belt).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace content::looks {

// One colour per kind of thing, so a machine reads at a glance on a small screen.
namespace palette {
inline constexpr engine::Vector4 kGround{0.66f, 0.62f, 0.55f, 1};
inline constexpr engine::Vector4 kFence{0.42f, 0.47f, 0.52f, 1};
inline constexpr engine::Vector4 kPost{0.3f, 0.33f, 0.37f, 1};
inline constexpr engine::Vector4 kRust{0.62f, 0.33f, 0.18f, 1};
// Faded paints under the rust, for the scrap cars' variety.
inline constexpr engine::Vector4 kScrapColours[] = {
    kRust, {0.45f, 0.5f, 0.42f, 1}, {0.58f, 0.22f, 0.2f, 1}, {0.36f, 0.42f, 0.55f, 1}, {0.7f, 0.6f, 0.38f, 1}};
inline constexpr engine::Vector4 kLotGround{0.52f, 0.45f, 0.36f, 1};
inline constexpr engine::Vector4 kPress{0.96f, 0.62f, 0.12f, 1};
inline constexpr engine::Vector4 kPressDark{0.28f, 0.28f, 0.3f, 1};
inline constexpr engine::Vector4 kBelt{0.18f, 0.18f, 0.2f, 1};
inline constexpr engine::Vector4 kMoney{0.35f, 0.78f, 0.35f, 1};
inline constexpr engine::Vector4 kZone{1.f, 0.86f, 0.25f, 1};
inline constexpr engine::Vector4 kZoneActive{0.35f, 1.f, 0.45f, 1};
inline constexpr engine::Vector4 kUpgradeZone{0.3f, 0.75f, 1.f, 1};
inline constexpr engine::Vector4 kPlayerBoard{0.2f, 0.45f, 0.9f, 1};
inline constexpr engine::Vector4 kPartsYard{0.15f, 0.65f, 0.62f, 1};
inline constexpr engine::Vector4 kTapBoard{0.62f, 0.35f, 0.85f, 1};
inline constexpr engine::Vector4 kPlayerShirt{0.93f, 0.3f, 0.25f, 1};
inline constexpr engine::Vector4 kPlayerTrousers{0.2f, 0.3f, 0.55f, 1};
inline constexpr engine::Vector4 kSkin{0.96f, 0.78f, 0.62f, 1};
inline constexpr engine::Vector4 kReserved{0.5f, 0.5f, 0.5f, 1};
inline constexpr engine::Vector4 kParking{0.25f, 0.55f, 0.95f, 1};
}  // namespace palette

engine::MaterialPtr Lit(const engine::Vector4& color, const char* texture = "");
engine::MaterialPtr Unlit(const engine::Vector4& color);

// A child of parent named name with a mesh renderer, at a local position and rotation (degrees).
engine::MeshRenderer* AddMesh(engine::Engine& e, engine::Transform* parent, const std::string& name,
                              engine::MeshPtr mesh, engine::MaterialPtr material,
                              const engine::Vector3& at = {0, 0, 0}, const engine::Vector3& euler = {0, 0, 0});
engine::MeshRenderer* AddBox(engine::Engine& e, engine::Transform* parent, const std::string& name,
                             const engine::Vector3& size, const engine::Vector4& color,
                             const engine::Vector3& at, const engine::Vector3& euler = {0, 0, 0});

// The look of an item template by its object name ("ScrapCar", "Money", ...) under its Model child;
// an unknown name adds nothing.
void BuildItemModel(engine::Engine& e, engine::GameObject* model, std::string_view itemName);
// How many scrap-car looks a game has built, for choosing the next one's shape and colour.
struct ScrapLooks {
  explicit ScrapLooks(engine::Engine&) {}
  int next = 0;
};

// A scrap car without its item behaviour, for yard decoration.
void BuildScrapCarShape(engine::Engine& e, engine::Transform* parent, const engine::Vector3& at, float yaw);

// The effect prefabs the loot spawners and the press name.
inline constexpr const char* kCollectFx = "Fx/Collect";
inline constexpr const char* kGlowFx = "Fx/Glow";
void RegisterFxPrefabs(engine::Engine& e);

// --- clips -------------------------------------------------------------------------------------------

// Bobs and leans the body while "Speed" is above zero.
class WalkBobClip : public engine::Component {
 public:
  engine::Ref<engine::Animator> _animator;
  engine::TransformRef _body;
  void Update() override;
  float Phase() const { return _phase; }  // radians; a step every half turn, 0 while standing

 private:
  float _phase = 0;
};

// Moves the head down and up while "IsWork" is set, once per "WorkTime"^-1 seconds. Idle, it hovers
// up there, a little up and down, so a waiting press still looks switched on.
class PressStrokeClip : public engine::Component {
 public:
  engine::Ref<engine::Animator> _animator;
  engine::TransformRef _head;
  float _upY = 2.f;
  float _downY = 1.f;
  float _idleMetres = 0.f;  // how far the idle hover goes each way
  float _idleHz = 0.5f;
  float _idlePhase = 0.f;   // radians, so presses side by side do not hover in step
  void Update() override;

 private:
  float _phase = 0;
  float _idleTime = 0;
};

// Slides a part between its closed and open local positions following "IsOpen".
class SlideClip : public engine::Component {
 public:
  engine::Ref<engine::Animator> _animator;
  engine::TransformRef _part;
  engine::Vector3 _closed{0, 0, 0};
  engine::Vector3 _open{0, 0, 0};
  float _speed = 4.f;  // metres per second
  void Update() override;
};

// Turns the rollers while the belt's animator is enabled (the conveyor viewer switches it), and at a
// share of that pace while it waits for cars.
class BeltClip : public engine::Component {
 public:
  engine::Ref<engine::Animator> _animator;
  std::vector<engine::TransformRef> _rollers;
  float _degreesPerSecond = 240.f;
  float _idleShare = 0.f;
  void Update() override;

 private:
  float _owedDegrees = 0;  // turned while nobody looked
};

// A flag on a pole: the cloth is a chain of strips, each turned a little about the upright from the one
// before by a wave that runs along it.
class FlagWave : public engine::Component {
 public:
  std::vector<engine::TransformRef> _strips;  // from the pole out; each the child of the one before
  float _degrees = 12.f;                      // each strip's swing
  float _hz = 0.8f;
  float _phaseStep = 0.9f;                    // radians between one strip and the next
  void Update() override;

 private:
  float _time = 0;
};
// A pole of `height` with a flag of `colour` at its top, at a place under parent, tuned by the yard's
// life settings.
FlagWave* AddFlag(engine::Engine& e, engine::Transform* parent, const engine::Vector3& at, float height,
                  const engine::Vector4& colour);

}  // namespace content::looks
