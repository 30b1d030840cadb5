#pragma once
// A label with the build's version and the player's A/B bucket, e.g. "1.4 Default".
#include <string>

#include "engine/core/object.h"

namespace engine {
class Text;
}

namespace Core::UI {

// The one place the game's version is written.
inline constexpr const char* kApplicationVersion = "0.1";

class VersionNameViewer : public engine::Component {
 public:
  engine::Ref<engine::Text> _text;
  bool _viewVersionName = true;
  bool _viewSampleName = true;

  void Start() override { RefreshVersionName(); }

  void RefreshVersionName();
  std::string GetVersionName() const { return kApplicationVersion; }
  // The publisher SDK's bucket name; "Default" when the player is in none.
  std::string GetSampleName() const;
};

}  // namespace Core::UI
