#include "game/items/viewers/item_model_rotator.h"

#include "engine/core/random.h"

namespace Core::CollectableItems::Items::Viewers {

void ItemModelRotator::OnEnable() {
  engine::Transform& t = transform();
  // After the current rotation, so the turn is about the model's own up axis.
  t.SetLocalRotation(t.localRotation() * engine::AngleAxis(engine::Random::Range(0.f, 360.f), engine::Vec3::up));
}

}  // namespace Core::CollectableItems::Items::Viewers
