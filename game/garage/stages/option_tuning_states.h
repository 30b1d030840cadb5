#pragma once
// The option stages: a row of cards of one kind of option for the car under work (spoilers, wheel
// disks, glass tints). Choosing a card (unlocking it for money or a video first) puts its option on the
// car; the player leaves with the next-stage button. The spoiler and wheel-disk stages take their parts
// from the yard's stock when left, and are skipped without enough stock.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/event.h"
#include "engine/reactive/reactive.h"
#include "game/customization/option_data.h"
#include "game/garage/tuning_state_base.h"

namespace IdleByTovrin::GameLogic {
class CarCostViewer;
}
namespace Assets::Core::Cars {
class DetailService;
class GlassColorProperty;
class SpoilerProperty;
class WheelsProperty;
}  // namespace Assets::Core::Cars
namespace Assets::Core::UI {
class DetailItemUiControl;
class GroupViewer;
}  // namespace Assets::Core::UI

namespace Assets::Core::TuningState {

class SpoilerTuningState final : public TuningStateBase {
 public:
  using SpoilerData = ::Core::CollectableItems::Items::Factorys::SpoilerData;

  engine::Ref<IdleByTovrin::GameLogic::CarCostViewer> _carCostViewer;
  engine::Ref<UI::GroupViewer> _groupViewer;
  std::string detailItemUiControlTemplate;  // prefab of one card
  std::vector<std::shared_ptr<SpoilerData>> _spoilerDatas;
  engine::Ref<engine::AudioSource> _audioSource;
  engine::Ref<UI::DetailItemUiControl> activeItemUiControl;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void LoadGrid();
  void SetSpoiler(const std::shared_ptr<SpoilerData>& data, UI::DetailItemUiControl* itemUiControl);
  static void UnlockItem(SpoilerData& data, UI::DetailItemUiControl* itemUiControl);
  void SpendUseCost();

 private:
  Cars::SpoilerProperty* _spoilerProperty = nullptr;
  Cars::DetailService* _detailService = nullptr;
  engine::CompositeDisposable _disposables;
  std::vector<engine::ScopedConnection> _cardClicks;
};

class WheelDiskTuningState final : public TuningStateBase {
 public:
  using WheelData = ::Core::CollectableItems::Items::Factorys::WheelData;
  static constexpr int WheelsPerCar = 4;

  engine::Ref<IdleByTovrin::GameLogic::CarCostViewer> _carCostViewer;
  engine::Ref<UI::GroupViewer> _groupViewer;
  std::string detailItemUiControl;  // prefab of one card
  std::vector<std::shared_ptr<WheelData>> _wheelDatas;
  engine::Ref<engine::AudioSource> _audioSource;
  engine::Ref<UI::DetailItemUiControl> activeItemUiControl;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void LoadGrid();
  void SetWheels(const std::shared_ptr<WheelData>& data, UI::DetailItemUiControl* itemUiControl);
  static void UnlockItem(WheelData& data, UI::DetailItemUiControl* itemUiControl);
  void SpendUseCost();

 private:
  Cars::Parking* _parking = nullptr;
  Cars::DetailService* _detailService = nullptr;
  Cars::WheelsProperty* _wheelsProperty = nullptr;
  std::vector<engine::ScopedConnection> _cardClicks;
};

class GlassTuningState final : public TuningStateBase {
 public:
  using GlassColorData = ::Core::CollectableItems::Items::Factorys::GlassColorData;

  engine::Ref<IdleByTovrin::GameLogic::CarCostViewer> _carCostViewer;
  std::vector<std::shared_ptr<GlassColorData>> _glassColorDatas;
  engine::Ref<UI::GroupViewer> _groupViewer;
  std::string detailItemUiControlTemplate;  // prefab of one card
  engine::Ref<engine::AudioSource> _audioSource;
  engine::Ref<UI::DetailItemUiControl> activeItemUiControl;

  void Initialize() override;
  void Enter() override;
  void Exit() override;
  void LoadGrid();
  void SetColor(const std::shared_ptr<GlassColorData>& data, UI::DetailItemUiControl* itemUiControl);
  static void UnlockItem(GlassColorData& data, UI::DetailItemUiControl* itemUiControl);

 private:
  Cars::GlassColorProperty* _glassColorProperty = nullptr;
  engine::CompositeDisposable _disposables;
  std::vector<engine::ScopedConnection> _cardClicks;
};

}  // namespace Assets::Core::TuningState
