// Actors' Bullet side: their collision objects and compounds, rigid-body settings, mass and
// inertia from the shapes.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <cmath>

namespace PhysicsKit
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
// Bullet's hulls collide with a margin around them: thin, so a hull rests almost on its faces.
constexpr float kHullMargin = 0.005f;

// Null for a static actor. The cast holds because BulletActorCreate makes a btRigidBody for
// exactly the dynamic type, so callers that use the result unchecked must know the actor is
// dynamic.
btRigidBody* Body(ActorImpl& actor) { return actor.type == ActorType::kRigidDynamic ? static_cast<btRigidBody*>(actor.object) : nullptr; }
const btRigidBody* Body(const ActorImpl& actor) { return actor.type == ActorType::kRigidDynamic ? static_cast<const btRigidBody*>(actor.object) : nullptr; }

bool Kinematic(const ActorImpl& actor) { return (actor.body.rigidBodyFlags & kKinematic) != 0; }

// Shapes that take part in Bullet's contacts: simulation shapes on the compound, triggers apart.
bool OnCompound(const ShapeImpl& shape) { return (shape.flags & kSimulationShape) != 0; }
// The two flags are tested separately: a shape with both sits on the compound and has a trigger
// object of its own as well.
bool IsTrigger(const ShapeImpl& shape) { return (shape.flags & kTriggerShape) != 0; }

// The compound's frame: the body's centre of mass for a dynamic actor, the actor's pose else.
btTransform ObjectTransform(const ActorImpl& actor)
{
    // Bullet takes a body's origin as its centre of mass, so the pose is moved there.
    // BulletActorRebuild places the children by the inverse of cmass, and the two cancel: pose *
    // cmass * inverse(cmass) * localPose = pose * localPose.
    btTransform pose = ToBt(actor.pose);
    return actor.type == ActorType::kRigidDynamic ? pose * ToBt(actor.body.cmass) : pose;
}

// Smallest half size of the simulation shapes: the swept sphere of continuous detection.
float InnerRadius(const ActorImpl& actor)
{
    // Zero stands for no shape yet. An actor without simulation shapes keeps it, and ApplyCcd then
    // passes Bullet a threshold that turns continuous detection off.
    float radius = 0;
    for (const ShapeImpl* shape : actor.shapes)
    {
        if (!OnCompound(*shape))
            continue;
        const Geometry& g = shape->geometry;
        // Spheres and capsules are as thin as their radius, a box as its shortest half side. A box
        // of half sizes (1, 2, 0.5) beside a sphere of radius 0.3 gives 0.3.
        float r = g.type == GeometryType::kBox ? std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z}) : g.radius;
        if (g.type == GeometryType::kConvexMesh || g.type == GeometryType::kTriangleMesh)
        {
            // Meshes have no radius of their own, so half the shortest side of their bounds stands
            // in. The default pose keeps the bounds in the shape's frame, so turning the actor
            // does not change the result.
            const DBounds local = ConservativeBounds(g, DPose());
            const DVec3 size = local.maximum - local.minimum;
            r = float(std::min({size.x, size.y, size.z}) * 0.5);
        }
        radius = radius == 0 ? r : std::min(radius, r);
    }
    return radius;
}

// Continuous detection starts once a step moves the body further than its inner radius, and sweeps
// a sphere slightly smaller than that. The radius comes from the shapes, so this runs after each
// rebuild of a dynamic actor as well as when the flag changes. The actor must be dynamic.
void ApplyCcd(ActorImpl& actor)
{
    btRigidBody* body = Body(actor);
    const float radius = (actor.body.rigidBodyFlags & kEnableCcd) ? InnerRadius(actor) : 0;
    body->setCcdMotionThreshold(radius);
    body->setCcdSweptSphereRadius(radius * 0.9f);
}

