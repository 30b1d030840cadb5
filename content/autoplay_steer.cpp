// The bot's hands: the stick along a path to its goal, unstuck moves, and its taps on buttons,
// boards and an interstitial's close button.
#include "content/autoplay_bot.h"

namespace content::autoplay_bot {

void Brain::Tap(const engine::Vector2& at) {
  s_.pointer.push_back({true, at});
  s_.pointer.push_back({false, at});
  s_.nextTap = s_.now + kTapGap;
  ++s_.stats.taps;
}

// Taps the button if it is on screen, interactable and the topmost thing under its centre.
bool Brain::TapButton(engine::Button* button) {
  if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable()) return false;
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events) return false;
  std::optional<engine::Vector2> centre = engine::EventSystem::ScreenCenterOf(button->gameObject());
  if (!centre) return false;
  engine::GameObject* hit = events->Raycast(*centre);
  if (!hit || !InHierarchyOf(hit->transform(), button->transform())) return false;
  Tap(*centre);
  return true;
}

// At an upgrade zone with its popup open, or in sight of a board: one tap on what the money covers.
void Brain::ActAtUpgrade() {
  if (s_.now < s_.nextTap || !s_.pointer.empty()) return;
  const int money = Money();
  for (const auto& ref : s_.boards) {
    MachineUpgrader* b = ref.get();
    if (!b || KeyOf(b) != s_.goal.key) continue;
    engine::Camera* cam = engine::Camera::main();
    engine::Collider* col = b->GetComponentInChildren<engine::Collider>();
    if (!cam || !col) return;
    const engine::Vector3 s = cam->WorldToScreenPoint(col->worldShape().center);
    if (!(s.z > 0)) return;
    // The ray from the camera through that point must meet the board first, as the board checks.
    engine::Vector3 origin, direction;
    cam->ScreenPointToRay({s.x, s.y}, origin, direction);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(origin, direction, engine::Physics::kInfinity, engine::Physics::kAllLayers, hit, true) &&
        hit.collider && InHierarchyOf(hit.collider->transform(), b->transform()))
      Tap({s.x, s.y});
    return;
  }
  for (const auto& zref : s_.popupZones) {
    OpenPopupZone* z = zref.get();
    if (!z || KeyOf(z) != s_.goal.key) continue;
    Popup* popup = z->_popup.get();
    if (!popup || !z->IsPopupOpen()) return;
    for (const auto& ref : s_.variablePanels) {
      VariableUpgradePanel* panel = ref.get();
      if (!panel || !InHierarchyOf(panel->transform(), popup->transform())) continue;
      const int cost = CostOf(*panel);
      if (cost >= 0 && cost <= money && TapButton(panel->_upgreadButton.get())) return;
    }
    for (const auto& ref : s_.playerPanels) {
      PlayerUpgradePanel* panel = ref.get();
      if (!panel || !InHierarchyOf(panel->transform(), popup->transform())) continue;
      // The cheapest row the money covers: select it, then buy it.
      PlayerStatUiControl* pick = nullptr;
      for (const auto& row : panel->_uiControls)
        if (PlayerStatUiControl* c = row.get(); c && c->HasCost() && c->Cost() <= money && (!pick || c->Cost() < pick->Cost()))
          pick = c;
      if (!pick) continue;
      if (panel->SelectedControl() != pick) {
        if (TapButton(pick->_button.get())) return;
      } else if (TapButton(panel->_moneyOpenButton.get())) {
        return;
      }
    }
    return;
  }
}

// An interstitial on screen is closed as soon as the bot may tap.
void Brain::CloseInterstitial() {
  if (s_.now < s_.nextTap || !s_.pointer.empty()) return;
  // The local SDK says whether an interstitial is up; only then is there its close button to look for
  // (a rewarded video's close button has another name), so a video's seconds walk no canvas.
  if (const auto* local = engine::TypeCast<const engine::LocalPublisherSdk>(&engine::IPublisherSdk::Instance());
      local && !local->IsInterstitialShowing())
    return;
  engine::EventSystem* events = engine::EventSystem::current();
  engine::GameObject* close = events ? events->FindActiveByName(engine::LocalPublisherSdk::kInterstitialCloseButtonName) : nullptr;
  if (close && TapButton(close->GetComponent<engine::Button>())) ++s_.stats.interstitialsClosed;
}

