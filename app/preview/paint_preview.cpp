// A car body on a turntable-like floor, painted by touch: the mouse (or a finger) paints it red while
// held. With --screenshot the pointer instead draws a scripted zigzag over the rear half of the near
// side, frame by frame as a player's finger would, and the last frame is written to a PNG; the
// coverage of the body is printed either way. Runs the engine's painting and the game's renderer
// exactly as the game does, without the game around them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/renderer.h"
#include "app/window.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/painting/painting.h"
#include "engine/render/render.h"

namespace {

using namespace engine;

struct Args {
  std::string screenshot;
  int width = 540, height = 960;
  int frames = -1;  // -1: until the window closes (a screenshot run: until the stroke is done)
};

// A value is skipped over only once it has passed its check, so a missing, malformed or too small
// one ends in the usage text and makes main return 2.
bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (s == "--screenshot" && next) {
      a.screenshot = argv[++i];
    } else if (s == "--window" && next && std::sscanf(next, "%dx%d", &a.width, &a.height) == 2 && a.width >= 64 &&
               a.height >= 64) {
      ++i;
    } else if (s == "--frames" && next && (a.frames = std::atoi(next)) > 0) {
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: paint_preview [--window WxH] [--frames N] [--screenshot F.png]\n"
                   "  paints a car body with the mouse; --screenshot paints half of it by itself and\n"
                   "  writes the last frame\n");
      return false;
    }
  }
  return true;
}

// The pointers do not own their objects and are used only while the Engine in main's inner block
// lives. The shape is kept because Zigzag derives its path from the body's dimensions.
struct Stage {
  Camera* camera = nullptr;
  PaintableMesh* body = nullptr;
  MeshBuilder::CarBodyShape shape;
};

Stage Build(Engine& e) {
  Stage s;
  GameObject* cam = e.CreateGameObject("Camera");
  cam->transform().SetPosition({8.5f, 3.f, 0.f});
  cam->transform().SetRotation(LookRotation(Vector3(0, 0.7f, 0) - Vector3(8.5f, 3.f, 0.f)));
  s.camera = cam->AddComponent<Camera>();
  s.camera->backgroundColor = {0.2f, 0.22f, 0.26f, 1};

  GameObject* sun = e.CreateGameObject("Sun");
  sun->transform().SetRotation(Euler(50, -60, 0));
  sun->AddComponent<Light>();

  GameObject* floor = e.CreateGameObject("Floor");
  // A floor 0.1 high has a half height of 0.05, above the 0.02 below which the renderer takes a
  // mesh as flat, so it has to opt out of blob shadows itself.
  floor->AddComponent<MeshRenderer>(MeshBuilder::Cylinder(3.5f, 0.1f, 32), Material::Create({0.45f, 0.45f, 0.5f, 1}))
      ->castShadow = false;
  floor->transform().SetPosition({0, -0.05f, 0});

  GameObject* car = e.CreateGameObject("Car");
  auto* r = car->AddComponent<MeshRenderer>(MeshBuilder::CarBody(s.shape), Material::Create({0.86f, 0.86f, 0.88f, 1}));
  r->materials.push_back(Material::Create({0.25f, 0.4f, 0.55f, 0.6f}, MaterialMode::Transparent));
  s.body = car->AddComponent<PaintableMesh>();
  // Paint goes to sub-mesh 0 alone, and the renderer mixes it in only once the mesh is prepared.
  s.body->paintedSubMeshes = {0};
  s.body->Prepare();
  const float wheelX = s.shape.width * 0.5f, wheelZ = s.shape.length * 0.32f;
  for (const Vector3 p : {Vector3(wheelX, 0.35f, wheelZ), Vector3(-wheelX, 0.35f, wheelZ),
                          Vector3(wheelX, 0.35f, -wheelZ), Vector3(-wheelX, 0.35f, -wheelZ)}) {
    // Wheels are separate objects without a PaintableMesh, so the coverage printed at the end is
    // that of the body alone.
    GameObject* w = e.CreateGameObject("Wheel");
    w->transform().SetParent(&car->transform(), false);
    w->transform().SetLocalPosition(p);
    w->AddComponent<MeshRenderer>(MeshBuilder::Wheel(), nullptr);
  }

  GameObject* painter = e.CreateGameObject("Painter");
  auto* brush = painter->AddComponent<PaintBrush>();
  brush->color = {0.85f, 0.1f, 0.12f, 1};
  brush->radius = 0.28f;
  painter->AddComponent<ScreenPainter>()->root = car;
  return s;
}

