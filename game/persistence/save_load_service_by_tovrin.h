#pragma once
// The typed front to the platform's preference store for scene components. Every save is flushed at
// once, which also persists whatever other services wrote into the store since the last flush. The
// flush is handed to the store's writer thread, so a save never makes a frame wait for the disk.
#include <string>
#include <string_view>

#include "game/infrastructure/services/all_services.h"

namespace Internal::Infrastructure::Services::SaveLoad {

class ISaveLoadServiceByTovrin : public Assets::Core::Infrastructure::Services::IService {
 public:
  virtual void SaveInt(std::string_view saveKey, int value) = 0;
  virtual bool TryLoadInt(std::string_view saveKey, int& value) = 0;
  virtual int LoadInt(std::string_view saveKey, int defaultValue) = 0;
  virtual void SaveFloat(std::string_view saveKey, float value) = 0;
  virtual bool TryLoadFloat(std::string_view saveKey, float& value) = 0;
  virtual float LoadFloat(std::string_view saveKey, float defaultValue) = 0;
  virtual void SaveString(std::string_view saveKey, std::string_view value) = 0;
  virtual bool TryLoadString(std::string_view saveKey, std::string& value) = 0;
  virtual std::string LoadString(std::string_view saveKey, std::string_view defaultValue) = 0;
  virtual void SaveBool(std::string_view saveKey, bool value) = 0;
  virtual bool TryLoadBool(std::string_view saveKey, bool& value) = 0;
  virtual bool LoadBool(std::string_view saveKey, bool defaultValue) = 0;
  virtual void CleanAllData() = 0;
};

class SaveLoadServiceByTovrin final : public ISaveLoadServiceByTovrin {
 public:
  void SaveInt(std::string_view saveKey, int value) override;
  bool TryLoadInt(std::string_view saveKey, int& value) override;
  int LoadInt(std::string_view saveKey, int defaultValue) override;
  void SaveFloat(std::string_view saveKey, float value) override;
  bool TryLoadFloat(std::string_view saveKey, float& value) override;
  float LoadFloat(std::string_view saveKey, float defaultValue) override;
  void SaveString(std::string_view saveKey, std::string_view value) override;
  bool TryLoadString(std::string_view saveKey, std::string& value) override;
  std::string LoadString(std::string_view saveKey, std::string_view defaultValue) override;
  void SaveBool(std::string_view saveKey, bool value) override;
  bool TryLoadBool(std::string_view saveKey, bool& value) override;
  bool LoadBool(std::string_view saveKey, bool defaultValue) override;
  void CleanAllData() override;
};

}  // namespace Internal::Infrastructure::Services::SaveLoad
