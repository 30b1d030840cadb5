#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
std::atomic<uint64_t> g_nextId{1};
}  // namespace

Engine::Engine() : id_(g_nextId.fetch_add(1, std::memory_order_relaxed)) {
  g_current = this;
  for (auto& w : walks_) w.reserve(1024);
  pendingStart_.reserve(256);
  destroyQueue_.reserve(256);
}

Engine::~Engine() {
  // Objects get their disable and destroy callbacks first, as those may still use the systems; then
  // the systems hear that the Engine is going, before any routine is stopped; then routines die.
  for (auto& go : objects_)
    if (go && !go->transform().parent()) Destroy(go.get());
  ProcessDestroyQueue();
  size_t told = 0;
  TellSystemsDestroyed(told);
  routines_.StopAll();
  index_.Clear();
  objects_.clear();
  // A system that joined while routines or objects were being freed must not outlive us unaware.
  TellSystemsDestroyed(told);
  DestroyModules();
  if (g_current == this) g_current = nullptr;
}

namespace detail {
size_t NextModuleIndex() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

void* Engine::AddModule(size_t index, void* (*make)(Engine&), void (*destroy)(void*), System* (*asSystem)(void*),
                        uint8_t hooks) {
  // The constructor may make other modules (and so grow the table): take the slot only after it ran.
  void* module = make(*this);
  if (index >= moduleTable_.size()) moduleTable_.resize(index + 1, nullptr);
  moduleTable_[index] = module;
  System* system = asSystem(module);
  modules_.push_back({index, module, destroy, system});
  if (system) AddSystem(system, hooks);
  return module;
}

void Engine::DestroyModules() {
  // Newest first; a module's destructor may still look up an older one, never a newer one.
  while (!modules_.empty()) {
    ModuleEntry m = modules_.back();
    modules_.pop_back();
    if (m.system) RemoveSystem(m.system);
    m.destroy(m.module);
    moduleTable_[m.index] = nullptr;
  }
}

void Engine::TellSystemsDestroyed(size_t& told) {
  // Index loop: a system may remove itself or another (its entry turns null and is skipped) or add one
  // (appended, and told in turn). Nothing here touches a system after its own call: it may be gone.
  for (; told < systems_.size(); ++told)
    if (System* s = systems_[told]) s->OnEngineDestroyed(*this);
}

Engine& Engine::Current() { return *g_current; }
Engine* Engine::TryCurrent() { return g_current; }

// --- Objects -------------------------------------------------------------------------------------------

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
  auto go = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = go.get();
  raw->scene_ = activeScene_.get();
  raw->objectIndex_ = objects_.size();
  raw->serial_ = ++nextSerial_;
  ++reshapes_;
  objects_.push_back(std::move(go));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
  }
  raw->activeInHierarchy_ = !parent || parent->gameObject()->activeInHierarchy_;
  raw->destroying_ = parent && parent->gameObject()->destroying_;
  if (buildDepth_ > 0) {
    raw->building_ = true;
    buildPending_.push_back(raw->handle());
  }
  return raw;
}

void Engine::OnAttached(Component* c) {
  c->serial_ = ++nextSerial_;
  index_.Add(c, c->owner_->serial_, c->serial_);
  for (int k = 0; k < 3; ++k)
    if (c->callbacks_ & (1 << k)) ++overriding_[k];
  ++switches_;
  GameObject* go = c->owner_;
  if (buildDepth_ > 0) {
    if (!go->building_) {
      // A component added to an existing object inside a build waits for the build like the rest.
      go->building_ = true;
      buildPending_.push_back(go->handle());
    }
    return;
  }
  if (go->activeInHierarchy_ && !go->building_) AwakeAndEnable(c);
}

void Engine::OnEnabledChanged(Component* c) {
  ++switches_;
  Relist(c);
  if (!c->awoken_ || c->destroying_) return;
  if (c->enabled_ && c->owner_->activeInHierarchy_)
    EnableCallbacks(c);
  else if (!c->enabled_)
    DisableCallbacks(c);
}

