#pragma once
// The unlockable options of the garage and the skin shop: paints, glass tints, spoilers, wheel disks and
// player skins. One shape for all five: what the option costs, how it can be unlocked, what it adds to a
// car's price, and its unlock flag, kept on the device in the preference store under the kind's prefix
// followed by the option's id ("WheelDetailKey3"). Authored in catalogues under assets/Data/Options.
//
// Identity matters: a car property refers to the option object it carries, and "the same option" means
// the same object, so options are shared, never copied.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "game/persistence/money_service.h"

namespace Core::CollectableItems::Items::Factorys {

// A picture of the options row: a built-in sprite (engine/render/sprites.h) tinted by a colour.
struct OptionIcon {
  std::string sprite;
  engine::Vector4 color{1, 1, 1, 1};
};

class UnlockableOptionData {
 public:
  virtual ~UnlockableOptionData() = default;

  int _id = 0;  // unique within its kind; part of its save key
  std::string _name;
  int _cost = 0;  // money to unlock
  bool _isDefault = false;  // authoring flag; nothing reads it
  bool _canMoneyOpen = true;
  bool _canAdsOpen = false;  // a rewarded video unlocks it instead of _cost
  OptionIcon _icon;
  int _addedCost = 0;  // added to a car's price while the car carries it

  int Id() const { return _id; }
  const std::string& Name() const { return _name; }
  int Cost() const { return _cost; }
  bool IsDefault() const { return _isDefault; }
  bool CanMoneyOpen() const { return _canMoneyOpen; }
  bool CanAdsOpen() const { return _canAdsOpen; }
  const OptionIcon& Icon() const { return _icon; }
  int AddedCost() const { return _addedCost; }

  // The first read in a run loads the stored flag; an option authored as open stays open.
  bool IsOpened();
  // Only a change is stored, and it is written to the preference store at once.
  void SetIsOpened(bool value);
  void Initialize() { EnsureLoaded(); }
  void SaveOpenStatus();
  void LoadOpenStatus();

  // The kind's prefix followed by the id, no separator.
  std::string SaveKey() const { return std::string(SaveKeyPrefix()) + std::to_string(_id); }
  virtual const char* SaveKeyPrefix() const = 0;

  // The authored flag; set by the catalogue's loader only.
  void SetAuthoredOpened(bool opened) { _isOpened = opened; }

 private:
  void EnsureLoaded();
  bool _isOpened = false;
  bool _isInitialized = false;  // run time: the stored flag has been read
};

// The car options can also be bought per use, paid with one of the four resources or a video.
class PayPerUseOptionData : public UnlockableOptionData {
 public:
  bool _canAdsUse = false;
  int _useCost = 0;
  Assets::Core::Infrastructure::Services::ResType _resType = Assets::Core::Infrastructure::Services::ResType::MONEY;
  OptionIcon _resTypeIcon;

  bool CanAdsUse() const { return _canAdsUse; }
  int UseCost() const { return _useCost; }
  Assets::Core::Infrastructure::Services::ResType ResType() const { return _resType; }
  const OptionIcon& ResTypeIcon() const { return _resTypeIcon; }
};

class CarMaterialData final : public PayPerUseOptionData {
 public:
  static constexpr const char* _carMaterialKey = "CarMaterialDetailKey";
  engine::MaterialPtr _material;  // goes on the car body's paint slot
  engine::Vector4 _color{1, 1, 1, 1};  // the icon's tint and the paint brush's colour

  const engine::MaterialPtr& Material() const { return _material; }
  const engine::Vector4& Color() const { return _color; }
  const char* SaveKeyPrefix() const override { return _carMaterialKey; }
};

class GlassColorData final : public PayPerUseOptionData {
 public:
  static constexpr const char* _glassKey = "GlassColorDetailKey";
  engine::MaterialPtr _material;  // goes on the glass slots of the body and both doors
  engine::Vector4 _color{1, 1, 1, 1};

  const engine::MaterialPtr& Material() const { return _material; }
  const engine::Vector4& Color() const { return _color; }
  const char* SaveKeyPrefix() const override { return _glassKey; }
};

class SpoilerData final : public PayPerUseOptionData {
 public:
  static constexpr const char* _spoilerKey = "SpoilerDetailKey";
  std::string _template;  // prefab path of the spoiler's model; empty: no model

  const std::string& Template() const { return _template; }
  const char* SaveKeyPrefix() const override { return _spoilerKey; }
};

class WheelData final : public PayPerUseOptionData {
 public:
  static constexpr const char* _wheelKey = "WheelDetailKey";
  std::string _template;  // prefab path of the wheel's model (tyre and disk)

  const std::string& Template() const { return _template; }
  const char* SaveKeyPrefix() const override { return _wheelKey; }
};

class PlayerMaterialData final : public UnlockableOptionData {
 public:
  static constexpr int kMaterialCount = 7;  // one per group of the character's meshes
  static constexpr const char* _carMaterialKey = "PlayerMaterialDetailKey";
  engine::MaterialPtr _material1, _material2, _material3, _material4, _material5, _material6, _material7;
  engine::Vector4 _color{1, 1, 1, 1};

  const engine::MaterialPtr& Material1() const { return _material1; }
  const engine::MaterialPtr& Material2() const { return _material2; }
  const engine::MaterialPtr& Material3() const { return _material3; }
  const engine::MaterialPtr& Material4() const { return _material4; }
  const engine::MaterialPtr& Material5() const { return _material5; }
  const engine::MaterialPtr& Material6() const { return _material6; }
  const engine::MaterialPtr& Material7() const { return _material7; }
  // 1..7; nullptr outside.
  const engine::MaterialPtr* MaterialAt(int group) const;
  engine::MaterialPtr* MaterialAt(int group);
  const engine::Vector4& Color() const { return _color; }
  const char* SaveKeyPrefix() const override { return _carMaterialKey; }
};

// Every option of one kind, in authored order. The options are shared: the catalogue is loaded once per
// run and keeps each option's run-time unlock state for the rest of the run.
template <class T>
struct OptionCatalogue {
  std::vector<std::shared_ptr<T>> options;

  // nullptr when no option has this id.
  T* FindById(int id) const {
    for (const auto& o : options)
      if (o->Id() == id) return o.get();
    return nullptr;
  }
};

// Where each kind's catalogue lives (resource paths under assets/).
struct OptionCataloguePaths {
  static constexpr const char* CarMaterials = "Data/Options/CarMaterials";
  static constexpr const char* GlassColors = "Data/Options/GlassColors";
  static constexpr const char* Spoilers = "Data/Options/Spoilers";
  static constexpr const char* Wheels = "Data/Options/Wheels";
  static constexpr const char* PlayerMaterials = "Data/Options/PlayerMaterials";
};

using CarMaterialCatalogue = OptionCatalogue<CarMaterialData>;
using GlassColorCatalogue = OptionCatalogue<GlassColorData>;
using SpoilerCatalogue = OptionCatalogue<SpoilerData>;
using WheelCatalogue = OptionCatalogue<WheelData>;
using PlayerMaterialCatalogue = OptionCatalogue<PlayerMaterialData>;

}  // namespace Core::CollectableItems::Items::Factorys
