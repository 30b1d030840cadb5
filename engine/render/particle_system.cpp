#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/random.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.28318530718f;

// Draws only for a real range, so a constant setting costs the stream nothing.
float Pick(RandomStream& random, const Vector2& range) {
  return range.x == range.y ? range.x : random.Range(range.x, range.y);
}
}  // namespace

void ParticleSystem::Awake() {
  particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
  owed_.reserve(kMaxOwed);
  seed_ = Random::NextUInt();
  random_.Seed(seed_);
}

void ParticleSystem::Play() {
  Settle();
  if (emitting_) return;
  Wake();
  // A capacity raised after Awake is reserved here, never during the frame's simulation.
  particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
  emitting_ = true;
  time_ = 0;
  emitCarry_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  if (!clear) {
    Settle();
    emitting_ = false;
    return;
  }
  // Cleared, the effect starts afresh with a stream of its own: nothing of what it owed can show
  // again, so it is dropped untaken (an effect hidden or destroyed costs its owed steps nothing).
  owed_.clear();
  owedSeconds_ = 0;
  askAt_ = kFirstAsk;
  particles_.clear();
  emitting_ = false;
  time_ = 0;
  emitCarry_ = 0;
  random_.Seed(seed_ + 0x9E3779B97F4A7C15ull * ++clears_);
}

void ParticleSystem::Emit(int count) {
  Settle();
  if (count > 0) Wake();
  const Vector3 position = transform().position();
  const Quaternion rotation = transform().rotation();
  for (int i = 0; i < count; ++i) EmitOne(position, rotation);
}

void ParticleSystem::EmitOne(const Vector3& position, const Quaternion& rotation) {
  if (particles_.size() >= static_cast<size_t>(std::max(maxParticles, 0))) return;
  Particle p;
  p.lifetime = std::max(Pick(random_, startLifetime), 1e-3f);
  const float speed = Pick(random_, startSpeed);
  p.startSize = Pick(random_, startSize);
  p.startColor = startColor == startColor2 ? startColor : glm::mix(startColor, startColor2, random_.value());
  // Uniform over the cone's cap: cos(theta) is uniform between cos(angle) and 1.
  Vector3 dir(0, 1, 0);
  if (coneAngle > 0) {
    const float cosMax = std::cos(std::min(coneAngle, 180.f) * kDeg2Rad);
    const float cosT = random_.Range(cosMax, 1.f);
    const float phi = random_.Range(0.f, kTwoPi);
    const float sinT = std::sqrt(std::max(0.f, 1 - cosT * cosT));
    dir = {sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
  }
  Vector3 offset(0);
  if (radius > 0) {
    const float r = radius * std::sqrt(random_.value());
    const float phi = random_.Range(0.f, kTwoPi);
    offset = {r * std::cos(phi), 0, r * std::sin(phi)};
  }
  p.position = position + rotation * offset;
  p.velocity = rotation * dir * speed;
  particles_.push_back(p);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return p.startSize * (1 + (endSize - 1) * Clamp01(p.normalizedAge()));
}

Vector4 ParticleSystem::ColorOf(const Particle& p) const {
  Vector4 c = p.startColor;
  c.a *= 1 + (endAlpha - 1) * Clamp01(p.normalizedAge());
  return c;
}

void ParticleSystem::Simulate(float dt) {
  Settle();
  Step(dt, transform().position(), transform().rotation());
}

bool ParticleSystem::Owe(float dt) {
  if (owed_.empty() && Finished()) return false;  // nothing a step could change
  if (dt <= 0) return true;
  if (owedSeconds_ >= askAt_) {
    // Taking the steps early changes nothing but when they are taken; over, the effect leaves the clock.
    const double left = LifeLeft();
    if (owedSeconds_ >= left) {
      Settle();
      if (Finished()) return false;
    } else {
      askAt_ = left;
    }
  }
  owedSeconds_ += dt;
  const uint64_t version = transform().version();
  if (!owed_.empty()) {
    OwedSteps& last = owed_.back();
    if (last.dt == dt && last.poseVersion == version) {
      ++last.frames;
      return true;
    }
  }
  // A moving emitter owes a run per frame: those are taken in batches, so the list stays small.
  if (owed_.size() == kMaxOwed) {
    Settle();
    owedSeconds_ = dt;
  }
  owed_.push_back({dt, 1, version, transform().position(), transform().rotation()});
  return true;
}

double ParticleSystem::LifeLeft() const {
  if (emitting_ && loop) return std::numeric_limits<double>::infinity();
  float left = emitting_ ? std::max(duration, 0.01f) - time_ : 0.f;
  // Anything born from now on lives at most the longest start lifetime; those alive, what they have left.
  float life = emitting_ ? std::max({startLifetime.x, startLifetime.y, 1e-3f}) : 0.f;
  for (const Particle& p : particles_) life = std::max(life, p.lifetime - p.age);
  // Float steps add up a little differently from this sum: a few frames more is surely past the end.
  return static_cast<double>(left) + static_cast<double>(life) + 0.1;
}

void ParticleSystem::Settle() const {
  if (owed_.empty()) return;
  auto& self = const_cast<ParticleSystem&>(*this);
  for (const OwedSteps& run : owed_)
    // A finished effect stays finished until played or fed again, which settles first.
    for (uint32_t i = 0; i < run.frames && !self.Finished(); ++i) self.Step(run.dt, run.position, run.rotation);
  owed_.clear();
  owedSeconds_ = 0;
  askAt_ = kFirstAsk;
}

void ParticleSystem::Step(float dt, const Vector3& position, const Quaternion& rotation) {
  if (dt <= 0) return;
  const float fall = kGravity * gravityModifier * dt;
  const float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // Swap-remove: the order changes the same way in every run, so determinism holds.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= fall;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    ++i;
  }

  // Emission walks the cycle in pieces, so a long frame over a short looping cycle fires every burst.
  // A cycle is at least 10 ms, which bounds the pieces per frame.
  const float cycle = std::max(duration, 0.01f);
  float remaining = dt;
  while (emitting_ && remaining > 0) {
    const float left = cycle - time_;
    const bool endsCycle = remaining >= left;
    const float step = endsCycle ? left : remaining;
    const float t0 = time_, t1 = endsCycle ? cycle : time_ + step;
    for (const ParticleBurst& b : bursts)
      if (b.time >= t0 && b.time < t1)
        for (int i = 0; i < b.count; ++i) EmitOne(position, rotation);
    emitCarry_ += rateOverTime * step;
    if (emitCarry_ >= 1) {
      const int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      for (int i = 0; i < n; ++i) EmitOne(position, rotation);
    }
    remaining -= step;
    time_ = t1;
    if (endsCycle) {
      if (loop) {
        time_ = 0;
      } else {
        emitting_ = false;
      }
    }
  }
}

}  // namespace engine
