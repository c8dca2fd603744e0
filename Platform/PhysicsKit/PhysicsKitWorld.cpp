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
// What an actor counts as when pairs are chosen. Kinematic is a flag on a dynamic actor and not an
// actor type, so ActorsMeet works on these instead.
enum class Kind
{
    kStatic,
    kKinematic,
    kDynamic,
};

// The cast from void* is unchecked, so the user pointer has to be an ActorImpl or null; ActorsMeet
// refuses a pair when it is null.
const ActorImpl* Owner(const btCollisionObject* object) { return static_cast<const ActorImpl*>(object->getUserPointer()); }

// The flag is read afresh on each call, so an actor switched to or from kinematic is judged by its
// new kind at the next question.
Kind KindOf(const ActorImpl& actor)
{
    if (actor.type == ActorType::kRigidStatic)
        return Kind::kStatic;
    return (actor.body.rigidBodyFlags & kKinematic) ? Kind::kKinematic : Kind::kDynamic;
}

// Two non-dynamic actors meet only when the scene's flags ask for it, or when one side is a
// trigger; an actor never meets itself (its trigger objects and its compound).
bool ActorsMeet(const SceneImpl& scene, const btCollisionObject* a, const btCollisionObject* b)
{
    const ActorImpl* actorA = Owner(a);
    const ActorImpl* actorB = Owner(b);
    if (!actorA || !actorB || actorA == actorB)
        return false;
    const Kind kindA = KindOf(*actorA), kindB = KindOf(*actorB);
    if (kindA == Kind::kDynamic || kindB == Kind::kDynamic)
        return true;
    // Tested before the trigger rule, so a static trigger does not meet a static shape.
    if (kindA == Kind::kStatic && kindB == Kind::kStatic)
        return false;
    // OR-ing the flag words asks whether either object is without contact response. A kinematic
    // actor thus meets a static trigger even with kSceneKinematicStaticPairs off.
    if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
        return true;
    if (kindA == Kind::kKinematic && kindB == Kind::kKinematic)
        return (scene.desc.flags & kSceneKinematicPairs) != 0;
    return (scene.desc.flags & kSceneKinematicStaticPairs) != 0;
}

// Packs the object type and the trigger bit into one word for the filter shader. The shape must
// have an actor, since it is read unchecked.
FilterObjectAttributes Attributes(const ShapeImpl& shape)
{
    FilterObjectAttributes attributes = uint32_t(shape.actor->type == ActorType::kRigidStatic ? FilterObjectType::kRigidStatic : FilterObjectType::kRigidDynamic);
    if (shape.flags & kTriggerShape)
        attributes |= kFilterObjectTrigger;
    return attributes;
}

// What the scene's filter answered for the pair (asked now when it has not been yet).
PairVerdict VerdictOf(SceneImpl& scene, const ShapeImpl* a, const ShapeImpl* b)
{
    // Ordering by address gives a pair one entry whichever way round it is named. It also settles
    // which shape the shader is given first.
    if (a > b)
        std::swap(a, b);
    auto [entry, added] = scene.bullet->verdicts.try_emplace({a, b});
    // try_emplace adds nothing for a known pair, so the shader's first answer stands until the
    // entry is erased, as ForgetPairs does. Changed filter data goes unseen before then.
    if (added)
    {
        uint16_t pairFlags = 0;
        const uint16_t filter = scene.desc.filterShader(Attributes(*a), a->simulationFilter, Attributes(*b), b->simulationFilter, pairFlags, nullptr, 0);
        // Kill and suppress come to the same here: no contact and no touch report. The pair flags
        // are kept apart, to choose which events get reported.
        entry->second.suppressed = (filter & (kFilterKill | kFilterSuppress)) != 0;
        entry->second.pairFlags = pairFlags;
    }
    return entry->second;
}

