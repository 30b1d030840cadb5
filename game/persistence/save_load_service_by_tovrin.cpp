#include "game/persistence/save_load_service_by_tovrin.h"

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"

namespace Internal::Infrastructure::Services::SaveLoad {

namespace {
engine::PreferenceStore& Store() { return *engine::PreferenceStore::Current(); }
// Each save asks for a flush without waiting for the disk: the store copies every pending change to its
// writer thread, which commits them in one transaction, in the order asked.
}  // namespace

void SaveLoadServiceByTovrin::SaveInt(std::string_view k, int v) {
  Store().SetInt(k, v);
  Store().RequestFlush();
}

bool SaveLoadServiceByTovrin::TryLoadInt(std::string_view k, int& v) {
  // Existence is decided by the key alone, whatever type is stored under it.
  if (!Store().HasKey(k)) {
    v = 0;
    return false;
  }
  v = Store().GetInt(k, 0);
  return true;
}

int SaveLoadServiceByTovrin::LoadInt(std::string_view k, int def) { return Store().HasKey(k) ? Store().GetInt(k, def) : def; }

void SaveLoadServiceByTovrin::SaveFloat(std::string_view k, float v) {
  Store().SetFloat(k, v);
  Store().RequestFlush();
}

bool SaveLoadServiceByTovrin::TryLoadFloat(std::string_view k, float& v) {
  if (!Store().HasKey(k)) {
    v = 0;
    return false;
  }
  v = Store().GetFloat(k, 0);
  return true;
}

float SaveLoadServiceByTovrin::LoadFloat(std::string_view k, float def) {
  return Store().HasKey(k) ? Store().GetFloat(k, def) : def;
}

void SaveLoadServiceByTovrin::SaveString(std::string_view k, std::string_view v) {
  Store().SetString(k, v);
  Store().RequestFlush();
}

bool SaveLoadServiceByTovrin::TryLoadString(std::string_view k, std::string& v) {
  if (!Store().HasKey(k)) {
    v.clear();
    return false;
  }
  v = Store().GetString(k, "");
  return true;
}

std::string SaveLoadServiceByTovrin::LoadString(std::string_view k, std::string_view def) {
  return Store().HasKey(k) ? Store().GetString(k, def) : std::string(def);
}

void SaveLoadServiceByTovrin::SaveBool(std::string_view k, bool v) { SaveInt(k, v ? 1 : 0); }

bool SaveLoadServiceByTovrin::TryLoadBool(std::string_view k, bool& v) {
  int i = 0;
  bool found = TryLoadInt(k, i);
  v = found && i == 1;
  return found;
}

bool SaveLoadServiceByTovrin::LoadBool(std::string_view k, bool def) { return LoadInt(k, def ? 1 : 0) == 1; }

void SaveLoadServiceByTovrin::CleanAllData() {
  Store().DeleteAll();
  engine::Log("DELETE ALL");
}

}  // namespace Internal::Infrastructure::Services::SaveLoad
