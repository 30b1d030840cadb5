#pragma once
// Shared pieces of the physics tests: an Engine per test with default settings, object builders, and
// a component that writes down every physics callback it hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace engine::physics_test {

struct Heard {
  std::string kind;   // "enter", "exit", "collide"
  std::string self;   // name of the receiving object
  std::string other;  // name of the other collider's object, read during the callback
  Collider* otherCollider = nullptr;
  bool otherDestroying = false;
  bool otherActive = false;
  bool inFixedStep = false;
};

// Writes every callback into a log shared by all recorders of a test, so order across objects shows.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<Heard>* log) : log_(log) {}
  void OnTriggerEnter(Collider* other) override { Write("enter", other); }
  void OnTriggerExit(Collider* other) override { Write("exit", other); }
  void OnCollisionEnter(Collider* other) override { Write("collide", other); }

 private:
  void Write(const char* kind, Collider* other) {
    GameObject* o = other->gameObject();  // under ASan, a freed collider or object fails right here
    log_->push_back({kind, gameObject()->name(), o->name(), other, o->isDestroying(), o->activeInHierarchy(),
                     Time::state().inFixedStep});
  }
  std::vector<Heard>* log_;
};

// Members are public so that tables of cases can build with them.
class PhysicsTest : public ::testing::Test {
 public:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(1.f / 60.f);
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
  // Ticks 1/60 frames until at least one fixed step has run.
  void UntilFixedStep() {
    const double before = engine.time().fixedTime;
    while (engine.time().fixedTime == before) engine.Tick(1.f / 60.f);
  }

  GameObject* Object(const std::string& name, const Vector3& pos, Transform* parent = nullptr) {
    GameObject* go = engine.CreateGameObject(name, parent);
    go->transform().SetPosition(pos);
    return go;
  }
  SphereCollider* AddSphere(GameObject* go, float radius, bool trigger) {
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    c->SetTrigger(trigger);
    return c;
  }
  BoxCollider* AddBox(GameObject* go, const Vector3& size, bool trigger) {
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    c->SetTrigger(trigger);
    return c;
  }
  GameObject* Sphere(const std::string& name, const Vector3& pos, float radius, bool trigger) {
    GameObject* go = Object(name, pos);
    AddSphere(go, radius, trigger);
    go->AddComponent<Recorder>(&log);
    return go;
  }
  GameObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger) {
    GameObject* go = Object(name, pos);
    AddBox(go, size, trigger);
    go->AddComponent<Recorder>(&log);
    return go;
  }

  int Count(const std::string& kind, const std::string& self, const std::string& other) const {
    int n = 0;
    for (const Heard& h : log)
      if (h.kind == kind && h.self == self && h.other == other) ++n;
    return n;
  }
  int Count(const std::string& kind) const {
    int n = 0;
    for (const Heard& h : log) n += h.kind == kind;
    return n;
  }
  PhysicsSystem& world() { return PhysicsSystem::Of(engine); }

  std::vector<Heard> log;  // before the Engine: its teardown still delivers exits into it
  Engine engine;
};

}  // namespace engine::physics_test
