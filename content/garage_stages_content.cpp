/*
 * Builds the garage's tuning stages in code: for each one a state component, a hidden full-screen
 * panel, a disabled camera and the widgets that state drives. BuildOptionStages registers the card
 * and pump prefabs first, then fills each state's fields from GarageStageTuning and the option
 * catalogues and returns the states in the order it made them. The small helpers at the top make
 * the pictures, captions, rows, cameras and sounds that the stages are put together from. One
 * price viewer is shared by the stages that are given it, and the card stages hold only a prefab
 * path, which leads back to BuildCard.
 */
#include "content/garage_stages_content.h"

#include <cmath>
#include <string>

#include "content/garage_content.h"
#include "content/garage_tutor.h"
#include "content/options_content.h"
#include "content/sounds.h"
#include "content/yard_looks.h"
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
#include "game/garage/stages/pumping_wheel_tuning.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/ui_raycast_blocking.h"
#include "game/ui/counters/car_cost_viewer.h"

namespace content {

namespace {

using Assets::Core::TuningState::CollapseWheelState;
using Assets::Core::TuningState::ColorTuningState;
using Assets::Core::TuningState::DoorTuningState;
using Assets::Core::TuningState::HoodTuningState;
using Assets::Core::TuningState::Metr;
using Assets::Core::TuningState::Pump;
using Assets::Core::TuningState::PumpingWheelTuning;
using Assets::Core::TuningState::GlassTuningState;
using Assets::Core::TuningState::SpoilerTuningState;
using Assets::Core::TuningState::TuningStateBase;
using Assets::Core::TuningState::WheelDiskTuningState;
using Assets::Core::UI::DetailItemUiControl;
using Assets::Core::UI::GroupViewer;
namespace names = garage_stage_names;

// Both the prefab registration and the stages' template fields go through here, so the path a card
// is registered under and the path a stage holds cannot drift apart.
std::string CardPrefab(const char* name) { return std::string("UI/GarageCards/") + name; }

// Size and position are in the parent's canvas units, measured from the chosen anchor; the helpers
// below build on this one.
engine::GameObject* UiAt(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                         engine::Vector2 size, engine::Vector2 pos) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, size, pos);
  return go;
}

// Pictures never take the pointer, so they can lie over a button or a slider without stealing its
// touches. Code that needs a surface to press adds its own Image instead.
engine::Image* Picture(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                       engine::Vector2 size, engine::Vector2 pos, const char* sprite, engine::Vector4 color) {
  auto* image = UiAt(e, name, parent, anchor, size, pos)->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->color = color;
  image->raycastTarget = false;
  return image;
}

// The text is left empty for the caller to set, or for a component to fill later. Unlike Picture,
// this leaves raycastTarget as it is, so a caption that must let touches through has to switch it
// off itself.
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
    // The click is found by its clip name among all the sources on "UiSounds"; if several match,
    // the last one wins. With no such object or no such clip the card still works, only silently.
    engine::AudioSource* source = nullptr;
    if (engine::GameObject* sounds = e.Find("UiSounds")) {
      std::vector<engine::AudioSource*> sources;
      sounds->GetComponents(sources);
      for (engine::AudioSource* s : sources)
        if (s->clip() && s->clip()->name() == Sounds::kUiClick) source = s;
    }
    if (!source) return;
    // The handler keeps a Ref and tests it on each click, because the sound object is not owned by
    // the card and may be gone before it.
    engine::Ref<engine::AudioSource> ref = source;
    if (auto* b = GetComponent<engine::Button>())
      _click = b->onClick.Connect([ref] {
        if (ref) ref->Play();
      });
  }

 private:
  // Kept as a member so that the subscription is tied to this component's lifetime; a local would
  // end it as soon as Bind returned.
  engine::ScopedConnection _click;
};