void Engine::Relist(Component* c) {
  if (!c->callbacks_) return;
  const bool run = c->started_ && c->enabled_ && !c->destroying_ && c->owner_->activeInHierarchy_;
  if (run == c->running_) return;
  c->running_ = run;
  for (int k = 0; k < 3; ++k) {
    if (!(c->callbacks_ & (1 << k))) continue;
    std::vector<Running>& w = walks_[k];
    auto it = std::lower_bound(w.begin(), w.end(), c->serial_,
                               [](const Running& r, uint64_t serial) { return r.serial < serial; });
    const bool kept = it != w.end() && it->serial == c->serial_;
    if (!run) {
      if (kept) it->component = nullptr;
      walkHoles_[k] = true;
    } else if (kept) {
      it->component = c;
    } else {
      const size_t at = static_cast<size_t>(it - w.begin());
      w.insert(it, Running{c->serial_, c});
      if (walking_ == k && at <= walkAt_) ++walkAt_;  // the walk goes on from the same component
    }
  }
}

void Engine::AwakeAndEnable(Component* c) {
  if (c->destroying_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled_ && !c->enableCalled_ && c->owner_->activeInHierarchy_ && !c->destroying_) EnableCallbacks(c);
}

void Engine::EnableCallbacks(Component* c) {
  if (c->enableCalled_) return;
  c->enableCalled_ = true;
  c->OnEnable();
  if (!c->started_) pendingStart_.push_back(c->handle());
}

void Engine::DisableCallbacks(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->OnDisable();
}

void Engine::ActivateSubtree(GameObject* go) {
  go->activeInHierarchy_ = true;
  ++switches_;
  for (size_t i = 0; i < go->components_.size(); ++i) Relist(go->components_[i].get());
  if (!go->building_) {
    // Index loop: Awake may add components.
    for (size_t i = 0; i < go->components_.size(); ++i) {
      AwakeAndEnable(go->components_[i].get());
      if (!go->activeInHierarchy_) return;  // a callback deactivated it again
    }
  }
  for (size_t i = 0; i < go->transform_.children_.size(); ++i) {
    GameObject* child = go->transform_.children_[i]->owner_;
    if (child->activeSelf_ && !child->activeInHierarchy_) ActivateSubtree(child);
  }
}

void Engine::DeactivateSubtree(GameObject* go) {
  go->activeInHierarchy_ = false;
  ++switches_;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    Relist(c);
    DisableCallbacks(c);
    routines_.StopAllOwnedBy(c);
  }
  for (size_t i = 0; i < go->transform_.children_.size(); ++i) {
    GameObject* child = go->transform_.children_[i]->owner_;
    if (child->activeInHierarchy_) DeactivateSubtree(child);
  }
}

void Engine::MarkDestroying(GameObject* go) {
  go->destroying_ = true;
  go->transform_.NoteChanged();
  for (Transform* c : go->transform_.children_) MarkDestroying(c->owner_);
}

void Engine::RefreshDestroying(GameObject* go) {
  Transform* p = go->transform_.parent_;
  bool now = go->destroyQueued_ || (p && p->owner_->destroying_);
  if (now == go->destroying_) return;
  go->destroying_ = now;
  go->transform_.NoteChanged();
  for (Transform* c : go->transform_.children_) RefreshDestroying(c->owner_);
}

void Engine::Destroy(GameObject* go) {
  if (!go || go->destroyQueued_) return;
  // Queued even under a queued ancestor: if it is moved out before the frame ends it still goes, and
  // if not, its handle is already empty when the queue reaches it.
  go->destroyQueued_ = true;
  MarkDestroying(go);
  destroyQueue_.push_back(go->handle());
}

void Engine::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  ++componentsDestroyedAlone_;
  ++switches_;
  Relist(c);
  if (c->owner_) c->owner_->transform_.NoteChanged();  // a watcher of the object may read its components
  destroyQueue_.push_back(c->handle());
}

