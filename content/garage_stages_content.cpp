#include "content/garage_stages_content.h"

#include <string>

#include "content/garage_content.h"
#include "content/garage_tutor.h"
#include "content/options_content.h"
#include "content/sounds.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/data/data_assets.h"
#include "engine/painting/painting.h"
#include "engine/render/sprites.h"
#include "engine/render/virtual_camera.h"
#include "engine/ui/ui.h"
#include "game/garage/cards/detail_item_ui_control.h"
#include "game/garage/cards/group_viewer.h"
#include "game/garage/stages/body_tuning_states.h"
#include "game/garage/stages/collapse_wheel_state.h"
#include "game/garage/stages/color_tuning_state.h"
#include "game/garage/stages/option_tuning_states.h"
#include "game/infrastructure/ui_raycast_blocking.h"
#include "game/ui/counters/car_cost_viewer.h"

namespace content {

namespace {

using Assets::Core::TuningState::CollapseWheelState;
using Assets::Core::TuningState::ColorTuningState;
using Assets::Core::TuningState::DoorTuningState;
using Assets::Core::TuningState::HoodTuningState;
using Assets::Core::TuningState::GlassTuningState;
using Assets::Core::TuningState::SpoilerTuningState;
using Assets::Core::TuningState::TuningStateBase;
using Assets::Core::TuningState::WheelDiskTuningState;
using Assets::Core::UI::DetailItemUiControl;
using Assets::Core::UI::GroupViewer;
namespace names = garage_stage_names;

std::string CardPrefab(const char* name) { return std::string("UI/GarageCards/") + name; }

engine::GameObject* UiAt(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                         engine::Vector2 size, engine::Vector2 pos) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size, pos);
  return go;
}

engine::Image* Picture(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                       engine::Vector2 size, engine::Vector2 pos, const char* sprite, engine::Vector4 color) {
  auto* image = UiAt(e, name, parent, anchor, size, pos)->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->color = color;
  image->raycastTarget = false;
  return image;
}

engine::Text* Caption(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                      engine::Vector2 size, engine::Vector2 pos, float fontSize) {
  auto* t = UiAt(e, name, parent, anchor, size, pos)->AddComponent<engine::Text>();
  t->fontSize = fontSize;
  t->bold = true;
  t->color = {1, 1, 1, 1};
  return t;
}

// Cards are made after the garage's buttons were given the yard's click, so each finds that click
// itself (the yard's sounds play while the garage's panels are hidden, a card's own would not).
class CardClick final : public engine::Component {
 public:
  // At build time: a card under a hidden panel wakes only when first shown.
  void Bind(engine::Engine& e) {
    engine::AudioSource* source = nullptr;
    if (engine::GameObject* sounds = e.Find("UiSounds")) {
      std::vector<engine::AudioSource*> sources;
      sounds->GetComponents(sources);
      for (engine::AudioSource* s : sources)
        if (s->clip() && s->clip()->name() == Sounds::kUiClick) source = s;
    }
    if (!source) return;
    engine::Ref<engine::AudioSource> ref = source;
    if (auto* b = GetComponent<engine::Button>())
      _click = b->onClick.Connect([ref] {
        if (ref) ref->Play();
      });
  }

 private:
  engine::ScopedConnection _click;
};

