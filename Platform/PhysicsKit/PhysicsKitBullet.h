#pragma once
// The kit's dynamics over Bullet: each scene owns a Bullet world; each actor a collision object
// over a compound of its simulation shapes (a rigid body for dynamic actors, whose centre-of-mass
// pose is folded into the children); each trigger shape a response-free object of its own that
// follows its actor. Queries never look at Bullet: they stay the kit's exact code.
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <vector>

namespace PhysicsKit
{
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Transform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
inline Transform FromBt(const btTransform& t) { return {FromBt(t.getRotation()), FromBt(t.getOrigin())}; }

// Bullet's broad phase with the statics kept apart: proxies of the static group whose mask
// leaves out their own group are never tested against each other. They live in a tree of their
// own, built again (median splits, balanced whatever the order they came in) when a step needs
// it after they changed; the other proxies live in Bullet's incremental tree. Pairs are found
// once a step, for the proxies that entered or moved since the last: each moving one against
// both trees, each static one against the moving tree. Thousands of overlapping statics (a long
// list of widget boxes) then cost no pair tests at all.
class KitBroadphase final : public btBroadphaseInterface
{
public:
    KitBroadphase() = default;
    ~KitBroadphase() override = default;
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr, int collisionFilterGroup,
        int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin = btVector3(0, 0, 0),
        const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // The new pairs of the proxies changed since the last call; then drops the pairs whose
    // bounds parted.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &m_Pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &m_Pairs; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

private:
    struct Proxy;
    struct Collector;
    struct FixedNode
    {
        btVector3 minimum, maximum;
        uint32_t first = 0; // leaf: first of count proxies in m_FixedOrder; inner: the right child
        uint32_t count = 0;
    };
    void Queue(Proxy& proxy);
    void BuildFixed();
    uint32_t BuildFixed(uint32_t begin, uint32_t end);
    // Calls visit(proxy) for each static proxy whose bounds the test accepts.
    template <class Test, class Visit>
    void VisitFixed(const Test& test, const Visit& visit);

    btDbvt m_Moving;
    std::vector<Proxy*> m_Fixed;
    std::vector<Proxy*> m_FixedOrder;
    std::vector<FixedNode> m_FixedNodes;
    bool m_FixedChanged = false;
    std::vector<Proxy*> m_Changed;
    btHashedOverlappingPairCache m_Pairs;
    int m_NextId = 1;
    bool m_Moved = false;
};

// Lets kinematic–kinematic and kinematic–static pairs through when the scene's flags ask for
// them (Bullet drops every pair of two non-dynamic objects); never two static objects.
class KitOverlapFilter final : public btOverlapFilterCallback
{
public:
    explicit KitOverlapFilter(const SceneImpl& scene) : m_Scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    // Candidate pairs the broad phase has offered so far.
    uint64_t Asked() const { return m_Asked; }

private:
    const SceneImpl& m_Scene;
    mutable uint64_t m_Asked = 0;
};

class KitDispatcher final : public btCollisionDispatcher
{
public:
    KitDispatcher(btCollisionConfiguration* configuration, const SceneImpl& scene) : btCollisionDispatcher(configuration), m_Scene(scene) {}
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;

private:
    const SceneImpl& m_Scene;
};

// What the scene's filter shader answered for one shape pair, asked once while the pair lives.
struct PairVerdict
{
    bool suppressed = false;
    uint16_t pairFlags = 0;
};

// A shape pair touching at the end of the last step, keyed by the shapes' kit order (lower first,
// so reports come in one order run after run).
struct Touch
{
    ShapeImpl* shape0 = nullptr;
    ShapeImpl* shape1 = nullptr;
    uint16_t pairFlags = 0;
    bool trigger = false;
};

// The reports of a step (and of the pairs that lost a shape or actor since), until FetchResults
// delivers them.
struct PendingReports
{
    struct Contact
    {
        ContactPairHeader header;
        ContactPair pair;
        size_t firstPoint = 0;
    };
    std::vector<TriggerPair> triggers;
    std::vector<Contact> contacts;
    std::vector<ContactPairPoint> points;
};

struct BulletWorld
{
    explicit BulletWorld(SceneImpl& scene);
    ~BulletWorld();

    SceneImpl& scene;
    btDefaultCollisionConfiguration configuration;
    KitDispatcher dispatcher;
    KitBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    KitOverlapFilter overlapFilter;
    std::map<std::pair<const ShapeImpl*, const ShapeImpl*>, PairVerdict> verdicts;
    std::map<std::pair<uint64_t, uint64_t>, Touch> touches;
    PendingReports reports;
};

// Actors' Bullet side (PhysicsKitDynamics.cpp).
void BulletActorCreate(ActorImpl& actor);
void BulletActorDestroy(ActorImpl& actor);
// The compound's children and the trigger objects from the actor's shapes, after any change;
// a body whose shapes changed wakes (a new centre of mass alone wakes nothing).
void BulletActorRebuild(ActorImpl& actor, bool shapesChanged = true);
// The Bullet poses from the actor's pose (a teleport: no velocity from it).
void BulletActorPlace(ActorImpl& actor);
void BulletActorAddToWorld(ActorImpl& actor, BulletWorld& world);
void BulletActorRemoveFromWorld(ActorImpl& actor, BulletWorld& world);
void BulletShapeCreate(ShapeImpl& shape);
void BulletShapeDestroy(ShapeImpl& shape);
// A shape's filter data or flags changed: its pairs are asked again.
void ForgetPairs(ShapeImpl& shape);
// A shape leaves the scene (alone, or with its actor): its touching pairs that report losing
// touch are reported lost at the next step, flagged.
void ShapeLeaves(ShapeImpl& shape, bool actorRemoved);
// Hands the pending reports to the scene's event callback (FetchResults, the fetching thread).
void DeliverReports(SceneImpl& scene);

// The step (PhysicsKitWorld.cpp), run by the scene's step task.
void BulletStep(SceneImpl& scene, float step);
}