// One card: background, icon, a lock cover with a price or a video badge, and the pay-per-use badges.
engine::GameObject* BuildCard(engine::Engine& e) {
  // Builds the whole card and hands its parts to DetailItemUiControl, which holds them as plain
  // fields. The icon is a neutral white circle and the price is empty, as the same prefab serves
  // every kind of option.
  engine::GameObject* go = engine::CreateUIObject(e, "Card");
  go->GetComponent<engine::RectTransform>()->sizeDelta = {190, 190};
  auto* bg = go->AddComponent<engine::Image>();
  bg->sprite = engine::Sprites::Rounded;
  bg->color = {0.93f, 0.93f, 0.95f, 1};
  auto* card = go->AddComponent<DetailItemUiControl>();
  card->_bgImage = bg;
  card->_button = go->AddComponent<engine::Button>();
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();
  // Bind looks for the Button on this same object, so it has to run after the Button was added;
  // earlier it would find none and connect nothing.
  go->AddComponent<CardClick>()->Bind(e);
  engine::Transform* t = &go->transform();
  card->_iconImage = Picture(e, "Icon", t, engine::Anchors::Center, {120, 120}, {0, 0}, engine::Sprites::Circle, {1, 1, 1, 1});
  // The price and video panels are children of the lock cover, so hiding the cover hides both. The
  // pay-per-use badges further down hang from the card itself and can therefore show on a card
  // without the cover.
  engine::GameObject* lock = engine::CreateUIObject(e, "Lock", t);
  lock->GetComponent<engine::RectTransform>()->StretchToParent();
  auto* shade = lock->AddComponent<engine::Image>();
  shade->sprite = engine::Sprites::Rounded;
  shade->color = {0.05f, 0.05f, 0.08f, 0.55f};
  shade->raycastTarget = false;
  // Attached to the cover's top edge, which leaves the bottom 70 units free: the price and the
  // video caption are 60 high and start 10 above the edge.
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
  // Both badges take the same spot at the bottom of the card, so they start hidden and only one
  // should be shown at a time.
  card->_useAdsPanel->SetActive(false);
  card->_useCostPanel->SetActive(false);
  // The unselected sprite is the one the background was given above, so a fresh card already looks
  // unselected before anything is set on it.
  card->_spriteSelect = engine::Sprites::Pill;
  card->_spriteUnselect = engine::Sprites::Rounded;
  return go;
}

// A horizontal row the width of the screen that scrolls by drag once its cards are wider.
GroupViewer* Row(engine::Engine& e, const std::string& name, engine::Transform* parent, float step) {
  // Used for the row and for its content alike, so an empty row fits its frame exactly and has
  // nothing to scroll.
  constexpr float kWidth = 1040, kHeight = 230;
  engine::GameObject* go = UiAt(e, name, parent, engine::Anchors::BottomCenter, {kWidth, kHeight}, {0, 320});
  auto* back = go->AddComponent<engine::Image>();  // catches the drags between cards
  back->sprite = engine::Sprites::Rounded;
  back->color = {0, 0, 0, 0.25f};
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();
  auto* content = engine::CreateUIObject(e, name + "Content", &go->transform())->GetComponent<engine::RectTransform>();
  content->anchorMin = content->anchorMax = {0, 0.5f};
  // The content hangs from its right edge: its anchor is the row's left side, its pivot its own
  // right side, and its position one row width along. At 1040 wide it covers 0 to 1040; widened to
  // 1500 it would cover -460 to 1040, growing to the left with the right end still in view.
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

// The camera is placed in the space of parts.root by adding the offset to the look point's local
// position, so that position must be measured in the same space. Every stage camera gets the same
// priority, which is why each starts disabled: enabled together, they would have nothing to rank
// them by.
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

// The panel is switched off before the caller adds its contents, so whatever is built into it
// later starts out under an inactive parent.
engine::GameObject* Panel(engine::Engine& e, const std::string& name, engine::Transform* parent, const std::string& title) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->StretchToParent();
  Caption(e, name + "Title", &go->transform(), engine::Anchors::TopCenter, {900, 100}, {0, -250}, 60)->text = title;
  go->SetActive(false);
  return go;
}