// Both compound callbacks: a child pair meets unless the scene's filter suppressed it.
bool ChildPairMeets(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const auto* a = static_cast<const ShapeImpl*>(shape0->getUserPointer());
    const auto* b = static_cast<const ShapeImpl*>(shape1->getUserPointer());
    // A shape outside any kit scene has no filter to ask, so it meets whatever Bullet pairs it
    // with.
    if (!a || !b || !a->actor || !a->actor->scene || !a->actor->scene->bullet)
        return true;
    return !VerdictOf(*a->actor->scene, a, b).suppressed;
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
    // The wrappers hold the child shapes that touched, not their compounds, so each child brings
    // its own material.
    const auto* a = static_cast<const ShapeImpl*>(wrapper0->getCollisionShape()->getUserPointer());
    const auto* b = static_cast<const ShapeImpl*>(wrapper1->getCollisionShape()->getUserPointer());
    if (!a || !b || !a->material || !b->material)
        return true;
    const MaterialImpl& ma = *a->material;
    const MaterialImpl& mb = *b->material;
    // Friction and restitution choose their modes separately. If one side averages and the other
    // multiplies, multiply wins: 0.5 and 0.8 give 0.4, not 0.65.
    point.m_combinedFriction = Combine(std::max(ma.frictionCombine, mb.frictionCombine), ma.dynamicFriction, mb.dynamicFriction);
    point.m_combinedRestitution = Combine(std::max(ma.restitutionCombine, mb.restitutionCombine), ma.restitution, mb.restitution);
    return true;
}

// After each sub-step: the bodies' angular speed stays within their maximum.
void ClampAngularVelocities(btDynamicsWorld* world, btScalar)
{
    // The user info is the BulletWorld pointer that the constructor passes with this callback, so
    // nothing else may replace it.
    auto& bullet = *static_cast<BulletWorld*>(world->getWorldUserInfo());
    for (ActorImpl* actor : bullet.scene.actors)
    {
        if (actor->type != ActorType::kRigidDynamic)
            continue;
        auto* body = static_cast<btRigidBody*>(actor->object);
        const btVector3 omega = body->getAngularVelocity();
        const btScalar speed = omega.length();
        // Scaling keeps the axis and cuts only the length: speed 10 with a maximum of 7 is
        // multiplied by 0.7. The test against zero guards the division.
        if (speed > actor->body.maxAngularVelocity && speed > 0)
            body->setAngularVelocity(omega * (actor->body.maxAngularVelocity / speed));
    }
}

// These hooks are Bullet globals, one set for the whole process. Each world installs the same
// ones, so doing it again changes nothing, and they find their data through the shapes they are
// passed.
void InstallCallbacks()
{
    gCompoundChildShapePairCallback = &ChildPairMeets;
    gCompoundCompoundChildShapePairCallback = &ChildPairMeets;
    gContactAddedCallback = &CombineMaterials;
}
}

// Bullet asks this when two bounding boxes begin to overlap, and a refused pair does not reach the
// narrow phase. Only actors are judged here; the filter shader's answer for two shapes is applied
// later, by ChildPairMeets.
bool KitOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    // Counted before any test, so refused pairs are included.
    ++m_Asked;
    // Bullet's group rule first (the filter replaces Bullet's own test).
    if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) || !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask))
        return false;
    return ActorsMeet(m_Scene, static_cast<const btCollisionObject*>(proxy0->m_clientObject), static_cast<const btCollisionObject*>(proxy1->m_clientObject));
}

// Asked on each dispatch of a cached pair, so a pair the overlap filter once let in is still
// skipped when its actors' kinds or the scene's flags no longer allow it.
bool KitDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    if (!ActorsMeet(m_Scene, body0, body1))
        return false;
    // Two sleeping bodies have not moved against each other, so the narrow phase is skipped. Their
    // manifold keeps its points, and GatherTouches goes on counting the pair as touching.
    if (!body0->isActive() && !body1->isActive())
        return false;
    return body0->checkCollideWith(body1) && body1->checkCollideWith(body0);
}

