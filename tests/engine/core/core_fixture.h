#pragma once
// One Engine per test, and a component that writes each callback it receives ("Awake A", "Update A")
// to a log shared by the test, so the order of callbacks across components can be compared as a list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace core_test {

using Log = std::vector<std::string>;

class Recorder : public engine::Component {
 public:
  Recorder(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}

  // Optional behaviour run after the callback is logged.
  std::function<void()> onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable, onDestroy;

  void Awake() override { Hit("Awake", onAwake); }
  void OnEnable() override { Hit("OnEnable", onEnable); }
  void Start() override { Hit("Start", onStart); }
  void FixedUpdate() override { Hit("FixedUpdate", onFixedUpdate); }
  void Update() override { Hit("Update", onUpdate); }
  void LateUpdate() override { Hit("LateUpdate", onLateUpdate); }
  void OnDisable() override { Hit("OnDisable", onDisable); }
  void OnDestroy() override { Hit("OnDestroy", onDestroy); }

  const std::string& tag() const { return tag_; }
  void Write(const std::string& what) { log_->push_back(what + " " + tag_); }

 private:
  void Hit(const char* what, const std::function<void()>& then) {
    Write(what);
    if (then) then();
  }
  Log* log_;
  std::string tag_;
};

// A component with no per-frame callbacks, for lifecycle-only checks.
class Quiet : public engine::Component {
 public:
  Quiet(Log* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void Awake() override { log_->push_back("Awake " + tag_); }
  void OnEnable() override { log_->push_back("OnEnable " + tag_); }
  void Start() override { log_->push_back("Start " + tag_); }
  void OnDisable() override { log_->push_back("OnDisable " + tag_); }
  void OnDestroy() override { log_->push_back("OnDestroy " + tag_); }

 private:
  Log* log_;
  std::string tag_;
};

class EngineTest : public ::testing::Test {
 protected:
  // 0.02 s frames give exactly one fixed step per frame, which keeps frame logs short and exact.
  static constexpr float kFrame = 0.02f;

  void Frame(int n = 1, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.Tick(dt);
  }
  Recorder* Rec(engine::GameObject* go, std::string tag) { return go->AddComponent<Recorder>(&log, std::move(tag)); }
  engine::GameObject* Make(const std::string& name, engine::Transform* parent = nullptr) {
    return engine.CreateGameObject(name, parent);
  }
  // The log so far, emptied.
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }
  // Entries whose callback name is one of `kinds` ("Update", "Start", ...).
  static Log Only(const Log& in, std::initializer_list<std::string> kinds) {
    Log out;
    for (const std::string& line : in)
      for (const std::string& k : kinds)
        if (line.compare(0, k.size() + 1, k + " ") == 0) out.push_back(line);
    return out;
  }

  Log log;  // declared first: the Engine's shutdown still writes destroy callbacks to it
  engine::Engine engine;
};

}  // namespace core_test