void Brain::Steer() {
  s_.axis = {0, 0};
  Player* p = player();
  if (!p || s_.goal.task == Task::kNone || s_.goal.task == Task::kWait) return;
  const engine::Vector3 pos = PlayerPos();
  const Goal& g = s_.goal;

  if (s_.now - s_.pathTime > kRepathSeconds || FlatDistance(s_.pathTarget, g.target) > 0.5f) {
    if (!engine::Navigation::CalculatePath(e_, pos, g.target, s_.path)) s_.path.Clear();
    s_.pathTarget = g.target;
    s_.pathTime = s_.now;
  }
  bool there = FlatDistance(pos, g.target) <= g.arrive;
  // Where the mesh does not reach the target, its closest reachable point is as near as it gets.
  if (!there && s_.path.status == engine::NavPathStatus::kPartial && !s_.path.corners.empty())
    there = FlatDistance(pos, s_.path.corners.back()) <= kCornerReached;
  if (there) {
    if (s_.arrivedAt < 0 || s_.arrivedKey != g.key) {
      s_.arrivedAt = s_.now;
      s_.arrivedKey = g.key;
    }
    s_.stuckSince = s_.now;
    s_.stuckFrom = pos;
    if (g.task == Task::kUpgrade) ActAtUpgrade();
    // A pickup that never comes (something else takes it, or the taker refuses it) is left alone.
    if ((g.task == Task::kPickup || g.task == Task::kStartMoney) && s_.now - s_.arrivedAt > kPickupPatience)
      s_.givenUp.emplace_back(g.key, s_.now + kGiveUpSeconds);
    if (g.task == Task::kUpgrade && s_.now - s_.arrivedAt > 8.0) s_.givenUp.emplace_back(g.key, s_.now + kGiveUpSeconds);
    return;
  }
  s_.arrivedAt = -1;

  engine::Vector3 dir = g.target - pos;
  if (s_.path.status != engine::NavPathStatus::kInvalid && s_.path.corners.size() >= 2) {
    for (size_t i = 1; i < s_.path.corners.size(); ++i) {
      if (FlatDistance(pos, s_.path.corners[i]) > kCornerReached || i + 1 == s_.path.corners.size()) {
        dir = s_.path.corners[i] - pos;
        break;
      }
    }
  }
  dir.y = 0;

  // Unstuck: a walk that covers too little ground for a while steps aside, alternating sides.
  if (s_.now < s_.sidestepUntil) {
    dir = s_.sidestep;
  } else if (s_.now - s_.stuckSince > kStuckWindow) {
    if (FlatDistance(pos, s_.stuckFrom) < kStuckDistance) {
      ++s_.stats.unstuckMoves;
      if (s_.stuckKey != g.key) {
        s_.stuckKey = g.key;
        s_.stuckCount = 0;
      }
      if (++s_.stuckCount >= kStucksBeforeGivingUp) {
        s_.givenUp.emplace_back(g.key, s_.now + kGiveUpSeconds);
        s_.stuckCount = 0;
      }
      const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
      const engine::Vector3 n = len > 1e-5f ? dir / len : engine::Vector3(0, 0, 1);
      s_.sidestepSide = -s_.sidestepSide;
      s_.sidestep = engine::Vector3(-n.z, 0, n.x) * static_cast<float>(s_.sidestepSide) - n * 0.3f;
      s_.sidestepUntil = s_.now + kSidestepSeconds;
      dir = s_.sidestep;
      s_.pathTime = -1;
    }
    s_.stuckSince = s_.now;
    s_.stuckFrom = pos;
  }

  engine::Camera* cam = engine::Camera::main();
  const engine::Quaternion rot = cam ? cam->transform().rotation() : Player::FallbackCameraRotation();
  s_.axis = JoystickFor(dir, rot);
}

}  // namespace content::autoplay_bot

namespace content {

// The stick moves along the camera's right and up, flattened: solve a * right + b * up = dir in xz.
engine::Vector2 JoystickFor(const engine::Vector3& dir, const engine::Quaternion& cameraRotation) {
  engine::Vector3 r = cameraRotation * engine::Vector3(1, 0, 0);
  engine::Vector3 u = cameraRotation * engine::Vector3(0, 1, 0);
  float a = dir.x, b = dir.z;
  const float det = r.x * u.z - r.z * u.x;
  if (std::fabs(det) > 1e-5f) {
    a = (dir.x * u.z - dir.z * u.x) / det;
    b = (r.x * dir.z - r.z * dir.x) / det;
  }
  const float len = std::sqrt(a * a + b * b);
  if (len < 1e-6f) return {0, 0};
  return {a / len, b / len};
}

}  // namespace content
