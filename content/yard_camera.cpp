/*
 * Loads the yard's camera tuning and turns the plain rig into a virtual-camera setup.
 * AddYardCamera reads the settings through YardCamera, takes the lens off the rig, leaves an eye
 * in its place, then adds the follow, distance and shake components to the rig and virtual cameras
 * to the preview objects. At run time PurchaseShake listens to machines and saved levels and hands
 * purchases to CamShakePlayer, which holds the impulse source. It looks for them once, in Start,
 * so they must exist by then.
 */
#include "content/yard_camera.h"

#include <string>
#include <vector>

#include "content/yard.h"
#include "engine/core/camera.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/data/data_assets.h"
#include "engine/data/field_table.h"
#include "engine/render/virtual_camera.h"
#include "game/feedback/cam_shake_player.h"
#include "game/feedback/camera_distance_changer.h"
#include "game/items/items_collection.h"
#include "game/machines/machine.h"
#include "game/machines/machine_preview.h"
#include "game/machines/player_tabel.h"
#include "game/persistence/saveable_variable.h"
#include "game/util/follower.h"

namespace content {

namespace {

using IdleByTovrin::GameLogic::Machine;
using IdleByTovrin::GameLogic::SaveableVariable;
using IdleByTovrin::GameLogic::CameraLogic::CameraDistanceChanger;

bool g_loaderRegistered = false;

using S = YardCameraSettings;
// A row ties a JSON key to a member, with its lowest and highest value and its unit. A new setting
// needs a row here as well as a member in the header, or LoadYardCamera leaves it at zero.
constexpr engine::DataField<S> kCameraFields[] = {
    {"priority", &S::priority, -1000, 1000, "camera priority"},
    {"previewPriority", &S::previewPriority, -1000, 1000, "camera priority"},
    {"previewHeight", &S::previewHeight, 1.f, 100.f, "m"},
    {"previewBack", &S::previewBack, 0.f, 100.f, "m"},
    {"followDamping", &S::followDamping, 0.f, 5.f, "s"},
    {"blendTime", &S::blendTime, 0.f, 5.f, "s"},
    {"baseDistance", &S::baseDistance, 1.f, 200.f, "m"},
    {"distanceStep", &S::distanceStep, 0.f, 20.f, "m per carried item"},
    {"pitch", &S::pitch, 10.f, 89.f, "deg"},
    {"fieldOfView", &S::fieldOfView, 20.f, 100.f, "deg, vertical"},
    {"changeTime", &S::changeTime, 0.f, 10.f, "s"},
    {"changeFractionStart", &S::changeFractionStart, 0.f, 1.f, "fraction per frame"},
    {"changeFractionEnd", &S::changeFractionEnd, 0.f, 1.f, "fraction per frame"},
    {"shakeAmplitude", &S::shakeAmplitude, 0.f, 5.f, "m"},
    {"shakeFrequency", &S::shakeFrequency, 0.f, 100.f, "Hz"},
    {"shakeDuration", &S::shakeDuration, 0.f, 5.f, "s"},
    {"shakeArmDelay", &S::shakeArmDelay, 0.f, 60.f, "s"},
};

YardCameraSettings LoadYardCamera(const engine::JsonNode& n) {
  YardCameraSettings s;
  engine::ReadFields(n, s, kCameraFields);
  return s;
}

// Shakes the view when a machine is bought or an upgrade level goes up.
class PurchaseShake : public engine::Component {
 public:
  engine::Ref<CamShakePlayer> _shaker;
  float _armDelay = 1;

  void Start() override {
    StartRoutine(Arm());
    // Machines and levels not yet shown (later in the unlock chain) count too.
    std::vector<Machine*> machines;
    // Listeners are gathered once, here: a machine or level created after Start is not heard.
    gameObject()->engine()->FindObjectsOfType(machines, true);
    for (Machine* m : machines) _connections.push_back(m->CreateMachineEvent.Connect([this](Machine*) { Shake(); }));
    std::vector<SaveableVariable*> levels;
    gameObject()->engine()->FindObjectsOfType(levels, true);
    _lastValues.reserve(levels.size());
    for (SaveableVariable* v : levels) {
      const size_t i = _lastValues.size();
      // The value at subscription is the baseline, stored at the index the handler captures; an
      // index stays valid however the vector grows.
      _lastValues.push_back(v->Value());
      // Every write is announced, also of the same value; only a raise is a purchase.
      _connections.push_back(v->ValueChangedEvent.Connect([this, i](int value) {
        const bool raised = value > _lastValues[i];
        // Updated even when nothing shakes, so replayed saves move the baseline: a level restored
        // from 0 to 3 before arming is stored as 3, a repeated write of 3 stays quiet, and a later
        // 4 shakes.
        _lastValues[i] = value;
        if (raised) Shake();
      }));
    }
  }
  // The handlers capture this, so their connections must not outlive the component.
  void OnDestroy() override { _connections.clear(); }

  bool armed() const { return _armed; }

 private:
  engine::Routine Arm() {
    co_await engine::WaitSeconds(_armDelay);
    _armed = true;
  }
  void Shake() {
    // Purchases before arming are dropped, not kept for later.
    if (!_armed) return;
    if (CamShakePlayer* s = _shaker.get()) s->Shake();
  }

