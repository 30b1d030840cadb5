// The viewers on a car item: wheels, doors, hood, paint, glass, spoiler and the random material.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cars_fixture.h"
#include "engine/core/random.h"
#include "engine/render/mesh_builders.h"
#include "engine/render/particle_system.h"
#include "game/garage/viewers/car_item_viewers.h"
#include "game/garage/viewers/detail_viewers.h"

namespace {

using namespace cars_testing;

// These keys tie an option to its model: SetUp registers a prefab under the key, and the option's
// _template names the same key.
constexpr const char* kTyre = "Test/Tyre";
constexpr const char* kSpoilerModel = "Test/Spoiler";

// Registers small stand-alone prefabs for a tyre and a spoiler, so the viewers have models to
// create, and offers helpers that attach a viewer or an effect to a car from MakeCar.
class CarViewersTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world->RegisterPrefab(kTyre, [](engine::Engine& e) {
      engine::GameObject* go = e.CreateGameObject("Tyre");
      engine::MeshPtr mesh = engine::MeshBuilder::Wheel();
      // The shape needs one offset per vertex, hence the count taken from the mesh. At weight 100
      // each vertex sits 0.1 lower, which stands for a flat tyre.
      engine::BlendShape flat{"Flat", std::vector<engine::Vector3>(mesh->vertexCount(), engine::Vector3(0, -0.1f, 0)), {}};
      mesh->AddBlendShape(std::move(flat));
      // The renderer sits on a child and not on the prefab's root, so the viewer has to search
      // below the root to find it.
      e.CreateGameObject("Rubber", &go->transform())->AddComponent<engine::MeshRenderer>(mesh, engine::Material::Create({0, 0, 0, 1}));
      return go;
    });
    world->RegisterPrefab(kSpoilerModel, [](engine::Engine& e) { return e.CreateGameObject("SpoilerModel"); });
    disk = Option<WheelData>(0, 0);
    disk->_template = kTyre;
  }

  // The slot is assigned before EndBuild because the viewer takes its first look from it when the
  // build closes. Tests read the model and the tilt right after this call, without a Step.
  WheelViewer* AddWheelViewer(WheelSlot* slot) {
    world->BeginBuild();
    auto* v = world->CreateGameObject("WheelView", &slot->transform())->AddComponent<WheelViewer>();
    v->_wheelSlot = slot;
    world->EndBuild();
    return v;
  }
  // The effect neither starts by itself nor repeats, so isEmitting() turning true means that a
  // viewer played it.
  engine::ParticleSystem* Fx(engine::GameObject* on) {
    auto* fx = on->AddComponent<engine::ParticleSystem>();
    fx->playOnEnable = false;
    fx->loop = false;
    return fx;
  }
  // Rounds up to whole frames of 1/60 s and adds two spare ones, so an animation of that length
  // has surely ended: 0.5 s becomes 32 frames.
  void StepSeconds(float s) { Step(static_cast<int>(std::ceil(s * 60.f)) + 2); }

  // Keeps the option alive for the whole test, as the slots are handed only a raw pointer.
  std::shared_ptr<WheelData> disk;
};

TEST_F(CarViewersTest, AWheelWithoutADiskShowsNothingUntilOneIsSet) {
  Car c = MakeCar(*world, {.pumping = {0, 1, 1, 1}});
  WheelViewer* v = AddWheelViewer(c.slots[0]);
  EXPECT_EQ(v->Model(), nullptr);
  // A pressure change without a disk has no model to deform; it must neither create one nor fail.
  // The value is kept, and the model shows it once a disk arrives.
  c.slots[0]->SetPumping(0.5f);
  Step(5);
  EXPECT_EQ(v->Model(), nullptr);
  c.slots[0]->SetWheelData(disk.get());
  ASSERT_NE(v->Model(), nullptr);
  ASSERT_NE(v->Renderer(), nullptr);
  StepSeconds(v->_speed);
  // Half pressure: halfway between a flat tyre's look and a full one's.
  EXPECT_FLOAT_EQ(v->Renderer()->GetBlendShapeWeight(0), 50.f);
  // A flat tyre sinks the model by 0.08, so half pressure leaves it 0.04 low.
  EXPECT_NEAR(v->Model()->transform().localPosition().y, -0.04f, 1e-5f);
  c.slots[0]->SetWheelData(nullptr);
  Step();
  EXPECT_EQ(v->Model(), nullptr);
}