// One card: background, icon, a lock cover with a price or a video badge, and the pay-per-use badges.
engine::GameObject* BuildCard(engine::Engine& e) {
  engine::GameObject* go = engine::CreateUIObject(e, "Card");
  go->GetComponent<engine::RectTransform>()->sizeDelta = {190, 190};
  auto* bg = go->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Rounded;
  bg->color = {0.93f, 0.93f, 0.95f, 1};
  auto* card = go->AddComponent<DetailItemUiControl>();
  card->_bgImage = bg;
  card->_button = go->AddComponent<engine::Button>();
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();
  go->AddComponent<CardClick>()->Bind(e);
  engine::Transform* t = &go->transform();
  card->_iconImage = Picture(e, "Icon", t, engine::Anchors::Center, {120, 120}, {0, 0}, engine::Sprites::Circle, {1, 1, 1, 1});
  engine::GameObject* lock = engine::CreateUIObject(e, "Lock", t);
  lock->GetComponent<engine::RectTransform>()->StretchToParent();
  auto* shade = lock->AddComponent<engine::Image>();
  shade->sprite = engine::Sprites::Rounded;
  shade->color = {0.05f, 0.05f, 0.08f, 0.55f};
  shade->raycastTarget = false;
  Picture(e, "LockIcon", &lock->transform(), engine::Anchors::TopCenter, {70, 70}, {0, -12}, engine::Sprites::Lock, {1, 1, 1, 1});
  engine::GameObject* cost = engine::CreateUIObject(e, "CostPanel", &lock->transform());
  cost->GetComponent<engine::RectTransform>()->StretchToParent();
  card->_priceText = Caption(e, "Price", &cost->transform(), engine::Anchors::BottomCenter, {180, 60}, {0, 10}, 40);
  card->_priceText->color = {1, 0.85f, 0.25f, 1};
  engine::GameObject* ads = engine::CreateUIObject(e, "AdsPanel", &lock->transform());
  ads->GetComponent<engine::RectTransform>()->StretchToParent();
  Caption(e, "Video", &ads->transform(), engine::Anchors::BottomCenter, {180, 60}, {0, 10}, 40)->text = "AD";
  card->_lockForm = lock;
  card->_costPanel = cost;
  card->_adsPanel = ads;
  card->_useAdsPanel = UiAt(e, "UseAdsPanel", t, engine::Anchors::BottomCenter, {180, 50}, {0, 6});
  card->_useCostPanel = UiAt(e, "UseCostPanel", t, engine::Anchors::BottomCenter, {180, 50}, {0, 6});
  card->_useCostText = Caption(e, "UseCost", &card->_useCostPanel->transform(), engine::Anchors::Center, {120, 50}, {20, 0}, 34);
  card->_resTypeIcon = Picture(e, "ResIcon", &card->_useCostPanel->transform(), engine::Anchors::MiddleLeft, {40, 40}, {8, 0},
                               engine::Sprites::Coin, {1, 1, 1, 1});
  card->_useAdsPanel->SetActive(false);
  card->_useCostPanel->SetActive(false);
  card->_spriteSelect = engine::Sprites::Pill;
  card->_spriteUnselect = engine::Sprites::Rounded;
  return go;
}

// A horizontal row the width of the screen that scrolls by drag once its cards are wider.
GroupViewer* Row(engine::Engine& e, const std::string& name, engine::Transform* parent, float step) {
  constexpr float kWidth = 1040, kHeight = 230;
  engine::GameObject* go = UiAt(e, name, parent, engine::Anchors::BottomCenter, {kWidth, kHeight}, {0, 320});
  auto* back = go->AddComponent<engine::Image>();  // catches the drags between cards
  back->sprite = engine::Sprites::Rounded;
  back->color = {0, 0, 0, 0.25f};
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();
  auto* content = engine::CreateUIObject(e, name + "Content", &go->transform())->GetComponent<engine::RectTransform>();
  content->anchorMin = content->anchorMax = {0, 0.5f};
  content->pivot = {1, 0.5f};
  content->sizeDelta = {kWidth, kHeight};
  content->anchoredPosition = {kWidth, 0};
  auto* scroll = go->AddComponent<engine::ScrollRect>();
  scroll->content = content;
  scroll->horizontal = true;
  scroll->vertical = false;
  auto* row = go->AddComponent<GroupViewer>();
  row->_content = content;
  row->_step = step;
  return row;
}

engine::VirtualCamera* Camera(engine::Engine& e, const GarageStageParts& parts, const std::string& name,
                              const engine::Vector3& offset) {
  engine::GameObject* go = e.CreateGameObject(name, parts.root);
  go->transform().SetLocalPosition(parts.lookPoint->localPosition() + offset);
  auto* cam = go->AddComponent<engine::VirtualCamera>();
  cam->priority = parts.cameraPriority;
  cam->lookAt = parts.lookPoint;
  cam->SetEnabled(false);
  return cam;
}

