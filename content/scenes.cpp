#include "content/arrows_content.h"
#include "content/content.h"
#include "content/items_content.h"
#include "content/settings.h"
#include "engine/core/camera.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/infrastructure/asset_management/asset_path.h"
#include "game/infrastructure/debug_tools.h"
#include "game/infrastructure/game.h"
#include "game/infrastructure/hud.h"

namespace content {

namespace {

using Assets::Core::Infrastructure::GameBootstrapper;
using Assets::Core::Infrastructure::HUD;
using Assets::Core::Infrastructure::LoadingCurtain;

// Build index 0: the bootstrapper and the curtain that covers the scene change; both survive loads.
void BuildBootstrapScene(engine::Engine& e) {
  const BootstrapSettings& settings = Bootstrap();

  engine::GameObject* curtainRoot = e.CreateGameObject("LoadingCurtain");
  auto* canvas = curtainRoot->AddComponent<engine::Canvas>();
  canvas->sortOrder = 1000;  // above every other canvas
  auto* group = curtainRoot->AddComponent<engine::CanvasGroup>();
  engine::GameObject* backdrop = engine::CreateUIObject(e, "Backdrop", &curtainRoot->transform());
  backdrop->GetComponent<engine::RectTransform>()->StretchToParent();
  backdrop->AddComponent<engine::Image>()->color = {0.15f, 0.17f, 0.2f, 1};
  engine::GameObject* title = engine::CreateUIObject(e, "Title", &curtainRoot->transform());
  title->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {900, 160}, {0, 60});
  auto* titleText = title->AddComponent<engine::Text>();
  titleText->text = "SCRAPYARD";
  titleText->fontSize = 110;
  titleText->bold = true;
  titleText->color = {1.f, 0.78f, 0.2f, 1};
  engine::GameObject* loading = engine::CreateUIObject(e, "LoadingLabel", &curtainRoot->transform());
  loading->GetComponent<engine::RectTransform>()->PlaceAt(engine::Anchors::Center, {900, 80}, {0, -80});
  auto* loadingText = loading->AddComponent<engine::Text>();
  loadingText->text = "Loading...";
  loadingText->fontSize = 48;
  loadingText->color = {0.85f, 0.85f, 0.85f, 1};
  auto* curtain = curtainRoot->AddComponent<LoadingCurtain>();
  curtain->_curtain = group;
  curtain->_duration = settings.curtainDuration;

  engine::GameObject* boot = e.CreateGameObject("GameBootstrapper");
  auto* bootstrapper = boot->AddComponent<GameBootstrapper>();
  bootstrapper->_loadingCurtain = curtain;
  bootstrapper->_sceneId = settings.sceneId;
}

// Build index 1: the yard. Later content fills it; today it has its camera, ground, sun and the debug aid.
void BuildYardScene(engine::Engine& e) {
  engine::GameObject* cam = e.CreateGameObject("Main Camera");
  cam->AddComponent<engine::Camera>();
  cam->transform().SetPosition({0, 14, -11});
  cam->transform().LookAt({0, 0, 1});

  // Concrete slabs, two metres each, far past what the camera sees; flat, so it casts no blob.
  auto* ground = e.CreateGameObject("Ground")->AddComponent<engine::MeshRenderer>(
      engine::MeshBuilder::Plane(120, 120, 1, 1, engine::MeshBuilder::kWhite, 8),
      engine::Material::Create({0.66f, 0.62f, 0.55f, 1}, engine::MaterialMode::Lit, engine::Sprites::Tiles));
  ground->castShadow = false;
  // The sun, high behind the camera and a little to its right, so faces turned to the player are lit.
  engine::GameObject* sun = e.CreateGameObject("Directional Light");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<engine::Light>()->intensity = 0.9f;
  e.CreateGameObject("DebugTools")->AddComponent<Internal::Utils::DebugTools>();
}

engine::GameObject* BuildHud(engine::Engine& e) {
  engine::GameObject* root = e.CreateGameObject("Hud");
  root->AddComponent<engine::Canvas>();
  root->AddComponent<HUD>();
  return root;
}

}  // namespace

void RegisterContent(engine::Engine& e) {
  e.RegisterScene(0, "Bootstrap", BuildBootstrapScene);
  e.RegisterScene(1, "Yard", BuildYardScene);
  e.RegisterPrefab(Assets::Core::Infrastructure::AssetPath::HUD, BuildHud);
  RegisterItemPrefabs(e);
  RegisterArrowPrefabs(e);
}

}  // namespace content