namespace
{
// Bullet's pools are written through at construction (a free list across every element): its
// default 4,096 manifolds and 4,096 algorithms touched 1.1K pages in every scene made, most of
// which never hold a contact. Pairs past these come from the heap (Bullet falls back on its own).
constexpr int kPooledManifolds = 128;
constexpr int kPooledAlgorithms = 128;

// The configuration allocates its pools in its constructor, so the sizes must be in the info
// handed to it and cannot be set afterwards.
btDefaultCollisionConstructionInfo SmallPoolsConstruction()
{
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kPooledManifolds;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kPooledAlgorithms;
    return info;
}
}

// The dispatcher takes its pools from the configuration, and the world works through the
// dispatcher, broadphase and solver. Members are built in the order the class declares them, so
// that order must put each one after those it uses.
BulletWorld::BulletWorld(SceneImpl& owner)
    : scene(owner)
    , configuration(SmallPoolsConstruction())
    , dispatcher(&configuration, owner)
    , world(&dispatcher, &broadphase, &solver, &configuration)
    , overlapFilter(owner)
{
    InstallCallbacks();
    // Set before any object is added, since pairs formed earlier would have gone by Bullet's own
    // group test alone.
    world.getPairCache()->setOverlapFilterCallback(&overlapFilter);
    world.setGravity(ToBt(owner.desc.gravity));
    // False asks for the call after each sub-step, once the solver has set the velocities. The
    // bodies have moved by then, so the clamp tells from the next sub-step on.
    world.setInternalTickCallback(&ClampAngularVelocities, this, false);
}

BulletWorld::~BulletWorld() = default;

// Verdicts are keyed by shape address, so an entry left behind could answer for another shape
// later made at that address. Call this while the shape still has its actor and scene: the
// verdicts are reached through them, and without them nothing is dropped. The pair's next meeting
// asks the filter shader again.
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
using TouchKey = std::pair<uint64_t, uint64_t>;

// Shapes numbered 7 and 3 give (3, 7) either way round. Unlike the addresses that key the
// verdicts, these numbers give the touches, and so the reports, an order that does not depend on
// memory layout. Two shapes in a scene must not share a number, or their pairs would merge.
TouchKey KeyOf(const ShapeImpl& a, const ShapeImpl& b)
{
    return a.sceneOrder < b.sceneOrder ? TouchKey(a.sceneOrder, b.sceneOrder) : TouchKey(b.sceneOrder, a.sceneOrder);
}

// The kit shape behind a child of a collision object's compound; null for an index the
// compound does not have (a point older than the compound's last change).
ShapeImpl* ChildShape(const btCollisionObject* object, int index)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape || !shape->isCompound())
        return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (index < 0 || index >= compound->getNumChildShapes())
    {
        // With a single child there is no doubt which shape was touched, so an index such as -1
        // still resolves to child 0. With more children the point is given up.
        if (compound->getNumChildShapes() != 1)
            return nullptr;
        index = 0;
    }
    return static_cast<ShapeImpl*>(compound->getChildShape(index)->getUserPointer());
}

bool IsTriggerShape(const ShapeImpl& shape) { return (shape.flags & kTriggerShape) != 0; }

// One pair's touch with its points, from however many manifolds name it. Only the touch is kept
// for comparison with the next step.
struct Gathered
{
    Touch touch;
    std::vector<ContactPairPoint> points;
};

void AddTriggerReport(PendingReports& reports, const Touch& touch, uint16_t status, uint8_t flags)
{
    // The trigger first; of two triggers, the first in kit order.
    const bool firstIsTrigger = IsTriggerShape(*touch.shape0);
    TriggerPair pair;
    pair.triggerShape = firstIsTrigger ? touch.shape0 : touch.shape1;
    pair.otherShape = firstIsTrigger ? touch.shape1 : touch.shape0;
    pair.triggerActor = Impl(pair.triggerShape)->actor;
    pair.otherActor = Impl(pair.otherShape)->actor;
    pair.status = status;
    // Callers set the flags as if shape0 were the trigger. When shape1 is, the two bits change
    // places: a removed shape0 arrives as kTriggerRemovedShapeTrigger and leaves as
    // kTriggerRemovedShapeOther.
    if (!firstIsTrigger)
        flags = uint8_t(((flags & kTriggerRemovedShapeTrigger) ? kTriggerRemovedShapeOther : 0) | ((flags & kTriggerRemovedShapeOther) ? kTriggerRemovedShapeTrigger : 0));
    pair.flags = flags;
    reports.triggers.push_back(pair);
}

