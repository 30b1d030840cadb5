/*
 * Builds the yard's look from code and moves its parts frame by frame. Item models draw on one
 * shared set of meshes and materials made at first use, while scenery made through the box helper
 * asks for its own. The clips read an animator, or just the clock, and write local transforms;
 * they never write a parameter back. A clip does nothing while a reference it needs is gone, and
 * poses that are only looked at wait for a drawn frame while their phase, time or owed turn keeps
 * counting.
 */
#include "content/yard_looks.h"

#include <cmath>

#include "content/yard_settings.h"
#include "engine/core/time.h"
#include "engine/render/render_scene.h"

namespace content::looks {

namespace {

// One full turn in radians, for the clips that count in whole cycles.
constexpr float kTau = 6.2831853f;

// Item looks are made thousands of times over a session: one mesh and material per kind, shared.
struct ItemParts {
  // Scrap cars come in a few body shapes and rust colours, so a lot of them does not read as copies.
  std::vector<engine::MeshPtr> scrapBodies;
  std::vector<engine::MaterialPtr> rusts;
  engine::MeshPtr scrapBody, carBody, wheel, money, moneyBand, detail, detailBolt, spoiler, spoilerPost;
  engine::MaterialPtr rust, rustGlass, carPaint, glass, white, moneyPaint, band, detailPaint, spoilerPaint;
};

// The first call builds the set inside a function-local static and later calls return the same one
// for the rest of the run. Models hold these very materials, so recolouring one through a renderer
// would recolour the other items that share it.
const ItemParts& Parts() {
  static const ItemParts p = [] {
    ItemParts q;
    engine::MeshBuilder::CarBodyShape scrap;
    scrap.length = 3.1f;
    scrap.width = 1.6f;
    scrap.chassisHeight = 0.4f;
    scrap.groundClearance = 0.18f;
    scrap.cabinHeight = 0.28f;
    scrap.cabinLength = 1.5f;
    q.scrapBody = engine::MeshBuilder::CarBody(scrap);
    // The plain body goes in first, so the list is never empty when BuildItemModel takes a
    // remainder by its size.
    q.scrapBodies.push_back(q.scrapBody);
    engine::MeshBuilder::CarBodyShape wagon = scrap;  // a long boxy roof
    wagon.cabinHeight = 0.4f;
    wagon.cabinLength = 2.1f;
    q.scrapBodies.push_back(engine::MeshBuilder::CarBody(wagon));
    engine::MeshBuilder::CarBodyShape coupe = scrap;  // low, with a short cabin
    coupe.chassisHeight = 0.34f;
    coupe.cabinHeight = 0.24f;
    coupe.cabinLength = 1.1f;
    q.scrapBodies.push_back(engine::MeshBuilder::CarBody(coupe));
    engine::MeshBuilder::CarBodyShape car;
    car.length = 3.5f;
    car.width = 1.7f;
    car.chassisHeight = 0.5f;
    car.groundClearance = 0.22f;
    car.cabinHeight = 0.45f;
    q.carBody = engine::MeshBuilder::CarBody(car);
    q.wheel = engine::MeshBuilder::Wheel(0.3f, 0.24f, 10);
    q.money = engine::MeshBuilder::Box({0.6f, 0.18f, 0.36f});
    q.moneyBand = engine::MeshBuilder::Box({0.14f, 0.2f, 0.38f});
    q.detail = engine::MeshBuilder::Cylinder(0.28f, 0.3f, 6);
    q.detailBolt = engine::MeshBuilder::Box({0.18f, 0.12f, 0.5f});
    q.spoiler = engine::MeshBuilder::Box({1.15f, 0.07f, 0.36f});
    q.spoilerPost = engine::MeshBuilder::Box({0.08f, 0.18f, 0.12f});
    q.rust = Lit(palette::kRust);
    for (const engine::Vector4& c : palette::kScrapColours) q.rusts.push_back(Lit(c));
    q.rustGlass = Lit({0.25f, 0.27f, 0.28f, 1});
    q.carPaint = Lit({0.2f, 0.55f, 0.95f, 1});
    q.glass = Lit({0.55f, 0.75f, 0.85f, 1});
    q.white = Lit({1, 1, 1, 1});
    q.moneyPaint = Lit(palette::kMoney);
    q.band = Lit({0.95f, 0.9f, 0.6f, 1});
    q.detailPaint = Lit({0.62f, 0.64f, 0.68f, 1});
    q.spoilerPaint = Lit({0.9f, 0.2f, 0.2f, 1});
    return q;
  }();
  return p;
}

// Puts a wheel at each corner and numbers them as it goes: with 0.7 and 1.0, Wheel0 is at x -0.7,
// z -1.0, Wheel1 at x -0.7, z 1.0, and Wheel2 and Wheel3 repeat that at x 0.7.
void AddWheels(engine::Engine& e, engine::Transform* parent, float halfTrack, float halfBase, float y) {
  const ItemParts& p = Parts();
  int i = 0;
  for (float x : {-halfTrack, halfTrack})
    for (float z : {-halfBase, halfBase})
      AddMesh(e, parent, "Wheel" + std::to_string(i++), p.wheel, p.white, {x, y, z});
}

}  // namespace

engine::MaterialPtr Lit(const engine::Vector4& color, const char* texture) {
  return engine::Material::Create(color, engine::MaterialMode::Lit, texture);
}

engine::MaterialPtr Unlit(const engine::Vector4& color) {
  return engine::Material::Create(color, engine::MaterialMode::Unlit);
}

// Returns the renderer rather than the object, so a caller can add a second material or switch off
// its shadow; the object is reached through gameObject().
engine::MeshRenderer* AddMesh(engine::Engine& e, engine::Transform* parent, const std::string& name,
                              engine::MeshPtr mesh, engine::MaterialPtr material, const engine::Vector3& at,
                              const engine::Vector3& euler) {
  engine::GameObject* go = e.CreateGameObject(name, parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalEulerAngles(euler);
  return go->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

engine::MeshRenderer* AddBox(engine::Engine& e, engine::Transform* parent, const std::string& name,
                             const engine::Vector3& size, const engine::Vector4& color, const engine::Vector3& at,
                             const engine::Vector3& euler) {
  return AddMesh(e, parent, name, engine::MeshBuilder::Box(size), Lit(color), at, euler);
}

// Only adds children and clears none, so a second call on the same model would lay a second look
// over the first.
void BuildItemModel(engine::Engine& e, engine::GameObject* model, std::string_view itemName) {
  const ItemParts& p = Parts();
  engine::Transform* t = &model->transform();
  if (itemName == "ScrapCar") {
    // Each new wreck takes the next shape and colour, counted per game, so a seeded game looks the same.
    const int n = e.Module<ScrapLooks>().next++ & 0xffff;
    // The shape is n % 3 and the colour (n / 3 + n) % 5. Wrecks 0, 1, 2 take colours 0, 1, 2;
    // wreck 3 is shape 0 again but colour 4, and wreck 6 is shape 0 with colour 3. All 15 pairs
    // come up before the first one returns.
    auto* body = AddMesh(e, t, "Body", p.scrapBodies[static_cast<size_t>(n) % p.scrapBodies.size()],
                         p.rusts[static_cast<size_t>(n / 3 + n) % p.rusts.size()]);
    body->materials.push_back(p.rustGlass);
    body->gameObject()->transform().SetLocalEulerAngles({0, 0, 4});  // dented, a little askew
    AddWheels(e, t, 0.7f, 1.0f, 0.2f);
  } else if (itemName == "Car") {
    auto* body = AddMesh(e, t, "Body", p.carBody, p.carPaint);
    body->materials.push_back(p.glass);
    // The axle height equals the wheel's 0.3 radius, so the tyres just touch the ground; the
    // wreck's 0.2 above sinks them by 0.1.
    AddWheels(e, t, 0.75f, 1.15f, 0.3f);
  } else if (itemName == "Money") {
    AddMesh(e, t, "Bills", p.money, p.moneyPaint, {0, 0.09f, 0});
    // A little larger than the bills in height and depth, so its faces stand 0.01 clear of theirs
    // instead of coinciding.
    AddMesh(e, t, "Band", p.moneyBand, p.band, {0, 0.09f, 0});
  } else if (itemName == "Detail") {
    AddMesh(e, t, "Block", p.detail, p.detailPaint, {0, 0.15f, 0});
    AddMesh(e, t, "Rod", p.detailBolt, p.detailPaint, {0, 0.3f, 0}, {0, 35, 0});
  } else if (itemName == "Wheel") {
    AddMesh(e, t, "Tyre", p.wheel, p.white, {0, 0.12f, 0}, {0, 0, 90});  // lying flat
  } else if (itemName == "Spoiler") {
    AddMesh(e, t, "Wing", p.spoiler, p.spoilerPaint, {0, 0.2f, 0});
    // The posts reach from 0 to 0.18 and the wing starts at 0.165, so they overlap and no gap
    // shows.
    AddMesh(e, t, "PostL", p.spoilerPost, p.spoilerPaint, {-0.4f, 0.09f, 0});
    AddMesh(e, t, "PostR", p.spoilerPost, p.spoilerPaint, {0.4f, 0.09f, 0});
  }
}

void BuildScrapCarShape(engine::Engine& e, engine::Transform* parent, const engine::Vector3& at, float yaw) {
  engine::GameObject* go = e.CreateGameObject("Wreck", parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalEulerAngles({0, yaw, 0});
  // Goes through the item builder and so takes a number from the same wreck counter: adding a
  // decoration shifts the look of the wrecks built after it.
  BuildItemModel(e, go, "ScrapCar");
}

void RegisterFxPrefabs(engine::Engine& e) {
  e.RegisterPrefab(kCollectFx, [](engine::Engine& en) {
    engine::GameObject* go = en.CreateGameObject("CollectFx");
    auto* fx = go->AddComponent<engine::ParticleSystem>();
    fx->loop = false;
    fx->duration = 0.5f;
    // No steady stream: the 14 stars of the burst at time 0 are all there is. Their lives of up to
    // 0.7 seconds can outlast the 0.5 second duration.
    fx->rateOverTime = 0;
    fx->bursts = {{0.f, 14}};
    fx->startSpeed = {2.5f, 4.f};
    fx->startLifetime = {0.4f, 0.7f};
    fx->startSize = {0.25f, 0.4f};
    fx->startColor = {1.f, 0.9f, 0.35f, 1};
    fx->startColor2 = {1.f, 1.f, 1.f, 1};
    fx->coneAngle = 70;
    fx->gravityModifier = 0.6f;
    fx->sprite = engine::Sprites::Star;
    fx->additive = true;
    return go;
  });
  e.RegisterPrefab(kGlowFx, [](engine::Engine& en) {
    engine::GameObject* go = en.CreateGameObject("GlowFx");
    auto* fx = go->AddComponent<engine::ParticleSystem>();
    // A steady stream: 6 a second living about a second each keeps around six in the air.
    fx->rateOverTime = 6;
    fx->startSpeed = {0.4f, 0.8f};
    fx->startLifetime = {0.8f, 1.2f};
    fx->startSize = {0.3f, 0.5f};
    fx->startColor = {1.f, 0.95f, 0.5f, 0.8f};
    fx->coneAngle = 10;
    fx->radius = 0.4f;
    fx->additive = true;
    return go;
  });
}

// --- clips -------------------------------------------------------------------------------------------

void WalkBobClip::Update() {
  engine::Animator* a = _animator.get();
  engine::Transform* body = _body.get();
  if (!a || !body) return;
  const float speed = a->GetFloat("Speed");  // 1 at 8 m/s
  if (speed > 0.02f) {
    // At speed 1 the phase gains 14 radians a second, about four and a half steps, as a step is
    // half a turn.
    _phase += engine::Time::deltaTime() * (6.f + 8.f * speed);
  } else {
    // With the phase at zero both sines below vanish, so a standing body comes to rest level.
    _phase = 0;
  }
  // The pose is a function of the phase, and nothing but the eye reads it (the stack rides the model,
  // not the body): unseen, only the phase moves on.
  if (!engine::RenderScene::Drawing(*gameObject()->engine())) return;
  // The absolute value gives one rise per step, while the signed sine below rolls left and right
  // on alternate steps. Both fade in up to a third of full speed: at 0.1 the bob peaks at 0.036
  // instead of 0.12.
  const float bob = std::abs(std::sin(_phase)) * 0.12f * std::min(1.f, speed * 3.f);
  body->SetLocalPosition({0, bob, 0});
  body->SetLocalEulerAngles({std::min(6.f, speed * 10.f), 0, std::sin(_phase) * 2.f * std::min(1.f, speed * 3.f)});
}

void PressStrokeClip::Update() {
  engine::Animator* a = _animator.get();
  engine::Transform* head = _head.get();
  if (!a || !head) return;
  // The floor keeps the head moving when WorkTime is zero or tiny: a stroke never takes longer
  // than 5 seconds.
  const float rate = std::max(0.2f, a->GetFloat("WorkTime"));  // strokes per second
  engine::Vector3 p = head->localPosition();
  if (a->GetBool("IsWork")) {
    _phase += engine::Time::deltaTime() * rate;
    // The phase counts strokes: 0 gives 0 (up), 0.5 gives 1 (fully down) and 1 gives 0 again,
    // slowing at both ends. The stroke is posed on unseen frames too, since the thump goes by the
    // head's height.
    const float down = 0.5f - 0.5f * std::cos(_phase * kTau);
    p.y = engine::Lerp(_upY, _downY, down);
    _idleTime = 0;
  } else {
    _phase = 0;
    _idleTime += engine::Time::deltaTime();
    // The idle hover stays above where the thump is heard, so only the eye follows it: unseen, the
    // head waits and eases to the hover on the next drawn frame.
    if (!engine::RenderScene::Drawing(*gameObject()->engine())) return;
    const float hover = _upY + _idleMetres * std::sin(_idleTime * _idleHz * kTau + _idlePhase);
    // Moves at 3 units a second at most, so a head stopped in mid-stroke glides up rather than
    // jumping.
    p.y = engine::MoveTowards(p.y, hover, engine::Time::deltaTime() * 3.f);
  }
  head->SetLocalPosition(p);
}

void SlideClip::Update() {
  engine::Animator* a = _animator.get();
  engine::Transform* part = _part.get();
  if (!a || !part) return;
  const engine::Vector3 target = a->GetBool("IsOpen") ? _open : _closed;
  // Starts from wherever the part is, so a change of IsOpen halfway simply turns it round, and it
  // stops at the target without overshooting.
  part->SetLocalPosition(engine::MoveTowards(part->localPosition(), target, _speed * engine::Time::deltaTime()));
}

void BeltClip::Update() {
  engine::Animator* a = _animator.get();
  if (!a) return;
  const float pace = a->enabled() ? 1.f : _idleShare;
  // Whole turns are dropped because they look the same: two unseen seconds at 240 degrees a second
  // owe 480, kept as 120.
  _owedDegrees = std::fmod(_owedDegrees + _degreesPerSecond * pace * engine::Time::deltaTime(), 360.f);
  // Turning every roller stamps its transform; unseen, the turn waits for the next drawn frame.
  if (_owedDegrees == 0 || !engine::RenderScene::Drawing(*gameObject()->engine())) return;
  for (const engine::TransformRef& r : _rollers)
    if (engine::Transform* t = r.get()) t->Rotate({_owedDegrees, 0, 0});
  _owedDegrees = 0;
}

void FlagWave::Update() {
  _time += engine::Time::deltaTime();
  // The wave is a function of time alone, so an unseen flag skips the strips' stamps and catches up
  // whole on the first drawn frame.
  if (!engine::RenderScene::Drawing(*gameObject()->engine())) return;
  for (size_t i = 0; i < _strips.size(); ++i)
    if (engine::Transform* t = _strips[i].get()) {
      // Strips are nested, so each swing adds to those before it and the tip moves most. The index
      // sets the lag, so _strips must run from the pole outwards.
      const float swing = _degrees * std::sin(_time * _hz * kTau - _phaseStep * static_cast<float>(i));
      t->SetLocalEulerAngles({0, swing, 0});
    }
}

FlagWave* AddFlag(engine::Engine& e, engine::Transform* parent, const engine::Vector3& at, float height,
                  const engine::Vector4& colour) {
  engine::GameObject* go = e.CreateGameObject("Flag", parent);
  // Set with SetPosition, not as a local offset like the parts that AddMesh places.
  go->transform().SetPosition(at);
  AddBox(e, &go->transform(), "Pole", {0.1f, height, 0.1f}, {0.78f, 0.76f, 0.72f, 1}, {0, height * 0.5f, 0});
  auto* wave = go->AddComponent<FlagWave>();
  wave->_degrees = YardLife().flagDegrees;
  wave->_hz = YardLife().flagHz;
  constexpr int kStrips = 5;
  constexpr float kStrip = 0.24f, kCloth = 0.7f;
  engine::Transform* link = &go->transform();
  // The first strip hangs from the pole's face, half its 0.1 thickness out, with the cloth's top
  // edge level with the pole's top.
  engine::Vector3 offset{0.05f, height - kCloth * 0.5f, 0};
  for (int i = 0; i < kStrips; ++i) {
    engine::GameObject* strip = e.CreateGameObject("Strip", link);
    strip->transform().SetLocalPosition(offset);
    // Alternate shades, so the wave reads as folds in the cloth.
    const float shade = i % 2 ? 0.82f : 1.f;
    AddBox(e, &strip->transform(), "Cloth", {kStrip, kCloth, 0.03f}, {colour.x * shade, colour.y * shade, colour.z * shade, 1},
           {kStrip * 0.5f, 0, 0});
    wave->_strips.emplace_back(&strip->transform());
    link = &strip->transform();
    // From the second strip on, the hinge is the far edge of the one before, which keeps the cloth
    // joined as it bends.
    offset = {kStrip, 0, 0};
  }
  return wave;
}

}  // namespace content::looks
