// Particle systems are simulated by the engine from streams seeded by engine::Random: a seed replays
// them exactly, whether and when they are read changes neither them nor the game's randoms, and a
// running effect does not touch the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "allocation_counter.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"

namespace {

using namespace engine;

// Built the way a prefab is, so the fields are in place before Awake and OnEnable.
template <class Setup>
ParticleSystem* AddEffect(Engine& e, const char* name, Setup setup) {
  e.BeginBuild();
  auto* ps = e.CreateGameObject(name)->AddComponent<ParticleSystem>();
  setup(*ps);
  e.EndBuild();
  return ps;
}

std::vector<float> Snapshot(const ParticleSystem& ps);

// Keeps what a read sees at frame f when f is the next of the frames asked for.
void ReadIfAsked(const std::vector<int>& readAt, size_t& next, int f, const ParticleSystem& ps,
                 std::vector<std::vector<float>>& seen) {
  if (next < readAt.size() && readAt[next] == f) {
    seen.push_back(Snapshot(ps));
    ++next;
  }
}

class Particles : public ::testing::Test {
 protected:
  Particles() { Random::InitState(7); }

  template <class Setup>
  ParticleSystem* Add(Setup setup, const char* name = "Effect") {
    return AddEffect(engine, name, setup);
  }
  void Frames(int n, float dt = 1 / 60.f) {
    for (int i = 0; i < n; ++i) engine.Tick(dt);
  }

