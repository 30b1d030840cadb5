#pragma once
// The simulated world of one Engine, stepped in the Engine's fixed step after FixedUpdate:
//   bodies (forces, gravity) -> colliders follow their transforms -> contacts solved, transforms written
//   -> trigger pairs found -> trigger exits, trigger enters, collision enters delivered.
//
// Lifetime: the world is a module of its Engine (PhysicsSystem::Of(engine) is engine.Module<PhysicsSystem>()),
// made on first use; colliders and bodies call it when enabled, so nobody installs anything. It lets go
// of its colliders in OnEngineDestroyed (after every one left it in OnDisable) and is freed with the
// Engine, so an Engine made later, even at the same address, gets a new world.
//
// Events: a pair reports while at least one collider is a trigger, their layers meet, they are on
// different objects and bodies, and the shapes overlap. Each side's object gets OnTriggerEnter(other)
// once, and later OnTriggerExit(other) once — at the fixed step that finds them apart or their layers
// no longer meeting, or at once when either collider is disabled, deactivated or destroyed (from its
// OnDisable, before any memory is freed; an object queued for destruction leaves at the next fixed step
// of that frame, if any, already). A side only ever gets an exit after its enter. Within a step: exits,
// then enters, then collision enters, each in creation order of the colliders; in a pair, the object of
// the older collider hears first. Every component of the object hears, enabled or not.
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/moved_transforms.h"
#include "engine/physics/collider.h"
#include "engine/physics/hash_grid.h"
#include "engine/physics/settings.h"

namespace engine {

class Rigidbody;

class PhysicsSystem final : public System {
 public:
  // Counts of the last step, for tests and benchmarks.
  struct Stats {
    uint32_t candidatePairs = 0;     // pairs sharing a grid cell that passed the cheap filters
    uint32_t narrowPhaseChecks = 0;  // exact shape tests run
    uint32_t triggerPairs = 0;       // overlapping trigger pairs after the step
    uint32_t contacts = 0;           // solid contacts solved (ground included)
    uint32_t awakeBodies = 0;        // bodies simulated
    uint32_t syncedColliders = 0;    // colliders refreshed from their transforms (moved, changed or on a body)
  };

  static PhysicsSystem& Of(Engine& engine);

  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  void OnFixedStep() override;
  void OnEngineDestroyed(Engine& engine) override;
  // One step of dt seconds; OnFixedStep calls it with the Engine's fixed delta time.
  void Step(float dt);

  // Brings every collider up to date with its transform (the queries do this themselves). Only those
  // whose transform moved, that changed or that ride an awake body are looked at.
  void SyncTransforms();
  bool OverlapSphere(const Vector3& center, float radius, uint32_t layerMask, std::vector<Collider*>& out,
                     bool includeTriggers);
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
               RaycastHit& hit, bool includeTriggers);

  const Stats& stats() const { return stats_; }
  size_t colliderCount() const { return liveColliders_; }
  size_t bodyCount() const { return bodies_.size() - bodyHoles_; }
  // Whether the two colliders are a reported trigger pair now (their enter was delivered).
  bool AreTouching(const Collider* a, const Collider* b) const;

 private:
  friend class Collider;
  friend class Rigidbody;

  static constexpr uint32_t kNoPair = UINT32_MAX;

