#pragma once
// The one Box2D world behind Physics2D and the components. Internal to the physics module.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace yl {

class PhysicsWorld : public b2ContactListener, public b2ContactFilter {
 public:
  // Never destroyed, so components torn down at exit still find a world.
  static PhysicsWorld& Get();

  b2World& world() { return world_; }

  void AddBody(Rigidbody2D* rb);
  void RemoveBody(Rigidbody2D* rb, bool notify = true);
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c, bool notify = true);
  // Rebuilds the collider's fixtures (shape, trigger flag, material or layer changed).
  void RebuildCollider(Collider2D* c);

  void Step(float dt);
  void SyncTransforms();
  // Contacts that ended outside a step (a collider or body left the world) get their Exit now.
  void FlushEnded();

  // Layer matrix.
  std::array<uint32_t, 32> masks;
  void ResetMatrix() { masks.fill(0xFFFFFFFFu); }
  void RefilterLayers(uint32_t layers);
  // Pairs of colliders that never touch, for as long as both are in the world.
  void IgnorePair(Collider2D* a, Collider2D* b, bool ignore);
  bool Ignored(const Collider2D* a, const Collider2D* b) const;

  bool Touching(const Collider2D* a, const Collider2D* b) const;
  bool TouchingLayers(const Collider2D* a, uint32_t mask) const;

  // b2ContactFilter / b2ContactListener
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* c) override;
  void EndContact(b2Contact* c) override;
  void PreSolve(b2Contact* c, const b2Manifold* old) override;

  const std::vector<Collider2D*>& colliders() const { return colliders_; }
  uint64_t NextSerial() { return ++serial_; }

 private:
  PhysicsWorld();
  struct Pair {
    uint64_t seq = 0;
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    std::shared_ptr<LifeToken> lifeA, lifeB;
    std::vector<b2Contact*> contacts;  // touching Box2D contacts (several for split shapes)
    Ref<Rigidbody2D> rbA, rbB;         // bodies when contact began (receivers of the body's object)
    Vec2 meetVelocity{};               // b's velocity minus a's as they met
    bool trigger = false;
    bool entered = false;      // Enter was delivered
    bool ended = false;        // no longer touching
    bool endedInStep = false;  // ended during the step, reported by its dispatch
    bool exitSent = false;
  };
  using Key = std::pair<const Collider2D*, const Collider2D*>;
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.first) * 31 ^ std::hash<const void*>()(k.second);
    }
  };
  static Key MakeKey(const Collider2D* a, const Collider2D* b) { return a < b ? Key{a, b} : Key{b, a}; }
  std::set<Key> ignoredPairs_;

  static Rigidbody2D* NearestBody(const Collider2D* c);
  void Attach(Collider2D* c);
  void Detach(Collider2D* c);
  void BuildFixtures(Collider2D* c);
  void DestroyFixtures(Collider2D* c);
  void SyncBody(Rigidbody2D* rb);
  void SyncCollider(Collider2D* c);
  void WriteBack();
  void Dispatch();
  enum class Phase { Enter, Stay, Exit };
  void Deliver(const Pair& p, Phase ph);
  ICollisionHandler2D* HandlerOf(Component* c);

  b2World world_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  std::unordered_map<Key, std::shared_ptr<Pair>, KeyHash> pairs_;
  std::vector<std::shared_ptr<Pair>> endedOutside_;
  std::unordered_map<const std::type_info*, bool> handlerTypes_;
  uint64_t seq_ = 0, serial_ = 0;
  bool stepping_ = false;
  float lastDt_ = 0.02f;
};

// Helpers shared by the module.
inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(b2Vec2 v) { return {v.x, v.y}; }
Collider2D* ColliderOf(const b2Fixture* f);
b2BodyType BodyTypeToB2(RigidbodyType2D t);
// Body pose (position, degrees) that a transform asks for.
void TransformPose(const Transform* t, Vec2& pos, float& deg);

}  // namespace yl
