#pragma once
// A particle effect simulated by the engine, so a seeded run is the same with or without a window.
// The render scene owes every playing system a step once a frame after LateUpdate, with the emitter's
// pose of that moment; the steps are taken when something reads or changes the effect, so one nobody
// draws (a headless run) costs next to nothing. Each system draws from a stream of its own, seeded
// from engine::Random when it wakes, so when or whether it is simulated never moves the game's randoms.
// Particles live in world space; the renderer draws them as billboards.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"

namespace engine {

struct Particle {
  Vector3 position{0, 0, 0};
  Vector3 velocity{0, 0, 0};
  Vector4 startColor{1, 1, 1, 1};
  float startSize = 1;
  float age = 0;
  float lifetime = 1;

  float normalizedAge() const { return lifetime > 0 ? age / lifetime : 1.f; }
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 10;
};

class ParticleSystem : public Component {
 public:
  // --- main ---
  float duration = 1;  // one emission cycle
  bool loop = true;
  bool playOnEnable = true;
  int maxParticles = 100;  // storage is reserved up front; emission beyond it is dropped
  Vector2 startLifetime{1, 1};  // random between x and y (both ends included)
  Vector2 startSpeed{2, 2};
  Vector2 startSize{0.2f, 0.2f};
  Vector4 startColor{1, 1, 1, 1};
  Vector4 startColor2{1, 1, 1, 1};  // each particle takes a random blend of the two
  float gravityModifier = 0;        // times 9.81 m/s² downward
  float drag = 0;                   // velocity lost per second, as a fraction
  // --- emission ---
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  // --- shape: a cone around the object's up axis ---
  float coneAngle = 25;  // degrees from the axis; 0 shoots straight up, 90 spreads over a half sphere
  float radius = 0;      // particles start anywhere on a disc of this radius around the object
  // --- over lifetime: linear from the start to these multipliers at death ---
  float endSize = 1;
  float endAlpha = 0;
  bool additive = false;  // drawn adding light (sparks, glows) instead of blending
  std::string sprite;     // a built-in sprite (engine/render/sprites.h); empty: a soft dot

  // Starts a new cycle; while already emitting it does nothing.
  void Play();
  // Ends emission; living particles finish their lives unless cleared. Clearing also rewinds the cycle
  // and starts the effect's random stream afresh.
  void Stop(bool clear = false);
  void Clear() {
    Settle();
    particles_.clear();
  }
  // Emits count particles at once (fewer when full).
  void Emit(int count);
  bool isEmitting() const {
    Settle();
    return emitting_;
  }
  // Emitting or with particles still alive.
  bool isAlive() const {
    Settle();
    return emitting_ || !particles_.empty();
  }
  float time() const {  // seconds into the current cycle
    Settle();
    return time_;
  }
  size_t particleCount() const {
    Settle();
    return particles_.size();
  }
  const std::vector<Particle>& particles() const {
    Settle();
    return particles_;
  }
  // Size and colour of a particle now, after the over-lifetime changes.
  float SizeOf(const Particle& p) const;
  Vector4 ColorOf(const Particle& p) const;

  // One step of dt seconds now, after any owed ones.
  void Simulate(float dt);
  // The render scene's call once a frame: a step of dt is owed, from the pose the emitter has now.
  // False when the effect is finished and owes nothing: until played or fed again it needs no call.
  bool Owe(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct OwedSteps {
    float dt;
    uint32_t frames;
    uint64_t poseVersion;  // the transform's version the pose was read at
    Vector3 position;
    Quaternion rotation;
  };
  static constexpr size_t kMaxOwed = 32;  // runs of steps kept before they are taken anyway

  // Takes every owed step; the effect's cache of its own future, so readers may call it.
  void Settle() const;
  // Seconds from the state last settled until the effect is surely over; infinite while it loops.
  double LifeLeft() const;
  void Step(float dt, const Vector3& position, const Quaternion& rotation);
  void EmitOne(const Vector3& position, const Quaternion& rotation);
  bool Finished() const { return !emitting_ && particles_.empty(); }
  std::vector<Particle> particles_;
  mutable std::vector<OwedSteps> owed_;
  // Seconds owed in owed_, and when to ask next whether that outlasts the effect: a burst nobody reads
  // is taken once it is surely over, so it leaves the frame's clock instead of being owed forever.
  // A window takes the steps every frame, so it never asks.
  static constexpr double kFirstAsk = 0.25;
  mutable double owedSeconds_ = 0;
  mutable double askAt_ = kFirstAsk;
  RandomStream random_;
  uint64_t seed_ = 0;     // drawn from the game's randoms when the effect wakes
  uint64_t clears_ = 0;   // clearing stops so far; each starts a new stream
  bool clocked_ = false;  // in the render scene's list of effects it calls once a frame
  friend class RenderScene;
  void Wake();            // joins that list, if enabled
  float time_ = 0;
  float emitCarry_ = 0;  // fraction of a particle owed by the rate
  bool emitting_ = false;
};

}  // namespace engine
