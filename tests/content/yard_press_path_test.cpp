// The shipped press line moving cars: a full pile of scrap cars goes through the line, and no car's
// body ever passes through a press's pillars or another car on its way off the pile and along the belt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "content/game_host.h"
#include "content/yard.h"
#include "content/yard_settings.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "game/items/item.h"
#include "game/items/item_property.h"
#include "game/items/items_collection.h"

namespace yard_testing {
namespace {

namespace fs = std::filesystem;
namespace names = content::yard_names;
using Core::CollectableItems::ItemsCollection;
using Core::CollectableItems::Items::Item;
using Core::CollectableItems::Items::Properties::ScrapCarProperty;

struct Box {
  engine::Vector3 min, max;
  bool Contains(const engine::Vector3& p) const {
    return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y && p.z > min.z && p.z < max.z;
  }
};

std::string Str(const engine::Vector3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

Box WorldBox(const engine::MeshRenderer& r) {
  const engine::Bounds b = r.mesh->bounds().Transformed(r.transform().localToWorldMatrix());
  return {b.center - b.extents, b.center + b.extents};
}

// Points of a car's body, from its own box: the corners and middles of a box a little inside it.
std::vector<engine::Vector3> BodyPoints(const engine::GameObject* car) {
  std::vector<engine::Vector3> out;
  if (const auto* box = car->GetComponent<engine::BoxCollider>()) {
    const engine::Vector3 e = box->size() * 0.45f;
    for (float x : {-1.f, 0.f, 1.f})
      for (float y : {-1.f, 1.f})
        for (float z : {-1.f, -0.5f, 0.f, 0.5f, 1.f})
          out.push_back(car->transform().TransformPoint(box->center() + engine::Vector3{x * e.x, y * e.y, z * e.z}));
  }
  return out;
}

// The drawn body of a car (its "Body" mesh, as scaled and turned), a little inside its bounds.
struct DrawnBody {
  const engine::Transform* t = nullptr;
  engine::Bounds local;
};
DrawnBody BodyOf(const engine::GameObject* car) {
  std::vector<engine::MeshRenderer*> renderers;
  car->GetComponentsInChildren(renderers);
  for (const engine::MeshRenderer* r : renderers)
    if (r->gameObject()->name() == "Body" && r->mesh) return {&r->transform(), r->mesh->bounds()};
  return {};
}
std::vector<engine::Vector3> DrawnPoints(const DrawnBody& body) {
  std::vector<engine::Vector3> out;
  if (!body.t) return out;
  const engine::Vector3 e = body.local.extents * 0.95f;
  for (float x : {-1.f, 0.f, 1.f})
    for (float y : {-1.f, 0.f, 1.f})
      for (float z : {-1.f, -0.5f, 0.f, 0.5f, 1.f})
        out.push_back(body.t->TransformPoint(body.local.center + engine::Vector3{x * e.x, y * e.y, z * e.z}));
  return out;
}
bool Inside(const DrawnBody& body, const engine::Vector3& p) {
  if (!body.t) return false;
  const engine::Vector3 d = body.t->InverseTransformPoint(p) - body.local.center;
  const engine::Vector3& h = body.local.extents;
  return std::fabs(d.x) < h.x && std::fabs(d.y) < h.y && std::fabs(d.z) < h.z;
}

class YardPressPath : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg.saveDir = (fs::temp_directory_path() / ("scrapyard-yard-press-path-" + std::to_string(::getpid()))).string();
    fs::remove_all(cfg.saveDir);
  }
  void TearDown() override {
    host.Shutdown();
    std::error_code ec;
    fs::remove_all(cfg.saveDir, ec);
  }
  // The press bought, nothing else; then a full pile, laid straight onto it the way the worker's back
  // hands cars over.
  void LoadPressWithFullPile() {
    std::string error;
    ASSERT_TRUE(host.Start(cfg, &error)) << error;
    const std::string press = content::YardChain().machines.front().name;
    host.prefs().SetInt("Machine_" + press + "IsOpen", 1);
    host.prefs().SetInt("Machine_" + press + "IsCreated", 1);
    for (int i = 0; i < 600 && !host.engine().Find(names::kPlayer); ++i) host.StepFrame();
    ASSERT_NE(host.engine().Find(names::kPlayer), nullptr);
    host.StepFrames(60);
    engine::GameObject* pileGo = host.engine().Find("PressInputPile");
    ASSERT_NE(pileGo, nullptr);
    pile = pileGo->GetComponent<ItemsCollection>();
    for (int i = 0; i < pile->Size(); ++i) {
      engine::GameObject* car = host.engine().Instantiate("Items/Cars/ScrapCar", pileGo->transform().position() + engine::Vector3{0, 3, 0},
                                                          engine::Quaternion{1, 0, 0, 0});
      ASSERT_NE(car, nullptr);
      ASSERT_TRUE(pile->TryRegisterItem(car->GetComponent<Item>(), true));
      laid.emplace_back(car->GetComponent<Item>());
    }
  }
  // Scrap cars that have left the pile (or are on it, with `onPile`), not those still hopping onto it.
  std::vector<const engine::GameObject*> Cars(bool onPile) {
    std::vector<ScrapCarProperty*> all;
    host.engine().FindObjectsOfType(all);
    std::vector<const engine::GameObject*> out;
    for (ScrapCarProperty* p : all) {
      const Item* item = p->gameObject()->GetComponent<Item>();
      if (!item) continue;  // the filters' property templates
      bool hopping = false;
      for (const Item* r : pile->RegisteredItems()) hopping = hopping || r == item;
      if (hopping) continue;
      if (onPile || !pile->Contains(item)) out.push_back(p->gameObject());
    }
    return out;
  }