// Bullet moves no kinematic body and pushes none: inverse mass and inertia zero while kinematic
// (without the static flag Bullet would set for a zero mass: the body stays in the world's list
// of moving bodies).
void ApplyMass(ActorImpl& actor)
{
    btRigidBody* body = Body(actor);
    if (Kinematic(actor))
    {
        // setMassProps with a zero mass sets Bullet's static flag, so the flags are corrected
        // after this call and not before it.
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Keeps a kinematic body from falling asleep while it stands still. Wake and PutToSleep
        // leave kinematic actors alone, so they do not disturb this state.
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        // The kit's own mass and inertia stay in actor.body while the actor is kinematic, so
        // leaving that mode restores them from here. A zero inertia component gives a zero inverse
        // in Bullet: the body does not turn about that axis.
        body->setMassProps(actor.body.mass, ToBt(actor.body.inertia));
        body->setCollisionFlags(body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
        // setActivationState ignores a new state while deactivation is disabled, so leaving
        // kinematic mode has to force it. Otherwise the body could never sleep again.
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
    }
    // Refreshes the world-space inverse inertia from the new local values and the current
    // rotation. AddTorque reads that matrix.
    body->updateInertiaTensor();
}

// A static actor's objects join the static group, which never meets itself: the broad phase
// then never tests two of them against each other.
void AddObject(btCollisionWorld& world, btCollisionObject* object, const ActorImpl& actor)
{
    // The mask is every group except the static one. Objects of dynamic actors take Bullet's
    // default group and mask, so they still meet the static ones.
    if (actor.type == ActorType::kRigidStatic)
        world.addCollisionObject(object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    else
        world.addCollisionObject(object);
}

// The guard in front of the operations that need a rigid body: it reports the misuse and answers
// false, and the caller returns early or gives a zero value. It has to come before any use of
// Body, which is null for a static actor.
bool Dynamic(const ActorImpl& actor, const char* operation)
{
    if (actor.type == ActorType::kRigidDynamic)
        return true;
    PHYSICS_KIT_REPORT(kInvalidOperation, "Actor::%s: only dynamic actors have this.", operation);
    return false;
}

bool Finite(const Vec3& v, const char* operation)
{
    if (IsFinite(v))
        return true;
    PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::%s: the vector must be finite.", operation);
    return false;
}

// Kinematic actors are passed over: activate would try to change the state that keeps them from
// deactivating. The actor must be dynamic, since Body is used unchecked.
void Wake(ActorImpl& actor, bool autowake)
{
    if (autowake && !Kinematic(actor))
        Body(actor)->activate(true);
}

// A primitive's volume and inertia at unit density about its own centre, in its own frame
// (triangle meshes enclose no volume).
void ShapeInertia(const Geometry& g, double& volume, DVec3& inertia)
{
    switch (g.type)
    {
    case GeometryType::kBox:
    {
        // The full sides are 2a, 2b and 2c, so the usual m / 12 of the squared sides becomes
        // volume / 3 of the squared half sides. Half sizes of 1 give volume 8 and inertia 2 x 8 /
        // 3 = 5.33 on each axis.
        const double a = g.halfExtents.x, b = g.halfExtents.y, c = g.halfExtents.z;
        volume = 8 * a * b * c;
        inertia = DVec3 {b * b + c * c, a * a + c * c, a * a + b * b} * (volume / 3);
        return;
    }
    case GeometryType::kSphere:
    {
        const double r = g.radius;
        volume = 4.0 / 3.0 * kPi * r * r * r;
        inertia = DVec3 {1, 1, 1} * (0.4 * volume * r * r);
        return;
    }
    case GeometryType::kCapsule:
    {
        // Along local X: a cylinder of length 2h and two hemispheres.
        const double r = g.radius, h = g.halfHeight;
        const double cylinder = kPi * r * r * 2 * h, spheres = 4.0 / 3.0 * kPi * r * r * r;
        volume = cylinder + spheres;
        const double axial = cylinder * r * r / 2 + spheres * 0.4 * r * r;
        // Each hemisphere's centroid lies 3r/8 beyond the cylinder's end. Moving its inertia there
        // and out to h leaves 0.4 r² + h² + 0.75 h r per unit of mass. With h = 0 the capsule
        // becomes a sphere and the term falls back to 0.4 r².
        const double across = cylinder * (h * h / 3 + r * r / 4) + spheres * (0.4 * r * r + h * h + 0.75 * h * r);
        inertia = {axial, across, across};
        return;
    }
    default:
        // Zero volume makes the shape count for nothing in UpdateMassAndInertia's sums. Convex
        // meshes do not come here: ShapeMass sends them to HullMass.
        volume = 0;
        inertia = {};
    }
}

// A scaled hull's volume, centroid and inertia tensor about it at unit density, in the shape's
// frame: tetrahedra from an inner point to each polygon's fan of triangles.
void HullMass(const Geometry& g, double& volume, DVec3& centroid, double tensor[3][3])
{
    const ConvexMesh& mesh = *g.convexMesh;
    const Vec3* vertices = mesh.GetVertices();
    const uint8_t* indices = mesh.GetIndices();
    const auto at = [&](uint32_t i) { return DVec3 {double(vertices[i].x) * g.scale.x, double(vertices[i].y) * g.scale.y, double(vertices[i].z) * g.scale.z}; };
    DVec3 inner;
    // The average of the vertices lies within a convex hull, so the tetrahedra built from it all
    // have the same sign. Working from there also keeps the products small when the hull is far
    // from its own origin.
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
        inner = inner + at(i);
    inner = inner * (1.0 / mesh.GetVertexCount());
    // Second moments about the inner point: for a tetrahedron (0, a, b, c) of volume V,
    // the integral of x_i x_j is V / 20 (sum of the corners' products + the sum's product).
    double moments[3][3] = {};
    DVec3 first;
    volume = 0;
    for (uint32_t p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const HullPolygon& polygon = mesh.GetPolygons()[p];
        // A polygon of n indices gives n - 2 triangles sharing its first vertex: a quad gives two,
        // for k = 1 and k = 2.
        for (uint32_t k = 1; k + 1 < polygon.indexCount; ++k)
        {
            const DVec3 a = at(indices[polygon.firstIndex]) - inner, b = at(indices[polygon.firstIndex + k]) - inner,
                        c = at(indices[polygon.firstIndex + k + 1]) - inner;
            // A mirroring scale turns the winding: the signed volumes still add up, then the sign goes.
            const double v = Dot(a, Cross(b, c)) / 6;
            volume += v;
            // The inner point is the origin here, so a tetrahedron's centroid is (0 + a + b + c) /
            // 4, weighted by its signed volume.
            first = first + (a + b + c) * (v / 4);
            const DVec3 sum = a + b + c;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    moments[i][j] += v / 20 * (Get(a, i) * Get(a, j) + Get(b, i) * Get(b, j) + Get(c, i) * Get(c, j) + Get(sum, i) * Get(sum, j));
        }
    }
    const double sign = volume < 0 ? -1 : 1;
    volume *= sign;
    // Written as a negation so that a NaN volume is caught as well as zero. The tensor is left as
    // the caller set it, and ShapeMass has cleared it beforehand.
    if (!(volume > 0))
    {
        volume = 0;
        centroid = {};
        return;
    }
    // The sum in first carries the winding's sign, while volume has just been made positive.
    // Multiplying by sign again makes the offset right for a mirrored hull.
    const DVec3 offset = first * (sign / volume);
    centroid = inner + offset;
    // Moments about the centroid, then the tensor: trace minus the moments.
    double centred[3][3];
    // Moving second moments from the inner point to the centroid takes away volume times the
    // offset's products, the parallel-axis rule in reverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            centred[i][j] = moments[i][j] * sign - volume * Get(offset, i) * Get(offset, j);
    // Inertia about x is the y and z moments together, which is the trace less the x moment. For a
    // cube of half size 1 each moment is 8/3 and the trace 8, so the diagonal is 16/3 = 5.33, as
    // ShapeInertia finds for the same box.
    const double trace = centred[0][0] + centred[1][1] + centred[2][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tensor[i][j] = (i == j ? trace : 0) - centred[i][j];
}

// One shape's volume, centroid and inertia tensor about it at unit density, in its own frame.
void ShapeMass(const Geometry& g, double& volume, DVec3& centroid, double tensor[3][3])
{
    // Cleared first because the paths below do not fill everything: HullMass returns early for a
    // hull without volume, and the primitives set the diagonal alone. A primitive's centroid is
    // its own origin.
    centroid = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tensor[i][j] = 0;
    if (g.type == GeometryType::kConvexMesh)
    {
        HullMass(g, volume, centroid, tensor);
        return;
    }
    DVec3 inertia;
    ShapeInertia(g, volume, inertia);
    tensor[0][0] = inertia.x;
    tensor[1][1] = inertia.y;
    tensor[2][2] = inertia.z;
}}

void BulletShapeCreate(ShapeImpl& shape)
{
    const Geometry& g = shape.geometry;
    btCollisionShape* bullet = nullptr;
    switch (g.type)
    {
    case GeometryType::kBox: bullet = new btBoxShape(ToBt(g.halfExtents)); break;
    case GeometryType::kSphere: bullet = new btSphereShape(g.radius); break;
    // Bullet's capsule height is the distance between the two sphere centres, hence twice the half
    // height and no radius. The X variant matches the axis ShapeInertia assumes.
    case GeometryType::kCapsule: bullet = new btCapsuleShapeX(g.radius, 2 * g.halfHeight); break;
    case GeometryType::kConvexMesh:
    {
        // Bullet copies the points out of the mesh, stepping by the size of Vec3. The scale is set
        // on the hull shape, so the mesh's own vertices stay unscaled.
        auto* hull = new btConvexHullShape(&g.convexMesh->GetVertices()[0].x, int(g.convexMesh->GetVertexCount()), int(sizeof(Vec3)));
        hull->setLocalScaling(ToBt(g.scale));
        hull->setMargin(kHullMargin);
        bullet = hull;
        break;
    }
    // The wrapper carries this shape's scale over the mesh's triangle shape, so the triangle tree
    // need not be built again for each scale.
    case GeometryType::kTriangleMesh: bullet = new btScaledBvhTriangleMeshShape(BulletTriangles(*g.triangleMesh), ToBt(g.scale)); break;
    default: break;
    }
    // An unknown geometry type leaves null here, and BulletActorRebuild skips such a shape. This
    // pointer leads back to the shape, while the collision objects' user pointers lead to the
    // actor.
    if (bullet)
        bullet->setUserPointer(&shape);
    shape.bullet = bullet;
}

void BulletShapeDestroy(ShapeImpl& shape)
{
    // The shape's contact and trigger bookkeeping is settled first, while its Bullet objects still
    // exist.
    ShapeLeaves(shape, false);
    ForgetPairs(shape);
    if (shape.triggerObject)
    {
        // A trigger object is in a world exactly when its actor is in a scene with one. It must
        // leave before it is deleted, or the world would keep a dangling pointer.
        if (shape.actor && shape.actor->scene && shape.actor->scene->bullet)
            shape.actor->scene->bullet->world.removeCollisionObject(shape.triggerObject);
        delete shape.triggerObject;
        delete shape.triggerCompound;
    }
    shape.triggerObject = nullptr;
    shape.triggerCompound = nullptr;
    // Deleted last, because the trigger compound above points to it. The actor's compound also
    // holds the raw pointer and is not touched here: it drops it when BulletActorRebuild empties
    // the compound.
    delete shape.bullet;
    shape.bullet = nullptr;
}

void BulletActorCreate(ActorImpl& actor)
{
    // Starts empty, without Bullet's tree over the children; BulletActorRebuild fills it. The
    // actor owns the compound, but the children belong to their shapes.
    actor.compound = new btCompoundShape(false, 0);
    if (actor.type == ActorType::kRigidDynamic)
    {
        // The null motion state means that poses go in and out through the body's transform
        // directly, as BulletActorPlace does.
        btRigidBody::btRigidBodyConstructionInfo info(actor.body.mass, nullptr, actor.compound, ToBt(actor.body.inertia));
        info.m_linearDamping = actor.body.linearDamping;
        info.m_angularDamping = actor.body.angularDamping;
        // Turns the sleep energy into a speed, as SetSleepThreshold does: a threshold of 0.005
        // gives sqrt(0.01) = 0.1.
        const float speed = std::sqrt(2 * actor.body.sleepThreshold);
        info.m_linearSleepingThreshold = speed;
        info.m_angularSleepingThreshold = speed;
        // The body carries no material of its own. The custom-material flag set below makes Bullet
        // call the contact-added callback for this object's contacts, where friction and
        // restitution can be set for each contact.
        info.m_friction = 0;
        info.m_restitution = 0;
        actor.object = new btRigidBody(info);
    }
    else
    {
        actor.object = new btCollisionObject();
        actor.object->setCollisionShape(actor.compound);
    }
    actor.object->setUserPointer(&actor);
    actor.object->setCollisionFlags(actor.object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK
        | (actor.type == ActorType::kRigidStatic ? btCollisionObject::CF_STATIC_OBJECT : 0));
    // Comes last because it needs the object. The user pointer and flags are then in place before
    // any world sees the object.
    BulletActorPlace(actor);
}

void BulletActorDestroy(ActorImpl& actor)
{
    // The object goes before the compound it points to. It must already have left its world
    // through BulletActorRemoveFromWorld. The child shapes are not deleted here, as
    // BulletShapeDestroy frees those.
    delete actor.object;
    delete actor.compound;
    actor.object = nullptr;
    actor.compound = nullptr;
}

void BulletActorPlace(ActorImpl& actor)
{
    const btTransform transform = ObjectTransform(actor);
    if (btRigidBody* body = Body(actor))
    {
        body->setCenterOfMassTransform(transform);
        // For a kinematic body the call above stores the old pose as the interpolation transform.
        // Overwriting it with the new one keeps Bullet from reading the jump as a velocity.
        body->setInterpolationWorldTransform(transform);
    }
    else
    {
        actor.object->setWorldTransform(transform);
        actor.object->setInterpolationWorldTransform(transform);
    }
    // Trigger objects follow the actor's pose and not the centre of mass: each holds its single
    // shape at identity, so its world transform is the shape's own.
    const btTransform pose = ToBt(actor.pose);
    for (ShapeImpl* shape : actor.shapes)
        if (shape->triggerObject)
            shape->triggerObject->setWorldTransform(pose * ToBt(shape->localPose));
}

// Refills the compound from the actor's shape list and brings the trigger objects in line with the
// shapes' flags. It runs after any change of shapes or of the centre of mass, because the children
// are stored relative to that centre. Callers that change mass data alone pass false for
// shapesChanged, so that a resting body is not woken.
void BulletActorRebuild(ActorImpl& actor, bool shapesChanged)
{
    btCompoundShape& compound = *actor.compound;
    // Removed from the end, so no remaining child changes its index on the way.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // With the centre at (0, 1, 0), a shape at (0, 3, 0) becomes a child at (0, 2, 0). The body
    // itself stands one unit up, so the shape ends where the actor has it.
    const btTransform fromCentre = actor.type == ActorType::kRigidDynamic ? ToBt(actor.body.cmass).inverse() : btTransform::getIdentity();
    BulletWorld* world = actor.scene ? actor.scene->bullet : nullptr;
    for (ShapeImpl* shape : actor.shapes)
    {
        if (!shape->bullet)
            continue;
        if (OnCompound(*shape))
            compound.addChildShape(fromCentre * ToBt(shape->localPose), shape->bullet);
        const bool wantsObject = IsTrigger(*shape);
        if (wantsObject && !shape->triggerObject)
        {
            // A trigger shape gets a collision object and a one-child compound of its own, apart
            // from the actor's. That lets it overlap things without the actor's body taking part.
            shape->triggerCompound = new btCompoundShape(false, 1);
            shape->triggerCompound->addChildShape(btTransform::getIdentity(), shape->bullet);
            shape->triggerObject = new btCollisionObject();
            shape->triggerObject->setCollisionShape(shape->triggerCompound);
            shape->triggerObject->setUserPointer(&actor);
            // Bullet still finds contacts for such an object but does not push anything apart.
            shape->triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE
                | (actor.type == ActorType::kRigidStatic ? btCollisionObject::CF_STATIC_OBJECT : 0));
            // An actor outside a scene has no world yet; BulletActorAddToWorld adds the trigger
            // object later.
            if (world)
                AddObject(world->world, shape->triggerObject, actor);
        }
        else if (!wantsObject && shape->triggerObject)
        {
            // Out of the world first, then the object, then its compound: each step drops the last
            // user of what the next one deletes.
            if (world)
                world->world.removeCollisionObject(shape->triggerObject);
            delete shape->triggerObject;
            delete shape->triggerCompound;
            shape->triggerObject = nullptr;
            shape->triggerCompound = nullptr;
        }
    }
    // Removing children does not shrink the compound's box, so it is worked out again from those
    // that are left.
    compound.recalculateLocalAabb();
    // A body whose shapes changed may no longer rest: it wakes, as its new contacts would wake it.
    if (actor.type == ActorType::kRigidDynamic)
    {
        ApplyCcd(actor);
        if (!Kinematic(actor) && shapesChanged)
            Body(actor)->activate(true);
    }
    // The centre of mass may have moved, and new trigger objects have no pose yet, so everything
    // is placed again.
    BulletActorPlace(actor);
    // The handle is null until the object is in a world. Updating the box at once lets queries
    // made before the next step find the actor at its new extent.
    if (world && actor.object->getBroadphaseHandle())
        world->world.updateSingleAabb(actor.object);
}

void BulletActorAddToWorld(ActorImpl& actor, BulletWorld& world)
{
    if (btRigidBody* body = Body(actor))
    {
        // By the kit's kinds, not Bullet's: a body added while kinematic would join the statics.
        world.world.addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        // Applied once the body is in the world, so mass, collision flags and activation state
        // follow the actor's own kinematic flag, whatever was set while it was outside.
        ApplyMass(actor);
    }
    else
        AddObject(world.world, actor.object, actor);
    // Trigger objects are separate from the body, so they are added here and taken out again in
    // BulletActorRemoveFromWorld.
    for (ShapeImpl* shape : actor.shapes)
        if (shape->triggerObject)
            AddObject(world.world, shape->triggerObject, actor);
}

void BulletActorRemoveFromWorld(ActorImpl& actor, BulletWorld& world)
{
    for (ShapeImpl* shape : actor.shapes)
    {
        // Pairs are settled before any object is removed, while both sides can still be looked up.
        ShapeLeaves(*shape, true);
        ForgetPairs(*shape);
        if (shape->triggerObject)
            world.world.removeCollisionObject(shape->triggerObject);
    }
    // A body was added through addRigidBody, so it leaves through the matching call, which also
    // takes it off the world's list of moving bodies.
    if (btRigidBody* body = Body(actor))
        world.world.removeRigidBody(body);
    else
        world.world.removeCollisionObject(actor.object);
}

// ---- the rigid-body operations ------------------------------------------------------------------
Vec3 Actor::GetLinearVelocity() const
{
    const auto* self = Impl(this);
    // The velocity is that of the centre of mass. A static actor reports the misuse and gives
    // zero.
    return Dynamic(*self, "GetLinearVelocity") ? FromBt(Body(*self)->getLinearVelocity()) : Vec3();
}

void Actor::SetLinearVelocity(const Vec3& velocity, bool autowake)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetLinearVelocity") || !Finite(velocity, "SetLinearVelocity"))
        return;
    Body(*self)->setLinearVelocity(ToBt(velocity));
    // A zero velocity wakes nothing.
    Wake(*self, autowake && (velocity.x != 0 || velocity.y != 0 || velocity.z != 0));
}

