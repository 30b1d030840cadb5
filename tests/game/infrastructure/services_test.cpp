/*
 * Runs the service registry, the two input services, the M key's money bonus and the UI pointer
 * blocking against a live engine. The registry belongs to an engine, while the input state sits in
 * one engine::Input object that the tests share. Tests therefore feed that object first and then
 * read a service or tick the world. For press and release checks the order counts: BeginFrame
 * opens a frame, the new key or button state is set in it, and only then is the result read.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/bootstrap/debug_tools.h"
#include "game/infrastructure/input/input_service.h"
#include "game/persistence/money_service.h"

using namespace Assets::Core::Infrastructure::Services;
using namespace Internal::Infrastructure::Services::Input;

namespace {

class ServicesTest : public testing_support::GameTest {};

struct IThing : IService {
  virtual int Id() const = 0;
};
struct Thing : IThing {
  explicit Thing(int id) : id(id) {}
  int Id() const override { return id; }
  int id;
};

TEST_F(ServicesTest, SecondRegistrationReplacesTheFirstEverywhere) {
  auto& all = services();
  all.RegisterSingle<IThing>(std::make_unique<Thing>(1));
  // A plain pointer that owns nothing, so reading it after the second registration works only
  // while the registry keeps the replaced object.
  IThing* first = all.Single<IThing>();
  all.RegisterSingle<IThing>(std::make_unique<Thing>(2));
  EXPECT_EQ(all.Single<IThing>()->Id(), 2);
  EXPECT_EQ(first->Id(), 1) << "a replaced service stays alive for those that hold it";
}

TEST_F(ServicesTest, InterfaceAndClassKeysAreDifferentSlots) {
  auto& all = services();
  all.RegisterSingle<IThing>(std::make_unique<Thing>(1));
  // Lookup goes by the type it was registered under, not by the object's own class: the object is
  // a Thing, yet only IThing finds it.
  EXPECT_EQ(all.Single<Thing>(), nullptr);
  EXPECT_EQ(all.Single<MoneyService>(), nullptr) << "never registered";
}

TEST_F(ServicesTest, ResetEmptiesEverySlot) {
  services().RegisterSingle<IThing>(std::make_unique<Thing>(1));
  services().Reset();
  EXPECT_EQ(services().Single<IThing>(), nullptr);
}

TEST_F(ServicesTest, EachEngineHasItsOwnRegistryAndItsEndDestroysTheServices) {
  struct Counted : IThing {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() override { --*alive; }
    int Id() const override { return 7; }
    int* alive;
  };
  int alive = 0;
  services().RegisterSingle<IThing>(std::make_unique<Counted>(&alive));
  ASSERT_EQ(alive, 1);
  world.reset();
  EXPECT_EQ(alive, 0) << "the registry goes with its engine";
  world = std::make_unique<engine::Engine>();
  EXPECT_EQ(services().Single<IThing>(), nullptr) << "a new engine starts with every slot empty";
  {
    engine::Engine other;  // the newest engine is the current one
    services().RegisterSingle<IThing>(std::make_unique<Thing>(3));
    EXPECT_EQ(services().Single<IThing>()->Id(), 3);
  }
  // Asks world directly, not through services(), so the answer concerns this engine whichever one
  // is current.
  EXPECT_EQ(world->Module<AllServices>().Single<IThing>(), nullptr) << "another engine's services are not ours";
}

TEST_F(ServicesTest, InputServicesReadTheOnScreenAxes) {
  auto& in = engine::Input::Instance();
  MobileInputService mobile;
  StandaloneInputService standalone;
  struct Case {
    engine::Vector2 stick;
    bool rightKey;
    bool off;
    engine::Vector2 mobile, standalone;
  } cases[] = {
      {{0.5f, -0.25f}, false, false, {0.5f, -0.25f}, {0.5f, -0.25f}},
      {{0, 0}, true, false, {0, 0}, {1, 0}},            // stick at rest: the keyboard steers standalone
      {{0, 0.7f}, true, false, {0, 0.7f}, {0, 0.7f}},   // a deflected stick wins over the keys
      {{0.9f, 0.9f}, true, true, {0, 0}, {0, 0}},       // steering switched off
  };
  // Only the second row tells the two services apart: with the stick at (0, 0) and Right held,
  // mobile gives (0, 0) and standalone (1, 0).
  for (const auto& c : cases) {
    in.Reset();
    in.SetVirtualAxis("Horizontal", c.stick.x);
    in.SetVirtualAxis("Vertical", c.stick.y);
    in.SetKey(engine::Key::Right, c.rightKey);
    mobile.SetIsInputOff(c.off);
    standalone.SetIsInputOff(c.off);
    EXPECT_EQ(mobile.Axis(), c.mobile);
    EXPECT_EQ(standalone.Axis(), c.standalone);
  }
}

TEST_F(ServicesTest, FireButtonUpIsTrueInTheReleaseFrameOnly) {
  auto& in = engine::Input::Instance();
  MobileInputService s;
  in.SetVirtualButton("Fire", true);
  in.BeginFrame();
  EXPECT_FALSE(s.IsAttackButtonUp());
  // The release falls in the frame opened above, so the up edge shows until the next BeginFrame
  // ends it.
  in.SetVirtualButton("Fire", false);
  EXPECT_TRUE(s.IsAttackButtonUp());
  in.BeginFrame();
  EXPECT_FALSE(s.IsAttackButtonUp());
}

TEST_F(ServicesTest, PressingMAddsTenThousandOncePerPress) {
  SaveLoadService saveLoad;
  auto* money = services().RegisterSingle<MoneyService>(std::make_unique<MoneyService>(&saveLoad));
  world->CreateGameObject("Debug")->AddComponent<Internal::Utils::DebugTools>();
  auto& in = engine::Input::Instance();
  Step();
  in.BeginFrame();
  in.SetKey(engine::Key::M, true);
  world->Tick(1 / 60.f);
  EXPECT_EQ(money->CountMoney.Value(), 10000);
  for (int i = 0; i < 30; ++i) {  // held: no repeat
    in.BeginFrame();
    world->Tick(1 / 60.f);
  }
  EXPECT_EQ(money->CountMoney.Value(), 10000);
  // The key needs a frame in which it is up, or the second press would count as the same hold;
  // 10000 then becomes 20000.
  in.BeginFrame();
  in.SetKey(engine::Key::M, false);
  world->Tick(1 / 60.f);
  in.BeginFrame();
  in.SetKey(engine::Key::M, true);
  world->Tick(1 / 60.f);
  EXPECT_EQ(money->CountMoney.Value(), 20000);
}

}  // namespace

#include "engine/ui/ui.h"
#include "game/infrastructure/ui_raycast_blocking.h"

namespace {

TEST_F(ServicesTest, RaycastBlockingFollowsThePointer) {
  using Assets::Core::UI::UIRaycastBlocking;
  engine::EventSystem events(*world);
  auto& in = engine::Input::Instance();
  in.SetScreenSize(1080, 1920);
  auto* canvas = engine::CreateCanvas(*world, "Canvas");
  auto* panel = engine::CreateUIObject(*world, "Panel", &canvas->transform());
  panel->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {400, 400});
  panel->AddComponent<engine::Image>();
  panel->AddComponent<UIRaycastBlocking>();
  // A static flag outlives its panel and the test, so it is set to a known value first.
  UIRaycastBlocking::isBlocked = false;
  auto frame = [&](bool down, engine::Vector2 p) {
    in.BeginFrame();
    in.SetPointer(down, p);
    world->Tick(1 / 60.f);
  };
  // (540, 960) is half of 1080 by 1920, the screen centre where the panel is anchored; (100, 100)
  // lies off it.
  frame(true, {540, 960});
  EXPECT_TRUE(UIRaycastBlocking::isBlocked);
  frame(true, {100, 100});
  EXPECT_FALSE(UIRaycastBlocking::isBlocked);
  // Lifts the pointer, since the input object is shared and could carry the press into later
  // tests.
  frame(false, {100, 100});
}

}  // namespace