  Engine engine;
};

// Every float of every particle, so two runs compare bit for bit.
std::vector<float> Snapshot(const ParticleSystem& ps) {
  std::vector<float> out;
  for (const Particle& p : ps.particles()) {
    const float* f = &p.position.x;
    out.insert(out.end(), f, f + sizeof(Particle) / sizeof(float));
  }
  return out;
}

std::vector<std::vector<float>> RunFountain(uint64_t seed) {
  Random::InitState(seed);
  Engine e;
  e.BeginBuild();
  GameObject* go = e.CreateGameObject("Fountain");
  go->transform().SetPosition({1, 2, 3});
  go->transform().SetEulerAngles({20, 30, 0});
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->rateOverTime = 40;
  ps->bursts = {{0.25f, 12}};
  ps->startLifetime = {0.4f, 1.2f};
  ps->startSpeed = {1, 5};
  ps->startSize = {0.1f, 0.3f};
  ps->startColor2 = {1, 0.5f, 0, 1};
  ps->coneAngle = 40;
  ps->radius = 0.5f;
  ps->gravityModifier = 0.7f;
  ps->drag = 0.2f;
  e.EndBuild();
  std::vector<std::vector<float>> frames;
  for (int i = 0; i < 150; ++i) {
    e.Tick(1 / 60.f);
    frames.push_back(Snapshot(*ps));
  }
  return frames;
}

TEST(ParticleDeterminism, TheSameSeedReplaysEveryParticleExactlyAndAnotherSeedDoesNot) {
  auto a = RunFountain(42), b = RunFountain(42), c = RunFountain(43);
  ASSERT_EQ(a.size(), b.size());
  for (size_t f = 0; f < a.size(); ++f) {
    ASSERT_EQ(a[f].size(), b[f].size()) << "frame " << f;
    if (a[f].empty()) continue;
    ASSERT_EQ(std::memcmp(a[f].data(), b[f].data(), a[f].size() * sizeof(float)), 0) << "frame " << f;
  }
  EXPECT_FALSE(a.back().empty());
  EXPECT_NE(a, c);
}

// A moving, bursting, stopped and restarted emitter, read at the given frames only (every frame, as a
// window draws; a few times; never until the end). Returns what each read saw, the last frame's
// particles, and the game's next random draw after the run.
struct ReadRun {
  std::vector<std::vector<float>> seen;
  uint32_t nextGameRandom = 0;
};
ReadRun RunWalkingEmitter(const std::vector<int>& readAt) {
  Random::InitState(99);
  Engine e;
  ParticleSystem* ps = AddEffect(e, "Walker", [](ParticleSystem& p) {
    p.rateOverTime = 25;
    p.bursts = {{0.1f, 6}};
    p.duration = 0.7f;
    p.startLifetime = {0.3f, 0.9f};
    p.startSpeed = {0.5f, 2};
    p.coneAngle = 35;
    p.radius = 0.2f;
    p.drag = 0.5f;
  });
  GameObject* go = ps->gameObject();
  ReadRun run;
  size_t next = 0;
  for (int f = 0; f < 240; ++f) {
    // Still for a while, then walking: the steps owed while it walks each keep their own pose.
    if (f >= 60 && f < 150) go->transform().SetPosition({0.05f * static_cast<float>(f - 60), 0, 0});
    if (f == 120) ps->Stop(true);  // as when hidden: owed steps need not be taken
    if (f == 125) ps->Play();
    if (f == 170) ps->Stop();
    if (f == 200) ps->Play();
    (void)Random::NextUInt();  // the game drawing as it plays
    e.Tick(f % 7 == 3 ? 1 / 30.f : 1 / 60.f);
    ReadIfAsked(readAt, next, f, *ps, run.seen);
  }
  run.seen.push_back(Snapshot(*ps));
  run.nextGameRandom = Random::NextUInt();
  return run;
}

TEST(ParticleReads, WhenAndWhetherAnEffectIsReadChangesNeitherItNorTheGamesRandoms) {
  std::vector<int> everyFrame;
  for (int f = 0; f < 240; ++f) everyFrame.push_back(f);
  const ReadRun drawn = RunWalkingEmitter(everyFrame);
  const ReadRun sometimes = RunWalkingEmitter({10, 100, 149, 180, 239});
  const ReadRun afterClear = RunWalkingEmitter({140});
  const ReadRun never = RunWalkingEmitter({});

  ASSERT_EQ(sometimes.seen.size(), 6u);
  const int frames[] = {10, 100, 149, 180, 239};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(sometimes.seen[i], drawn.seen[static_cast<size_t>(frames[i])]) << "read at frame " << frames[i];
  EXPECT_EQ(never.seen.back(), drawn.seen.back()) << "first read at the end";
  EXPECT_EQ(afterClear.seen[0], drawn.seen[140]) << "first read after a clearing stop";
  EXPECT_EQ(afterClear.seen.back(), drawn.seen.back());
  EXPECT_FALSE(drawn.seen[100].empty());
  EXPECT_EQ(drawn.nextGameRandom, never.nextGameRandom);
  EXPECT_EQ(drawn.nextGameRandom, sometimes.nextGameRandom);
}

// A one-shot puff on a moving emitter, played again after it is over, read at the given frames only.
// Returns what each read saw and how many effects the render scene still clocks after each frame.
struct BurstRun {
  std::vector<std::vector<float>> seen;
  std::vector<size_t> clocked;
};
BurstRun RunPuffs(const std::vector<int>& readAt) {
  Random::InitState(5);
  Engine e;
  ParticleSystem* ps = AddEffect(e, "Door", [](ParticleSystem& p) {
    p.loop = false;
    p.duration = 0.3f;
    p.rateOverTime = 20;
    p.bursts = {{0.f, 14}};
    p.startLifetime = {0.4f, 0.7f};
    p.startSpeed = {1, 2.5f};
    p.coneAngle = 60;
    p.gravityModifier = 0.3f;
  });
  GameObject* go = ps->gameObject();
  BurstRun run;
  size_t next = 0;
  for (int f = 0; f < 200; ++f) {
    if (f < 40) go->transform().SetPosition({0.02f * static_cast<float>(f), 0, 0});
    if (f == 120) ps->Play();
    e.Tick(f % 5 == 2 ? 1 / 30.f : 1 / 60.f);
    ReadIfAsked(readAt, next, f, *ps, run.seen);
    run.clocked.push_back(RenderScene::Find(e)->clockedCount());
  }
  run.seen.push_back(Snapshot(*ps));
  return run;
}

TEST(ParticleReads, ABurstNobodyReadsLeavesTheClockOnceOverAndReplaysAsADrawnOne) {
  std::vector<int> everyFrame;
  for (int f = 0; f < 200; ++f) everyFrame.push_back(f);
  const BurstRun drawn = RunPuffs(everyFrame);
  const BurstRun never = RunPuffs({});
  const BurstRun once = RunPuffs({130});

  EXPECT_EQ(never.seen.back(), drawn.seen.back());
  EXPECT_EQ(once.seen[0], drawn.seen[130]) << "first read after the replay";
  EXPECT_FALSE(drawn.seen[130].empty());
  // Over within about a second of each play, read or not, and back on the clock when played again.
  for (const BurstRun* r : {&drawn, &never, &once}) {
    EXPECT_EQ(r->clocked[10], 1u);
    EXPECT_EQ(r->clocked[110], 0u);
    EXPECT_EQ(r->clocked[125], 1u);
    EXPECT_EQ(r->clocked[199], 0u);
  }
}

TEST_F(Particles, RateEmitsItsShareOfParticlesAcrossFrames) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.rateOverTime = 30;
    p.startLifetime = {100, 100};
    p.maxParticles = 1000;
  });
  Frames(90);  // 1.5 s
  EXPECT_NEAR(static_cast<double>(ps->particleCount()), 45, 1);
  Frames(9, 1 / 6.f);  // long frames owe the same share
  EXPECT_NEAR(static_cast<double>(ps->particleCount()), 90, 1);
}

