/*
 * Shows changes of money as rising labels, swings the worker's limbs in time with the footsteps,
 * and makes a machine burst confetti and spring in scale when it or a level is bought. The Add
 * functions build the objects and hand over their references; each component then reads these in
 * Start, and runs from events and per-frame updates. Purchase effects tween an empty pivot, and
 * the machine's meshes copy its scale while _popping is set.
 */
#include "content/yard_life.h"

#include <algorithm>
#include <cmath>

#include "content/sounds.h"
#include "content/yard_looks.h"
#include "content/yard_settings.h"
#include "engine/audio/audio_source.h"
#include "engine/core/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"
#include "engine/render/sprites.h"
#include "engine/tween/tween.h"
#include "engine/ui/world_label.h"
#include "game/infrastructure/services/all_services.h"
#include "game/machines/machine.h"
#include "game/persistence/money_service.h"
#include "game/persistence/saveable_variable.h"

namespace content {

namespace {
constexpr float kPi = 3.14159265f;
constexpr engine::Vector4 kGain{1.f, 0.86f, 0.2f, 1};
constexpr engine::Vector4 kLoss{1.f, 0.38f, 0.3f, 1};
}  // namespace

// Widened before the sign is flipped, since the lowest int has no positive counterpart. -250 gives
// "-$250", and 0 gives "+$0".
std::string MoneyPopups::Describe(int delta) { return (delta < 0 ? "-$" : "+$") + std::to_string(delta < 0 ? -static_cast<long long>(delta) : delta); }

void MoneyPopups::Start() {
  using Assets::Core::Infrastructure::Services::AllServices;
  using Assets::Core::Infrastructure::Services::MoneyService;
  // Set before the early return below, because Update reads it even when there is no money
  // service.
  _life = &YardLife();
  auto* money = AllServices::Instance().Single<MoneyService>();
  if (!money) return;
  // The baseline is taken before subscribing, so the first announcement is measured against the
  // money already held and not shown as a gain.
  _last = money->CountMoney.Value();
  _watch = money->CountMoney.Subscribe([this](const int& value) {
    const int delta = value - _last;
    _last = value;
    if (delta == 0) return;
    // A change of sign shows what was gathered first, so a pick-up and a payment never cancel out.
    if (_pending != 0 && (_pending > 0) != (delta > 0)) Emit();
    _pending += delta;
    if (_gathering < 0) _gathering = 0;
  });
}

// The label gets no parent, so it stays where the worker stood. Clearing _pending and setting
// _gathering to -1 stops the clock until the next change, which starts it at 0. Later changes
// don't restart it, so a steady stream of coins still shows a label at each interval.
void MoneyPopups::Emit() {
  const YardLifeSettings& s = *_life;
  engine::GameObject* go = gameObject()->engine()->CreateGameObject("MoneyPopup");
  go->transform().SetPosition(transform().position() + engine::Vector3{0, s.moneyPopupHeight, 0});
  auto* label = go->AddComponent<engine::WorldLabel>();
  label->text = Describe(_pending);
  label->color = _pending > 0 ? kGain : kLoss;
  label->size = s.moneyPopupSize;
  label->bold = true;
  _popups.push_back({engine::Ref<engine::WorldLabel>(label), 0.f});
  ++_shown;
  _pending = 0;
  _gathering = -1;
}

void MoneyPopups::Update() {
  const YardLifeSettings& s = *_life;
  const float dt = engine::Time::deltaTime();
  if (_gathering >= 0) _gathering += dt;
  if (_pending != 0 && _gathering >= s.moneyPopupGather) Emit();
  for (Popup& p : _popups) {
    engine::WorldLabel* label = p.label.get();
    if (!label) continue;
    p.age += dt;
    const float k = std::min(1.f, p.age / s.moneyPopupSeconds);
    // Rises fast and then slows: at half its life the label has made 0.75 of the climb. It stays
    // opaque until k = 0.6, then fades, being at half alpha at 0.8.
    label->offset = {0, s.moneyPopupRise * (1.f - (1.f - k) * (1.f - k)), 0};
    label->color.w = k < 0.6f ? 1.f : 1.f - (k - 0.6f) / 0.4f;
    if (k >= 1.f) gameObject()->engine()->Destroy(label->gameObject());
  }
  // Removal waits until the loop is done, as erasing inside it would upset the iteration. It also
  // drops labels that something else destroyed.
  std::erase_if(_popups, [](const Popup& p) { return !p.label || p.label->gameObject()->isDestroying(); });
}

// Rest poses are stored here because Update writes absolute offsets from them, so the swing can't
// drift. Limbs not found are skipped, and without a body the footsteps still play.
void WalkCycle::Start() {
  _life = &YardLife();
  engine::Transform* body = _body.get();
  if (!body) return;
  struct Named {
    const char* name;
    float sign;
    bool arm;
  };
  // Left foot and right hand go forward together, as people walk.
  for (const Named& n : {Named{"ShoeL", 1, false}, Named{"ShoeR", -1, false}, Named{"HandL", -1, true}, Named{"HandR", 1, true},
                         Named{"SleeveL", -1, true}, Named{"SleeveR", 1, true}})
    if (engine::Transform* t = body->Find(n.name)) _limbs.push_back({engine::TransformRef(t), t->localPosition(), n.sign, n.arm});
  if (engine::Transform* t = body->Find("Torso")) {
    _torso = t;
    _torsoScale = t->localScale();
  }
}

void WalkCycle::Update() {
  const YardLifeSettings& s = *_life;
  const looks::WalkBobClip* walk = _walk.get();
  const engine::Animator* a = _animator.get();
  if (!walk || !a) return;
  const float phase = walk->Phase();
  // Limbs and breath are for the eye alone; the footsteps are heard whether or not anyone looks.
  const bool drawing = engine::RenderScene::Drawing(*gameObject()->engine());
  if (drawing) {
    // The swing reaches full reach at a Speed of one third; 0.2 gives 0.6 of it.
    const float speed = std::min(1.f, a->GetFloat("Speed") * 3.f);
    const float swing = std::sin(phase) * speed;
    for (const Limb& l : _limbs)
      if (engine::Transform* t = l.t.get())
        t->SetLocalPosition(l.rest + engine::Vector3{0, 0, l.sign * swing * (l.arm ? s.armSwingMetres : s.strideMetres)});
  }
  // A foot comes down every half turn of the walk.
  if (phase > 0 && std::floor(phase / kPi) > std::floor(_lastPhase / kPi)) {
    // Going from phase 3.0 to 3.3 passes pi, so the floor rises from 0 to 1 and one step sounds. A
    // phase that falls back gives none.
    ++_steps;
    if (engine::AudioSource* step = _footstep.get()) {
      step->SetVolume(s.footstepVolume);
      step->SetPitch(_steps % 2 ? 1.f : 0.9f);
      step->Play();
    }
  }
  _lastPhase = phase;
  // Standing still, the worker breathes.
  _breath = phase > 0 ? 0.f : _breath + engine::Time::deltaTime();
  if (engine::Transform* torso = drawing ? _torso.get() : nullptr) {
    // Walking gives a rise of 0, which puts the torso back to its rest scale. The sides swell half
    // as much as the height.
    const float rise = phase > 0 ? 0.f : s.breathScale * std::sin(_breath * s.breathHz * 2.f * kPi);
    torso->SetLocalScale({_torsoScale.x * (1 + rise * 0.5f), _torsoScale.y * (1 + rise), _torsoScale.z * (1 + rise * 0.5f)});
  }
}

// The look follows the pivot only while a pop or bump plays; between them the component is switched off,
// so the frame walks past it (its connections and routines go on regardless).
void PurchaseConfetti::SetPopping(bool popping) {
  _popping = popping;
  SetEnabled(popping);
}

void PurchaseConfetti::Start() {
  auto* machine = _machine.get();
  SetPopping(false);
  if (!machine) return;
  _since = gameObject()->engine()->time().unscaledTime;
  for (const auto& ref : _levels)
    if (IdleByTovrin::GameLogic::SaveableVariable* v = ref.get()) {
      // Null references are skipped, so the index follows _lastLevels and not _levels. The
      // callback keeps the index instead of a pointer, as the vector may move its elements while
      // it grows.
      const size_t i = _lastLevels.size();
      _lastLevels.push_back(v->Value());
      // Every write is announced, also of the same value; only a raise is a purchase.
      _raised.push_back(v->ValueChangedEvent.Connect([this, i](int value) {
        const bool rose = value > _lastLevels[i];
        // Stored even when the rise is no purchase, so levels written during loading become the
        // baseline for later ones.
        _lastLevels[i] = value;
        if (rose && IsPurchase()) Bump();
      }));
    }
  _created = machine->CreateMachineEvent.Connect([this](IdleByTovrin::GameLogic::Machine*) {
    if (!IsPurchase()) return;
    if (auto* fx = _confetti.get()) {
      fx->Emit(YardLife().confettiCount);
      ++_bursts;
    }
    if (_pivot) StartRoutine(Pop());
  });
}

void PurchaseConfetti::AddLook(engine::Transform* piece) {
  _look.push_back({engine::TransformRef(piece), piece->localPosition(), piece->localScale(), {0, 0, 0}});
}

// The stored machines are created again, and the stored levels written, while the yard loads: that is
// no purchase.
bool PurchaseConfetti::IsPurchase() const {
  return gameObject()->engine()->time().unscaledTime - _since >= YardLife().confettiAfterLoad;
}

// The machine may have moved since it was built, so the pivot is read again at each effect.
void PurchaseConfetti::TakeSites(const engine::Transform& pivot) {
  // Piece positions are local to their parent, so the pivot is brought into that same space before
  // Follow combines them.
  for (Piece& p : _look)
    if (engine::Transform* t = p.t.get())
      p.site = t->parent() ? t->parent()->InverseTransformPoint(pivot.position()) : pivot.position();
}

void PurchaseConfetti::Settle() {
  SetPopping(false);
  Follow(1.f);
}

void PurchaseConfetti::Bump() {
  engine::Transform* pivot = _pivot.get();
  // A pop under way already shows the purchase; a machine not yet standing has nothing to bump.
  if (!pivot || _popping || !pivot->gameObject()->activeInHierarchy()) return;
  const YardLifeSettings& s = YardLife();
  TakeSites(*pivot);
  SetPopping(true);
  ++_bumps;
  // 35% of the time goes up and 65% back, so 0.2 seconds would split into 0.07 and 0.13. The
  // callback holds a Ref, since the component may be gone by then.
  engine::Sequence::Create()
      .Append(engine::Tween::Scale(_pivot, engine::Vector3{1, 1, 1} * s.bumpScale, s.bumpSeconds * 0.35f, engine::Ease::OutQuad))
      .Append(engine::Tween::Scale(_pivot, {1, 1, 1}, s.bumpSeconds * 0.65f, engine::Ease::OutBack))
      .OnComplete([self = engine::Ref<PurchaseConfetti>(this)] {
        if (self) self->Settle();
      });
}

// The pieces are shrunk before the wait, so the body never appears at full size first. _popping
// stays set through the wait, which keeps Bump from starting a second tween on the same pivot.
engine::Routine PurchaseConfetti::Pop() {
  engine::Transform* pivot = _pivot.get();
  if (!pivot) co_return;
  const YardLifeSettings& s = YardLife();
  TakeSites(*pivot);
  pivot->SetLocalScale(engine::Vector3{1, 1, 1} * s.popFrom);
  SetPopping(true);
  Follow(s.popFrom);
  ++_pops;
  // The body shows after the machine's form delay; the pop plays from then, all of it in sight.
  co_await engine::WaitUntil([pivot = _pivot] { return !pivot || pivot->gameObject()->activeInHierarchy(); });
  // The pivot may have been destroyed during the wait.
  if (!_pivot) co_return;
  engine::Tween::Scale(_pivot, {1, 1, 1}, s.popSeconds, engine::Ease::OutBack).OnComplete([self = engine::Ref<PurchaseConfetti>(this)] {
    if (self) self->Settle();
  });
}

void PurchaseConfetti::LateUpdate() {
  if (!_popping) return;
  if (const engine::Transform* pivot = _pivot.get()) Follow(pivot->localScale().x);
}

// Scales each piece about the site from its stored rest pose, so errors don't add up over frames.
// A piece resting 2 above the site is 1 above it at scale 0.5, and half as large.
void PurchaseConfetti::Follow(float scale) {
  for (const Piece& p : _look)
    if (engine::Transform* t = p.t.get()) {
      // At 1 the rest pose itself, not a sum that rounds near it.
      t->SetLocalPosition(scale == 1.f ? p.position : p.site + (p.position - p.site) * scale);
      t->SetLocalScale(scale == 1.f ? p.scale : p.scale * scale);
    }
}

void AddPurchaseEffects(engine::Engine& e, IdleByTovrin::GameLogic::Machine* machine, engine::Transform* body,
                        const engine::Vector3& at, std::initializer_list<IdleByTovrin::GameLogic::SaveableVariable*> levels) {
  engine::GameObject* go = e.CreateGameObject("PurchaseConfetti", &machine->transform());
  go->transform().SetPosition(at + engine::Vector3{0, 1.5f, 0});
  auto* fx = go->AddComponent<engine::ParticleSystem>();
  // With no loop, no play on enable and a rate of 0, particles come only from the Emit call in
  // PurchaseConfetti.
  fx->loop = false;
  fx->playOnEnable = false;
  fx->rateOverTime = 0;
  fx->maxParticles = std::max(1, YardLife().confettiCount);
  fx->startSpeed = {4.f, 7.f};
  fx->startLifetime = {1.f, 1.6f};
  fx->startSize = {0.25f, 0.4f};
  fx->startColor = kGain;
  fx->startColor2 = {0.3f, 0.8f, 1.f, 1};
  fx->coneAngle = 35;
  fx->gravityModifier = 0.6f;
  fx->drag = 0.8f;
  fx->sprite = engine::Sprites::Star;
  auto* confetti = go->AddComponent<PurchaseConfetti>();
  confetti->_machine = machine;
  confetti->_confetti = fx;

  // Being a child of the body, the pivot becomes active in the hierarchy only when the body does,
  // which is what Pop waits for.
  engine::GameObject* pivot = e.CreateGameObject("Pop", body);
  pivot->transform().SetPosition(at);
  confetti->_pivot = &pivot->transform();
  std::vector<engine::MeshRenderer*> meshes;
  body->gameObject()->GetComponentsInChildren(meshes, true);
  // Only meshes without children are taken: a parent's scale would pass to its children, which
  // would then be scaled twice. The current pose is recorded as the rest pose, so the body must be
  // fully built by now.
  for (engine::MeshRenderer* m : meshes)
    if (m->transform().childCount() == 0) confetti->AddLook(&m->transform());
  std::vector<IdleByTovrin::GameLogic::SaveableVariable*> own;
  machine->gameObject()->GetComponentsInChildren(own, true);
  for (auto* v : own) confetti->_levels.emplace_back(v);
  for (auto* v : levels)
    if (v) confetti->_levels.emplace_back(v);
}

namespace {
class PlayOnStart : public engine::Component {
 public:
  void Start() override {
    if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
  }
};
}  // namespace

// A model without an Animator gets neither swing nor footsteps, as WalkCycle's Update returns
// early. MoneyPopups sits under the worker, so new labels start at the worker's current place.
void AddWorkerLife(engine::Engine& e, engine::GameObject* worker, engine::GameObject* model, looks::WalkBobClip* walk,
                   engine::Transform* body) {
  auto* cycle = model->AddComponent<WalkCycle>();
  cycle->_walk = walk;
  cycle->_animator = model->GetComponent<engine::Animator>();
  cycle->_body = body;
  auto* step = model->AddComponent<engine::AudioSource>();
  step->SetClip(Sounds::Get(Sounds::kFootstep));
  cycle->_footstep = step;
  e.CreateGameObject("MoneyPopups", &worker->transform())->AddComponent<MoneyPopups>();
}

void AddYardAmbience(engine::Engine& e, engine::GameObject* owner) {
  engine::GameObject* go = e.CreateGameObject("YardAmbience", &owner->transform());
  auto* source = go->AddComponent<engine::AudioSource>();
  source->SetClip(Sounds::Get(Sounds::kYardAmbience));
  source->SetLoop(true);
  source->SetVolume(YardLife().ambienceVolume);
  // Playback begins in Start, after the clip, loop and volume have been set.
  go->AddComponent<PlayOnStart>();
}

}  // namespace content