  bool _armed = false;
  std::vector<int> _lastValues;
  std::vector<engine::ScopedConnection> _connections;
};

}  // namespace

void RegisterYardCameraLoader() {
  engine::DataAssets::RegisterLoader<YardCameraSettings>(LoadYardCamera);
  g_loaderRegistered = true;
}

const YardCameraSettings& YardCamera() {
  // Covers callers that run without the start-up check; the loader has to be known before Load can
  // turn the JSON into settings.
  if (!g_loaderRegistered) RegisterYardCameraLoader();
  const YardCameraSettings* s = engine::DataAssets::Load<YardCameraSettings>(YardCameraSettings::Path);
  if (!s) {
    std::string file = engine::DataAssets::Root() + "/" + YardCameraSettings::Path + ".json";
    throw engine::DataError(file, "", file + ": cannot open file");
  }
  return *s;
}

void AddYardCamera(engine::Engine& e) {
  namespace names = yard_names;
  const YardCameraSettings& s = YardCamera();
  engine::GameObject* rig = e.Find(names::kCameraRig);
  engine::Transform* lens = rig ? rig->transform().Find(names::kMainCamera) : nullptr;
  engine::GameObject* player = e.Find(names::kPlayer);
  // Leaves the scene as it was when one of the three is absent; returning before BeginBuild keeps
  // it paired with EndBuild.
  if (!rig || !lens || !player) {
    engine::Log("AddYardCamera: the yard has no CameraRig with a Main Camera, or no Player");
    return;
  }
  e.BeginBuild();
  // The virtual camera does the following now; two chasers would fight over the rig.
  if (auto* old = rig->GetComponent<Internal::Utils::Follower>()) {
    old->SetEnabled(false);
    e.Destroy(old);
  }
  // The eye takes the lens's place on the rig; the lens itself goes to the top of the hierarchy, where
  // the brain places it and nothing else moves it.
  engine::GameObject* eye = e.CreateGameObject("CameraEye", &rig->transform());
  // Copied while the lens is still a child of the rig; after SetParent its local pose would no
  // longer be relative to the rig.
  eye->transform().SetLocalPosition(lens->localPosition());
  eye->transform().SetLocalRotation(lens->localRotation());
  lens->SetParent(nullptr, true);
  // The eye is a child of the rig and turns with this pitch; the lens has already left it.
  rig->transform().SetEulerAngles({s.pitch, 0, 0});
  if (auto* camera = lens->gameObject()->GetComponent<engine::Camera>()) camera->fieldOfView = s.fieldOfView;

  auto* view = rig->AddComponent<engine::VirtualCamera>();
  view->priority = s.priority;
  view->follow = &player->transform();
  view->followDamping = s.followDamping;
  view->eye = &eye->transform();
  engine::CameraBrain::Of(e).blendTime = s.blendTime;

  // The previews of bought machines and of the worker's board: switched on for a moment, the view
  // blends over to them and back.
  std::vector<engine::GameObject*> previews;
  std::vector<IdleByTovrin::GameLogic::MachinePreview*> machineViews;
  e.FindObjectsOfType(machineViews, true);
  for (auto* p : machineViews)
    if (engine::GameObject* go = p->_camera.get()) previews.push_back(go);
  std::vector<IdleByTovrin::GameLogic::PlayerTabel*> boards;
  e.FindObjectsOfType(boards, true);
  for (auto* b : boards)
    if (engine::GameObject* go = b->_cameraObject.get()) previews.push_back(go);
  // The check lets two owners share one camera object, and an object that already has a virtual
  // camera keeps its own priority.
  for (engine::GameObject* go : previews)
    if (!go->GetComponent<engine::VirtualCamera>()) go->AddComponent<engine::VirtualCamera>()->priority = s.previewPriority;

  auto* distance = rig->AddComponent<CameraDistanceChanger>();
  distance->_cameraObject = &eye->transform();
  if (engine::GameObject* stack = e.Find(names::kPlayerStack))
    distance->_itemsCollection = stack->GetComponent<Core::CollectableItems::ItemsCollection>();
  distance->_defaultCamDistance = s.baseDistance;
  distance->_camDistanceStep = s.distanceStep;
  distance->_changeDistanceTime = s.changeTime;
  // The fraction runs in a straight line over curve time 0 to 1: with a start of 0.1 and an end of
  // 0.5, the halfway value is 0.3.
  distance->_changeDistanceCurve = engine::AnimationCurve::Linear(0, s.changeFractionStart, 1, s.changeFractionEnd);

  auto* impulse = rig->AddComponent<engine::CameraImpulseSource>();
  impulse->amplitude = s.shakeAmplitude;
  impulse->frequency = s.shakeFrequency;
  impulse->duration = s.shakeDuration;
  // PurchaseShake decides when to shake, CamShakePlayer fires, and the impulse source holds
  // strength, frequency and length.
  auto* shaker = rig->AddComponent<CamShakePlayer>();
  shaker->_impulseSource = impulse;
  auto* purchases = rig->AddComponent<PurchaseShake>();
  purchases->_shaker = shaker;
  purchases->_armDelay = s.shakeArmDelay;
  e.EndBuild();
}

}  // namespace content