namespace {
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* c : go->transform().children()) CollectSubtree(c->gameObject(), out);
}
}  // namespace

void Engine::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  GameObject* root = go->transform_.root()->owner_;
  root->dontDestroyOnLoad_ = true;
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  for (GameObject* o : subtree) o->scene_ = nullptr;
}

GameObject* Engine::Find(std::string_view name) const {
  for (auto& go : objects_)
    if (go && go->activeInHierarchy_ && !go->destroying_ && go->name_ == name) return go.get();
  return nullptr;
}

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  ++reshapes_;  // what was built enables only now, after its attach switches were counted
  std::vector<Handle> built;
  built.swap(buildPending_);
  for (Handle h : built)
    if (auto* go = static_cast<GameObject*>(Object::Resolve(h))) go->building_ = false;
  for (Handle h : built) {
    auto* go = static_cast<GameObject*>(Object::Resolve(h));
    if (!go || go->destroying_ || !go->activeInHierarchy_) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) AwakeAndEnable(go->components_[i].get());
  }
}

void Engine::Unlist(Component* c) {
  ++switches_;
  c->destroying_ = true;  // out of the walks for good, whatever its other flags say
  Relist(c);
  for (int k = 0; k < 3; ++k)
    if (c->callbacks_ & (1 << k)) --overriding_[k];
}

void Engine::CompactWalk(int which) {
  if (!walkHoles_[which] || walking_ == which) return;
  std::erase_if(walks_[which], [](const Running& r) { return r.component == nullptr; });
  walkHoles_[which] = false;
}

size_t Engine::runningCount() const {
  size_t n = 0;
  for (const auto& w : walks_)
    for (const Running& r : w) n += r.component ? 1 : 0;
  return n;
}

void Engine::CallDestroy(Component* c) {
  c->destroying_ = true;
  Relist(c);
  if (c->awoken_ && !c->destroyCalled_) {
    c->destroyCalled_ = true;
    c->OnDestroy();
  }
}

void Engine::DestroyComponentNow(Component* c) {
  DisableCallbacks(c);
  CallDestroy(c);
  routines_.StopAllOwnedBy(c);
  Unlist(c);
  GameObject* go = c->owner_;
  index_.Remove(c, go->serial_, c->serial_);
  auto it = std::find_if(go->components_.begin(), go->components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it != go->components_.end()) go->components_.erase(it);
}

void Engine::DestroyNow(GameObject* go) {
  ++reshapes_;
  if (go->activeInHierarchy_) DeactivateSubtree(go);
  std::vector<GameObject*>& subtree = subtreeScratch_;
  subtree.clear();
  CollectSubtree(go, subtree);
  // Index loops: OnDestroy may add components, or children that are then collected below.
  for (size_t k = 0; k < subtree.size(); ++k) {
    GameObject* o = subtree[k];
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      CallDestroy(c);
      routines_.StopAllOwnedBy(c);
    }
  }
  go->transform_.DetachForDestroy();
  // The callbacks may have changed the tree (a child made in OnDestroy): free what hangs below now.
  subtree.clear();
  CollectSubtree(go, subtree);
  // Children first, so that no freed object is ever reachable from a live one.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = *it;
    for (auto& c : o->components_) {
      Unlist(c.get());
      index_.Remove(c.get(), o->serial_, c->serial_);
    }
    o->transform_.children_.clear();
    firstFreed_ = objectsDirty_ ? std::min(firstFreed_, o->objectIndex_) : o->objectIndex_;
    objects_[o->objectIndex_].reset();
    objectsDirty_ = true;
  }
}

void Engine::ProcessDestroyQueue() {
  if (destroyQueue_.empty()) {
    CompactLists();
    return;
  }
  std::vector<Handle> batch;
  while (!destroyQueue_.empty()) {
    batch.clear();
    batch.swap(destroyQueue_);
    for (Handle h : batch) {
      Object* o = Object::Resolve(h);
      if (!o) continue;
      if (auto* go = TypeCast<GameObject>(o))
        DestroyNow(go);
      else if (auto* c = TypeCast<Component>(o))
        DestroyComponentNow(c);
    }
    // Keep the batch's capacity for the queue so steady frames do not allocate.
    batch.clear();
    if (destroyQueue_.empty()) destroyQueue_.swap(batch);
  }
  destroyQueue_.clear();
  CompactLists();
}