// Pressure is first clamped to 0..1; the weight is then 100 * (1 - p) and the height -0.08 * (1 -
// p). At 0.25 that gives 75 and -0.06, while 1.3 looks like 1 and -0.5 like 0.
TEST_F(CarViewersTest, TyreLooksFollowThePressureClamped) {
  struct Case {
    float pumping;
    float weight;
    float height;
  } cases[] = {{0.f, 100.f, -0.08f}, {1.f, 0.f, 0.f}, {1.3f, 0.f, 0.f}, {-0.5f, 100.f, -0.08f}, {0.25f, 75.f, -0.06f}};
  for (const Case& k : cases) {
    Car c = MakeCar(*world);
    c.slots[1]->SetWheelData(disk.get());
    // Set before the viewer exists, so this is a first look and not a change that would animate.
    c.slots[1]->SetPumping(k.pumping);
    WheelViewer* v = AddWheelViewer(c.slots[1]);  // shown at once, without the animation
    ASSERT_NE(v->Renderer(), nullptr);
    EXPECT_NEAR(v->Renderer()->GetBlendShapeWeight(0), k.weight, 1e-4f) << k.pumping;
    EXPECT_NEAR(v->Model()->transform().localPosition().y, k.height, 1e-5f) << k.pumping;
  }
}

TEST_F(CarViewersTest, PumpingAnimatesOverTheWheelsSpeed) {
  Car c = MakeCar(*world, {.pumping = {0, 1, 1, 1}});
  c.slots[0]->SetWheelData(disk.get());
  WheelViewer* v = AddWheelViewer(c.slots[0]);
  ASSERT_FLOAT_EQ(v->Renderer()->GetBlendShapeWeight(0), 100.f);
  c.slots[0]->SetPumping(1.f);
  EXPECT_FLOAT_EQ(v->Renderer()->GetBlendShapeWeight(0), 100.f) << "nothing moves at the call";
  // Sixteen frames are about 0.27 s of the 0.5 s. The limits of 30 and 70 are wide so that the
  // check does not depend on the exact easing or on the frame in which the animation starts.
  Step(16);  // about half of 0.5 s
  const float mid = v->Renderer()->GetBlendShapeWeight(0);
  EXPECT_GT(mid, 30.f);
  EXPECT_LT(mid, 70.f);
  StepSeconds(v->_speed);
  EXPECT_FLOAT_EQ(v->Renderer()->GetBlendShapeWeight(0), 0.f);
}

// No disk is fitted, so the tilt must be on the viewer's own transform and not on a model. The
// angle is 25 degrees times the collapse, measured from the rest pose: going from 1 to 0.4 gives
// 10 degrees, so tilts do not add up.
TEST_F(CarViewersTest, CollapseTiltsTheWheelUpTo25Degrees) {
  Car c = MakeCar(*world);
  WheelViewer* v = AddWheelViewer(c.slots[0]);
  const engine::Quaternion rest = v->transform().localRotation();
  c.slots[0]->SetCollapse(1.f);
  EXPECT_NEAR(engine::Angle(rest, v->transform().localRotation()), 25.f, 1e-3f);
  c.slots[0]->SetCollapse(0.4f);
  EXPECT_NEAR(engine::Angle(rest, v->transform().localRotation()), 10.f, 1e-3f);
}

// The parts of one door, kept so a test can look at each. The world owns them; these pointers only
// borrow.
struct DoorRig {
  DoorViewer* viewer;
  engine::MeshRenderer* renderer;
  engine::ParticleSystem* fx;
  engine::Outline* outline;
};

