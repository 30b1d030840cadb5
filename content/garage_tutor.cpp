/*
 * Loads the finger hint settings and builds the hints onto stage panels that already exist.
 * AddHint makes the common part, a tutor with one step and one finger, and its callers then point
 * the step at a button, slider, card row or press spot. The settings come through GarageTutor,
 * which registers the loader when nobody has yet. Objects and their fields are set up between
 * BeginBuild and EndBuild, so a step's targets must be assigned before the build ends.
 */
#include "content/garage_tutor.h"

#include <functional>
#include <utility>

#include "content/garage_stages_content.h"
#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"
#include "engine/render/sprites.h"
#include "engine/ui/ui.h"
#include "game/garage/cards/group_viewer.h"
#include "game/garage/stages/body_tuning_states.h"
#include "game/garage/stages/collapse_wheel_state.h"
#include "game/garage/stages/color_tuning_state.h"
#include "game/garage/stages/option_tuning_states.h"
#include "game/tutorial/finger_steps.h"
#include "game/tutorial/finger_tutor.h"
#include "game/tutorial/tutor.h"

namespace content {

namespace {

using Assets::Core::Tutor::ChangeColorStep;
using Assets::Core::Tutor::CollapseTutor;
using Assets::Core::Tutor::FingerStep;
using Assets::Core::Tutor::FingerTutor;
using Assets::Core::Tutor::Pump1;
using Assets::Core::Tutor::PumpingTutor;
using Assets::Core::Tutor::SpoilerStep;
using Assets::Core::Tutor::StepTap;
using IdleByTovrin::GameLogic::Tutor::Tutor;
namespace names = garage_tutor_names;

// Shared by RegisterGarageTutorLoader and GarageTutor: once the loader has been registered
// explicitly, the first read of the settings does not register it again.
bool g_loaderRegistered = false;
// The fingertip of the hand sprite, as a fraction of its picture: the finger's pivot, so it points
// with the tip and presses around it.
constexpr engine::Vector2 kFingertip{0.45f, 0.965f};

// Reads one stroke point from a two-number array, with each coordinate held to 5000 canvas units
// either way.
engine::Vector2 Point2(const engine::JsonNode& n) {
  const std::vector<engine::JsonNode> v = n.AsArray();
  if (v.size() != 2) n.Fail("", "expected [x, y]");
  return {v[0].AsFloatIn(-5000.f, 5000.f), v[1].AsFloatIn(-5000.f, 5000.f)};
}

constexpr engine::DataField<GarageTutorSettings> kTutorFields[] = {
    {"moveSpeed", &GarageTutorSettings::moveSpeed, 0.f, 10.f, "s"},
    {"holdUpDuration", &GarageTutorSettings::holdUpDuration, 0.f, 10.f, "s"},
    {"pressScale", &GarageTutorSettings::pressScale, 0.1f, 2.f, "scale"},
};

// Turns the JSON into settings, checking sizes and ranges as it goes, so the code that builds the
// hints uses the values without testing them again.
GarageTutorSettings LoadGarageTutor(const engine::JsonNode& n) {
  GarageTutorSettings s;
  engine::ReadFields(n, s, kTutorFields);
  s.oneTapCurve = n.Curve("oneTapCurve", 10.f);
  s.doubleTapCurve = n.Curve("doubleTapCurve", 10.f);
  s.holdTapCurve = n.Curve("holdTapCurve", 10.f);
  const std::vector<engine::JsonNode> size = n.Array("fingerSize");
  if (size.size() != 2) n.Fail("fingerSize", "expected [width, height]");
  s.fingerSize = {size[0].AsFloatIn(1.f, 1000.f), size[1].AsFloatIn(1.f, 1000.f)};
  s.camberBreaksOnTouch = n.Bool("camberBreaksOnTouch");
  s.paintBreaksOnTouch = n.Bool("paintBreaksOnTouch");
  const std::vector<engine::JsonNode> stroke = n.Array("paintStroke");
  // The count is compared with the fixed array's size before the loop writes into it, since the
  // loop runs as far as the file's list does.
  if (stroke.size() != s.paintStroke.size()) n.Fail("paintStroke", "expected 6 points");
  for (size_t i = 0; i < stroke.size(); ++i) s.paintStroke[i] = Point2(stroke[i]);
  const engine::JsonNode keys = n.Object("saveKeys");
  std::vector<std::string> seen;
  // Each pair ties a name inside saveKeys to the settings string it fills, so a new hint's key
  // needs a pair here to be read and checked. If hood and door both hold "a", hood passes because
  // nothing has been seen yet, and door fails with "a" named as taken.
  for (auto [field, out] : {std::pair{"hood", &s.hoodKey}, std::pair{"door", &s.doorKey}, std::pair{"camber", &s.camberKey},
                            std::pair{"spoiler", &s.spoilerKey}, std::pair{"paint", &s.paintKey}, std::pair{"pump", &s.pumpKey}}) {
    *out = keys.String(field);
    // Two hints on one key would share one stored step: the second would never show.
    if (out->empty()) keys.Fail(field, "expected a non-empty key");
    for (const std::string& k : seen)
      if (k == *out) keys.Fail(field, "expected a key of its own, \"" + k + "\" is taken");
    seen.push_back(*out);
  }
  return s;
}

// Makes a small object with no graphic of its own, used only as a position for the finger to aim
// at. As a child of parent, it is placed relative to that element and moves along with it.
engine::Transform* Spot(engine::Engine& e, const std::string& name, engine::Transform* parent, engine::Vector2 anchor,
                        engine::Vector2 position = {0, 0}) {
  engine::GameObject* go = engine::CreateUIObject(e, name, parent);
  go->GetComponent<engine::RectTransform>()->PlaceAt(anchor, {20, 20}, position);
  return &go->transform();
}

// The tutor with its step and its finger, on the panel, drawn over everything else on it. The finger
// takes no touch: the player taps through it.
template <class Step>
Step* AddHint(engine::Engine& e, engine::Transform* panel, const char* what, const std::string& saveKey) {
  // The tree is root, then holder and step side by side, with the finger under the holder. Callers
  // rely on this: the step's parent is the root, which carries the Tutor and covers the whole
  // panel.
  const GarageTutorSettings& s = GarageTutor();
  engine::GameObject* root = engine::CreateUIObject(e, std::string(names::kTutorPrefix) + what, panel);
  root->GetComponent<engine::RectTransform>()->StretchToParent();
  root->transform().SetAsLastSibling();

  engine::GameObject* holder = engine::CreateUIObject(e, std::string("FingerHolder_") + what, &root->transform());
  holder->GetComponent<engine::RectTransform>()->StretchToParent();
  engine::GameObject* finger = engine::CreateUIObject(e, std::string(names::kFingerPrefix) + what, &holder->transform());
  auto* rect = finger->GetComponent<engine::RectTransform>();
  // With both anchors on one point, sizeDelta is the finger's actual size rather than a difference
  // from the parent's.
  rect->anchorMin = rect->anchorMax = engine::Anchors::Center;
  rect->pivot = kFingertip;
  rect->sizeDelta = s.fingerSize;
  auto* image = finger->AddComponent<engine::Image>();
  image->sprite = engine::Sprites::Hand;
  image->raycastTarget = false;
  image->preserveAspect = true;
  // Only the picture starts hidden. The FingerTutor that moves it sits on the holder, which stays
  // active.
  finger->SetActive(false);
  auto* tutor = holder->AddComponent<FingerTutor>();
  tutor->_pointFinger = &finger->transform();
  tutor->_moveSpeed = s.moveSpeed;
  tutor->_holdUpDuration = s.holdUpDuration;
  tutor->_pressScale = s.pressScale;
  tutor->_oneTapCurve = s.oneTapCurve;
  tutor->_doubleTapCurve = s.doubleTapCurve;
  tutor->_holdTapCurve = s.holdTapCurve;

  engine::GameObject* stepGo = e.CreateGameObject(std::string("FingerStep_") + what, &root->transform());
  stepGo->SetActive(false);  // the tutor makes it active when its turn comes
  auto* step = stepGo->AddComponent<Step>();
  step->_fingerTutor = tutor;

  // The tutor's list holds just this step, so each hint runs by itself and is stored under its own
  // key.
  auto* sequencer = root->AddComponent<Tutor>();
  sequencer->_saveKey = saveKey;
  sequencer->_tutorSteps = {step};
  return step;
}

}  // namespace

void RegisterGarageTutorLoader() {
  engine::DataAssets::RegisterLoader<GarageTutorSettings>(LoadGarageTutor);
  g_loaderRegistered = true;
}

const GarageTutorSettings& GarageTutor() {
  if (!g_loaderRegistered) RegisterGarageTutorLoader();
  const GarageTutorSettings* s = engine::DataAssets::Load<GarageTutorSettings>(GarageTutorSettings::Path);
  if (!s) {
    const std::string file = engine::DataAssets::Root() + "/" + GarageTutorSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

void AddGarageFingerTutors(engine::Engine& e, const std::vector<Assets::Core::TuningState::TuningStateBase*>& stages) {
  using namespace Assets::Core::TuningState;
  // Read before the build is opened, so a missing or faulty file throws while no build is in
  // progress.
  const GarageTutorSettings& s = GarageTutor();
  // Components made outside a scene build wake at once, before their fields are set.
  e.BeginBuild();
  // A stage gets at most one hint, chosen by its actual type. A null stage, one without a canvas,
  // one of another type or one whose target is unset is passed over without an error. Tyre pumping
  // has no branch here, as its hint comes from AddPumpFingerTutor.
  for (TuningStateBase* stage : stages) {
    engine::GameObject* panel = stage ? stage->canvas.get() : nullptr;
    if (!panel) continue;
    engine::Transform* ui = &panel->transform();
    if (auto* hood = dynamic_cast<HoodTuningState*>(stage); hood && hood->_fixHood) {
      AddHint<StepTap>(e, ui, names::kHood, s.hoodKey)->_pointTransform = &hood->_fixHood->transform();
    } else if (auto* door = dynamic_cast<DoorTuningState*>(stage); door && door->_fixDoorButton) {
      AddHint<StepTap>(e, ui, names::kDoor, s.doorKey)->_pointTransform = &door->_fixDoorButton->transform();
    } else if (auto* camber = dynamic_cast<CollapseWheelState*>(stage); camber && camber->_slider) {
      engine::Slider* slider = camber->_slider.get();
      auto* step = AddHint<CollapseTutor>(e, ui, names::kCamber, s.camberKey);
      step->_isMouseDown = s.camberBreaksOnTouch;
      // The handle is the fill's end, wherever the car's camber puts it.
      engine::Transform* fill = slider->fillRect ? &slider->fillRect->transform() : &slider->transform();
      // Anchored to the fill's right edge, the spot follows the handle as the slider's value
      // changes. Without a fill, the right end of the slider itself stands in.
      step->_handle = Spot(e, "CamberHandleSpot", fill, engine::Anchors::MiddleRight);
      // The two ends of the swipe are shifted 30 units inward from the slider's edges, so the
      // finger turns around on the slider.
      step->_leftPoint = Spot(e, "CamberLeftSpot", &slider->transform(), engine::Anchors::MiddleLeft, {30, 0});
      step->_rightPoint = Spot(e, "CamberRightSpot", &slider->transform(), engine::Anchors::MiddleRight, {-30, 0});
    } else if (auto* spoiler = dynamic_cast<SpoilerTuningState*>(stage); spoiler && spoiler->_groupViewer) {
      AddHint<SpoilerStep>(e, ui, names::kSpoiler, s.spoilerKey)->_groupViewer = spoiler->_groupViewer;
    } else if (auto* paint = dynamic_cast<ColorTuningState*>(stage); paint && paint->_groupViewer) {
      auto* step = AddHint<ChangeColorStep>(e, ui, names::kPaint, s.paintKey);
      step->_waitMouseDown = s.paintBreaksOnTouch;
      step->_groupViewer = paint->_groupViewer;
      engine::Transform* path = step->transform().parent();  // the spots go with the hint
      // Gathers the step's six separate fields so the loop can fill them by index. Its length has
      // to match paintStroke, whose size drives the loop.
      engine::TransformRef* points[] = {&step->_point_0, &step->_point_1, &step->_point_2,
                                        &step->_point_3, &step->_point_4, &step->_point_5};
      for (size_t i = 0; i < s.paintStroke.size(); ++i)
        *points[i] = Spot(e, "PaintStrokeSpot" + std::to_string(i), path, engine::Anchors::Center, s.paintStroke[i]);
    }
  }
  e.EndBuild();
}

// Separate from the stage loop because the caller supplies the spot to press. Without a canvas it
// returns before opening a build, so there is none to close.
IdleByTovrin::GameLogic::Tutor::Tutor* AddPumpFingerTutor(engine::Engine& e, engine::Transform* stageCanvas,
                                                          engine::Transform* pressSpot) {
  if (!stageCanvas) return nullptr;
  e.BeginBuild();
  auto* step = AddHint<Pump1>(e, stageCanvas, names::kPump, GarageTutor().pumpKey);
  step->_pointTransform = pressSpot;
  // The step's parent is the hint's root. PumpingTutor has to go there, beside the Tutor that
  // AddHint added and that is returned to the caller.
  engine::GameObject* root = step->transform().parent()->gameObject();
  root->AddComponent<PumpingTutor>();
  e.EndBuild();
  return root->GetComponent<Tutor>();
}

}  // namespace content