void Engine::CompactLists() {
  for (int k = 0; k < 3; ++k) CompactWalk(k);
  if (objectsDirty_) {
    // From the first freed slot on: what a frame frees is mostly recent, and every object rewritten
    // is a cache miss.
    size_t w = firstFreed_;
    for (size_t r = firstFreed_; r < objects_.size(); ++r) {
      if (!objects_[r]) continue;
      objects_[r]->objectIndex_ = w;
      if (w != r) objects_[w] = std::move(objects_[r]);
      ++w;
    }
    objects_.resize(w);
    objectsDirty_ = false;
  }
}

// --- Scenes and prefabs --------------------------------------------------------------------------------

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
  scenes_[buildIndex] = SceneEntry{std::move(name), std::move(build)};
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
  if (!scenes_.count(buildIndex)) {
    Log("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  pendingLoads_.push_back({buildIndex, op});
  return op;
}

void Engine::FinishSceneLoad() {
  if (pendingLoads_.empty()) return;
  std::vector<PendingLoad> loads;
  loads.swap(pendingLoads_);
  for (auto& load : loads) {
    for (auto& go : objects_)
      if (go && !go->transform_.parent_ && !go->dontDestroyOnLoad_) Destroy(go.get());
    ProcessDestroyQueue();
    // Survivors (and objects put under them since) belong to no scene once theirs is unloaded.
    for (auto& go : objects_)
      if (go) go->scene_ = nullptr;
    auto scene = std::make_unique<Scene>();
    scene->buildIndex_ = load.index;
    scene->name_ = scenes_[load.index].name;
    activeScene_ = std::move(scene);
    BeginBuild();
    scenes_[load.index].build(*this);
    EndBuild();
    activeScene_->loaded_ = true;
    load.op->done_ = true;
  }
}

void Engine::RegisterPrefab(std::string path, PrefabBuilder build) { prefabs_[std::move(path)] = std::move(build); }

bool Engine::HasPrefab(std::string_view path) const { return prefabs_.find(path) != prefabs_.end(); }

GameObject* Engine::Instantiate(std::string_view path, Transform* parent) {
  auto it = prefabs_.find(path);
  if (it == prefabs_.end()) {
    Log("No prefab at \"" + std::string(path) + "\"");
    return nullptr;
  }
  BeginBuild();
  GameObject* root = it->second(*this);
  if (root && parent) root->transform().SetParent(parent, false);
  EndBuild();
  return root;
}

GameObject* Engine::Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
  auto it = prefabs_.find(path);
  if (it == prefabs_.end()) {
    Log("No prefab at \"" + std::string(path) + "\"");
    return nullptr;
  }
  BeginBuild();
  GameObject* root = it->second(*this);
  if (root) {
    if (parent) root->transform().SetParent(parent, false);
    root->transform().SetPositionAndRotation(position, rotation);
  }
  EndBuild();
  return root;
}

// --- Frame ---------------------------------------------------------------------------------------------

void Engine::AddSystem(System* s, uint8_t hooks) {
  if (std::find(systems_.begin(), systems_.end(), s) != systems_.end()) return;
  systems_.push_back(s);
  for (int k = 0; k < kHookCount; ++k)
    if (hooks & (1 << k)) hooked_[k].push_back(s);
}

void Engine::RemoveSystem(System* s) {
  // Compacted after the frame; safe while iterating.
  auto it = std::find(systems_.begin(), systems_.end(), s);
  if (it == systems_.end()) return;
  *it = nullptr;
  for (auto& h : hooked_) std::replace(h.begin(), h.end(), s, static_cast<System*>(nullptr));
}