Vec3 Actor::GetAngularVelocity() const
{
    const auto* self = Impl(this);
    return Dynamic(*self, "GetAngularVelocity") ? FromBt(Body(*self)->getAngularVelocity()) : Vec3();
}

void Actor::SetAngularVelocity(const Vec3& velocity, bool autowake)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetAngularVelocity") || !Finite(velocity, "SetAngularVelocity"))
        return;
    Body(*self)->setAngularVelocity(ToBt(velocity));
    Wake(*self, autowake && (velocity.x != 0 || velocity.y != 0 || velocity.z != 0));
}

namespace
{
// The kit's two modes: a force over the step, or an impulse now; the other two scale by mass.
bool ToKitMode(const ActorImpl& actor, ForceMode mode, const Vec3& vector, btVector3& scaled, bool& impulse)
{
    scaled = ToBt(vector);
    // Velocity change and acceleration are turned into an impulse and a force through the mass: a
    // change of (0, 3, 0) on mass 2 becomes an impulse of 6, which Bullet divides back to a speed
    // of 3.
    impulse = mode == ForceMode::kImpulse || mode == ForceMode::kVelocityChange;
    if (mode == ForceMode::kVelocityChange || mode == ForceMode::kAcceleration)
        scaled *= actor.body.mass;
    // A kinematic actor ignores forces without a report. False tells the caller to leave before
    // the sums and the body are touched.
    return !Kinematic(actor);
}

Vec3 Add(const Vec3& a, const btVector3& b) { return {a.x + b.x(), a.y + b.y(), a.z + b.z()}; }
}

