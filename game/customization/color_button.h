#pragma once
// Plain option buttons for a paint or a glass tint that a scene may place.
#include <memory>

#include "engine/core/object.h"
#include "game/customization/option_data.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Assets::Core::UI {

class ColorButton : public engine::Component {
 public:
  static constexpr float kSelectedScale = 1.2f;

  std::shared_ptr<::Core::CollectableItems::Items::Factorys::CarMaterialData> _carMaterialData;
  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Button> button;

  ::Core::CollectableItems::Items::Factorys::CarMaterialData* MaterialData() const { return _carMaterialData.get(); }
  // Shows the paint's icon when it has one, tinted with its colour.
  void Start() override;
  void Select();
  void UnSelect();
};

class ColorGlassButton : public engine::Component {
 public:
  std::shared_ptr<::Core::CollectableItems::Items::Factorys::GlassColorData> _glassColorData;
  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Button> button;

  ::Core::CollectableItems::Items::Factorys::GlassColorData* MaterialData() const { return _glassColorData.get(); }
  // The tint's icon as it is when it has one; otherwise the image tinted with the tint's colour.
  void Start() override;
};

}  // namespace Assets::Core::UI