  // What the per-step check of every collider reads comes first, within one cache line.
  struct Slot {
    Collider* collider = nullptr;        // null while the slot is free
    const GameObject* object = nullptr;  // the collider's, kept here so pair filters stay in this array
    Rigidbody* body = nullptr;           // simulated body it moves with; null for a static collider
    const Transform* parent = nullptr;   // noticed to re-find the body after re-parenting
    uint64_t version = UINT64_MAX;       // transform version the cached shape was made from
    uint32_t shapeRevision = UINT32_MAX;
    uint32_t serial = 0;  // creation order; never reused, so keys never alias
    int layer = 0;
    uint32_t stamp = 0;          // query de-duplication
    bool participating = false;  // active, enabled, not queued for destruction
    bool queued = false;         // in toSync_
    bool trigger = false;
    bool inGrid = false;
    bool oversized = false;           // covers too many cells; kept in oversized_ and tested against all
    bool grown = false;               // fat is larger than aabb
    bool inTriggerGrid = false;       // which grid holds it (it moves when isTrigger changes)
    bool listedBody = false;          // whether its cell items say it rides a body
    bool staleItems = false;          // moved or changed within its cells; its items are behind until searched
    uint32_t pairs = kNoPair;         // first of its trigger pairs in pairs_, linked through Pair::next
    uint32_t pairCount = 0;           // length of that list
    uint32_t touchCount = 0;          // entries of touching_ likewise
    physics_detail::CellRange range;  // cells of fat
    Aabb aabb;                        // tight bounds of shape
    Aabb fat;                         // aabb grown by the body's motion this step; what the grid holds
    physics_detail::WorldShape shape;
  };
  // A reported trigger pair, in the lists of both its slots: a slot's pairs are found, changed and
  // ended in steps of its own pairs, whatever the number of pairs in the world.
  struct Pair {
    uint64_t key = 0;  // older serial << 32 | newer serial; 0 while the entry is free
    uint32_t a = 0, b = 0;                       // slots, a the older
    uint32_t next[2] = {kNoPair, kNoPair};       // next pair of a ([0]) and of b ([1])
    uint32_t prev[2] = {kNoPair, kNoPair};
    uint32_t seen = 0;  // the search that last found the shapes overlapping
    uint8_t heard = 0;  // bit 0: a's object got the enter; bit 1: b's object did
    int Side(uint32_t slot) const { return slot == a ? 0 : 1; }
  };
  struct Found {
    uint64_t key;
    uint32_t a, b;
  };
  struct ExitEvent {
    uint64_t key;
    Collider* a;
    Collider* b;
    uint8_t heard;
  };
  struct EnterEvent {
    uint64_t key;
    uint32_t pair;  // entry in pairs_; still this pair while its key matches
  };
  struct Masses {
    float a, b, effective;  // inverse masses of the two sides and the pair's effective mass
  };
  struct Contact {
    uint64_t key;
    uint32_t a, b;     // slots; a == UINT32_MAX for the ground
    Rigidbody* bodyA;  // null when static or asleep
    Rigidbody* bodyB;
    Vector3 normal;  // from a towards b
    float separation;
    float invMassA, invMassB, effectiveMass;
    float targetSpeed;  // normal relative speed the solver drives towards
    float normalImpulse;
    Vector3 tangentImpulse;
    float friction;
    uint32_t levelA, levelB;  // support levels (0 = static); the solver works bottom-up
    Vector3* velocityA;       // the body's velocity, or still_ for anything that does not move
    Vector3* velocityB;
    Masses shock;  // with the lower body held fixed
  };
  Vector3 still_{0, 0, 0};  // never written: a dynamic body is the only thing the solver changes

  // Called by Collider and Rigidbody.
  void AddCollider(Collider* c);
  // Leaves the world; delivers the exits of its pairs unless the world is being torn down.
  void RemoveCollider(Collider* c, bool deliverExits);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void WakeBody(Rigidbody* b);

  static uint64_t Key(uint32_t serialA, uint32_t serialB);
  void ResolveBody(uint32_t slot);
  void ResolveBodiesUnder(GameObject* go);
  void SyncSlot(uint32_t slot, bool force, float dt);
  void SyncAll(float dt);
  void QueueSync(uint32_t slot);
  void WakeTouching(uint32_t slot);
  // Puts the slot in the cells of its fat bounds. `changed`: what its items carry changed; where it stays
  // in the same cells they are rewritten by the next trigger-pair search, which looks at it anyway (the
  // slot is dirty until then, and the search reads a dirty slot's own state instead of its items).
  void GridPlace(uint32_t slot, bool changed);
  void GridRemove(uint32_t slot);
  physics_detail::CellItem ItemOf(uint32_t slot) const;
  void RefreshItems(uint32_t slot);
  void MarkDirty(uint32_t slot);
  bool IsDirty(uint32_t slot) const { return (dirtyBits_[slot >> 6] >> (slot & 63)) & 1u; }
  void PairAround(uint32_t slot, const physics_detail::Settings& set);
  void ApplySettings();
  void PrepareBodies(float dt);
  void GatherContacts(Rigidbody* b, float dt);
  void TryContact(uint32_t sa, Rigidbody* b, uint32_t sb, float dt);
  void Simulate(float dt);
  static Masses MassesOf(float invA, float invB, uint32_t levelA, uint32_t levelB, bool shock);
  void ComputeLevels();
  void SolveContacts(float dt);
  void CorrectPositions();
  void UpdateSleep();
  void FindTriggerPairs();
  void TestTriggerPair(uint32_t a, uint32_t b, const physics_detail::Settings& set);
  void TestTriggerItem(uint32_t a, const Slot& A, uint16_t tagA, const physics_detail::CellItem& b,
                       const physics_detail::Settings& set);
  void MergeTriggerPairs();
  void MergeTouching(float dt);
  void Dispatch();
  void DeliverEnter(GameObject* to, Collider* other);
  void DeliverExit(GameObject* to, Collider* other);
  // The pair of two slots, or kNoPair; walks the shorter of their lists.
  uint32_t FindPair(uint32_t slotA, uint32_t slotB, uint64_t key) const;
  uint32_t LinkPair(uint64_t key, uint32_t a, uint32_t b);
  void UnlinkPair(uint32_t pair);
  // Ends every pair of a slot, writing the exits due onto out.
  void EndPairsOf(uint32_t slot, std::vector<ExitEvent>& out);
  bool Filter(const Slot& a, const Slot& b) const;
  template <class F>
  void ForEachNear(const Aabb& box, F&& f);