void AddContactReport(PendingReports& reports, const Touch& touch, uint16_t events, const std::vector<ContactPairPoint>* points,
    uint16_t pairFlags, uint16_t headerFlags)
{
    PendingReports::Contact contact;
    contact.header.actors[0] = touch.shape0->actor;
    contact.header.actors[1] = touch.shape1->actor;
    contact.header.flags = headerFlags;
    contact.pair.shapes[0] = touch.shape0;
    contact.pair.shapes[1] = touch.shape1;
    contact.pair.events = events;
    contact.pair.flags = pairFlags;
    // An index and not a pointer, because the shared vector may move as it grows. If 5 points are
    // stored and this pair adds 3, its points are elements 5 to 7.
    contact.firstPoint = reports.points.size();
    if (points && (touch.pairFlags & kPairNotifyContactPoints))
    {
        // The count is stored in 16 bits; without the cap, 65,536 points would wrap to 0.
        const size_t count = std::min<size_t>(points->size(), 0xFFFF);
        reports.points.insert(reports.points.end(), points->begin(), points->begin() + ptrdiff_t(count));
        contact.pair.contactCount = uint16_t(count);
        contact.pair.flags |= kContactHasImpulses;
    }
    reports.contacts.push_back(contact);
}

// The shape pairs touching after the step, from Bullet's manifolds: contacts within the two
// contact offsets, triggers while they overlap.
std::map<TouchKey, Gathered> GatherTouches(SceneImpl& scene)
{
    std::map<TouchKey, Gathered> now;
    btDispatcher& dispatcher = scene.bullet->dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            ShapeImpl* a = ChildShape(manifold->getBody0(), point.m_index0);
            ShapeImpl* b = ChildShape(manifold->getBody1(), point.m_index1);
            // Also skips points between two shapes of one actor, and shapes that no longer have an
            // actor.
            if (!a || !b || a == b || !a->actor || !b->actor || a->actor == b->actor)
                continue;
            const bool trigger = IsTriggerShape(*a) || IsTriggerShape(*b);
            // Bullet keeps points for shapes that are still apart, with a positive distance.
            // Offsets of 0.02 each let a point count up to 0.04 apart, while a trigger needs 0 or
            // less.
            const float reach = trigger ? 0.0f : a->contactOffset + b->contactOffset;
            // Negated so that a NaN distance is skipped too.
            if (!(point.getDistance() <= reach))
                continue;
            const PairVerdict verdict = VerdictOf(scene, a, b);
            if (verdict.suppressed)
                continue;
            const bool swapped = b->sceneOrder < a->sceneOrder;
            // Further points of the same pair find the same entry and add to its list, even from
            // another manifold.
            Gathered& gathered = now[KeyOf(*a, *b)];
            gathered.touch = {swapped ? b : a, swapped ? a : b, verdict.pairFlags, trigger};
            // Bullet's normal lies on body 1 pointing to body 0: the kit's for the pair order.
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            ContactPairPoint contact;
            // The position lies on the pair's second shape: body 1's point as Bullet gives it, or
            // body 0's when the order is swapped.
            contact.position = FromBt(swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
            contact.separation = point.getDistance();
            contact.normal = FromBt(normal);
            // Only the impulse along the normal; friction is not included.
            contact.impulse = FromBt(normal * point.getAppliedImpulse());
            gathered.points.push_back(contact);
        }
    }
    return now;
}