// Each call adds another source, so one object can hold several sounds, each with its own clip and
// loop setting.
engine::AudioSource* Sound(engine::GameObject* go, const char* clip, bool loop = false) {
  auto* source = go->AddComponent<engine::AudioSource>();
  source->SetClip(Sounds::Get(clip));
  source->SetLoop(loop);
  return source;
}

// The big repair button of a body stage.
engine::Button* FixButton(engine::Engine& e, const char* name, engine::Transform* parent) {
  engine::GameObject* go = UiAt(e, name, parent, engine::Anchors::BottomCenter, {560, 190}, {0, 330});
  // This Image is the surface the finger presses, so it is added directly and not through Picture,
  // which would switch its raycasts off.
  auto* image = go->AddComponent<engine::Image>();
  image->sprite = engine::Sprites::Rounded;
  image->color = {1.f, 0.55f, 0.15f, 1};
  auto* button = go->AddComponent<engine::Button>();
  go->AddComponent<Assets::Core::UI::UIRaycastBlocking>();  // the garage gives it the yard's click
  Caption(e, std::string(name) + "Text", &go->transform(), engine::Anchors::Center, {540, 170}, {0, 0}, 60)->text = "FIX";
  return button;
}

// --- tyre pumping ------------------------------------------------------------------------------------

// Appends src to dst, moved by offset and tinted; returns the first vertex of the copy.
size_t Append(engine::Mesh& dst, const engine::Mesh& src, const engine::Vector3& offset, const engine::Vector4& tint) {
  // The base has to be read before anything is pushed, since it shifts the copied indices: with 24
  // vertices already in dst, index 0 of src becomes 24. One colour is pushed per position to keep
  // the arrays the same length.
  const size_t base = dst.positions.size();
  for (const engine::Vector3& p : src.positions) dst.positions.push_back(p + offset);
  for (const engine::Vector3& n : src.normals) dst.normals.push_back(n);
  for (size_t i = 0; i < src.positions.size(); ++i) dst.colors.push_back(tint);
  for (uint32_t i : src.indices) dst.indices.push_back(static_cast<uint32_t>(base) + i);
  return base;
}

