// Each scene's Bullet world: which pairs meet (the scene's filter shader, asked once per shape
// pair), materials combined per contact, and the step.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <cmath>

namespace PhysicsKit
{
namespace
{
enum class Kind
{
    kStatic,
    kKinematic,
    kDynamic,
};

const ActorImpl* Owner(const btCollisionObject* object) { return static_cast<const ActorImpl*>(object->getUserPointer()); }

Kind KindOf(const ActorImpl& actor)
{
    if (actor.type == ActorType::kRigidStatic)
        return Kind::kStatic;
    return (actor.body.rigidBodyFlags & kKinematic) ? Kind::kKinematic : Kind::kDynamic;
}

// Two non-dynamic actors meet only when the scene's flags ask for it; an actor never meets itself
// (its trigger objects and its compound).
bool ActorsMeet(const SceneImpl& scene, const btCollisionObject* a, const btCollisionObject* b)
{
    const ActorImpl* actorA = Owner(a);
    const ActorImpl* actorB = Owner(b);
    if (!actorA || !actorB || actorA == actorB)
        return false;
    const Kind kindA = KindOf(*actorA), kindB = KindOf(*actorB);
    if (kindA == Kind::kDynamic || kindB == Kind::kDynamic)
        return true;
    if (kindA == Kind::kStatic && kindB == Kind::kStatic)
        return false;
    if (kindA == Kind::kKinematic && kindB == Kind::kKinematic)
        return (scene.desc.flags & kSceneKinematicPairs) != 0;
    return (scene.desc.flags & kSceneKinematicStaticPairs) != 0;
}

FilterObjectAttributes Attributes(const ShapeImpl& shape)
{
    FilterObjectAttributes attributes = uint32_t(shape.actor->type == ActorType::kRigidStatic ? FilterObjectType::kRigidStatic : FilterObjectType::kRigidDynamic);
    if (shape.flags & kTriggerShape)
        attributes |= kFilterObjectTrigger;
    return attributes;
}

// Both compound callbacks: a child pair meets unless the scene's filter suppressed it.
bool ChildPairMeets(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const auto* a = static_cast<const ShapeImpl*>(shape0->getUserPointer());
    const auto* b = static_cast<const ShapeImpl*>(shape1->getUserPointer());
    if (!a || !b || !a->actor || !a->actor->scene || !a->actor->scene->bullet)
        return true;
    SceneImpl& scene = *a->actor->scene;
    if (a > b)
        std::swap(a, b);
    auto [entry, added] = scene.bullet->verdicts.try_emplace({a, b});
    if (added)
    {
        uint16_t pairFlags = 0;
        const uint16_t filter = scene.desc.filterShader(Attributes(*a), a->simulationFilter, Attributes(*b), b->simulationFilter, pairFlags, nullptr, 0);
        entry->second.suppressed = (filter & (kFilterKill | kFilterSuppress)) != 0;
        entry->second.pairFlags = pairFlags;
    }
    return !entry->second.suppressed;
}

float Combine(CombineMode mode, float a, float b)
{
    switch (mode)
    {
    case CombineMode::kMin: return std::min(a, b);
    case CombineMode::kMultiply: return a * b;
    case CombineMode::kMax: return std::max(a, b);
    default: return (a + b) * 0.5f;
    }
}

// The two materials' friction and restitution by the stronger of their combine modes
// (average < minimum < multiply < maximum).
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int, const btCollisionObjectWrapper* wrapper1, int, int)
{
    const auto* a = static_cast<const ShapeImpl*>(wrapper0->getCollisionShape()->getUserPointer());
    const auto* b = static_cast<const ShapeImpl*>(wrapper1->getCollisionShape()->getUserPointer());
    if (!a || !b || !a->material || !b->material)
        return true;
    const MaterialImpl& ma = *a->material;
    const MaterialImpl& mb = *b->material;
    point.m_combinedFriction = Combine(std::max(ma.frictionCombine, mb.frictionCombine), ma.dynamicFriction, mb.dynamicFriction);
    point.m_combinedRestitution = Combine(std::max(ma.restitutionCombine, mb.restitutionCombine), ma.restitution, mb.restitution);
    return true;
}

// After each sub-step: the bodies' angular speed stays within their maximum.
void ClampAngularVelocities(btDynamicsWorld* world, btScalar)
{
    auto& bullet = *static_cast<BulletWorld*>(world->getWorldUserInfo());
    for (ActorImpl* actor : bullet.scene.actors)
    {
        if (actor->type != ActorType::kRigidDynamic)
            continue;
        auto* body = static_cast<btRigidBody*>(actor->object);
        const btVector3 omega = body->getAngularVelocity();
        const btScalar speed = omega.length();
        if (speed > actor->body.maxAngularVelocity && speed > 0)
            body->setAngularVelocity(omega * (actor->body.maxAngularVelocity / speed));
    }
}

void InstallCallbacks()
{
    gCompoundChildShapePairCallback = &ChildPairMeets;
    gCompoundCompoundChildShapePairCallback = &ChildPairMeets;
    gContactAddedCallback = &CombineMaterials;
}
}