// Compares the step's touching pairs with the last step's: found, persists, lost, as each pair
// asked for them.
void ReportTouches(SceneImpl& scene)
{
    BulletWorld& bullet = *scene.bullet;
    // Both maps are sorted by key, so one pass side by side sorts out the changes. With (1,2) and
    // (1,4) before and (1,2) and (2,3) now, (1,2) persists, (1,4) is passed over as lost, and
    // (2,3) is found.
    std::map<TouchKey, Gathered> now = GatherTouches(scene);
    auto previous = bullet.touches.begin();
    for (auto& [key, gathered] : now)
    {
        while (previous != bullet.touches.end() && previous->first < key)
        {
            // A lost pair has no points left to gather, so it is reported from the touch and flags
            // stored last step.
            const Touch& lost = previous->second;
            if (lost.pairFlags & kPairNotifyTouchLost)
            {
                if (lost.trigger)
                    AddTriggerReport(bullet.reports, lost, kPairNotifyTouchLost, 0);
                else
                    AddContactReport(bullet.reports, lost, kPairNotifyTouchLost, nullptr, 0, 0);
            }
            ++previous;
        }
        const bool persists = previous != bullet.touches.end() && previous->first == key;
        if (persists)
            ++previous;
        const Touch& touch = gathered.touch;
        const uint16_t event = persists ? kPairNotifyTouchPersists : kPairNotifyTouchFound;
        if (!(touch.pairFlags & event))
            continue;
        if (touch.trigger)
        {
            // A trigger reports entering and leaving; a lasting overlap stays silent even when its
            // flags ask for persists.
            if (!persists)
                AddTriggerReport(bullet.reports, touch, kPairNotifyTouchFound, 0);
        }
        else
            AddContactReport(bullet.reports, touch, event, &gathered.points, 0, 0);
    }
    // What remains sorts after the last pair touching now, so all of it is lost.
    for (; previous != bullet.touches.end(); ++previous)
    {
        const Touch& lost = previous->second;
        if (!(lost.pairFlags & kPairNotifyTouchLost))
            continue;
        if (lost.trigger)
            AddTriggerReport(bullet.reports, lost, kPairNotifyTouchLost, 0);
        else
            AddContactReport(bullet.reports, lost, kPairNotifyTouchLost, nullptr, 0, 0);
    }
    // Replaced only after the comparison, which walks the old map. Pairs that reported nothing are
    // stored as well, or they would count as found again next step.
    bullet.touches.clear();
    for (auto& [key, gathered] : now)
        bullet.touches.emplace(key, gathered.touch);
}

// Trigger objects are placed separately from the actor's body, so they have to be moved by hand.
// The actor's pose must be up to date first, as BulletStep makes sure.
void FollowTriggers(ActorImpl& actor)
{
    const btTransform pose = ToBt(actor.pose);
    for (ShapeImpl* shape : actor.shapes)
        if (shape->triggerObject)
            shape->triggerObject->setWorldTransform(pose * ToBt(shape->localPose));
}
}

// Queues the shape's lost pairs at once instead of leaving them to the next comparison, when the
// shape may be gone. It must still be attached to its actor and scene, or nothing happens. The
// reports wait for DeliverReports.
void ShapeLeaves(ShapeImpl& shape, bool actorRemoved)
{
    if (!shape.actor || !shape.actor->scene || !shape.actor->scene->bullet)
        return;
    BulletWorld& bullet = *shape.actor->scene->bullet;
    for (auto it = bullet.touches.begin(); it != bullet.touches.end();)
    {
        const Touch& touch = it->second;
        if (touch.shape0 != &shape && touch.shape1 != &shape)
        {
            ++it;
            continue;
        }
        const bool first = touch.shape0 == &shape;
        if (touch.pairFlags & kPairNotifyTouchLost)
        {
            if (touch.trigger)
                AddTriggerReport(bullet.reports, touch, kPairNotifyTouchLost, first ? kTriggerRemovedShapeTrigger : kTriggerRemovedShapeOther);
            else
                AddContactReport(bullet.reports, touch, kPairNotifyTouchLost, nullptr, first ? kContactRemovedShape0 : kContactRemovedShape1,
                    actorRemoved ? (first ? kContactRemovedActor0 : kContactRemovedActor1) : 0);
        }
        // Erased even when no report was asked for, so that ReportTouches does not later follow a
        // pointer to a shape that has left.
        it = bullet.touches.erase(it);
    }
}

