// Painting a car body by touch, on the CPU as every build does it (the window only uploads the changed
// rectangle afterwards). The body is the procedural car body (4 x 1.8 m, its paint sub-mesh about 23 m2)
// on a 256 x 256 mask, seen from the side by a portrait camera; a ScreenPainter with a 0.28 m brush
// follows a finger that zigzags over the whole near side and roof, again and again, the brush
// changing colour on every pass so every frame really lays paint.
//
//   BM_PaintStrokeFrame/40    engine.Tick(1/60) while the finger moves 40 pixels a frame (a brisk
//                             stroke on a 540 x 960 screen); 2 400 frames after 120 of warm-up.
//   BM_PaintStrokeFrame/200   the same at 200 pixels a frame (a fling: 17 rays a frame).
//   BM_PaintStrokeFrame/40/0  40 pixels a frame in one colour all along, as a garage stroke goes over
//                             paint it laid itself (the second argument: colour changes per pass).
//   BM_CoverageQuery          FillMeter::value() over five counters (body, doors, hood, spoiler).
//   BM_PrepareCarBody         unwrapping the body and rasterising its layout, once per car model.
//
// Counters: mean_us, p99_us, max_us per frame (each timed on its own), texels/frame (texels that
// changed), upload_kb/frame (the dirty rectangle the renderer would upload), allocs/frame; for the
// memory: mask_kb (per painted object), layout_kb (per car model, shared) and covered_texels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/support/alloc_count.h"
#include "engine/core/camera.h"
#include "engine/core/engine.h"
#include "engine/core/sample_stats.h"
#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/painting/painting.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/mesh_renderer.h"

namespace {

using namespace engine;

constexpr int kWarmup = 120;
constexpr int kMeasured = 2400;

struct Garage {
  Engine engine;
  Camera* camera = nullptr;
  PaintableMesh* body = nullptr;
  PaintBrush* brush = nullptr;
  std::vector<Vector2> path;  // a closed loop of screen points, one pixel apart

  Garage() {
    Input::Instance().SetScreenSize(540, 960);
    GameObject* cam = engine.CreateGameObject("Camera");
    cam->transform().SetPosition({7.f, 3.5f, 0});
    cam->transform().SetRotation(LookRotation(Vector3(0, 0.8f, 0) - Vector3(7.f, 3.5f, 0)));
    camera = cam->AddComponent<Camera>();
    GameObject* car = engine.CreateGameObject("Car");
    car->AddComponent<MeshRenderer>(MeshBuilder::CarBody(), nullptr);
    body = car->AddComponent<PaintableMesh>();
    body->Prepare();
    GameObject* painter = engine.CreateGameObject("Painter");
    brush = painter->AddComponent<PaintBrush>();
    brush->radius = 0.28f;
    painter->AddComponent<ScreenPainter>()->root = car;

    // Rows over the side and up onto the roof, from the rear to the front and back.
    std::vector<Vector3> corners;
    bool forward = true;
    for (float y = 0.4f; y <= 1.6f; y += 0.3f, forward = !forward) {
      const float x = y > 1.05f ? 0.4f : 0.95f;
      corners.push_back({x, y, forward ? -2.f : 2.f});
      corners.push_back({x, y, forward ? 2.f : -2.f});
    }
    corners.push_back(corners.front());
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
      const Vector3 a3 = camera->WorldToScreenPoint(corners[i]), b3 = camera->WorldToScreenPoint(corners[i + 1]);
      const Vector2 a(a3.x, a3.y), b(b3.x, b3.y);
      const int n = std::max(1, static_cast<int>(glm::length(b - a)));
      for (int k = 0; k < n; ++k) path.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(n)));
    }
  }
};

