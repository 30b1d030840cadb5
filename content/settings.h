#pragma once
// Tuning of the first scene, from assets/Config/Bootstrap.json.
namespace content {

struct BootstrapSettings {
  static constexpr const char* Path = "Config/Bootstrap";
  float curtainDuration = 1.f;  // seconds the loading curtain takes to fade out
  int sceneId = 1;
};

const BootstrapSettings& Bootstrap();

// How progress reaches the disk, from assets/Config/Saving.json.
struct SaveSettings {
  static constexpr const char* Path = "Config/Saving";
  float flushIntervalSeconds = 3.f;     // game seconds between flushes of whatever changed
  float backupIntervalSeconds = 300.f;  // game seconds between backups of the store
  int backupCount = 3;                  // backups kept beside the store; 0 keeps none
};

const SaveSettings& Saving();

}  // namespace content