void Actor::AddForce(const Vec3& force, ForceMode mode, bool autowake)
{
    auto* self = Impl(this);
    btVector3 scaled;
    bool impulse = false;
    // The order matters: ToKitMode reads body data that makes sense for a dynamic actor, and a
    // failed check stops the chain, so one call gives at most one report.
    if (!Dynamic(*self, "AddForce") || !Finite(force, "AddForce") || !ToKitMode(*self, mode, force, scaled, impulse))
        return;
    btRigidBody* body = Body(*self);
    if (impulse)
    {
        // An impulse changes the velocity at once, while a force waits in Bullet until the next
        // step. Each has its own running sum, kept after scaling by mass, which GetAddedImpulse
        // and GetAddedForce answer.
        body->applyCentralImpulse(scaled);
        self->body.impulse = Add(self->body.impulse, scaled);
    }
    else
    {
        body->applyCentralForce(scaled);
        self->body.force = Add(self->body.force, scaled);
    }
    Wake(*self, autowake);
}

void Actor::AddTorque(const Vec3& torque, ForceMode mode, bool autowake)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "AddTorque") || !Finite(torque, "AddTorque") || Kinematic(*self))
        return;
    btRigidBody* body = Body(*self);
    btVector3 t = ToBt(torque);
    // The mass-scaled modes scale by the inertia: the change of angular velocity is the vector.
    if (mode == ForceMode::kVelocityChange || mode == ForceMode::kAcceleration)
    {
        const btMatrix3x3& inverse = body->getInvInertiaTensorWorld();
        // An inertia with a zero component has a zero inverse on that axis, so the matrix cannot
        // be inverted. The identity then passes the vector through unscaled.
        const btMatrix3x3 inertia = inverse.determinant() != 0 ? inverse.inverse() : btMatrix3x3::getIdentity();
        // Bullet multiplies by the inverse inertia when it applies the torque, so the two cancel
        // and the given vector is left as the angular change. Torques are not added to the force
        // and impulse sums.
        t = inertia * t;
    }
    if (mode == ForceMode::kImpulse || mode == ForceMode::kVelocityChange)
        body->applyTorqueImpulse(t);
    else
        body->applyTorque(t);
    Wake(*self, autowake);
}