// Screen points of a zigzag over the rear half (z < 0) of the near side, 30 pixels apart.
std::vector<Vector2> Zigzag(const Stage& s) {
  std::vector<Vector3> corners;
  const float x = s.shape.width * 0.5f + 0.05f;
  const float bottom = s.shape.groundClearance + 0.15f, top = s.shape.groundClearance + s.shape.chassisHeight + 0.3f;
  const float back = -s.shape.length * 0.5f + 0.1f;
  bool toFront = true;
  // Each level adds two corners and flips the direction, so a row starts above the end of the one
  // below it: back to -0.2, up, then -0.2 to back. The 1e-3 keeps a top row that rounding in the
  // repeated 0.3 steps pushes just past top.
  for (float y = bottom; y <= top + 1e-3f; y += 0.3f, toFront = !toFront) {
    corners.push_back({x, y, toFront ? back : -0.2f});
    corners.push_back({x, y, toFront ? -0.2f : back});
  }
  std::vector<Vector2> path;
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const Vector3 a3 = s.camera->WorldToScreenPoint(corners[i]), b3 = s.camera->WorldToScreenPoint(corners[i + 1]);
    const Vector2 a(a3.x, a3.y), b(b3.x, b3.y);
    // A 100 pixel edge gives n = 3 and points at 0, 1/3 and 2/3 of its length; its end comes as
    // the first point of the next edge. An edge under 30 pixels still gives one point.
    const int n = std::max(1, static_cast<int>(glm::length(b - a) / 30.f));
    for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!Parse(argc, argv, args)) return 2;
  std::string error;
  // Declared before the renderer and so destroyed after it: the renderer's destructor still makes
  // GL calls.
  app::Window window;
  app::Renderer renderer;
  // The order matters, since Init loads GL functions and needs the context of an open window.
  if (!window.Open(args.width, args.height, &error) || !renderer.Init(&error)) {
    std::fprintf(stderr, "paint_preview: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  {
    // Lives in an inner block so that the scene is gone before the renderer and the window are.
    Engine engine;
    Input& in = Input::Instance();
    in.SetScreenSize(window.drawableWidth(), window.drawableHeight());
    const Stage scene = Build(engine);
    const bool scripted = !args.screenshot.empty();
    // Projected once before the loop, so the path fits the view as it is at the start.
    const std::vector<Vector2> path = scripted ? Zigzag(scene) : std::vector<Vector2>{};
    // A path of 120 points gives 122 frames: 120 with the pointer down and two with it lifted at
    // the last point. An explicit --frames overrides this and can cut the stroke short.
    const int frames = args.frames > 0 ? args.frames : scripted ? static_cast<int>(path.size()) + 2 : -1;
    for (int f = 0; frames < 0 || f < frames; ++f) {
      in.BeginFrame();
      app::WindowEvents ev;
      window.PollEvents(ev);
      if (ev.quit) break;
      in.SetScreenSize(window.drawableWidth(), window.drawableHeight());
      if (scripted) {
        const size_t i = static_cast<size_t>(f);
        // Set after PollEvents, so the scripted pointer has the last word before Tick.
        in.SetPointer(i < path.size(), i < path.size() ? path[i] : path.empty() ? Vector2(0) : path.back());
      }
      // A fixed step instead of measured time, so a scripted stroke advances equally on a slow and
      // a fast machine.
      engine.Tick(1 / 60.f);
      renderer.Render(engine, window.drawableWidth(), window.drawableHeight());
      // Read back before Swap, because a swap leaves the contents of the back buffer undefined.
      if (scripted && f + 1 == frames) {
        std::vector<uint8_t> rgb;
        renderer.ReadPixels(window.drawableWidth(), window.drawableHeight(), rgb);
        if (!app::WritePng(args.screenshot, window.drawableWidth(), window.drawableHeight(), rgb, &error)) {
          std::fprintf(stderr, "paint_preview: %s\n", error.c_str());
          code = 1;
        } else {
          std::printf("paint_preview: wrote %s\n", args.screenshot.c_str());
        }
      }
      window.Swap();
    }
    std::printf("paint_preview: body coverage %.3f\n", scene.body->coverage());
  }
  return code;
}
