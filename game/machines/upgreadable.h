#pragma once
// Something with levels that the tap-to-upgrade board can raise.
namespace IdleByTovrin::GameLogic {

class IUpgreadable {
 public:
  virtual ~IUpgreadable() = default;
  virtual int MaxLevel() const = 0;
  virtual int Level() const = 0;
  virtual void SetLevel(int level) = 0;
};

}  // namespace IdleByTovrin::GameLogic