void Actor::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode, bool autowake)
{
    auto* self = Impl(this);
    btVector3 scaled;
    bool impulse = false;
    if (!Dynamic(*self, "AddForceAtPosition") || !Finite(force, "AddForceAtPosition") || !Finite(position, "AddForceAtPosition")
        || !ToKitMode(*self, mode, force, scaled, impulse))
        return;
    btRigidBody* body = Body(*self);
    // The position is in world space and Bullet wants the arm from the centre of mass. A force
    // through the centre has a zero arm and causes no turning.
    const btVector3 arm = ToBt(position) - body->getCenterOfMassPosition();
    if (impulse)
    {
        body->applyImpulse(scaled, arm);
        self->body.impulse = Add(self->body.impulse, scaled);
    }
    else
    {
        body->applyForce(scaled, arm);
        self->body.force = Add(self->body.force, scaled);
    }
    Wake(*self, autowake);
}

Vec3 Actor::GetAddedForce() const { return Impl(this)->body.force; }
Vec3 Actor::GetAddedImpulse() const { return Impl(this)->body.impulse; }

float Actor::GetMass() const { return Impl(this)->type == ActorType::kRigidDynamic ? Impl(this)->body.mass : 0.0f; }

void Actor::SetMass(float mass)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetMass"))
        return;
    if (!std::isfinite(mass) || mass <= 0)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetMass: the mass must be finite and positive.");
        return;
    }
    // The inertia stays as it was; UpdateMassAndInertia is the call that works it out from the
    // shapes. On a kinematic actor the value is stored, and Bullet gets it when that flag is
    // cleared.
    self->body.mass = mass;
    ApplyMass(*self);
}