// A floor pump: barrel, plunger rod and T-handle in one mesh. Blend shape 0 pushes the plunger down,
// 1 swells the barrel as the air goes in, 2 squats the whole pump a little under the push.
engine::MeshPtr PumpMesh() {
  // Built on the first call and then shared by every pump, so a pump should change its blend
  // weights and not the mesh itself.
  static const engine::MeshPtr mesh = [] {
    auto m = std::make_shared<engine::Mesh>();
    m->name = "Pump";
    // Heights stack up from the floor at 0: the foot is 0.04 thick, the barrel runs from 0.04 to
    // 0.59, and the rod starts 0.05 inside the barrel, from 0.54 to 0.94, so no gap shows at the
    // joint. The handle is centred on the rod's top at 0.94.
    const float barrelH = 0.55f, rodH = 0.4f;
    Append(*m, *engine::MeshBuilder::Box({0.2f, 0.04f, 0.34f}), {0, 0.02f, 0}, {0.2f, 0.2f, 0.22f, 1});
    const size_t barrel = Append(*m, *engine::MeshBuilder::Cylinder(0.075f, barrelH, 14), {0, 0.04f + barrelH * 0.5f, 0},
                                 {0.9f, 0.16f, 0.12f, 1});
    // The parts must be appended in the order foot, barrel, rod, handle. The blend shapes below
    // pick their vertices by range: from barrel up to rod is the barrel, and from rod to the end
    // is the rod together with the handle.
    const size_t rod = Append(*m, *engine::MeshBuilder::Cylinder(0.018f, rodH, 8), {0, 0.04f + barrelH + rodH * 0.5f - 0.05f, 0},
                              {0.8f, 0.8f, 0.82f, 1});
    Append(*m, *engine::MeshBuilder::Box({0.06f, 0.05f, 0.42f}), {0, 0.04f + barrelH + rodH - 0.05f, 0}, {0.1f, 0.1f, 0.12f, 1});
    const size_t n = m->positions.size();
    // Each shape needs a delta for every vertex of the joined mesh, so all start as zeros and only
    // the moving vertices are filled in.
    engine::BlendShape push{"Push", std::vector<engine::Vector3>(n, {0, 0, 0}), {}};
    engine::BlendShape swell{"Swell", std::vector<engine::Vector3>(n, {0, 0, 0}), {}};
    engine::BlendShape squat{"Squat", std::vector<engine::Vector3>(n, {0, 0, 0}), {}};
    for (size_t i = 0; i < n; ++i) {
      const engine::Vector3& p = m->positions[i];
      // Rod and handle sink as one piece. At full weight the rod's lower end goes from 0.54 to
      // 0.26, still above the foot, and the handle from 0.94 to 0.66, still clear of the barrel's
      // top at 0.59.
      if (i >= rod) push.deltaPositions[i] = {0, -0.28f, 0};
      // Moves the barrel outwards from its axis by 12 percent, from a radius of 0.075 to 0.084,
      // and leaves its height alone. This works because the barrel stands at x and z zero.
      if (i >= barrel && i < rod) swell.deltaPositions[i] = {p.x * 0.12f, 0, p.z * 0.12f};
      // The drop grows with height, so the floor contact stays put: a vertex at 0 does not move,
      // while one at 0.94 sinks by about 0.038.
      squat.deltaPositions[i] = {0, -p.y * 0.04f, 0};
    }
    // The order of these three calls gives the shapes the indices named above the function;
    // swapping them would make a weight drive the wrong movement.
    m->AddBlendShape(std::move(push));
    m->AddBlendShape(std::move(swell));
    m->AddBlendShape(std::move(squat));
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
  }();
  return mesh;
}

engine::GameObject* BuildPump(engine::Engine& e) {
  const GarageStageSettings& s = GarageStageTuning();
  engine::GameObject* go = e.CreateGameObject("Pump");
  auto* pump = go->AddComponent<Pump>();
  engine::GameObject* body = e.CreateGameObject("PumpBody", &go->transform());
  static const engine::MaterialPtr paint = looks::Lit({1, 1, 1, 1});  // the mesh's colours show
  pump->_mesh = body->AddComponent<engine::MeshRenderer>(PumpMesh(), paint);
  // The body is a child of its own, so the knob can be moved or squeezed without touching the
  // transform of the pump's root.
  pump->_knob = &body->transform();
  // Down and back up once a stroke.
  pump->_curve = engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
  pump->_yOffset = s.squeezeWeight;
  pump->_delay = s.strokeSeconds;
  // BuildPumpingStage uses this same stroke pressure to place the gauge's red band, so both must
  // keep reading the one setting or the band would no longer match the strokes.
  pump->_step = s.strokePressure;
  pump->_audioSource = Sound(go, Sounds::kSprayPaint, true);
  return go;
}

// An arc of the dial from `from` to `to` degrees clockwise from straight up.
engine::Image* Arc(engine::Engine& e, const std::string& name, engine::Transform* dial, float size, float from, float to,
                   engine::Vector4 color) {
  // The circle is filled clockwise by the arc's share of a full turn, then the whole picture is
  // turned so that its starting edge lands on `from`. From -55 to 35 gives a fill of 0.25 and a
  // turn of 55 degrees counter-clockwise. `to` must not be smaller than `from`, or the fill turns
  // negative.
  engine::Image* arc = Picture(e, name, dial, engine::Anchors::Center, {size, size}, {0, 0}, engine::Sprites::Circle, color);
  arc->type = engine::ImageType::Filled;
  arc->fillMethod = engine::FillMethod::Radial360;
  arc->fillOrigin = 2;
  arc->fillClockwise = true;
  arc->SetFillAmount((to - from) / 360.f);
  arc->transform().SetLocalRotation(engine::AngleAxis(-from, {0, 0, 1}));
  return arc;
}

