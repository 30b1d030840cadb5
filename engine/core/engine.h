#pragma once
// The Engine owns the objects of the running game and drives the one frame loop:
//   scene load completion -> input systems -> fixed steps (Start, FixedUpdate, physics/triggers) ->
//   Start, Update -> routine steps and per-frame streams -> LateUpdate and late streams ->
//   deferred destruction (OnDisable, OnDestroy, then memory) -> end-of-frame systems -> (render, by app)
// and ends, in its destructor: every object's OnDisable and OnDestroy -> each system's OnEngineDestroyed
//   -> routines stopped -> objects' memory freed -> modules destroyed, newest first.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component_index.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

// Engine-side modules that join the frame at fixed points (physics, UI events, reactive streams, ...).
class System {
 public:
  virtual ~System() = default;
  virtual void OnInput() {}            // after the platform fed this frame's input
  virtual void OnFixedStep() {}        // after FixedUpdate, once per fixed step
  virtual void OnAfterUpdate() {}      // after the routine step: per-frame streams
  virtual void OnAfterLateUpdate() {}  // per-late-frame streams
  virtual void OnEndOfFrame() {}       // after deferred destruction
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Once, as an Engine it is registered with is destroyed: after the remaining objects got their
  // OnDisable/OnDestroy (which may still use the system), before the Engine's routines are stopped. The
  // system may remove itself, or another, from the Engine here, and may delete itself.
  virtual void OnEngineDestroyed(Engine& /*engine*/) {}
};

namespace detail {
size_t NextModuleIndex();
// One small number per module type, handed out on first use: the slot of that module in every
// Engine's table.
template <class T>
inline const size_t kModuleIndex = NextModuleIndex();
}  // namespace detail