engine::GameObject* Panel(engine::Engine& e, const std::string& name, engine::Transform* parent, const std::string& title) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->StretchToParent();
  Caption(e, name + "Title", &go->transform(), engine::Anchors::TopCenter, {900, 100}, {0, -250}, 60)->text = title;
  go->SetActive(false);
  return go;
}

engine::AudioSource* Sound(engine::GameObject* go, const char* clip, bool loop = false) {
  auto* source = go->AddComponent<engine::AudioSource>();
  source->SetClip(Sounds::Get(clip));
  source->SetLoop(loop);
  return source;
}

// The big repair button of a body stage.
engine::Button* FixButton(engine::Engine& e, const char* name, engine::Transform* parent) {
  engine::GameObject* go = UiAt(e, name, parent, engine::Anchors::BottomCenter, {560, 190}, {0, 330});
  auto* image = go->AddComponent<engine::Image>();
  image->sprite = engine::Sprites::Rounded;
  image->color = {1.f, 0.55f, 0.15f, 1};
  auto* button = go->AddComponent<engine::Button>();
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();  // the garage gives it the yard's click
  Caption(e, std::string(name) + "Text", &go->transform(), engine::Anchors::Center, {540, 170}, {0, 0}, 60)->text = "FIX";
  return button;
}

}  // namespace

