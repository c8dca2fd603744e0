#pragma once
// The kit's dynamics over Bullet: each scene owns a Bullet world; each actor a collision object
// over a compound of its simulation shapes (a rigid body for dynamic actors, whose centre-of-mass
// pose is folded into the children); each trigger shape a response-free object of its own that
// follows its actor. Queries never look at Bullet: they stay the kit's exact code.
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

#include <btBulletDynamicsCommon.h>

#include <map>

namespace PhysicsKit
{
inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Transform& t) { return btTransform(ToBt(t.q), ToBt(t.p)); }
inline Transform FromBt(const btTransform& t) { return {FromBt(t.getRotation()), FromBt(t.getOrigin())}; }

// Lets kinematic–kinematic and kinematic–static pairs through when the scene's flags ask for
// them (Bullet drops every pair of two non-dynamic objects); never two static objects.
class KitOverlapFilter final : public btOverlapFilterCallback
{
public:
    explicit KitOverlapFilter(const SceneImpl& scene) : m_Scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
    const SceneImpl& m_Scene;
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
    btDbvtBroadphase broadphase;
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