class Scene {
 public:
  int buildIndex() const { return buildIndex_; }
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }

 private:
  friend class Engine;
  int buildIndex_ = -1;
  std::string name_;
  bool loaded_ = false;
};

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.f : 0.f; }

 private:
  friend class Engine;
  bool done_ = false;
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Engine&)>;
  // Builds a prefab's object tree and returns its root; runs inside a build scope.
  using PrefabBuilder = std::function<GameObject*(Engine&)>;

  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();
  // Unique in the process and never reused, unlike the address: a new Engine built where an old one
  // was has a new id.
  uint64_t id() const { return id_; }

  // --- Modules ---
  // The Engine's own instance of a module's state (a physics world, a nav mesh, ...): made with T(Engine&)
  // on first use and joined to the frame when T is a System; destroyed in ~Engine after every object's
  // memory, newest first, so a module made by another's constructor outlives it. Found in one step.
  template <class T>
  T& Module() {
    const size_t index = detail::kModuleIndex<T>;
    if (index < moduleTable_.size() && moduleTable_[index]) return *static_cast<T*>(moduleTable_[index]);
    return *static_cast<T*>(AddModule(index, &MakeModule<T>, &DeleteModule<T>, &AsSystem<T>, ModuleHooks<T>()));
  }
  // The module if this Engine has made it, else nullptr; never makes one.
  template <class T>
  T* FindModule() const {
    const size_t index = detail::kModuleIndex<T>;
    return index < moduleTable_.size() ? static_cast<T*>(moduleTable_[index]) : nullptr;
  }

  // --- Objects ---
  // Created in the active scene; awake and enabled at once unless inside a build scope or under an
  // inactive parent.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame; children go with their parent.
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Find(std::string_view name) const;  // first active object with that name
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // By type, through the Engine's component index: in object creation order, each object's
  // components in order; components disabled on their own are found, ones queued for destruction not.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    index_.Visit<T>([&](const ComponentIndex::Entry& e) {
      if (!Searchable(e.component, includeInactive)) return true;
      found = TypeCast<T>(e.component);
      return false;
    });
    return found;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    index_.Visit<T>([&](const ComponentIndex::Entry& e) {
      if (Searchable(e.component, includeInactive)) out.push_back(TypeCast<T>(e.component));
      return true;
    });
  }
  // Components attached and not yet freed, of every object.
  size_t componentCount() const { return index_.size(); }
  // Components queued for destruction on their own (not with their object), so far: lets a watcher
  // of single components skip the frames in which none went.
  uint64_t componentsDestroyedAlone() const { return componentsDestroyedAlone_; }

  // Objects and components made between Begin and End get Awake/OnEnable only at the outermost End,
  // after the builder has set their fields, as when a saved scene or prefab is loaded.
  void BeginBuild();
  void EndBuild();
  bool building() const { return buildDepth_ > 0; }

  // --- Scenes ---
  void RegisterScene(int buildIndex, std::string name, SceneBuilder build);
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  // Completes at the start of a later frame; nullptr (and a log line) for an index not in the build.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  const Scene* activeScene() const { return activeScene_.get(); }

  // --- Prefabs ---
  void RegisterPrefab(std::string path, PrefabBuilder build);
  bool HasPrefab(std::string_view path) const;
  // nullptr (and a log line) when nothing is registered under the path.
  GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
  GameObject* Instantiate(std::string_view path, const Vector3& position, const Quaternion& rotation,
                          Transform* parent = nullptr);

  // --- Frame ---
  void Tick(float deltaTime);
  TimeState& time() { return time_; }
  RoutineScheduler& routines() { return routines_; }
  // Joins every frame point. A system of a final class joins only the points its class overrides, so
  // the frame never calls the empty defaults (the class is the whole object, so nothing else can).
  void AddSystem(System* s) { AddSystem(s, kAllHooks); }
  template <class T>
    requires(std::is_base_of_v<System, T> && !std::is_same_v<T, System>)
  void AddSystem(T* s) {
    AddSystem(static_cast<System*>(s), std::is_final_v<T> ? HooksOf<T>() : kAllHooks);
  }
  void RemoveSystem(System* s);
  void SetApplicationPaused(bool paused);

  // Components attached and not yet freed that override Update; exposed for benchmarks.
  size_t updateCount() const { return overriding_[0]; }
  // Components walked per frame: started, enabled, on an active object, not queued for destruction,
  // counted once per callback they override (Update, FixedUpdate, LateUpdate).
  size_t runningCount() const;
  // Bumped whenever a component's isActiveAndEnabled() may have changed: enabled or disabled, its
  // object activated or deactivated, attached, queued for destruction or freed. A watcher of a few
  // components' switches skips the frames in which it did not move.
  uint64_t switches() const { return switches_; }
  // Bumped on every switch and whenever the tree itself may have changed shape: an object created,
  // reparented, moved among its siblings or freed. While it stays the same, which objects hang where
  // and with which components does too, so a cache of that (the UI's hit-test list) can be kept.
  uint64_t structure() const { return switches_ + reshapes_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void OnAttached(Component* c);
  void OnEnabledChanged(Component* c);
  // Brings c's place in the walks in line with whether it runs now; called on every change of a flag
  // that decides it.
  void Relist(Component* c);
  void AwakeAndEnable(Component* c);
  void EnableCallbacks(Component* c);
  void DisableCallbacks(Component* c);
  void ActivateSubtree(GameObject* go);
  void DeactivateSubtree(GameObject* go);
  void RunPendingStarts();
  template <int kWhich>
  void Walk();
  void ProcessDestroyQueue();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void Unlist(Component* c);
  void CompactWalk(int which);
  void CompactLists();
  void FinishSceneLoad();
  void MarkDestroying(GameObject* go);
  void RefreshDestroying(GameObject* go);
  void CallDestroy(Component* c);
  void TellSystemsDestroyed(size_t& told);
  static bool Searchable(const Component* c, bool includeInactive) {
    const GameObject* go = c->gameObject();
    return !c->destroying_ && !go->isDestroying() && (includeInactive || go->activeInHierarchy());
  }

  // The frame points of System, one bit each, in frame order.
  enum : uint8_t { kInputHook = 1, kFixedStepHook = 2, kAfterUpdateHook = 4, kAfterLateUpdateHook = 8, kEndOfFrameHook = 16 };
  static constexpr uint8_t kAllHooks = 31;
  static constexpr int kHookCount = 5;
  template <class T>
  static constexpr uint8_t HooksOf() {
    uint8_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnInput), void (System::*)()>) h |= kInputHook;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), void (System::*)()>) h |= kFixedStepHook;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterUpdate), void (System::*)()>) h |= kAfterUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterLateUpdate), void (System::*)()>) h |= kAfterLateUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::OnEndOfFrame), void (System::*)()>) h |= kEndOfFrameHook;
    return h;
  }
  void AddSystem(System* s, uint8_t hooks);
  template <int kHook>
  void RunHook();

  template <class T>
  static void* MakeModule(Engine& engine) {
    return new T(engine);
  }
  template <class T>
  static void DeleteModule(void* module) {
    delete static_cast<T*>(module);
  }
  template <class T>
  static System* AsSystem(void* module) {
    if constexpr (std::is_base_of_v<System, T>)
      return static_cast<T*>(module);
    else
      return nullptr;
  }
  // A module is made as exactly T, so T's overrides are the object's.
  template <class T>
  static constexpr uint8_t ModuleHooks() {
    if constexpr (std::is_base_of_v<System, T>)
      return HooksOf<T>();
    else
      return 0;
  }
  void* AddModule(size_t index, void* (*make)(Engine&), void (*destroy)(void*), System* (*asSystem)(void*),
                  uint8_t hooks);
  void DestroyModules();

  struct ModuleEntry {
    size_t index;
    void* module;
    void (*destroy)(void*);
    System* system;  // the module as a System, or null
  };

  struct SceneEntry {
    std::string name;
    SceneBuilder build;
  };
  struct PendingLoad {
    int index;
    std::shared_ptr<AsyncOperation> op;
  };

  uint64_t id_;
  TimeState time_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  // The components each walk (update, fixed, late) calls, in attach order. A component that stops
  // running leaves an entry with no component, compacted outside the walks; one that starts running
  // again goes back to its place, found by its attach number.
  struct Running {
    uint64_t serial;
    Component* component;
  };
  std::vector<Running> walks_[3];
  bool walkHoles_[3] = {false, false, false};
  int walking_ = -1;     // the walk under way, if any
  size_t walkAt_ = 0;    // its position: an entry put in before it moves it on by one
  size_t overriding_[3] = {0, 0, 0};
  uint64_t switches_ = 0;
  uint64_t reshapes_ = 0;
  std::vector<Handle> pendingStart_;
  std::vector<Handle> buildPending_;  // objects created inside the current build scope
  int buildDepth_ = 0;
  std::vector<Handle> destroyQueue_;   // objects and components, destroyed at the end of the frame
  std::vector<GameObject*> subtreeScratch_;  // reused by DestroyNow, which never runs nested
  bool objectsDirty_ = false;
  size_t firstFreed_ = 0;  // while objectsDirty_: the lowest slot of objects_ emptied; the ones below keep their place
  std::vector<System*> systems_;  // null where removed during a frame; compacted at its end
  std::vector<System*> hooked_[kHookCount];  // of systems_, the ones each frame point calls, in the same order
  std::map<int, SceneEntry> scenes_;
  std::unique_ptr<Scene> activeScene_;
  std::vector<PendingLoad> pendingLoads_;
  std::map<std::string, PrefabBuilder, std::less<>> prefabs_;
  std::vector<void*> moduleTable_;     // by module index; null where this Engine has none
  std::vector<ModuleEntry> modules_;  // in creation order
  ComponentIndex index_;
  uint64_t nextSerial_ = 0;  // objects' creation and components' attach numbers, one counter
  uint64_t componentsDestroyedAlone_ = 0;
};

}  // namespace engine