Vec3 Actor::GetMassSpaceInertiaTensor() const { return Impl(this)->type == ActorType::kRigidDynamic ? Impl(this)->body.inertia : Vec3(); }

void Actor::SetMassSpaceInertiaTensor(const Vec3& tensor)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetMassSpaceInertiaTensor") || !Finite(tensor, "SetMassSpaceInertiaTensor"))
        return;
    // Zero is accepted and means that the body cannot be turned about that axis.
    if (tensor.x < 0 || tensor.y < 0 || tensor.z < 0)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetMassSpaceInertiaTensor: components must be >= 0.");
        return;
    }
    self->body.inertia = tensor;
    ApplyMass(*self);
}

Transform Actor::GetCMassLocalPose() const { return Impl(this)->body.cmass; }

void Actor::SetCMassLocalPose(const Transform& pose)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetCMassLocalPose"))
        return;
    if (!IsValid(pose))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetCMassLocalPose: invalid pose.");
        return;
    }
    // The actor stays where it is; velocities are those of the new centre.
    btRigidBody* body = Body(*self);
    // Both velocities are carried over unchanged: they are not converted for the distance the
    // centre has moved.
    const btVector3 linear = body->getLinearVelocity(), angular = body->getAngularVelocity();
    self->body.cmass = pose;
    BulletActorRebuild(*self, false);
    body->setLinearVelocity(linear);
    body->setAngularVelocity(angular);
}

