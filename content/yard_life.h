#pragma once
// Small signs of life in the yard: money that pops up as "+$N" / "-$N" where the worker gains or pays
// it, the worker's walk (feet and hands swing, a footstep sound on each step) and breathing while
// standing, and the quiet loop of the yard's background sound. Tuned by assets/Yard/Life.json.
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reactive/disposable.h"

namespace IdleByTovrin::GameLogic {
class Machine;
class SaveableVariable;
}
namespace engine {
class ParticleSystem;
class Animator;
class AudioSource;
class WorldLabel;
}  // namespace engine

namespace content {

namespace looks {
class WalkBobClip;
}
struct YardLifeSettings;

// Adds up what the money counter gains or loses and shows it, every gather period, as a label that
// rises over the worker and fades.
class MoneyPopups : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  void OnDestroy() override { _watch.Dispose(); }
  // The text a change of the counter shows: "+$25", "-$150".
  static std::string Describe(int delta);
  int Shown() const { return _shown; }  // popups made so far

 private:
  void Emit();
  struct Popup {
    engine::Ref<engine::WorldLabel> label;
    float age = 0;
  };
  engine::Disposable _watch;
  const YardLifeSettings* _life = nullptr;  // looked up once: the data asset stays put while the game runs
  int _last = 0;
  int _pending = 0;
  float _gathering = -1;  // seconds since the first move of the pending sum; -1: none
  int _shown = 0;
  std::vector<Popup> _popups;
};

// Swings the worker's feet and hands with the walk's phase and plays a footstep on each step; while
// standing, the chest rises and falls.
class WalkCycle : public engine::Component {
 public:
  engine::Ref<looks::WalkBobClip> _walk;
  engine::Ref<engine::Animator> _animator;
  engine::TransformRef _body;  // the parts are found under it by name
  engine::Ref<engine::AudioSource> _footstep;
  void Start() override;
  void Update() override;
  int Steps() const { return _steps; }

 private:
  struct Limb {
    engine::TransformRef t;
    engine::Vector3 rest{0, 0, 0};
    float sign = 1;
    bool arm = false;
  };
  std::vector<Limb> _limbs;
  const YardLifeSettings* _life = nullptr;  // as in MoneyPopups
  engine::TransformRef _torso;
  engine::Vector3 _torsoScale{1, 1, 1};
  float _breath = 0;
  float _lastPhase = 0;
  int _steps = 0;
};

// When a machine is bought: a burst of confetti over it, and it pops out of the ground. The pop is a
// scale tween of a pivot at the machine's site; each piece of the machine's look follows the pivot's
// scale about the site while it plays and is put back exactly at its end. Only the look scales: the
// colliders, zones, slots and obstacles keep their size, so nothing the game reads changes. A machine
// loaded as built does neither. A level of one of its variables bought: the look bumps up and settles
// back the same way, so the upgrade shows on the machine itself.
class PurchaseConfetti : public engine::Component {
 public:
  engine::Ref<IdleByTovrin::GameLogic::Machine> _machine;
  engine::Ref<engine::ParticleSystem> _confetti;
  engine::TransformRef _pivot;  // optional
  std::vector<engine::Ref<IdleByTovrin::GameLogic::SaveableVariable>> _levels;
  void AddLook(engine::Transform* piece);
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override { _created.Reset(); }
  int Bursts() const { return _bursts; }
  int Pops() const { return _pops; }
  int Bumps() const { return _bumps; }

 private:
  struct Piece {
    engine::TransformRef t;
    engine::Vector3 position{0, 0, 0}, scale{1, 1, 1};  // local, at rest
    engine::Vector3 site{0, 0, 0};                       // the pivot in the piece's parent's space
  };
  engine::Routine Pop();
  void Bump();
  void TakeSites(const engine::Transform& pivot);
  void Follow(float scale);
  void Settle();
  void SetPopping(bool popping);
  bool IsPurchase() const;
  std::vector<Piece> _look;
  bool _popping = false;
  engine::ScopedConnection _created;
  std::vector<engine::ScopedConnection> _raised;
  std::vector<int> _lastLevels;
  double _since = 0;
  int _bursts = 0;
  int _pops = 0;
  int _bumps = 0;
};
// The confetti and the pop of a machine whose site is `at`: every piece of look its builders put under
// `body` (a mesh with nothing under it) pops; it bumps when a variable under the machine, or one of
// `levels`, goes up.
void AddPurchaseEffects(engine::Engine& e, IdleByTovrin::GameLogic::Machine* machine, engine::Transform* body,
                        const engine::Vector3& at,
                        std::initializer_list<IdleByTovrin::GameLogic::SaveableVariable*> levels = {});

// The walk cycle, its footsteps and the money popups on the worker; `model` holds the animator, `body`
// the parts.
void AddWorkerLife(engine::Engine& e, engine::GameObject* worker, engine::GameObject* model, looks::WalkBobClip* walk,
                   engine::Transform* body);
// The yard's background loop, quiet, from the first frame.
void AddYardAmbience(engine::Engine& e, engine::GameObject* owner);

}  // namespace content