void DeliverReports(SceneImpl& scene)
{
    // Moved out first: the callback may release shapes, whose lost pairs go to the next step.
    PendingReports reports;
    std::swap(reports, scene.bullet->reports);
    SimulationEventCallback* callback = scene.eventCallback;
    // The swap has already emptied the scene's list, so without a callback the reports are dropped
    // and do not pile up.
    if (!callback)
        return;
    if (!reports.triggers.empty())
        callback->OnTrigger(reports.triggers.data(), uint32_t(reports.triggers.size()));
    for (PendingReports::Contact& contact : reports.contacts)
    {
        // Set only now that the points have stopped growing. The pointer is good for the length of
        // the callback, since the reports are local to this function.
        contact.pair.points = contact.pair.contactCount > 0 ? reports.points.data() + contact.firstPoint : nullptr;
        callback->OnContact(contact.header, &contact.pair, 1);
    }
}

uint32_t ContactPair::ExtractContacts(ContactPairPoint* buffer, uint32_t capacity) const
{
    // 12 contacts and room for 8 copy 8; a pair without points gives 0.
    const uint32_t count = points ? std::min<uint32_t>(contactCount, capacity) : 0;
    std::copy_n(points, count, buffer);
    return count;
}

void BulletStep(SceneImpl& scene, float step)
{
    BulletWorld& bullet = *scene.bullet;
    const btVector3 gravity = ToBt(scene.desc.gravity);
    // Bullet passes the world's gravity on to its bodies, so this comes before the setGravity for
    // each body below; the other way round it would undo kDisableGravity.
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
            // Kinematic bodies skip the gravity setting and have no say in the iteration count.
            continue;
        }
        body->setGravity((actor->body.actorFlags & kDisableGravity) ? btVector3(0, 0, 0) : gravity);
        if (body->isActive())
            iterations = std::max(iterations, actor->body.positionIterations);
    }
    // Awake bodies asking for 4 and 8 give 8, even if a sleeping one asks for 16. With none awake
    // the count is 4.
    solverInfo.m_numIterations = int(iterations > 0 ? iterations : 4);
    // A limit of 0 sub-steps makes Bullet take the given time as one whole step, not cut it into
    // fixed ones.
    bullet.world.stepSimulation(step, 0, step);

    for (ActorImpl* actor : scene.actors)
    {
        if (actor->type != ActorType::kRigidDynamic)
            continue;
        auto* body = static_cast<btRigidBody*>(actor->object);
        BodyState& state = actor->body;
        // Forces and impulses last for one step, so they are cleared for sleeping and kinematic
        // bodies too.
        state.force = state.impulse = Vec3();
        if (state.rigidBodyFlags & kKinematic)
        {
            if (!state.hasTarget)
                continue;
            // A target is used once. Without a new one, the next step sets the interpolation
            // transform to the current one, which gives the body zero velocity.
            actor->pose = state.target;
            state.hasTarget = false;
        }
        else
        {
            if (!body->isActive())
                continue;
            // Bullet's transform is the actor's pose times cmass, so the inverse takes the offset
            // off again. Without rotation, a body at height 5 whose centre lies 1 above the
            // actor's origin gives height 4.
            btTransform pose = body->getWorldTransform() * ToBt(state.cmass).inverse();
            btQuaternion rotation = pose.getRotation();
            // Removes the rounding error picked up in the matrix products, so the stored pose
            // holds a unit quaternion.
            rotation.normalize();
            actor->pose = {FromBt(rotation), FromBt(pose.getOrigin())};
        }
        FollowTriggers(*actor);
        SceneActorMoved(scene, *actor);
    }
    // From the manifolds of this step's narrow phase, as the solver saw them (before the move).
    ReportTouches(scene);
}

void StepTask::Run()
{
    // Without a world there is nothing to step, but the task still reports itself done, so a
    // waiting thread is not held up.
    if (scene && scene->bullet)
        BulletStep(*scene, step);
    // Release order makes the step's writes visible to a thread that reads done with acquire and
    // finds it true.
    done.store(true, std::memory_order_release);
}
}
