// The yard's signs of life on the shipped yard: money popups where the counter moves, the worker's walk
// and breath, footsteps, the background loop, and scrap cars that do not all look alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/game_host.h"
#include "content/sounds.h"
#include "content/yard.h"
#include "content/yard_ground.h"
#include "content/yard_life.h"
#include "content/yard_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/core/camera.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/render.h"
#include "engine/render/render_scene.h"
#include "engine/ui/world_label.h"
#include "game/infrastructure/services/all_services.h"
#include "game/persistence/money_service.h"

namespace yard_testing {
namespace {

namespace fs = std::filesystem;
namespace names = content::yard_names;
using Assets::Core::Infrastructure::Services::AllServices;
using Assets::Core::Infrastructure::Services::MoneyService;

// The first object of that name anywhere under t.
engine::Transform* FindUnder(engine::Transform& t, const std::string& name) {
  for (size_t i = 0; i < t.childCount(); ++i) {
    engine::Transform* c = t.GetChild(i);
    if (c->gameObject()->name() == name) return c;
    if (engine::Transform* deeper = FindUnder(*c, name)) return deeper;
  }
  return nullptr;
}

class YardLife : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg.saveDir = (fs::temp_directory_path() / ("scrapyard-yard-life-" + std::to_string(::getpid()))).string();
    fs::remove_all(cfg.saveDir);
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    for (int i = 0; i < 600 && !Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(Find(names::kPlayer), nullptr);
    host.StepFrames(30);
  }
  void TearDown() override {
    host.Shutdown();
    std::error_code ec;
    fs::remove_all(cfg.saveDir, ec);
  }
  engine::GameObject* Find(const std::string& name) { return host.engine().Find(name); }
  // Another session on the same save; `before` writes to the store before the yard loads.
  void Restart(const std::function<void()>& before) {
    host.Shutdown();
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    before();
    for (int i = 0; i < 600 && !Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(Find(names::kPlayer), nullptr);
    host.StepFrames(120);
  }
  MoneyService& Money() { return *AllServices::Instance().Single<MoneyService>(); }
  // The texts of the money popups up now.
  std::vector<std::string> Popups() {
    std::vector<engine::WorldLabel*> labels;
    host.engine().FindObjectsOfType(labels);
    std::vector<std::string> out;
    for (engine::WorldLabel* l : labels)
      if (l->gameObject()->name() == "MoneyPopup" && !l->gameObject()->isDestroying()) out.push_back(l->text);
    return out;
  }
  // drawn: each frame is drawn after it, as in a window; otherwise frames run unseen, as headless.
  void Walk(float x, float y, int frames, bool drawn = false) {
    for (int f = 0; f < frames; ++f) {
      host.StepFrame([&] {
        engine::Input::Instance().SetVirtualAxis("Horizontal", x);
        engine::Input::Instance().SetVirtualAxis("Vertical", y);
      });
      if (drawn) engine::RenderScene::Of(host.engine()).UpdateVisibility(engine::Camera::main());
    }
  }

  content::HostConfig cfg;
  content::GameHost host;
};

TEST(MoneyPopupText, SaysWhichWayTheMoneyWent) {
  const struct {
    int delta;
    const char* text;
  } cases[] = {{25, "+$25"}, {1, "+$1"}, {-150, "-$150"}, {-2147483647 - 1, "-$2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(content::MoneyPopups::Describe(c.delta), c.text) << c.delta;
}

TEST_F(YardLife, MoneyMovesPopUpOverTheWorkerGatheredAndGoAway) {
  const content::YardLifeSettings& s = content::YardLife();
  const int gatherFrames = static_cast<int>(s.moneyPopupGather * 60) + 2;
  MoneyService& money = Money();
  const int start = money.CountMoney.Value();
  ASSERT_TRUE(Popups().empty());
  // Three bundles in quick succession read as one sum.
  for (int i = 0; i < 3; ++i) {
    money.CountMoney.SetValue(money.CountMoney.Value() + 10);
    host.StepFrame();
  }
  host.StepFrames(gatherFrames);
  EXPECT_EQ(Popups(), std::vector<std::string>{"+$30"});
  const engine::GameObject* popup = Find("MoneyPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_GT(popup->transform().position().y, Find(names::kPlayer)->transform().position().y + 1.f) << "above the worker";

  // A pick-up then a payment within one gather: two popups, nothing cancelled out.
  money.CountMoney.SetValue(money.CountMoney.Value() + 5);
  host.StepFrame();
  money.CountMoney.SetValue(money.CountMoney.Value() - 20);
  host.StepFrames(gatherFrames);
  std::vector<std::string> up = Popups();
  std::sort(up.begin(), up.end());
  EXPECT_EQ(up, (std::vector<std::string>{"+$30", "+$5", "-$20"}));

  host.StepFrames(static_cast<int>(s.moneyPopupSeconds * 60) + 5);
  EXPECT_TRUE(Popups().empty()) << "popups fade and go";
  EXPECT_EQ(money.CountMoney.Value(), start + 15) << "only shown, the counter is the counter";
}

TEST_F(YardLife, TheWorkersFeetSwingAndStepWhileWalkingAndTheChestBreathesStanding) {
  engine::GameObject* player = Find(names::kPlayer);
  auto* cycle = player->GetComponentInChildren<content::WalkCycle>();
  ASSERT_NE(cycle, nullptr);
  engine::Transform* left = FindUnder(player->transform(), "ShoeL");
  engine::Transform* right = FindUnder(player->transform(), "ShoeR");
  engine::Transform* torso = FindUnder(player->transform(), "Torso");
  ASSERT_TRUE(left && right && torso);
  const float restL = left->localPosition().z, restR = right->localPosition().z;
  Walk(0, 1, 5, true);
  const float restChest = torso->localScale().y;  // the breath stops once the worker walks

  float widest = 0;
  bool apart = false;
  for (int f = 0; f < 90; ++f) {
    Walk(0, 1, 1, true);
    const float dl = left->localPosition().z - restL, dr = right->localPosition().z - restR;
    widest = std::max(widest, std::fabs(dl - dr));
    apart = apart || (dl * dr < 0);
    EXPECT_FLOAT_EQ(torso->localScale().y, restChest) << "no breathing while walking, frame " << f;
  }
  EXPECT_TRUE(apart) << "one foot forward while the other is back";
  EXPECT_GT(widest, content::YardLife().strideMetres) << "a stride at full speed";
  EXPECT_GE(cycle->Steps(), 2) << "a footstep a step";

  Walk(0, 0, 60, true);
  EXPECT_NEAR(left->localPosition().z, restL, 1e-4f) << "feet together when standing";
  float lo = 1e9f, hi = -1e9f;
  for (int f = 0; f < 240; ++f) {
    Walk(0, 0, 1, true);
    lo = std::min(lo, torso->localScale().y);
    hi = std::max(hi, torso->localScale().y);
  }
  EXPECT_GT(hi - lo, restChest * content::YardLife().breathScale) << "the chest rises and falls";
}

// Unseen, as headless, the limbs, the bob and the breath write nothing, but the walk goes on underneath:
// footsteps are heard, and once drawn the pose the walk has reached shows.
TEST_F(YardLife, UnseenTheWorkersPoseWaitsWhileHisFootstepsStillFall) {
  engine::GameObject* player = Find(names::kPlayer);
  auto* cycle = player->GetComponentInChildren<content::WalkCycle>();
  ASSERT_NE(cycle, nullptr);
  const std::vector<std::string> parts = {"ShoeL", "ShoeR", "HandL", "Torso", "Body"};
  std::vector<engine::Transform*> watched;
  for (const std::string& n : parts) {
    watched.push_back(FindUnder(player->transform(), n));
    ASSERT_NE(watched.back(), nullptr) << n;
  }
  auto locals = [&] {
    std::vector<engine::Vector3> out;
    for (engine::Transform* t : watched) {
      out.push_back(t->localPosition());
      out.push_back(t->localScale());
      out.push_back(t->localEulerAngles());
    }
    return out;
  };
  Walk(0, 0, 3);
  const std::vector<engine::Vector3> before = locals();
  const int steps = cycle->Steps();
  Walk(0, 1, 90);
  EXPECT_EQ(locals(), before) << "an unseen worker's pose was written";
  EXPECT_GE(cycle->Steps(), steps + 2) << "the footsteps stopped with the picture";
  Walk(0, 1, 2, true);  // the frame after the first drawing is the first that knows it is seen
  EXPECT_NE(locals(), before) << "once drawn, the walk shows";
}

TEST_F(YardLife, TheWorkerShowsThroughWhatHidesHimButTheCarsHeCarriesDoNot) {
  engine::GameObject* player = Find(names::kPlayer);
  std::vector<engine::Silhouette*> silhouettes;
  player->GetComponentsInChildren(silhouettes);
  ASSERT_EQ(silhouettes.size(), 1u);
  engine::Silhouette* s = silhouettes.front();
  EXPECT_TRUE(s->isActiveAndEnabled());
  const auto& listed = engine::RenderScene::Of(host.engine()).silhouettes();
  EXPECT_NE(std::find(listed.begin(), listed.end(), s), listed.end()) << "the renderer finds it";
  EXPECT_GT(s->color.a, 0.2f) << "visible";
  EXPECT_LT(s->color.a, 1.f) << "a shade, not a second worker on top of the stack";

  // Every part of his body shows through; a carried car would be a blob on top of the stack.
  engine::Transform* torso = FindUnder(player->transform(), "Torso");
  ASSERT_NE(torso, nullptr);
  EXPECT_TRUE(torso->IsChildOf(&s->transform()));
  engine::GameObject* stack = Find(names::kPlayerStack);
  ASSERT_NE(stack, nullptr);
  EXPECT_FALSE(stack->transform().IsChildOf(&s->transform()));
  std::vector<engine::MeshRenderer*> shown;
  s->gameObject()->GetComponentsInChildren(shown);
  EXPECT_GE(shown.size(), 4u) << "head, body, arms, legs";
}

TEST_F(YardLife, TheYardHumsQuietlyInALoop) {
  engine::GameObject* go = Find("YardAmbience");
  ASSERT_NE(go, nullptr);
  auto* source = go->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip(), content::Sounds::Get(content::Sounds::kYardAmbience));
  EXPECT_TRUE(source->loop());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_LE(source->volume(), 0.5f) << "a background, under the game's own sounds";
  host.StepFrames(60 * 10);
  EXPECT_TRUE(source->isPlaying()) << "longer than the loop";
}

// Confetti over the press when it is bought, and none over a machine the save already had.
TEST_F(YardLife, ABoughtMachineThrowsUpConfettiAndALoadedOneDoesNot) {
  const content::YardChainEntry press = content::YardChain().machines.front();  // a copy: a restart reloads the files
  auto confettiOf = [&](const std::string& machine) -> content::PurchaseConfetti* {
    engine::GameObject* root = Find(machine);
    return root ? root->GetComponentInChildren<content::PurchaseConfetti>() : nullptr;
  };
  // The press open for payment, as after the start money, with the money for it.
  Restart([&] {
    host.prefs().SetInt("Machine_" + press.name + "IsOpen", 1);
    host.prefs().SetInt("CountMoney", press.cost * 2);
  });
  ASSERT_NE(confettiOf(press.name), nullptr);
  auto* agent = Find(names::kPlayer)->GetComponent<engine::NavMeshAgent>();
  ASSERT_TRUE(agent->Warp(press.zone));
  for (int f = 0; f < 60 * 10 && confettiOf(press.name)->Bursts() == 0; ++f) host.StepFrame();
  EXPECT_EQ(confettiOf(press.name)->Bursts(), 1);
  EXPECT_GT(confettiOf(press.name)->_confetti->particleCount(), 0u);

  // The same save again: the press is built as it loads.
  Restart([] {});
  ASSERT_NE(confettiOf(press.name), nullptr);
  EXPECT_EQ(confettiOf(press.name)->Bursts(), 0);
}

TEST(YardPropPlaces, KeepTheirDistanceFromEverythingThePlayerUses) {
  const std::vector<engine::Vector3> none = content::PropPlaces({}, 3.f);
  ASSERT_GE(none.size(), 10u) << "along both long fences";
  // A point beside the first candidate pushes it out, and only the candidates near it.
  const engine::Vector3 near = none.front() + engine::Vector3{1, 0, 1};
  const std::vector<engine::Vector3> some = content::PropPlaces({near}, 3.f);
  EXPECT_EQ(some.size(), none.size() - 1);
  for (const engine::Vector3& p : some) EXPECT_GE(std::hypot(p.x - near.x, p.z - near.z), 3.f);
}

TEST_F(YardLife, TheGroundHasAPressBayWalkwayLinesAndPropsClearOfEveryZone) {
  EXPECT_NE(FindUnder(Find("GroundAreas")->transform(), "PressBay"), nullptr);
  EXPECT_NE(FindUnder(Find("GroundAreas")->transform(), "WalkwayDash"), nullptr);
  std::vector<engine::Vector3> props;
  engine::Transform& areas = Find("GroundAreas")->transform();
  for (size_t i = 0; i < areas.childCount(); ++i)
    if (areas.GetChild(i)->gameObject()->name() == "Prop") props.push_back(areas.GetChild(i)->position());
  EXPECT_GE(props.size(), 4u);
  for (const content::YardChainEntry& m : content::YardChain().machines) {
    std::vector<engine::Vector3> places = m.spots;
    places.push_back(m.zone);
    places.push_back(m.site);
    for (const engine::Vector3& p : places)
      for (const engine::Vector3& prop : props) EXPECT_GE(std::hypot(p.x - prop.x, p.z - prop.z), 3.f) << m.name;
  }
  // And every zone the machines make, such as the press's upgrade zone, built or still hidden (not
  // the worker's own reach, which walks about).
  std::vector<engine::Collider*> colliders;
  host.engine().FindObjectsOfType(colliders, true);
  engine::Transform& worker = Find(names::kPlayer)->transform();
  int zones = 0;
  for (const engine::Collider* c : colliders) {
    if (!c->isTrigger() || c->transform().IsChildOf(&worker) || &c->transform() == &worker) continue;
    ++zones;
    const engine::Vector3 p = c->transform().position();
    for (const engine::Vector3& prop : props)
      EXPECT_GE(std::hypot(p.x - prop.x, p.z - prop.z), 3.f) << c->gameObject()->name();
  }
  EXPECT_GT(zones, 10);
}

TEST_F(YardLife, ScrapCarsComeInMoreThanOneShapeAndColour) {
  std::set<const engine::Mesh*> shapes;
  std::set<const engine::Material*> colours;
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* car = host.engine().Instantiate("Items/Cars/ScrapCar", {0, -50, 0}, engine::Quaternion{1, 0, 0, 0});
    ASSERT_NE(car, nullptr);
    engine::Transform* body = FindUnder(car->transform(), "Body");
    ASSERT_NE(body, nullptr);
    auto* r = body->gameObject()->GetComponent<engine::MeshRenderer>();
    shapes.insert(r->mesh.get());
    colours.insert(r->materials.front().get());
  }
  EXPECT_GE(shapes.size(), 3u);
  EXPECT_GE(colours.size(), 3u);
}

}  // namespace
}  // namespace yard_testing