// The band the gauge reads lights up with a rim: the player sees the verdict a release would get.
class GaugeLights final : public engine::Component {
 public:
  engine::Ref<Metr> _metr;
  // Indexed by the numeric value of the gauge's gradation, so the order here, that of the enum and
  // that of the bands table in BuildPumpingStage must stay the same.
  std::array<engine::Ref<engine::GameObject>, 3> _rims;  // bad, good, worst
  void LateUpdate() override {
    const Metr* metr = _metr.get();
    for (size_t i = 0; i < _rims.size(); ++i)
      if (engine::GameObject* rim = _rims[i].get()) {
        // At most one rim matches the gradation, and none does once the gauge is gone, so a
        // missing gauge leaves the dial dark.
        const bool lit = metr && static_cast<size_t>(metr->GetGradation()) == i;
        // Compared first, so SetActive runs only when the verdict changes and not on every frame.
        if (rim->activeSelf() != lit) rim->SetActive(lit);
      }
  }
};

// Makes the pumping stage with its gauge, verdict popup, pad and burst. The order of creation
// matters within the panel, because later children are drawn over earlier ones.
PumpingWheelTuning* BuildPumpingStage(engine::Engine& e, const GarageStageParts& parts, IdleByTovrin::GameLogic::CarCostViewer* cost) {
  const GarageStageSettings& s = GarageStageTuning();
  auto* stage = e.CreateGameObject("PumpingWheelTuning", parts.stages)->AddComponent<PumpingWheelTuning>();
  stage->canvas = Panel(e, "PumpPanel", parts.ui, "PUMP THE TYRES");
  stage->vcamera = Camera(e, parts, "PumpCamera", {0, 1, 4});
  stage->vcamera->orbitDistance = s.pumpCameraDistance;
  stage->vcamera->orbitPitch = s.pumpCameraPitch;
  stage->_orbitHeading = s.pumpCameraHeading;
  stage->_pumpBack = s.pumpBack;
  stage->_pumpOut = s.pumpOut;
  stage->_popupTime = s.popupPhaseSeconds;
  for (size_t i = 0; i < 3; ++i) stage->_popupColors[i] = {s.popupColors[i], 1};
  stage->_carCostViewer = cost;
  engine::Transform* panel = &stage->canvas->transform();

  // The gauge: the needle rests at ten o'clock (its art is turned so), full pressure is at two.
  constexpr float kRest = -55;  // screen degrees clockwise from up of the needle at rest
  engine::Image* dial = Picture(e, names::kPumpGauge, panel, engine::Anchors::TopCenter, {460, 460}, {0, -380},
                                engine::Sprites::Circle, {0.1f, 0.11f, 0.14f, 0.92f});
  engine::Transform* d = &dial->transform();
  auto* metr = dial->gameObject()->AddComponent<Metr>();
  metr->_speed = s.needleSeconds;
  metr->_offset = s.gaugeOverDegrees;
  metr->_goodFrom = s.gaugeGoodFrom;
  metr->_worstFrom = s.gaugeWorstFrom;
  // Band edges where the needle stands: the good band starts at its bound, the bad end past full lies
  // halfway between the last good stroke and the first one beyond.
  const float goodAt = kRest + glm::degrees(glm::angle(metr->TargetFor(s.gaugeGoodFrom)));
  // Counts the strokes past full pressure, which is 1, until the worst bound is reached. With a
  // bound of 1.2 and strokes of 0.1 that is 2: the first stroke past full is still good, the
  // second is not, so the edge lies 1.5 strokes past full.
  const float strokesToWorst = (s.gaugeWorstFrom - 1.f) / s.strokePressure;
  // The small 1e-3 keeps float error from adding a stroke: 1.2 and 0.1 divide to slightly over 2,
  // which would round up to 3 and push the edge to 2.5. The gauge's own limits are subtracted
  // because its rotation counts counter-clockwise, while the band angles count clockwise.
  const float worstAt = kRest - Metr::_maxValue - s.gaugeOverDegrees * (std::ceil(strokesToWorst - 1e-3f) - 0.5f);
  const float limitAt = kRest - Metr::_limitValue;
  struct BandLook {
    const char* name;
    float from, to;
    engine::Vector4 color;
  };
  // Each band starts where the one before it ends, so the dial has no gap or overlap as long as
  // the edges rise from rest to limit.
  const BandLook bands[] = {{names::kGaugeBad, kRest, goodAt, {1, 0.8f, 0.2f, 1}},
                            {names::kGaugeGood, goodAt, worstAt, {0.3f, 0.9f, 0.35f, 1}},
                            {names::kGaugeWorst, worstAt, limitAt, {0.95f, 0.25f, 0.2f, 1}}};
  auto* lights = dial->gameObject()->AddComponent<GaugeLights>();
  lights->_metr = metr;
  for (size_t i = 0; i < 3; ++i) {
    const BandLook& b = bands[i];
    // The rim is made before its band and is 452 across against 400, so when lit it shows only as
    // a 26 wide ring outside the colour. It starts hidden; GaugeLights switches it.
    engine::Image* rim = Arc(e, std::string(b.name) + "Lit", d, 452, b.from, b.to, {1, 1, 0.92f, 1});
    rim->gameObject()->SetActive(false);
    lights->_rims[i] = rim->gameObject();
    Arc(e, b.name, d, 400, b.from, b.to, b.color);
  }
  // Covers the middle of the filled circles, which leaves the bands as rings 50 wide, between
  // radius 150 and 200.
  Picture(e, "GaugeFace", d, engine::Anchors::Center, {300, 300}, {0, 0}, engine::Sprites::Circle, {0.1f, 0.11f, 0.14f, 1});
  // An empty object at the dial's centre does the turning, and the drawn needle hangs under it
  // with a fixed tilt. The gauge can then treat no rotation as rest, although the art points 55
  // degrees to the left.
  engine::GameObject* needle = UiAt(e, "GaugeNeedle", d, engine::Anchors::Center, {10, 10}, {0, 0});
  engine::Image* arrow = Picture(e, "GaugeNeedleArt", &needle->transform(), engine::Anchors::Center, {26, 200}, {0, 0},
                                 engine::Sprites::Pill, {1, 1, 1, 1});
  // The needle turns about a point a tenth of the way up: 20 units lie behind the centre, hidden
  // under the hub of radius 30, and 180 ahead, so the tip ends inside the coloured ring.
  arrow->rectTransform()->pivot = {0.5f, 0.1f};
  arrow->transform().SetLocalRotation(engine::AngleAxis(-kRest, {0, 0, 1}));
  Picture(e, "GaugeHub", d, engine::Anchors::Center, {60, 60}, {0, 0}, engine::Sprites::Circle, {0.85f, 0.85f, 0.9f, 1});
  metr->_arrowPoint = &needle->transform();
  stage->_metr = metr;

  engine::Text* popup = Caption(e, names::kPumpPopup, panel, engine::Anchors::Center, {900, 160}, {0, 120}, 110);
  popup->raycastTarget = false;
  // Only the Text component is switched off; its object stays active, so showing the popup means
  // enabling the component again.
  popup->SetEnabled(false);
  stage->_popupMessage = popup;

  // Where the finger goes: a round pad at the bottom that the hint can point at.
  engine::GameObject* pad = UiAt(e, names::kPumpButton, panel, engine::Anchors::BottomCenter, {320, 320}, {0, 300});
  auto* padImage = pad->AddComponent<engine::Image>();
  padImage->sprite = engine::Sprites::Circle;
  padImage->color = {1.f, 0.55f, 0.15f, 1};
  Caption(e, std::string(names::kPumpButton) + "Text", &pad->transform(), engine::Anchors::Center, {300, 120}, {0, 0}, 64)->text =
      "HOLD";

  // The burst of an over-pumped tyre.
  engine::GameObject* fxGo = e.CreateGameObject("TyreBurst", parts.root);
  auto* fx = fxGo->AddComponent<engine::ParticleSystem>();
  // Activating the object is what fires the burst: it plays on enable, does not loop, and with a
  // rate of zero emits just the one burst of 36. To play it again the object has to be switched
  // off and on.
  fx->playOnEnable = true;
  fx->loop = false;
  fx->duration = 0.5f;
  fx->rateOverTime = 0;
  fx->bursts = {{0.f, 36}};
  fx->startSpeed = {2.5f, 5.f};
  fx->startLifetime = {0.35f, 0.7f};
  fx->startSize = {0.15f, 0.35f};
  fx->startColor = {0.2f, 0.2f, 0.22f, 1};
  fx->startColor2 = {0.95f, 0.9f, 0.8f, 1};
  fx->coneAngle = 80;
  fx->gravityModifier = 0.6f;
  fx->sprite = engine::Sprites::Soft;
  fxGo->SetActive(false);
  stage->_fxExplosion = fxGo;
  // Made last, so the finger draws over the gauge and the pad it points at.
  AddPumpFingerTutor(e, panel, &pad->transform());
  return stage;
}

}  // namespace