void BM_PaintStrokeFrame(benchmark::State& state) {
  const int pixelsPerFrame = static_cast<int>(state.range(0));
  const bool newColourEachPass = state.range(1) != 0;
  Garage g;
  size_t at = 0;
  int passes = 0;
  const Vector4 colours[2] = {{0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.3f, 0.9f, 1}};
  std::vector<double> us;
  us.reserve(kMeasured);
  double texels = 0, uploadBytes = 0;
  auto frame = [&](bool measure) {
    Input& in = Input::Instance();
    in.BeginFrame();
    at += static_cast<size_t>(pixelsPerFrame);
    if (at >= g.path.size()) {
      at -= g.path.size();
      if (newColourEachPass) g.brush->color = colours[++passes % 2];
    }
    in.SetPointer(true, g.path[at]);
    bench_support::counting = measure;
    const auto t0 = std::chrono::steady_clock::now();
    g.engine.Tick(1 / 60.f);
    const auto t1 = std::chrono::steady_clock::now();
    bench_support::counting = false;
    const PaintRect dirty = g.body->TakeDirtyRect();
    if (measure) {
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      uploadBytes += static_cast<double>(dirty.width()) * dirty.height() * 4;
    }
  };
  for (int i = 0; i < kWarmup; ++i) frame(false);
  bench_support::allocations = 0;
  for (auto _ : state) frame(true);
  // Texels a brush changes per frame: one pass over the loop at the same spacing in a third colour,
  // outside the timed frames.
  {
    Vector3 o, d;
    size_t rays = 0;
    for (size_t k = 0; k < g.path.size(); k += static_cast<size_t>(pixelsPerFrame), ++rays) {
      g.camera->ScreenPointToRay(g.path[k], o, d);
      float dist;
      if (g.body->Raycast(o, d, dist)) texels += g.body->PaintSphere(o + d * dist, g.brush->radius, {0.2f, 0.9f, 0.2f, 1});
    }
    texels = rays ? texels / static_cast<double>(rays) : 0;
  }
  const double frames = static_cast<double>(us.size());
  state.counters["mean_us"] = Mean(us);
  state.counters["p99_us"] = Percentile(us, 0.99);
  state.counters["max_us"] = Percentile(us, 1.0);
  state.counters["texels/frame"] = texels;
  state.counters["upload_kb/frame"] = frames ? uploadBytes / frames / 1024 : 0;
  state.counters["allocs/frame"] = frames ? static_cast<double>(bench_support::allocations) / frames : 0;
  state.counters["coverage"] = g.body->coverage();
  state.counters["mask_kb"] = static_cast<double>(g.body->memoryBytes()) / 1024;
  state.counters["layout_kb"] = static_cast<double>(g.body->layout->memoryBytes()) / 1024;
  state.counters["covered_texels"] = static_cast<double>(g.body->layout->texelCount());
}
BENCHMARK(BM_PaintStrokeFrame)
    ->Args({40, 1})
    ->Args({200, 1})
    ->Args({40, 0})
    ->Iterations(kMeasured)
    ->Unit(benchmark::kMicrosecond);

void BM_CoverageQuery(benchmark::State& state) {
  Engine engine;
  FillMeter* meter = engine.CreateGameObject("Meter")->AddComponent<FillMeter>();
  const MeshPtr parts[] = {MeshBuilder::CarBody(), MeshBuilder::Box({0.05f, 0.6f, 1.1f}),
                           MeshBuilder::Box({0.05f, 0.6f, 1.1f}), MeshBuilder::Box({1.6f, 0.05f, 1.2f}),
                           MeshBuilder::Box({1.4f, 0.1f, 0.3f})};
  for (const MeshPtr& m : parts) {
    GameObject* go = engine.CreateGameObject("Part");
    go->AddComponent<MeshRenderer>(m, nullptr);
    auto* p = go->AddComponent<PaintableMesh>();
    p->Prepare();
    p->PaintSphere({0, 0.5f, 0}, 1, {1, 0, 0, 1});
    meter->counters.push_back(go->AddComponent<ChannelCounter>());
  }
  float v = 0;
  for (auto _ : state) {
    v += meter->value();
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_CoverageQuery);

void BM_PrepareCarBody(benchmark::State& state) {
  const MeshPtr body = MeshBuilder::CarBody();
  const int paint[] = {0};
  for (auto _ : state) {
    MeshPtr m = UnwrapForPaint(*body, paint, 256);
    auto layout = PaintLayout::Build(m, 256, paint);
    benchmark::DoNotOptimize(layout.get());
  }
}
BENCHMARK(BM_PrepareCarBody)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