TEST_F(CarViewersTest, DoorsShowTheirSideAndPuffOnlyOnTheirOwnChange) {
  Car c = MakeCar(*world, {.leftBroken = false, .rightBroken = true});
  // Both meshes are plain boxes and are told apart by pointer, so the shape does not matter.
  engine::MeshPtr broken = engine::MeshBuilder::Box(), whole = engine::MeshBuilder::Box();
  // Builds one door around the shared doors property. Two such rigs differ only in their side, so
  // a reaction to the wrong side would show up in the other rig.
  auto rig = [&](DetailSide side) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("Door", &c.go->transform());
    DoorRig r;
    r.renderer = go->AddComponent<engine::MeshRenderer>();
    r.fx = Fx(go);
    r.outline = go->AddComponent<engine::Outline>();
    r.viewer = go->AddComponent<DoorViewer>();
    r.viewer->meshFilter = r.renderer;
    // The order matters: index 0 is the broken mesh and index 1 the whole one.
    r.viewer->meshes = {broken, whole};
    r.viewer->particleSystems = r.fx;
    r.viewer->_doorsProperty = c.doors;
    r.viewer->_side = side;
    r.viewer->_outline = r.outline;
    world->EndBuild();
    return r;
  };
  DoorRig left = rig(DetailSide::Left), right = rig(DetailSide::Right);
  EXPECT_EQ(left.renderer->mesh, whole);
  EXPECT_TRUE(left.fx->isEmitting()) << "whole at first sight: one puff";
  EXPECT_EQ(right.renderer->mesh, broken);
  EXPECT_FALSE(right.fx->isEmitting());
  EXPECT_FALSE(left.outline->enabled());
  // Silences the puff of the first look; otherwise the check after the right door's repair could
  // not tell an old puff from a new one.
  left.fx->Stop(true);

  c.doors->SetRightDoorIsBroken(false);
  EXPECT_FALSE(left.fx->isEmitting()) << "the other side's change";
  EXPECT_TRUE(right.fx->isEmitting());
  EXPECT_EQ(right.renderer->mesh, whole);

  c.doors->IsShowOutlineLeft.SetValue(true);
  Step(2);
  EXPECT_TRUE(left.outline->enabled());
  EXPECT_FALSE(right.outline->enabled());
  // Inactive viewers catch up when shown again.
  left.viewer->gameObject()->SetActive(false);
  // Changed while the left viewer is inactive, so its mesh stays as it was. On activation it reads
  // the current state again instead of relying on the event it missed.
  c.doors->SetLeftDoorIsBroken(true);
  EXPECT_EQ(left.renderer->mesh, whole);
  left.viewer->gameObject()->SetActive(true);
  EXPECT_EQ(left.renderer->mesh, broken);
}

// The repair runs in two stages: the effect starts at the call while the hood leaves the car with
// its broken mesh, and the whole mesh appears once it has returned to its exact starting position.
TEST_F(CarViewersTest, ARepairedHoodLiftsOffAndDropsBackWhole) {
  Car c = MakeCar(*world, {.hoodBroken = true});
  engine::MeshPtr broken = engine::MeshBuilder::Box(), whole = engine::MeshBuilder::Box();
  world->BeginBuild();
  engine::GameObject* go = world->CreateGameObject("Hood", &c.go->transform());
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  engine::ParticleSystem* fx = Fx(go);
  auto* v = go->AddComponent<HoodViewer>();
  v->meshFilter = renderer;
  v->meshes = {broken, whole};
  v->particleSystems = fx;
  v->_hoodProperty = c.hood;
  // Shortened to make the timing below easy: after 6 frames, or 0.1 s, the hood is in the air, and
  // the later wait brings the total to more than twice 0.2 s.
  v->_speed = 0.2f;
  world->EndBuild();
  EXPECT_EQ(renderer->mesh, broken);
  EXPECT_FALSE(fx->isEmitting()) << "no effect when first shown";
  c.hood->SetHoodIsBroken(false);
  EXPECT_TRUE(fx->isEmitting());
  Step(6);
  EXPECT_GT(glm::length(go->transform().localPosition()), 0.5f) << "off the car";
  EXPECT_EQ(renderer->mesh, broken) << "swapped only when it is back";
  StepSeconds(0.4f);
  EXPECT_EQ(renderer->mesh, whole);
  EXPECT_EQ(go->transform().localPosition(), engine::Vector3(0, 0, 0));
}

