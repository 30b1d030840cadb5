#pragma once
// Animation controller parameters by name. Procedural clips (content) read them every frame, so a
// parameter set by the game is visible on screen.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace engine {

class Animator : public Component {
 public:
  void SetFloat(std::string_view name, float v) { Set(floats_, name, v); }
  void SetBool(std::string_view name, bool v) { Set(bools_, name, v); }
  void SetInteger(std::string_view name, int v) { Set(ints_, name, v); }
  void SetTrigger(std::string_view name) { Set(triggers_, name, true); }
  void ResetTrigger(std::string_view name) { Set(triggers_, name, false); }
  float GetFloat(std::string_view name) const { return Get(floats_, name, 0.f); }
  bool GetBool(std::string_view name) const { return Get(bools_, name, false); }
  int GetInteger(std::string_view name) const { return Get(ints_, name, 0); }
  bool IsTriggerSet(std::string_view name) const { return Get(triggers_, name, false); }
  // A clip that reacts to a trigger consumes it, as a state machine transition would.
  bool ConsumeTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
  }
  float speed = 1.f;

 private:
  // Parameters set every frame must not allocate: only a new name does.
  template <class M, class V>
  static void Set(M& m, std::string_view name, V v) {
    auto it = m.find(name);
    if (it == m.end())
      m.emplace(std::string(name), v);
    else
      it->second = v;
  }
  template <class M, class V>
  static V Get(const M& m, std::string_view name, V def) {
    auto it = m.find(name);
    return it == m.end() ? def : it->second;
  }
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, bool, std::less<>> triggers_;
};

}  // namespace engine