// Sums the volumes and centroids of the counted shapes, spreads the mass over them at one density,
// adds their tensors about the common centre and turns the result to its principal axes. Invalid
// input changes nothing. Without any volume the mass is still set, with a unit inertia, and the
// answer is false.
bool Actor::UpdateMassAndInertia(float mass, const Vec3* massLocalPosition, bool includeNonSimulationShapes)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "UpdateMassAndInertia"))
        return false;
    if (!std::isfinite(mass) || mass <= 0 || (massLocalPosition && !IsFinite(*massLocalPosition)))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::UpdateMassAndInertia: the mass must be finite and positive, the centre finite.");
        return false;
    }
    double volume = 0;
    DVec3 weighted;
    struct Part
    {
        double volume;
        double tensor[3][3];
        DPose pose; // at the part's centroid
    };
    KitVector<Part> parts;
    for (const ShapeImpl* shape : self->shapes)
    {
        // A trigger that is not also a simulation shape is left out, even when non-simulation
        // shapes are asked for.
        const bool counted = (shape->flags & kSimulationShape) || (includeNonSimulationShapes && !(shape->flags & kTriggerShape));
        if (!counted)
            continue;
        Part part;
        DVec3 centroid;
        ShapeMass(shape->geometry, part.volume, centroid, part.tensor);
        part.pose = ToDPose(shape->localPose);
        // ToWorld still uses the shape's origin in p, and the result then replaces it. From here
        // on p is the part's centroid in the actor's frame.
        part.pose.p = part.pose.ToWorld(centroid);
        volume += part.volume;
        weighted = weighted + part.pose.p * part.volume;
        parts.push_back(part);
    }
    self->body.mass = mass;
    // True for an actor without shapes or with triangle meshes alone. The negation catches a NaN
    // volume too.
    if (!(volume > 0))
    {
        self->body.cmass = Transform();
        if (massLocalPosition)
            self->body.cmass.p = *massLocalPosition;
        self->body.inertia = {1, 1, 1};
        BulletActorRebuild(*self, false);
        ApplyMass(*self);
        return false;
    }
    // Without a given centre it is the volume-weighted mean: two equal parts at x = 0 and x = 4
    // balance at x = 2. A given centre is used as it is, and the inertia below is taken about it.
    const DVec3 centre = massLocalPosition ? ToD(*massLocalPosition) : weighted * (1 / volume);
    const double density = mass / volume;
    // Each part's tensor turned into the actor's frame and moved to the centre (parallel axes).
    double tensor[3][3] = {};
    for (const Part& part : parts)
    {
        const DVec3 d = part.pose.p - centre;
        const double dd = Dot(d, d);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // R T Rᵀ: the part's tensor turned by its local pose.
                double value = 0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        value += Get(part.pose.axis[k], i) * part.tensor[k][l] * Get(part.pose.axis[l], j);
                // A part of volume 1 whose centroid lies (2, 0, 0) from the centre adds 4 about y
                // and z and nothing about x.
                value += part.volume * ((i == j ? dd : 0) - Get(d, i) * Get(d, j));
                tensor[i][j] += value * density;
            }
    }
    auto at = [&tensor](int i, int j) { return btScalar(tensor[i][j]); };
    btMatrix3x3 matrix {at(0, 0), at(0, 1), at(0, 2), at(1, 0), at(1, 1), at(1, 2), at(2, 0), at(2, 1), at(2, 2)};
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    // Jacobi rotations, at most 32, turn the matrix diagonal in place and collect the turn in
    // axes. Bullet bodies take inertia as three numbers, so the turn has to go into the mass
    // frame.
    matrix.diagonalize(axes, btScalar(1e-9), 32);
    btQuaternion rotation;
    axes.getRotation(rotation);
    rotation.normalize();
    self->body.cmass = {FromBt(rotation), ToF(centre)};
    // Read after diagonalize, so these are the principal moments, in the frame whose rotation was
    // just stored in cmass.
    self->body.inertia = {matrix[0][0], matrix[1][1], matrix[2][2]};
    // The rebuild comes first: it turns the body to the new mass frame, and ApplyMass then works
    // out the world inertia from that rotation.
    BulletActorRebuild(*self, false);
    ApplyMass(*self);
    return true;
}

float Actor::GetLinearDamping() const { return Impl(this)->body.linearDamping; }
float Actor::GetAngularDamping() const { return Impl(this)->body.angularDamping; }

namespace
{
bool ValidDamping(float damping, const char* operation)
{
    if (std::isfinite(damping) && damping >= 0)
        return true;
    PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::%s: damping must be finite and >= 0.", operation);
    return false;
}
}

// Bullet's damping is a fraction of velocity lost per second, at most 1.
void Actor::SetLinearDamping(float damping)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetLinearDamping") || !ValidDamping(damping, "SetLinearDamping"))
        return;
    // The value is kept as given and Bullet clamps its own copy: after setting 3 the getter
    // answers 3 while the body uses 1.
    self->body.linearDamping = damping;
    Body(*self)->setDamping(damping, self->body.angularDamping);
}

void Actor::SetAngularDamping(float damping)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetAngularDamping") || !ValidDamping(damping, "SetAngularDamping"))
        return;
    self->body.angularDamping = damping;
    // Bullet sets both dampings in one call, so the stored linear value is passed along unchanged.
    Body(*self)->setDamping(self->body.linearDamping, damping);
}

uint32_t Actor::GetRigidBodyFlags() const { return Impl(this)->body.rigidBodyFlags; }

