#pragma once
// Tuning of the first scene, from assets/Config/Bootstrap.json.
namespace content {

struct BootstrapSettings {
  static constexpr const char* Path = "Config/Bootstrap";
  float curtainDuration = 1.f;  // seconds the loading curtain takes to fade out
  int sceneId = 1;
};

const BootstrapSettings& Bootstrap();

}  // namespace content
