// Actors and their exclusive shapes.
#include "Platform/PhysicsKit/PhysicsKitBullet.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <algorithm>

namespace PhysicsKit
{
namespace
{
// A shape holds a reference on its mesh.
void AcquireMesh(const Geometry& g)
{
    // Only the two mesh types carry a counted reference; for the other geometry types this does
    // nothing.
    if (g.type == GeometryType::kConvexMesh)
        g.convexMesh->AcquireReference();
    else if (g.type == GeometryType::kTriangleMesh)
        g.triangleMesh->AcquireReference();
}

// Undoes one AcquireMesh. The mesh is picked by the geometry's type, so pass the same geometry
// that was acquired.
void ReleaseMesh(const Geometry& g)
{
    if (g.type == GeometryType::kConvexMesh)
        g.convexMesh->Release();
    else if (g.type == GeometryType::kTriangleMesh)
        g.triangleMesh->Release();
}
}

// Reads the pose through shape.actor on each call, so the result follows the actor without any
// caching. Both poses are converted first, so the composition itself is done on DPose values.
DPose ShapeWorldPose(const ShapeImpl& shape)
{
    return Compose(ToDPose(shape.actor->pose), ToDPose(shape.localPose));
}

ActorType Actor::GetType() const { return Impl(this)->type; }
Scene* Actor::GetScene() const { return Impl(this)->scene; }
Transform Actor::GetGlobalPose() const { return Impl(this)->pose; }

void Actor::SetGlobalPose(const Transform& pose, bool autowake)
{
    auto* self = Impl(this);
    if (!IsValid(pose))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::SetGlobalPose: invalid pose.");
        return;
    }
    // Stored before BulletActorPlace, which is passed the actor alone and not the new pose.
    self->pose = pose;
    BulletActorPlace(*self);
    // The type test also guards the cast: only a rigid dynamic is treated as a btRigidBody here.
    // Kinematic bodies are not woken. Passing true forces the activation whatever state the body
    // is in.
    if (autowake && self->type == ActorType::kRigidDynamic && !(self->body.rigidBodyFlags & kKinematic))
        static_cast<btRigidBody*>(self->object)->activate(true);
    if (self->scene)
        SceneActorMoved(*self->scene, *self);
}

// Both checks come before the allocation, so a failed call returns null with no reference taken
// and the actor unchanged. The shape belongs to the actor and lives until DetachShape or the
// actor's Release.
Shape* Actor::CreateExclusiveShape(const Geometry& geometry, Material& material, uint8_t flags)
{
    auto* self = Impl(this);
    if (!IsValid(geometry))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateExclusiveShape: invalid geometry.");
        return nullptr;
    }
    // Setting neither flag is accepted; only the combination is refused.
    if ((flags & kTriggerShape) && (flags & kSimulationShape))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "CreateExclusiveShape: a shape cannot be both a trigger and a simulation shape.");
        return nullptr;
    }
    auto* shape = KitNew<ShapeImpl>("Shape");
    if (!shape)
        return nullptr;
    shape->geometry = geometry;
    AcquireMesh(shape->geometry);
    shape->material = Impl(&material);
    // This reference and the mesh's are both given back in ReleaseShape.
    shape->material->AddReference();
    shape->flags = flags;
    shape->actor = self;
    BulletShapeCreate(*shape);
    // The list must hold the shape before the rebuild, which is given only the actor.
    self->shapes.push_back(shape);
    BulletActorRebuild(*self);
    if (self->scene)
        SceneShapeAdded(*self->scene, *shape);
    return shape;
}

namespace
{
// Undoes the setup in CreateExclusiveShape. The Bullet shape goes first, while the mesh is still
// referenced. The actor's list and the scene are left to the callers.
void ReleaseShape(ShapeImpl* shape)
{
    BulletShapeDestroy(*shape);
    ReleaseMesh(shape->geometry);
    shape->material->RemoveReference();
    KitDelete(shape);
}
}

// Detaching also destroys the shape, so the caller's reference is dangling after a successful
// call. A shape of another actor is reported and left alone.
void Actor::DetachShape(Shape& shape)
{
    auto* self = Impl(this);
    auto found = std::find(self->shapes.begin(), self->shapes.end(), Impl(&shape));
    if (found == self->shapes.end())
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Actor::DetachShape: the shape is not attached to this actor.");
        return;
    }
    // The scene is told while the shape is still alive and in the actor's list.
    if (self->scene)
        SceneShapeRemoved(*self->scene, *Impl(&shape));
    self->shapes.erase(found);
    ReleaseShape(Impl(&shape));
    BulletActorRebuild(*self);
}

uint32_t Actor::GetShapeCount() const { return uint32_t(Impl(this)->shapes.size()); }

// Copies one page of the list and returns how many pointers were written. With 5 shapes, capacity
// 2 and startIndex 4, it writes one; a startIndex of 5 or more gives 0.
uint32_t Actor::GetShapes(Shape** buffer, uint32_t capacity, uint32_t startIndex) const
{
    const auto& shapes = Impl(this)->shapes;
    uint32_t count = 0;
    for (size_t i = startIndex; i < shapes.size() && count < capacity; ++i)
        buffer[count++] = shapes[i];
    return count;
}