bool KitOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    return ActorsMeet(m_Scene, static_cast<const btCollisionObject*>(proxy0->m_clientObject), static_cast<const btCollisionObject*>(proxy1->m_clientObject));
}

bool KitDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    if (!ActorsMeet(m_Scene, body0, body1))
        return false;
    if (!body0->isActive() && !body1->isActive())
        return false;
    return body0->checkCollideWith(body1) && body1->checkCollideWith(body0);
}

BulletWorld::BulletWorld(SceneImpl& owner)
    : scene(owner)
    , dispatcher(&configuration, owner)
    , world(&dispatcher, &broadphase, &solver, &configuration)
    , overlapFilter(owner)
{
    InstallCallbacks();
    world.getPairCache()->setOverlapFilterCallback(&overlapFilter);
    world.setGravity(ToBt(owner.desc.gravity));
    world.setInternalTickCallback(&ClampAngularVelocities, this, false);
}

BulletWorld::~BulletWorld() = default;

void ForgetPairs(ShapeImpl& shape)
{
    if (!shape.actor || !shape.actor->scene || !shape.actor->scene->bullet)
        return;
    auto& verdicts = shape.actor->scene->bullet->verdicts;
    for (auto it = verdicts.begin(); it != verdicts.end();)
        it = it->first.first == &shape || it->first.second == &shape ? verdicts.erase(it) : std::next(it);
}

namespace
{
void FollowTriggers(ActorImpl& actor)
{
    const btTransform pose = ToBt(actor.pose);
    for (ShapeImpl* shape : actor.shapes)
        if (shape->triggerObject)
            shape->triggerObject->setWorldTransform(pose * ToBt(shape->localPose));
}
}

void BulletStep(SceneImpl& scene, float step)
{
    BulletWorld& bullet = *scene.bullet;
    const btVector3 gravity = ToBt(scene.desc.gravity);
    bullet.world.setGravity(gravity);
    btContactSolverInfo& solverInfo = bullet.world.getSolverInfo();
    solverInfo.m_restitutionVelocityThreshold = scene.desc.bounceThresholdVelocity;
    // Bullet solves a world with one iteration count: the largest of the awake bodies.
    uint32_t iterations = 0;
    for (ActorImpl* actor : scene.actors)
    {
        if (actor->type != ActorType::kRigidDynamic)
            continue;
        auto* body = static_cast<btRigidBody*>(actor->object);
        if (actor->body.rigidBodyFlags & kKinematic)
        {
            // The velocity over the step is the move from the last pose to the target.
            if (actor->body.hasTarget)
                body->setWorldTransform(ToBt(actor->body.target) * ToBt(actor->body.cmass));
            else
                body->setInterpolationWorldTransform(body->getWorldTransform());
            continue;
        }
        body->setGravity((actor->body.actorFlags & kDisableGravity) ? btVector3(0, 0, 0) : gravity);
        if (body->isActive())
            iterations = std::max(iterations, actor->body.positionIterations);
    }
    solverInfo.m_numIterations = int(iterations > 0 ? iterations : 4);
    bullet.world.stepSimulation(step, 0, step);

    for (ActorImpl* actor : scene.actors)
    {
        if (actor->type != ActorType::kRigidDynamic)
            continue;
        auto* body = static_cast<btRigidBody*>(actor->object);
        BodyState& state = actor->body;
        state.force = state.impulse = Vec3();
        if (state.rigidBodyFlags & kKinematic)
        {
            if (!state.hasTarget)
                continue;
            actor->pose = state.target;
            state.hasTarget = false;
        }
        else
        {
            if (!body->isActive())
                continue;
            btTransform pose = body->getWorldTransform() * ToBt(state.cmass).inverse();
            btQuaternion rotation = pose.getRotation();
            rotation.normalize();
            actor->pose = {FromBt(rotation), FromBt(pose.getOrigin())};
        }
        FollowTriggers(*actor);
        SceneActorMoved(scene, *actor);
    }
}

void StepTask::Run()
{
    if (scene && scene->bullet)
        BulletStep(*scene, step);
    done.store(true, std::memory_order_release);
}
}