// Index loop: a system may add one (appended, and called in turn) or remove one (its entry turns null).
template <int kHook>
void Engine::RunHook() {
  const std::vector<System*>& h = hooked_[kHook];
  for (size_t i = 0; i < h.size(); ++i) {
    System* s = h[i];
    if (!s) continue;
    if constexpr (kHook == 0)
      s->OnInput();
    else if constexpr (kHook == 1)
      s->OnFixedStep();
    else if constexpr (kHook == 2)
      s->OnAfterUpdate();
    else if constexpr (kHook == 3)
      s->OnAfterLateUpdate();
    else
      s->OnEndOfFrame();
  }
}

void Engine::SetApplicationPaused(bool paused) {
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject* go = objects_[i].get();
    if (!go || !go->activeInHierarchy_) continue;
    for (size_t k = 0; k < go->components_.size(); ++k)
      if (go->components_[k]->awoken_) go->components_[k]->OnApplicationPause(paused);
  }
  for (size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i]) systems_[i]->OnApplicationPause(paused);
}

void Engine::RunPendingStarts() {
  // Index loop: Start may create components that join this same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Handle h = pendingStart_[i];
    auto* c = static_cast<Component*>(Object::Resolve(h));
    if (!c || c->started_) continue;
    if (!c->isActiveAndEnabled() || !c->awoken_) continue;  // re-queued by its next OnEnable
    c->started_ = true;
    Relist(c);
    c->Start();
  }
  pendingStart_.clear();
}

template <int kWhich>
void Engine::Walk() {
  CompactWalk(kWhich);
  const std::vector<Running>& w = walks_[kWhich];
  walking_ = kWhich;
  // Every entry runs now, or is a hole; a component that starts running during the walk is put in at
  // its place, so it runs in this walk when that place is still ahead.
  for (walkAt_ = 0; walkAt_ < w.size(); ++walkAt_) {
    Component* c = w[walkAt_].component;
    if (!c) continue;
    if constexpr (kWhich == 0)
      c->Update();
    else if constexpr (kWhich == 1)
      c->FixedUpdate();
    else
      c->LateUpdate();
  }
  walking_ = -1;
}

void Engine::Tick(float rawDelta) {
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = std::min(std::max(rawDelta, 0.f), t.maximumDeltaTime);
  t.deltaTime = t.unscaledDeltaTime * t.timeScale;
  t.time += t.deltaTime;
  t.unscaledTime += t.unscaledDeltaTime;
  routines_.SetClock(t.frameCount, t.time, t.unscaledTime);

  FinishSceneLoad();
  RunHook<0>();

  while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-7) {
    t.fixedTime += t.fixedDeltaTime;
    RunPendingStarts();  // outside the step: Start reads the frame's time, not the step's
    t.inFixedStep = true;
    Walk<1>();
    RunHook<1>();
    t.inFixedStep = false;
  }

  RunPendingStarts();
  Walk<0>();
  routines_.Step(t.frameCount, t.time, t.unscaledTime);
  RunHook<2>();
  Walk<2>();
  RunHook<3>();

  ProcessDestroyQueue();
  RunHook<4>();
  // A removed system left a null in systems_ and in each point's list alike.
  if (auto gone = std::find(systems_.begin(), systems_.end(), nullptr); gone != systems_.end()) {
    systems_.erase(std::remove(gone, systems_.end(), nullptr), systems_.end());
    for (auto& h : hooked_) std::erase(h, nullptr);
  }
}

// --- Time ----------------------------------------------------------------------------------------------

TimeState& Time::state() { return Engine::Current().time(); }
float Time::deltaTime() {
  const TimeState& s = state();
  return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
float Time::time() {
  const TimeState& s = state();
  return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
double Time::timeAsDouble() { return state().time; }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
double Time::unscaledTimeAsDouble() { return state().unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(state().realtimeSinceStartup); }
float Time::timeScale() { return state().timeScale; }
void Time::SetTimeScale(float scale) { state().timeScale = std::max(0.f, scale); }
int64_t Time::frameCount() { return state().frameCount; }

}  // namespace engine