// All the card kinds share one builder and differ only in path, so a change to BuildCard shows in
// every row.
void RegisterGarageStagePrefabs(engine::Engine& e) {
  for (const char* name : {names::kPaintCard, names::kGlassCard, names::kSpoilerCard, names::kWheelCard})
    e.RegisterPrefab(CardPrefab(name), BuildCard);
  e.RegisterPrefab(Assets::Core::Infrastructure::AssetPath::PUMP, BuildPump);
}

// Returns plain pointers to components that live on the engine's objects under parts.stages; the
// vector does not own them. A new stage has to be pushed before the finger hints are added at the
// end, as they are given this list.
std::vector<TuningStateBase*> BuildOptionStages(engine::Engine& e, const GarageStageParts& parts) {
  const GarageStageSettings& s = GarageStageTuning();
  // Registered before any stage is built, since the stages made below refer to the card prefabs by
  // path alone.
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
  // Hidden until there is an added price to show; the viewer keeps a reference to it for that.
  added->gameObject()->SetActive(false);
  auto* cost = priceBox->AddComponent<IdleByTovrin::GameLogic::CarCostViewer>();
  cost->_stableCostTextField = stable;
  cost->_addedCostTextField = added;

  std::vector<TuningStateBase*> out;
  out.push_back(BuildPumpingStage(e, parts, cost));

  auto* hood = e.CreateGameObject("HoodTuningState", parts.stages)->AddComponent<HoodTuningState>();
  hood->canvas = Panel(e, "HoodPanel", parts.ui, "FIX THE HOOD");
  hood->vcamera = Camera(e, parts, "HoodCamera", s.hoodCameraOffset);
  // The offset used to place the camera is also its follow offset, so both come from one setting
  // and the framing stays the same if the camera is made to follow a target.
  hood->vcamera->followOffset = s.hoodCameraOffset;
  hood->_fixHood = FixButton(e, names::kFixHood, &hood->canvas->transform());
  hood->_pauseDelay = s.hoodPauseDelay;
  // Two separate sources, so taking the old hood off and putting the new one on each keep their
  // own clip.
  hood->_removeAudioSource = Sound(hood->gameObject(), Sounds::kScrapOnBack);
  hood->_addAudioSource = Sound(hood->gameObject(), Sounds::kPressStroke);
  out.push_back(hood);

  auto* door = e.CreateGameObject("DoorTuningState", parts.stages)->AddComponent<DoorTuningState>();
  door->canvas = Panel(e, "DoorPanel", parts.ui, "FIX THE DOOR");
  door->vcamera = Camera(e, parts, "DoorCamera", {0, 1, 4});
  // The door is framed by distance and pitch, like the tyres, and not by a tuned offset as the
  // other stages are.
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
    // The fill begins as a strip of full height and no width at the track's left edge; the slider
    // gets this rect below and widens it with its value.
    fillRect->anchorMin = {0, 0};
    fillRect->anchorMax = {0, 1};
    fillRect->sizeDelta = {0, 0};
    auto* fillImage = fillGo->AddComponent<engine::Image>();
    fillImage->sprite = engine::Sprites::Pill;
    fillImage->color = {1.f, 0.72f, 0.15f, 1};
    // The fill lies over the track, so it must let the finger through to the bar that carries the
    // slider.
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
  // A prefab path and not a built card: the row is empty here, and its cards can be made later
  // from the options handed over on the next line.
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
  // Looped, unlike the purchase sound of the other card stages, so the length of the clip does not
  // limit the spraying; the duration is set separately just below.
  paint->_audioSource = Sound(paint->gameObject(), Sounds::kSprayPaint, true);
  paint->_soundDuration = s.paintSoundDuration;
  // Brush, painter, clearer and fill meter sit together on one object under the stage, and the
  // state gets a reference to each.
  engine::GameObject* gun = e.CreateGameObject("PaintGun", &paint->transform());
  auto* brush = gun->AddComponent<engine::PaintBrush>();
  brush->radius = s.brushRadius;
  auto* painter = gun->AddComponent<engine::ScreenPainter>();
  painter->brush = brush;
  // Off from the start, so drags across the screen put no paint on the car until the painter is
  // enabled.
  painter->SetEnabled(false);
  paint->_brush = brush;
  paint->_brushHit = painter;
  paint->_clear = gun->AddComponent<engine::PaintClearer>();
  auto* fill = gun->AddComponent<engine::FillMeter>();
  // The meter takes its full mark from the state's own constant, so the bar and the state agree on
  // when the car counts as painted.
  fill->fullAt = ColorTuningState::FullFill;
  paint->_fill = fill;
  engine::Image* meterBack = Picture(e, "PaintMeter", &paint->canvas->transform(), engine::Anchors::TopCenter, {760, 70},
                                     {0, -380}, engine::Sprites::Pill, {0, 0, 0, 0.5f});
  engine::Image* meter = Picture(e, "PaintMeterFill", &meterBack->transform(), engine::Anchors::Center, {740, 54}, {0, 0},
                                 engine::Sprites::Pill, {0.35f, 0.95f, 0.4f, 1});
  meter->type = engine::ImageType::Filled;
  meter->SetFillAmount(0);
  fill->image = meter;
  // The state gets the dark back plate, not the green bar: the bar is its child, so one switch
  // shows or hides both. The bar itself is moved by the fill meter, which received it above.
  paint->_fillImage = meterBack;
  engine::Text* percent = Caption(e, names::kPaintPercent, &paint->canvas->transform(), engine::Anchors::TopCenter,
                                  {300, 80}, {0, -450}, 56);
  percent->text = "0%";
  paint->_procentText = percent;
  meterBack->gameObject()->SetActive(false);
  // The percentage is a sibling of the meter and not a child, so it has to be hidden, and later
  // shown, on its own.
  percent->gameObject()->SetActive(false);
  out.push_back(paint);
  // Runs last, when every stage is in the list with its panel and widgets built, so the hints have
  // something to point at.
  AddGarageFingerTutors(e, out);
  return out;
}

}  // namespace content
