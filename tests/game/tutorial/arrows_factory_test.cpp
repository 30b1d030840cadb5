// The arrow factory: one container for every arrow, made on first use and again once it is gone, kept
// across scene loads; registered at start-up with the game's own templates.
#include <gtest/gtest.h>

#include <memory>

#include "content/arrows_content.h"
#include "content/content.h"
#include "engine/core/camera.h"
#include "engine/core/screen.h"
#include "engine/data/data_assets.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui.h"
#include "fixture.h"
#include "game/bootstrap/game.h"
#include "game/infrastructure/asset_management/asset_provider.h"
#include "game/tutorial/arrows_container.h"
#include "game/tutorial/border_arrow.h"
#include "game/tutorial/border_arrow_factory.h"

namespace {

using Assets::Core::AssetManagament::AssetProvider;
using Assets::Core::AssetManagament::IAssetProvider;
using BorderArrows::ArrowsContainer;
using BorderArrows::BorderArrow;
using BorderArrows::BorderArrowFactory;
using BorderArrows::IBorderArrowFactory;

// Starts each test with the arrow templates registered and a factory that has made no container
// yet. The asset provider is registered first because the factory is constructed with a pointer to
// it.
class ArrowFactoryTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    content::RegisterArrowPrefabs(*world);
    assets = services().RegisterSingle<IAssetProvider>(std::make_unique<AssetProvider>());
    // The service registry takes the unique_ptr; the fixture keeps a plain pointer of the concrete
    // factory type.
    factory = services().RegisterSingle<IBorderArrowFactory>(std::make_unique<BorderArrowFactory>(assets));
  }
  // A destroyed object can still be found until the world steps, so containers on their way out
  // are left out of the count.
  int Containers() const {
    std::vector<ArrowsContainer*> all;
    world->FindObjectsOfType(all, true);
    int n = 0;
    for (ArrowsContainer* c : all) n += !c->isDestroying();
    return n;
  }

  IAssetProvider* assets = nullptr;
  BorderArrowFactory* factory = nullptr;
};

TEST_F(ArrowFactoryTest, ArrowsShareOneContainerMadeOnTheFirstArrowAndRemadeWhenGone) {
  EXPECT_EQ(Containers(), 0);
  BorderArrow* a = factory->CreateArrow();
  BorderArrow* b = factory->CreateArrow();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(Containers(), 1);
  engine::Transform* parent = factory->Parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->gameObject()->name(), "ArrowsContainer");
  EXPECT_EQ(a->transform().parent(), parent);
  EXPECT_EQ(b->transform().parent(), parent);
  EXPECT_NE(parent->gameObject()->GetComponent<engine::Canvas>(), nullptr) << "the container is the arrows' canvas";
  EXPECT_EQ(a->_canvasRect.get(), parent->gameObject()->GetComponent<engine::RectTransform>());
  EXPECT_GT(a->_borderOffset, 0.f);
  ASSERT_TRUE(a->_arrowPivot);

  // The caller ends an arrow by destroying its object; the container stays for the next one.
  world->Destroy(a->gameObject());
  // Destruction takes effect in the step; after it the second arrow is the one child left.
  Step();
  EXPECT_EQ(parent->childCount(), 1u);
  world->Destroy(parent->gameObject());
  // There is no step between the Destroy above and this call, so the old container still exists
  // here. The factory has to notice that it is going and make a new one.
  BorderArrow* c = factory->CreateArrow();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->transform().parent(), parent) << "not under a container that is on its way out";
  Step();
  EXPECT_EQ(Containers(), 1);
  EXPECT_EQ(factory->Parent(), c->transform().parent());
}

TEST_F(ArrowFactoryTest, TheContainerAndItsArrowsSurviveASceneLoad) {
  world->RegisterScene(0, "A", [](engine::Engine& e) { e.CreateGameObject("InA"); });
  world->RegisterScene(1, "B", [](engine::Engine& e) { e.CreateGameObject("InB"); });
  // Loading a first scene gives the second load something to remove. InA disappearing shows that
  // the old scene really went, which gives the arrow's survival its meaning.
  world->LoadSceneAsync(0);
  Step(2);
  BorderArrow* arrow = factory->CreateArrow();
  ASSERT_NE(arrow, nullptr);
  // The reference turns false when its object is gone, so it can be tested after the load where a
  // plain pointer could dangle.
  engine::Ref<BorderArrow> ref(arrow);
  world->LoadSceneAsync(1);
  Step(2);
  ASSERT_NE(world->Find("InB"), nullptr);
  EXPECT_EQ(world->Find("InA"), nullptr);
  EXPECT_TRUE(ref) << "kept across the load";
  EXPECT_EQ(Containers(), 1);
  EXPECT_EQ(factory->CreateArrow()->transform().parent(), arrow->transform().parent());
}

TEST_F(ArrowFactoryTest, WithoutItsTemplatesTheFactoryMakesNothing) {
  // The old engine is destroyed before the new one is constructed; assigning directly would have
  // both alive for a moment. The test then uses its own provider and factory instead of the
  // fixture's.
  world.reset();
  world = std::make_unique<engine::Engine>();  // no prefabs registered
  AssetProvider provider;
  BorderArrowFactory lonely(&provider);
  EXPECT_EQ(lonely.CreateArrow(), nullptr);
  EXPECT_EQ(lonely.Parent(), nullptr);
  EXPECT_TRUE(log.Contains("No prefab at \"ArrowsContainer\""));
}

TEST_F(ArrowFactoryTest, StartUpRegistersTheFactoryWithTheGamesTemplates) {
  world.reset();
  world = std::make_unique<engine::Engine>();
  engine::DataAssets::SetRoot(std::string(SCRAPYARD_SOURCE_DIR) + "/assets");
  // The cache is emptied after the root changes, so the data loaded next comes from the game's
  // assets folder and not from an earlier test.
  engine::DataAssets::ClearCache();
  content::LoadDataAssets();
  content::RegisterContent(*world);
  world->LoadSceneAsync(0);
  Step(4);
  auto* registered = services().Single<IBorderArrowFactory>();
  ASSERT_NE(registered, nullptr);
  BorderArrow* arrow = registered->CreateArrow();
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow->_canvasCamera.get(), nullptr) << "the yard's camera";
  arrow->SetTarget(&world->CreateGameObject("Far away")->transform());
  arrow->Target()->SetPosition({500, 0, 0});
  // This has to come before the step: without a drawn frame the arrow would not be placed.
  engine::RenderScene::Of(*world).UpdateVisibility(engine::Camera::main());  // the arrow stands in drawn frames
  Step();
  const engine::Vector2 p = arrow->_arrowPivot->gameObject()->GetComponent<engine::RectTransform>()->screenRect().center();
  // The arrow's centre lies one border offset in from the right edge: a width of 1000 and an
  // offset of 50 would give 950.
  EXPECT_NEAR(p.x, engine::Screen::width() - arrow->_borderOffset, 0.5f) << "on the right border";
}

}  // namespace