void Actor::SetRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetRigidBodyFlag"))
        return;
    const uint32_t old = self->body.rigidBodyFlags;
    self->body.rigidBodyFlags = value ? old | flag : old & ~uint32_t(flag);
    // The exclusive or picks out bits that really changed, so setting a flag to the value it has
    // does not clear the velocities or the target.
    if ((old ^ self->body.rigidBodyFlags) & kKinematic)
    {
        btRigidBody* body = Body(*self);
        // Switching mode either way starts from rest. An old target must not move the actor later,
        // and velocities from the previous mode must not carry it off.
        self->body.hasTarget = false;
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Drops the pose left from earlier motion, so Bullet derives no velocity from the
        // difference.
        body->setInterpolationWorldTransform(body->getWorldTransform());
        ApplyMass(*self);
    }
    if ((old ^ self->body.rigidBodyFlags) & kEnableCcd)
        ApplyCcd(*self);
}

uint32_t Actor::GetActorFlags() const { return Impl(this)->body.actorFlags; }

void Actor::SetActorFlag(ActorFlag flag, bool value)
{
    auto* self = Impl(this);
    // The flags are kept in the kit's own data, and nothing is passed to Bullet here.
    if (Dynamic(*self, "SetActorFlag"))
        self->body.actorFlags = value ? self->body.actorFlags | flag : self->body.actorFlags & ~uint32_t(flag);
}

void Actor::SetKinematicTarget(const Transform& target)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetKinematicTarget"))
        return;
    if (!Kinematic(*self))
    {
        PHYSICS_KIT_REPORT(kInvalidOperation, "Actor::SetKinematicTarget: the actor is not kinematic.");
        return;
    }
    if (!IsValid(target))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetKinematicTarget: invalid pose.");
        return;
    }
    // The target is recorded and the actor does not move in this call. A second target set before
    // the first is used replaces it.
    self->body.target = target;
    self->body.hasTarget = true;
}

bool Actor::GetKinematicTarget(Transform& target) const
{
    const auto* self = Impl(this);
    // Without a target the caller's transform is left untouched. A static actor gets false with no
    // report, since SetKinematicTarget never gives it one.
    if (!self->body.hasTarget)
        return false;
    target = self->body.target;
    return true;
}

bool Actor::IsSleeping() const
{
    const auto* self = Impl(this);
    // The type is tested first because Body is null for a static actor, which therefore answers
    // false.
    return self->type == ActorType::kRigidDynamic && Body(*self)->getActivationState() == ISLAND_SLEEPING;
}

void Actor::WakeUp()
{
    auto* self = Impl(this);
    if (Dynamic(*self, "WakeUp") && !Kinematic(*self))
        Body(*self)->activate(true);
}

void Actor::PutToSleep()
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "PutToSleep") || Kinematic(*self))
        return;
    btRigidBody* body = Body(*self);
    // The velocities are cleared before the state changes, so the body starts from rest when
    // something wakes it.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

float Actor::GetSleepThreshold() const { return Impl(this)->body.sleepThreshold; }

// Bullet sleeps on speeds: an energy E per unit mass is the speed sqrt(2E), linear and angular.
void Actor::SetSleepThreshold(float threshold)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetSleepThreshold"))
        return;
    if (!std::isfinite(threshold) || threshold < 0)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetSleepThreshold: must be finite and >= 0.");
        return;
    }
    self->body.sleepThreshold = threshold;
    // A threshold of 0.5 gives a speed of 1.
    const float speed = std::sqrt(2 * threshold);
    Body(*self)->setSleepingThresholds(speed, speed);
}

void Actor::SetSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetSolverIterationCounts"))
        return;
    // Values out of range are moved to the nearest end without a report: 0 becomes 1 and 300
    // becomes 255.
    self->body.positionIterations = std::clamp(positionIterations, 1u, 255u);
    self->body.velocityIterations = std::clamp(velocityIterations, 1u, 255u);
}

void Actor::GetSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const
{
    positionIterations = Impl(this)->body.positionIterations;
    velocityIterations = Impl(this)->body.velocityIterations;
}

float Actor::GetMaxAngularVelocity() const { return Impl(this)->body.maxAngularVelocity; }

void Actor::SetMaxAngularVelocity(float velocity)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetMaxAngularVelocity"))
        return;
    if (!std::isfinite(velocity) || velocity < 0)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetMaxAngularVelocity: must be finite and >= 0.");
        return;
    }
    // Zero is allowed here. The limit is stored in the kit's data and this call does not pass it
    // to the Bullet body.
    self->body.maxAngularVelocity = velocity;
}

float Actor::GetMaxDepenetrationVelocity() const { return Impl(this)->body.maxDepenetrationVelocity; }

void Actor::SetMaxDepenetrationVelocity(float velocity)
{
    auto* self = Impl(this);
    if (!Dynamic(*self, "SetMaxDepenetrationVelocity"))
        return;
    // Written as a negation so that NaN is refused along with zero and negative values. Infinity
    // passes, as a value without a limit.
    if (!(velocity > 0))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetMaxDepenetrationVelocity: must be positive.");
        return;
    }
    self->body.maxDepenetrationVelocity = velocity;
}
}