  Engine* engine_;
  MovedTransforms* moved_;  // the transforms of our colliders that moved; read by each sync
  std::vector<uint32_t> toSync_;  // slots the next sync looks at: moved, changed or on awake bodies
  bool syncEvery_ = false;        // the grid was rebuilt: every collider is placed again
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  size_t liveColliders_ = 0;
  uint32_t nextSerial_ = 1;
  std::vector<Rigidbody*> bodies_;  // registration order, which is the solver's; a removed body leaves a hole
  size_t bodyHoles_ = 0;
  // The bodies, their holes closed first: removing many bodies costs one pass, not one per body.
  std::vector<Rigidbody*>& LiveBodies();
  uint32_t settingsRevision_ = 0;
  uint32_t matrixRevision_ = 0;
  // Trigger pairs of two colliders that did not change keep their state; only pairs with a changed
  // collider are worked out again, so a yard of still zones costs little.
  std::vector<uint32_t> dirty_;
  std::vector<uint64_t> dirtyBits_;  // by slot: in dirty_; apart from the slots so a neighbour test stays out of them
  bool allDirty_ = true;
  bool searchedAll_ = false;  // this step's search looked at every collider, not only dirty_
  uint32_t search_ = 0;       // counts trigger-pair searches; stamps Pair::seen
  // Solid colliders and triggers in separate grids of one cell size: contacts never look at zones,
  // and a pile of loot is never paired with itself for trigger events.
  physics_detail::HashGrid solids_;
  physics_detail::HashGrid triggers_;
  physics_detail::HashGrid& GridFor(bool trigger) { return trigger ? triggers_ : solids_; }
  std::vector<uint32_t> oversized_;
  // The cells a small collider covers, per grid, as last looked up for its trigger pairs: a collider
  // moving inside its cells (the common case) finds its neighbours without hashing. Valid while the
  // range is the same and the grid has made no cell since (cells are never freed), whoever the slot holds.
  struct NearCells {
    static constexpr int kMax = 4;
    physics_detail::CellRange range;
    uint32_t cellsMade[2] = {UINT32_MAX, UINT32_MAX};
    uint32_t count[2] = {0, 0};
    uint32_t cell[2][kMax];
  };
  std::vector<NearCells> nearCells_;  // by slot
  const NearCells& CellsNear(uint32_t slot, const physics_detail::CellRange& r);
  uint32_t queryStamp_ = 0;
  bool inStep_ = false;
  Stats stats_;

  // Reused every step so a steady step does not allocate.
  std::vector<Rigidbody*> movers_;
  std::vector<uint32_t> islands_;  // union-find parents over movers_
  std::vector<uint32_t> islandRest_;  // fewest steps at rest of any body in each island
  std::vector<Contact> contacts_;
  std::vector<Found> found_;
  std::vector<Pair> pairs_;          // reported trigger pairs, the truth about who is in; entries reused
  std::vector<uint32_t> freePairs_;  // free entries of pairs_
  uint32_t livePairs_ = 0;
  std::vector<ExitEvent> exits_;    // this step's exits, in key order
  std::vector<EnterEvent> enters_;  // this step's new pairs, in key order
  std::vector<ExitEvent> leaveExits_;  // exits of colliders leaving; a stack, as leaving can nest
  std::vector<Found> touching_;        // solid collider pairs in contact, sorted by key
  std::vector<Found> nextTouching_;
  std::vector<Found> touchingNow_;
  std::vector<Found> collisionEnters_;
};

}  // namespace engine
