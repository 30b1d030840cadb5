/*
 * Option buttons take their look once, at Start, from their option data; without data or an image
 * they keep the look set in the scene.
 */
#include "game/customization/color_button.h"

#include "engine/ui/graphic.h"

namespace Assets::Core::UI {

void ColorButton::Start() {
  auto* data = _carMaterialData.get();
  engine::Image* image = _image.get();
  if (!data || !image) return;
  if (!data->Icon().sprite.empty()) image->sprite = data->Icon().sprite;
  image->color = data->Color();
}

// The scale is absolute, so selecting twice still gives 1.2.
void ColorButton::Select() { transform().SetLocalScale({kSelectedScale, kSelectedScale, kSelectedScale}); }

// Goes back to a scale of 1, whatever scale the scene gave the button.
void ColorButton::UnSelect() { transform().SetLocalScale({1, 1, 1}); }

void ColorGlassButton::Start() {
  auto* data = _glassColorData.get();
  engine::Image* image = _image.get();
  if (!data || !image) return;
  if (!data->Icon().sprite.empty()) {
    image->sprite = data->Icon().sprite;
    image->preserveAspect = true;  // the icon's own proportions
  } else {
    image->color = data->Color();
  }
}

}  // namespace Assets::Core::UI