// Tears down from the outside in: scene, shapes, Bullet object, then the actor itself. Pointers to
// the actor and to its shapes are invalid afterwards.
void Actor::Release()
{
    auto* self = Impl(this);
    if (self->scene)
        self->scene->RemoveActor(*self);
    for (ShapeImpl* shape : self->shapes)
        ReleaseShape(shape);
    self->shapes.clear();
    BulletActorDestroy(*self);
    KitDelete(self);
}

const Geometry& Shape::GetGeometry() const { return Impl(this)->geometry; }

// Replaces the dimensions or the mesh but never the geometry type; a box cannot become a sphere
// this way. On refusal the old geometry stays in place.
void Shape::SetGeometry(const Geometry& geometry)
{
    auto* self = Impl(this);
    if (!IsValid(geometry) || geometry.type != self->geometry.type)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Shape::SetGeometry: invalid geometry, or not of the shape's type.");
        return;
    }
    // The new mesh first: it may be the old one.
    Geometry old = self->geometry;
    self->geometry = geometry;
    // If the same mesh is passed and this shape holds its only reference, the count goes 1, 2, 1.
    // Releasing first would take it to 0 and lose the mesh.
    AcquireMesh(self->geometry);
    // Bullet's shapes keep their sizes: a new one in the old one's place.
    BulletShapeDestroy(*self);
    BulletShapeCreate(*self);
    // Waits until the Bullet shape made from the old geometry has been destroyed.
    ReleaseMesh(old);
    BulletActorRebuild(*self->actor);
    if (self->actor->scene)
        SceneShapeMoved(*self->actor->scene, *self);
}

Transform Shape::GetLocalPose() const { return Impl(this)->localPose; }

void Shape::SetLocalPose(const Transform& pose)
{
    auto* self = Impl(this);
    if (!IsValid(pose))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Shape::SetLocalPose: invalid pose.");
        return;
    }
    // The pose is relative to the actor, so the actor's own pose stays as it is while the shape's
    // world pose changes.
    self->localPose = pose;
    BulletActorRebuild(*self->actor);
    if (self->actor->scene)
        SceneShapeMoved(*self->actor->scene, *self);
}

FilterData Shape::GetSimulationFilterData() const { return Impl(this)->simulationFilter; }
void Shape::SetSimulationFilterData(const FilterData& data)
{
    Impl(this)->simulationFilter = data;
    // Runs after the new data is stored. The query filter's setter has no such step.
    ForgetPairs(*Impl(this));
}
FilterData Shape::GetQueryFilterData() const { return Impl(this)->queryFilter; }
void Shape::SetQueryFilterData(const FilterData& data) { Impl(this)->queryFilter = data; }
Material* Shape::GetMaterial() const { return Impl(this)->material; }

void Shape::SetMaterial(Material& material)
{
    auto* self = Impl(this);
    // Added before the old one is removed, so that setting the current material again cannot drop
    // its last reference.
    Impl(&material)->AddReference();
    self->material->RemoveReference();
    self->material = Impl(&material);
}

float Shape::GetContactOffset() const { return Impl(this)->contactOffset; }
float Shape::GetRestOffset() const { return Impl(this)->restOffset; }

// The rest offset must stay below the contact offset.
void Shape::SetContactOffset(float offset)
{
    auto* self = Impl(this);
    // Equal offsets are refused too. To raise both from rest 0 and contact 0.02 to 0.03 and 0.05,
    // set the contact offset first: a rest offset of 0.03 is refused while the contact offset is
    // 0.02.
    if (!std::isfinite(offset) || offset < 0 || offset <= self->restOffset)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Shape::SetContactOffset: must be finite, >= 0 and above the rest offset.");
        return;
    }
    self->contactOffset = offset;
}

void Shape::SetRestOffset(float offset)
{
    auto* self = Impl(this);
    // There is no lower limit, so a negative rest offset is accepted.
    if (!std::isfinite(offset) || offset >= self->contactOffset)
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Shape::SetRestOffset: must be finite and below the contact offset.");
        return;
    }
    self->restOffset = offset;
}

uint8_t Shape::GetFlags() const { return Impl(this)->flags; }

void Shape::SetFlags(uint8_t flags)
{
    if ((flags & kTriggerShape) && (flags & kSimulationShape))
    {
        PHYSICS_KIT_REPORT(kInvalidParameter, "Shape::SetFlags: a shape cannot be both a trigger and a simulation shape.");
        return;
    }
    auto* self = Impl(this);
    self->flags = flags;
    ForgetPairs(*self);
    BulletActorRebuild(*self->actor);
}

// Goes through SetFlags, so its check applies to each single step. To turn a simulation shape into
// a trigger, clear kSimulationShape before setting kTriggerShape; the other order is refused.
void Shape::SetFlag(ShapeFlag flag, bool value)
{
    uint8_t flags = GetFlags();
    SetFlags(value ? uint8_t(flags | flag) : uint8_t(flags & ~flag));
}

Actor* Shape::GetActor() const { return Impl(this)->actor; }
}
