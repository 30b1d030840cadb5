/*
 * An option's unlock flag is read from the preference store on first use and written back when it
 * changes; in between, the copy in memory answers. The player skin's materials are reached by
 * group number through one switch.
 */
#include "game/customization/option_data.h"

#include "engine/prefs/preference_store.h"

namespace Core::CollectableItems::Items::Factorys {

void UnlockableOptionData::EnsureLoaded() {
  if (_isInitialized) return;
  // Marked before loading, so this path tries the store once; with no store at that moment the
  // authored flag stands.
  _isInitialized = true;
  LoadOpenStatus();
}

bool UnlockableOptionData::IsOpened() {
  EnsureLoaded();
  return _isOpened;
}

void UnlockableOptionData::SetIsOpened(bool value) {
  if (value == _isOpened) return;
  _isOpened = value;
  SaveOpenStatus();
}

void UnlockableOptionData::SaveOpenStatus() {
  if (engine::PreferenceStore* store = engine::PreferenceStore::Current()) store->SetInt(SaveKey(), _isOpened ? 1 : 0);
}

void UnlockableOptionData::LoadOpenStatus() {
  // The stored value can open an option but not lock one that is already open.
  if (_isOpened) return;
  const engine::PreferenceStore* store = engine::PreferenceStore::Current();
  // Anything but a positive int (a missing key, a float or a string under it) reads as locked.
  _isOpened = store && store->GetInt(SaveKey(), 0) > 0;
}

const engine::MaterialPtr* PlayerMaterialData::MaterialAt(int group) const {
  // The cast lets both overloads share one switch; nothing is modified, and the result is again a
  // pointer to const.
  return const_cast<PlayerMaterialData*>(this)->MaterialAt(group);
}

engine::MaterialPtr* PlayerMaterialData::MaterialAt(int group) {
  switch (group) {
    case 1: return &_material1;
    case 2: return &_material2;
    case 3: return &_material3;
    case 4: return &_material4;
    case 5: return &_material5;
    case 6: return &_material6;
    case 7: return &_material7;
    default: return nullptr;
  }
}

}  // namespace Core::CollectableItems::Items::Factorys
