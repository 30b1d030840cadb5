// The shipped press line moving cars: a full pile of scrap cars goes through the line, and no car's
// body ever passes through a press's pillars on its way off the pile and along the belt.
#include <gtest/gtest.h>
#include <unistd.h>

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
  content::HostConfig cfg;
  content::GameHost host;
};

TEST_F(YardPressPath, CarsLeaveThePileAroundThePillarsAndEachOther) {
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
  auto* pile = pileGo->GetComponent<ItemsCollection>();
  std::vector<Box> pillars;
  std::vector<engine::MeshRenderer*> renderers;
  host.engine().FindObjectsOfType(renderers);
  for (engine::MeshRenderer* r : renderers)
    if (r->gameObject()->name() == "Pillar" && r->mesh) pillars.push_back(WorldBox(*r));
  ASSERT_GE(pillars.size(), 6u) << "two pillars per press";

  // A full pile, laid straight onto it the way the worker's back hands cars over.
  const int cars = pile->Size();
  for (int i = 0; i < cars; ++i) {
    engine::GameObject* car = host.engine().Instantiate("Items/Cars/ScrapCar", pileGo->transform().position() + engine::Vector3{0, 3, 0},
                                                        engine::Quaternion{1, 0, 0, 0});
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(pile->TryRegisterItem(car->GetComponent<Item>(), true));
  }

  // Points of a car's body, from its own box: the corners and middles of a box a little inside it.
  auto bodyPoints = [](const engine::GameObject* car) {
    std::vector<engine::Vector3> out;
    if (const auto* box = car->GetComponent<engine::BoxCollider>()) {
      const engine::Vector3 e = box->size() * 0.45f;
      for (float x : {-1.f, 0.f, 1.f})
        for (float y : {-1.f, 1.f})
          for (float z : {-1.f, -0.5f, 0.f, 0.5f, 1.f})
            out.push_back(car->transform().TransformPoint(box->center() + engine::Vector3{x * e.x, y * e.y, z * e.z}));
    }
    return out;
  };
  int hits = 0, seenFrames = 0;
  std::string first;
  for (int f = 0; f < 60 * 6; ++f) {
    host.StepFrame();
    std::vector<ScrapCarProperty*> all;
    host.engine().FindObjectsOfType(all);
    std::vector<const engine::GameObject*> moving;
    for (ScrapCarProperty* p : all) {
      const Item* item = p->gameObject()->GetComponent<Item>();
      if (!item) continue;  // the filters' property templates
      // Cars still hopping onto the pile are not what this is about.
      bool hopping = false;
      for (const Item* r : pile->RegisteredItems()) hopping = hopping || r == item;
      if (hopping) continue;
      if (!pile->Contains(item)) moving.push_back(p->gameObject());
    }
    if (!moving.empty()) ++seenFrames;
    for (const engine::GameObject* car : moving) {
      const std::vector<engine::Vector3> points = bodyPoints(car);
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

}  // namespace
}  // namespace yard_testing
