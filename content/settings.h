#pragma once
// Tuning of the first scene, from assets/Config/Bootstrap.json; values, ranges and units are in the
// field tables of data.cpp.
namespace content {

struct BootstrapSettings {
  static constexpr const char* Path = "Config/Bootstrap";
  float curtainDuration{};  // the loading curtain's fade-out
  int sceneId{};
};

const BootstrapSettings& Bootstrap();

// How progress reaches the disk, from assets/Config/Saving.json.
struct SaveSettings {
  static constexpr const char* Path = "Config/Saving";
  float flushIntervalSeconds{};   // game time between flushes of whatever changed
  float backupIntervalSeconds{};  // game time between backups of the store
  int backupCount{};              // backups kept beside the store; 0 keeps none
};

const SaveSettings& Saving();

}  // namespace content
