#pragma once
// Instantiates arrows from the "BorderArrow" template under one "ArrowsContainer" canvas, made on the
// first arrow and again whenever it has been destroyed.
#include "engine/core/object.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/tutorial/i_border_arrow_factory.h"

namespace BorderArrows {

class BorderArrowFactory final : public IBorderArrowFactory {
 public:
  static constexpr const char* BorderArrowPath = "BorderArrow";
  static constexpr const char* ArrowsContainerPath = "ArrowsContainer";

  explicit BorderArrowFactory(Assets::Core::AssetManagament::IAssetProvider* assetProvider)
      : _assetProvider(assetProvider) {}

  BorderArrow* CreateArrow() override;

  // The container's transform, or nullptr before the first arrow or once it is gone.
  engine::Transform* Parent() const;

 private:
  Assets::Core::AssetManagament::IAssetProvider* _assetProvider;
  engine::TransformRef _parent;
};

}  // namespace BorderArrows