struct BurstCase {
  const char* name;
  float duration;
  bool loop;
  std::vector<ParticleBurst> bursts;
  std::vector<float> frames;  // frame lengths
  size_t expected;
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }


class Bursts : public Particles, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(Bursts, FireOncePerCycleEvenWhenAFrameSpansSeveralCycles) {
  const BurstCase& c = GetParam();
  ParticleSystem* ps = Add([&c](ParticleSystem& p) {
    p.rateOverTime = 0;
    p.duration = c.duration;
    p.loop = c.loop;
    p.bursts = c.bursts;
    p.startLifetime = {100, 100};
    p.maxParticles = 1000;
  });
  for (float dt : c.frames) engine.Tick(dt);
  EXPECT_EQ(ps->particleCount(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, Bursts,
    ::testing::Values(BurstCase{"start", 1, true, {{0, 5}}, {0.01f}, 5},
                      BurstCase{"midway not reached", 1, true, {{0, 5}, {0.5f, 3}}, {0.2f, 0.2f}, 5},
                      BurstCase{"midway", 1, true, {{0, 5}, {0.5f, 3}}, {0.2f, 0.2f, 0.2f}, 8},
                      BurstCase{"next cycle", 1, true, {{0, 5}, {0.5f, 3}}, {0.3f, 0.3f, 0.3f, 0.3f}, 13},
                      BurstCase{"one frame over three cycles", 0.1f, true, {{0, 2}}, {0.25f}, 6},
                      BurstCase{"no loop", 0.1f, false, {{0, 2}}, {0.25f, 0.25f}, 2}),
    [](const ::testing::TestParamInfo<BurstCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(Particles, ANonLoopingEffectStopsEmittingAndDiesOut) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.loop = false;
    p.duration = 0.5f;
    p.rateOverTime = 20;
    p.startLifetime = {0.3f, 0.3f};
  });
  Frames(20);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_GT(ps->particleCount(), 0u);
  Frames(20);  // 0.67 s
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isAlive());
  Frames(20);  // 1 s: the last particle, born by 0.5 s, died at 0.8 s
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isAlive());
}