const GarageStageSettings& GarageStageTuning() {
  static bool registered = false;
  if (!registered) {
    engine::DataAssets::RegisterLoader<GarageStageSettings>([](const engine::JsonNode& n) {
      GarageStageSettings s;
      auto vec = [&](const char* f) {
        const auto v = n.Vec3(f);
        return engine::Vector3(v[0], v[1], v[2]);
      };
      s.cardStep = n.FloatIn("cardStep", 1.f, 2000.f);
      s.brushRadius = n.FloatIn("brushRadius", 0.01f, 5.f);
      s.paintSoundDuration = n.FloatIn("paintSoundDuration", 0.f, 30.f);
      s.hoodCameraOffset = vec("hoodCameraOffset");
      s.doorCameraDistance = n.FloatIn("doorCameraDistance", 0.5f, 50.f);
      s.doorCameraPitch = n.FloatIn("doorCameraPitch", -89.f, 89.f);
      s.hoodPauseDelay = n.FloatIn("hoodPauseDelay", 0.f, 30.f);
      s.collapseCameraOffset = vec("collapseCameraOffset");
      s.diskCameraOffset = vec("diskCameraOffset");
      s.spoilerCameraOffset = vec("spoilerCameraOffset");
      s.glassCameraOffset = vec("glassCameraOffset");
      s.paintCameraOffset = vec("paintCameraOffset");
      return s;
    });
    registered = true;
  }
  const GarageStageSettings* s = engine::DataAssets::Load<GarageStageSettings>(GarageStageSettings::Path);
  if (!s) {
    const std::string file = engine::DataAssets::Root() + "/" + GarageStageSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

void RegisterGarageStagePrefabs(engine::Engine& e) {
  for (const char* name : {names::kPaintCard, names::kGlassCard, names::kSpoilerCard, names::kWheelCard})
    e.RegisterPrefab(CardPrefab(name), BuildCard);
}

std::vector<TuningStateBase*> BuildOptionStages(engine::Engine& e, const GarageStageParts& parts) {
  const GarageStageSettings& s = GarageStageTuning();
  RegisterGarageStagePrefabs(e);

  // The car's price while working on it, with what the work adds.
  engine::GameObject* priceBox = UiAt(e, "GarageCarPriceBox", parts.ui, engine::Anchors::TopCenter, {420, 90}, {0, -150});
  auto* priceBg = priceBox->AddComponent<engine::Image>();
  priceBg->sprite = engine::Sprites::Pill;
  priceBg->color = {0, 0, 0, 0.45f};
  priceBg->raycastTarget = false;
  engine::Text* stable = Caption(e, "GarageCarCost", &priceBox->transform(), engine::Anchors::Center, {260, 80}, {-50, 0}, 52);
  stable->color = {1, 0.9f, 0.35f, 1};
  engine::Text* added = Caption(e, "GarageCarAddedCost", &priceBox->transform(), engine::Anchors::Center, {200, 80}, {130, 0}, 44);
  added->color = {0.45f, 1, 0.5f, 1};
  added->gameObject()->SetActive(false);
  auto* cost = priceBox->AddComponent<IdleByTovrin::GameLogic::CarCostViewer>();
  cost->_stableCostTextField = stable;
  cost->_addedCostTextField = added;

  std::vector<TuningStateBase*> out;

  auto* hood = e.CreateGameObject("HoodTuningState", parts.stages)->AddComponent<HoodTuningState>();
  hood->canvas = Panel(e, "HoodPanel", parts.ui, "FIX THE HOOD");
  hood->vcamera = Camera(e, parts, "HoodCamera", s.hoodCameraOffset);
  hood->vcamera->followOffset = s.hoodCameraOffset;
  hood->_fixHood = FixButton(e, names::kFixHood, &hood->canvas->transform());
  hood->_pauseDelay = s.hoodPauseDelay;
  hood->_removeAudioSource = Sound(hood->gameObject(), Sounds::kScrapOnBack);
  hood->_addAudioSource = Sound(hood->gameObject(), Sounds::kPressStroke);
  out.push_back(hood);

  auto* door = e.CreateGameObject("DoorTuningState", parts.stages)->AddComponent<DoorTuningState>();
  door->canvas = Panel(e, "DoorPanel", parts.ui, "FIX THE DOOR");
  door->vcamera = Camera(e, parts, "DoorCamera", {0, 1, 4});
  door->vcamera->orbitDistance = s.doorCameraDistance;
  door->vcamera->orbitPitch = s.doorCameraPitch;
  door->_fixDoorButton = FixButton(e, names::kFixDoor, &door->canvas->transform());
  door->_audioSource = Sound(door->gameObject(), Sounds::kPressStroke);
  out.push_back(door);

  auto* camber = e.CreateGameObject("CollapseWheelState", parts.stages)->AddComponent<CollapseWheelState>();
  camber->canvas = Panel(e, "CollapsePanel", parts.ui, "CAMBER");
  camber->vcamera = Camera(e, parts, "CollapseCamera", s.collapseCameraOffset);
  camber->_carCostViewer = cost;
  {
    engine::GameObject* go = UiAt(e, names::kCollapseSlider, &camber->canvas->transform(), engine::Anchors::BottomCenter,
                                  {820, 90}, {0, 360});
    auto* track = go->AddComponent<engine::Image>();  // the whole bar takes the finger
    track->sprite = engine::Sprites::Pill;
    track->color = {0, 0, 0, 0.45f};
    go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();
    engine::GameObject* fillGo = engine::CreateUIObject(e, "CollapseFill", &go->transform());
    auto* fillRect = fillGo->GetComponent<engine::RectTransform>();
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {0, 1};
    fillRect->sizeDelta = {0, 0};
    auto* fillImage = fillGo->AddComponent<engine::Image>();
    fillImage->sprite = engine::Sprites::Pill;
    fillImage->color = {1.f, 0.72f, 0.15f, 1};
    fillImage->raycastTarget = false;
    auto* slider = go->AddComponent<engine::Slider>();
    slider->fillRect = fillRect;
    camber->_slider = slider;
  }
  out.push_back(camber);

  auto* disk = e.CreateGameObject("WheelDiskTuningState", parts.stages)->AddComponent<WheelDiskTuningState>();
  disk->canvas = Panel(e, "WheelDiskPanel", parts.ui, "WHEELS");
  disk->vcamera = Camera(e, parts, "WheelDiskCamera", s.diskCameraOffset);
  disk->_carCostViewer = cost;
  disk->_groupViewer = Row(e, "WheelRow", &disk->canvas->transform(), s.cardStep);
  disk->detailItemUiControl = CardPrefab(names::kWheelCard);
  disk->_wheelDatas = Wheels().options;
  disk->_audioSource = Sound(disk->gameObject(), Sounds::kPurchase);
  out.push_back(disk);

  auto* spoiler = e.CreateGameObject("SpoilerTuningState", parts.stages)->AddComponent<SpoilerTuningState>();
  spoiler->canvas = Panel(e, "SpoilerPanel", parts.ui, "SPOILER");
  spoiler->vcamera = Camera(e, parts, "SpoilerCamera", s.spoilerCameraOffset);
  spoiler->_carCostViewer = cost;
  spoiler->_groupViewer = Row(e, "SpoilerRow", &spoiler->canvas->transform(), s.cardStep);
  spoiler->detailItemUiControlTemplate = CardPrefab(names::kSpoilerCard);
  spoiler->_spoilerDatas = Spoilers().options;
  spoiler->_audioSource = Sound(spoiler->gameObject(), Sounds::kPurchase);
  out.push_back(spoiler);

  auto* glass = e.CreateGameObject("GlassTuningState", parts.stages)->AddComponent<GlassTuningState>();
  glass->canvas = Panel(e, "GlassPanel", parts.ui, "GLASS");
  glass->vcamera = Camera(e, parts, "GlassCamera", s.glassCameraOffset);
  glass->_carCostViewer = cost;
  glass->_groupViewer = Row(e, "GlassRow", &glass->canvas->transform(), s.cardStep);
  glass->detailItemUiControlTemplate = CardPrefab(names::kGlassCard);
  glass->_glassColorDatas = GlassColors().options;
  glass->_audioSource = Sound(glass->gameObject(), Sounds::kPurchase);
  out.push_back(glass);

  auto* paint = e.CreateGameObject("ColorTuningState", parts.stages)->AddComponent<ColorTuningState>();
  paint->canvas = Panel(e, "PaintPanel", parts.ui, "PAINT");
  paint->vcamera = Camera(e, parts, "PaintCamera", s.paintCameraOffset);
  paint->_carCostViewer = cost;
  paint->_groupViewer = Row(e, "PaintRow", &paint->canvas->transform(), s.cardStep);
  paint->detailItemUiControlTemplate = CardPrefab(names::kPaintCard);
  paint->_carMaterialDatas = CarMaterials().options;
  paint->_audioSource = Sound(paint->gameObject(), Sounds::kSprayPaint, true);
  paint->_soundDuration = s.paintSoundDuration;
  engine::GameObject* gun = e.CreateGameObject("PaintGun", &paint->transform());
  auto* brush = gun->AddComponent<engine::PaintBrush>();
  brush->radius = s.brushRadius;
  auto* painter = gun->AddComponent<engine::ScreenPainter>();
  painter->brush = brush;
  painter->SetEnabled(false);
  paint->_brush = brush;
  paint->_brushHit = painter;
  paint->_clear = gun->AddComponent<engine::PaintClearer>();
  auto* fill = gun->AddComponent<engine::FillMeter>();
  fill->fullAt = ColorTuningState::FullFill;
  paint->_fill = fill;
  engine::Image* meterBack = Picture(e, "PaintMeter", &paint->canvas->transform(), engine::Anchors::TopCenter, {760, 70},
                                     {0, -380}, engine::Sprites::Pill, {0, 0, 0, 0.5f});
  engine::Image* meter = Picture(e, "PaintMeterFill", &meterBack->transform(), engine::Anchors::Center, {740, 54}, {0, 0},
                                 engine::Sprites::Pill, {0.35f, 0.95f, 0.4f, 1});
  meter->type = engine::ImageType::Filled;
  meter->SetFillAmount(0);
  fill->image = meter;
  paint->_fillImage = meterBack;
  engine::Text* percent = Caption(e, names::kPaintPercent, &paint->canvas->transform(), engine::Anchors::TopCenter,
                                  {300, 80}, {0, -450}, 56);
  percent->text = "0%";
  paint->_procentText = percent;
  meterBack->gameObject()->SetActive(false);
  percent->gameObject()->SetActive(false);
  out.push_back(paint);
  AddGarageFingerTutors(e, out);
  return out;
}

}  // namespace content