  content::HostConfig cfg;
  content::GameHost host;
  ItemsCollection* pile = nullptr;
  std::vector<engine::Ref<Item>> laid;  // the cars put on the pile, gone once pressed
};

TEST_F(YardPressPath, CarsLeaveThePileAroundThePillars) {
  ASSERT_NO_FATAL_FAILURE(LoadPressWithFullPile());
  std::vector<Box> pillars;
  std::vector<engine::MeshRenderer*> renderers;
  host.engine().FindObjectsOfType(renderers);
  for (engine::MeshRenderer* r : renderers)
    if (r->gameObject()->name() == "Pillar" && r->mesh) pillars.push_back(WorldBox(*r));
  ASSERT_GE(pillars.size(), 6u) << "two pillars per press";


  int hits = 0, seenFrames = 0;
  std::string first;
  for (int f = 0; f < 60 * 6; ++f) {
    host.StepFrame();
    const std::vector<const engine::GameObject*> moving = Cars(false);
    if (!moving.empty()) ++seenFrames;
    for (const engine::GameObject* car : moving) {
      const std::vector<engine::Vector3> points = BodyPoints(car);
      ASSERT_FALSE(points.empty()) << "a car without a box";
      for (const engine::Vector3& p : points)
        for (const Box& b : pillars)
          if (b.Contains(p) && hits++ == 0)
            first = "frame " + std::to_string(f) + ": a car at " + Str(car->transform().position());
    }
  }
  EXPECT_GT(seenFrames, 10) << "cars went through the line";
  EXPECT_EQ(hits, 0) << "car body points inside a pillar; first at " << first;
}

// The stages' slots and outputs were closer together than a car is long, so a car gliding into a press
// passed through the one that waited in front of it. Every car in the line, the pile's included, keeps
// its body out of every other's, the whole way through.
TEST_F(YardPressPath, CarsOnTheLineNeverPassThroughEachOther) {
  ASSERT_NO_FATAL_FAILURE(LoadPressWithFullPile());
  ASSERT_NE(BodyOf(laid.front()->gameObject()).t, nullptr) << "a car without a body";
  const int cars = static_cast<int>(laid.size());
  int hits = 0, pressed = 0;
  std::string first;
  for (int f = 0; f < 60 * 20 && pressed < cars; ++f) {
    host.StepFrame();
    const std::vector<const engine::GameObject*> line = Cars(true);
    pressed = 0;
    for (const auto& car : laid) pressed += car ? 0 : 1;
    for (const engine::GameObject* a : line)
      for (const engine::GameObject* b : line)
        if (a != b)
          for (const engine::Vector3& p : DrawnPoints(BodyOf(a)))
            if (Inside(BodyOf(b), p) && hits++ == 0)
              first = "frame " + std::to_string(f) + ": cars at " + Str(a->transform().position()) + " and " +
                      Str(b->transform().position());
  }
  EXPECT_EQ(pressed, cars) << "the whole pile went through the line";
  EXPECT_EQ(hits, 0) << "car body points inside another car; first at " << first;
}

}  // namespace
}  // namespace yard_testing