TEST_F(Particles, GravityAndDirectionMoveParticles) {
  ParticleSystem* still = Add([](ParticleSystem& p) {
    p.playOnEnable = false;
    p.startSpeed = {0, 0};
    p.startLifetime = {5, 5};
    p.gravityModifier = 1;
  }, "Still");
  still->Emit(1);
  ASSERT_EQ(still->particleCount(), 1u);

  ParticleSystem* jet = Add([](ParticleSystem& p) {
    p.playOnEnable = false;
    p.coneAngle = 0;
    p.startSpeed = {3, 3};
    p.startLifetime = {5, 5};
  }, "Jet");
  jet->transform().SetEulerAngles({0, 0, -90});  // local up now points along +x
  jet->Emit(1);

  Frames(60);
  EXPECT_NEAR(still->particles()[0].position.y, -0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(still->particles()[0].position.x, 0, 1e-6f);
  EXPECT_NEAR(jet->particles()[0].position.x, 3, 1e-3f);
  EXPECT_NEAR(jet->particles()[0].position.y, 0, 1e-3f);
}

TEST_F(Particles, ConeAndDiscBoundWhereParticlesStartAndFly) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.playOnEnable = false;
    p.coneAngle = 30;
    p.radius = 0.5f;
    p.maxParticles = 500;
  });
  ps->Emit(500);
  ASSERT_EQ(ps->particleCount(), 500u);
  for (const Particle& p : ps->particles()) {
    EXPECT_LE(glm::length(Vector2(p.position.x, p.position.z)), 0.5f + 1e-5f);
    EXPECT_EQ(p.position.y, 0);
    EXPECT_GE(Normalized(p.velocity).y, std::cos(30 * kDeg2Rad) - 1e-5f);
  }
}

TEST_F(Particles, CapacityLifetimeOverLifeAndDeactivation) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.playOnEnable = false;
    p.maxParticles = 20;
    p.startLifetime = {1, 1};
    p.startSize = {2, 2};
    p.endSize = 0.5f;
    p.endAlpha = 0;
  });
  ps->Emit(50);
  EXPECT_EQ(ps->particleCount(), 20u);
  Frames(30);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(ps->SizeOf(p), 2 * 0.75f, 1e-3f);
  EXPECT_NEAR(ps->ColorOf(p).a, 0.5f, 1e-3f);

  ps->gameObject()->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0u);
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->playOnEnable = true;
  ps->gameObject()->SetActive(true);
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(Particles, StopKeepsLivingParticlesUnlessCleared) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.rateOverTime = 60;
    p.startLifetime = {10, 10};
  });
  Frames(30);
  const size_t n = ps->particleCount();
  ASSERT_GT(n, 0u);
  ps->Stop();
  Frames(30);
  EXPECT_EQ(ps->particleCount(), n);
  ps->Play();
  Frames(1);
  EXPECT_GT(ps->particleCount(), n);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(Particles, AFinishedEffectFedAgainAgesAgainAsDoesOneFedWhileOff) {
  ParticleSystem* ps = Add([](ParticleSystem& p) {
    p.playOnEnable = false;
    p.startSpeed = {0, 0};
    p.startLifetime = {0.2f, 0.2f};
  });
  ps->Emit(3);
  Frames(30);  // died out at 0.2 s, and left the frame's clock
  ASSERT_EQ(ps->particleCount(), 0u);
  ps->Emit(2);
  Frames(3);
  ASSERT_EQ(ps->particleCount(), 2u);
  EXPECT_NEAR(ps->particles()[0].age, 3 / 60.f, 1e-4f);
  Frames(30);
  EXPECT_EQ(ps->particleCount(), 0u);

  ps->gameObject()->SetActive(false);
  ps->Emit(1);
  Frames(3);
  EXPECT_EQ(ps->particles()[0].age, 0.f) << "an effect that is off is not stepped";
  ps->gameObject()->SetActive(true);
  Frames(3);
  ASSERT_EQ(ps->particleCount(), 1u);
  EXPECT_NEAR(ps->particles()[0].age, 3 / 60.f, 1e-4f);
}

TEST_F(Particles, ARunningEffectAllocatesNothing) {
  for (int i = 0; i < 4; ++i) {
    Add([](ParticleSystem& p) {
      p.rateOverTime = 120;
      p.bursts = {{0, 10}};
      p.duration = 0.5f;
      p.startLifetime = {0.2f, 0.6f};
      p.coneAngle = 45;
      p.gravityModifier = 1;
      p.maxParticles = 100;
    });
  }
  Frames(120);  // past warm-up: every buffer at its size
  render_test::StartCountingAllocations();
  Frames(600);
  EXPECT_EQ(render_test::StopCountingAllocations(), 0);
  ASSERT_EQ(RenderScene::Find(engine)->particleSystems().size(), 4u);
  EXPECT_GT(RenderScene::Find(engine)->particleSystems()[0]->particleCount(), 0u);
}

}  // namespace