// Paint replaces slot 0 of the renderers it is given, while glass replaces a slot chosen per part.
TEST_F(CarViewersTest, PaintAndGlassGoIntoTheirSlots) {
  Car c = MakeCar(*world);
  auto paint = Option<CarMaterialData>(1, 0);
  paint->_material = engine::Material::Create({1, 0, 0, 1});
  auto glass = Option<GlassColorData>(1, 0);
  glass->_material = engine::Material::Create({0, 0, 1, 0.5f}, engine::MaterialMode::Transparent);
  engine::MaterialPtr body = engine::Material::Create({1, 1, 1, 1}), window = engine::Material::Create({0.5f, 0.5f, 0.5f, 0.5f});
  world->BeginBuild();
  auto* bodyRenderer = world->CreateGameObject("Body", &c.go->transform())->AddComponent<engine::MeshRenderer>();
  bodyRenderer->materials = {body, window};
  auto* doorL = world->CreateGameObject("DoorL", &c.go->transform())->AddComponent<engine::MeshRenderer>();
  // The left door has a single slot while its glass index below is 2, so the viewer must lengthen
  // the list to three.
  doorL->materials = {body};
  auto* doorR = world->CreateGameObject("DoorR", &c.go->transform())->AddComponent<engine::MeshRenderer>();
  doorR->materials = {body, window};
  auto* paintView = c.go->AddComponent<CarcasMaterialViewer>();
  paintView->_carMaterialProperty = c.paint;
  // The right door is left out on purpose: its slot 0 must still hold the body material at the
  // end, which shows that the glass viewer touches only its own slot.
  paintView->_meshRenderers = {bodyRenderer, doorL};
  auto* glassView = c.go->AddComponent<GlassViewer>();
  glassView->_glassColorProperty = c.glass;
  glassView->_bodyMesh = bodyRenderer;
  // The order is left, then right, matching the two door indices set below.
  glassView->_doorsMaterials = {doorL, doorR};
  glassView->_indexGlassMaterialOnBody = 1;
  glassView->_indexGlassMaterialOnDoorLeft = 2;
  glassView->_indexGlassMaterialOnDoorRight = 1;
  world->EndBuild();

  // Painted before the glass is set, so the left door already shows the paint when its list grows,
  // and the new slot in between is expected to hold that paint.
  c.paint->SetCarMaterialData(paint.get());
  EXPECT_EQ(bodyRenderer->materials[0], paint->Material());
  EXPECT_EQ(bodyRenderer->materials[1], window) << "the other slots stay";
  EXPECT_EQ(doorL->materials[0], paint->Material());
  c.glass->SetGlassColorData(glass.get());
  EXPECT_EQ(bodyRenderer->materials[1], glass->Material());
  ASSERT_EQ(doorL->materials.size(), 3u);
  EXPECT_EQ(doorL->materials[1], paint->Material()) << "a grown list keeps drawing what it drew";
  EXPECT_EQ(doorL->materials[2], glass->Material());
  EXPECT_EQ(doorR->materials[1], glass->Material());
  EXPECT_EQ(doorR->materials[0], body);
}

TEST_F(CarViewersTest, ASpoilerWithoutAModelTakesTheOldOneAway) {
  Car c = MakeCar(*world);
  auto wing = Option<SpoilerData>(0, 0);
  wing->_template = kSpoilerModel;
  // Has no _template, so choosing it means a spoiler without a model: the option is set, yet
  // nothing is to be shown.
  auto none = Option<SpoilerData>(1, 0);
  world->BeginBuild();
  auto* v = world->CreateGameObject("SpoilerSlot", &c.go->transform())->AddComponent<SpoilerViewer>();
  v->_spoilerProperty = c.spoiler;
  world->EndBuild();
  c.spoiler->SetSpoilerData(wing.get());
  // Held as a Ref, which turns false once the object is destroyed. The viewer drops its model at
  // once, but the object itself is gone only after the next Step, so the two are checked
  // separately.
  engine::Ref<engine::GameObject> model = v->Model();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->transform().parent(), &v->transform());
  c.spoiler->SetSpoilerData(none.get());
  EXPECT_EQ(v->Model(), nullptr);
  Step();
  EXPECT_FALSE(model) << "destroyed";
}

TEST_F(CarViewersTest, MaterialRandomizerPicksEveryVariantSometimes) {
  std::vector<engine::MaterialPtr> variants{engine::Material::Create({1, 0, 0, 1}), engine::Material::Create({0, 1, 0, 1}),
                                            engine::Material::Create({0, 0, 1, 1})};
  std::vector<int> picked(variants.size(), 0);
  // A fixed seed makes the picks repeatable. With 60 picks among three variants about 20 fall to
  // each, so the lower limit of 5 leaves ample room.
  engine::Random::InitState(77);
  for (int i = 0; i < 60; ++i) {
    world->BeginBuild();
    engine::GameObject* go = world->CreateGameObject("Decor");
    auto* r = go->AddComponent<engine::MeshRenderer>();
    // New materials for each object, compared by pointer, so neither slot can match a variant
    // before the randomizer has run.
    r->materials = {engine::Material::Create({1, 1, 1, 1}), engine::Material::Create({1, 1, 1, 1})};
    auto* m = go->AddComponent<MaterialRandomizer>();
    m->_meshRenderer = r;
    // The index of the slot to replace; slot 0 must keep its own material, which the second search
    // below confirms.
    m->_materialId = 1;
    m->_materialVariants = variants;
    world->EndBuild();
    Step();
    // Adds 1 for the variant whose pointer is in the slot and 0 for the others.
    for (size_t k = 0; k < variants.size(); ++k) picked[k] += r->materials[1] == variants[k];
    EXPECT_NE(std::find(variants.begin(), variants.end(), r->materials[1]), variants.end());
    EXPECT_EQ(std::find(variants.begin(), variants.end(), r->materials[0]), variants.end());
    world->Destroy(go);
  }
  for (int n : picked) EXPECT_GT(n, 5);
}

}  // namespace
