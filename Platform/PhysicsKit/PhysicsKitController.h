#pragma once
// The kit's capsule controllers: a capsule moved by sweeping instead of by simulation. A move
// lifts the capsule by the step offset, slides it sideways along what it meets, then brings it
// down again (and as far down as the motion asks), so it climbs steps up to the step offset and
// stops at taller ones. It keeps the contact offset away from every surface and reports each
// shape and controller it touches. The capsule is a kinematic actor of the scene with one shape,
// which queries and other bodies see. Sweeps are Bullet's convex casts against the scene's query
// shapes (their Bullet copies), filtered like the scene's queries. Main thread.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cstdint>

namespace PhysicsKit
{
struct ExtendedVec3
{
    double x = 0, y = 0, z = 0;
};

// Move's answer.
enum ControllerCollisionFlag : uint8_t
{
    kCollisionSides = 1,
    kCollisionUp = 2,
    kCollisionDown = 4,
};

enum class NonWalkableMode : int32_t
{
    kPreventClimbing = 0,
    kPreventClimbingAndForceSliding = 1,
};

enum class CapsuleClimbingMode : int32_t
{
    kEasy = 0,
    kConstrained = 1,
};

class CapsuleController;

struct ControllerHit
{
    CapsuleController* controller = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    // The direction and length of the motion that met the surface.
    Vec3 dir;
    float length = 0;
};

struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    // Triangle meshes: the input triangle; else 0xFFFFFFFF.
    uint32_t triangleIndex = 0xFFFFFFFF;
};

struct ControllersHit : ControllerHit
{
    CapsuleController* other = nullptr;
};

// Told of every touch during a move, on the moving thread, inside Move.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual void OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void OnControllerHit(const ControllersHit& hit) = 0;
};

// Whether two controllers block each other.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool Filter(const CapsuleController& a, const CapsuleController& b) = 0;
};

struct ControllerFilters
{
    // The scene query's word test and pre-filter, as for Scene::Raycast (other controllers'
    // shapes pass the controller filter first).
    const FilterData* filterData = nullptr;
    QueryFilterCallback* filterCallback = nullptr;
    uint16_t filterFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    ControllerFilterCallback* cctFilterCallback = nullptr;
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;
    Vec3 upDirection = {0, 1, 0};
    // The cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float invisibleWallHeight = 0;
    float maxJumpHeight = 0;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    UserControllerHitReport* reportCallback = nullptr;
    NonWalkableMode nonWalkableMode = NonWalkableMode::kPreventClimbing;
    Material* material = nullptr;
    bool registerDeletionListener = true;
    void* userData = nullptr;
    float radius = 0;
    // The straight part between the two half spheres.
    float height = 0;
    CapsuleClimbingMode climbingMode = CapsuleClimbingMode::kEasy;

    // Scale coefficient >= 0, volume growth >= 1, density >= 0, slope limit >= 0, step offset
    // >= 0, contact offset > 0, a material, radius and height > 0, step offset <= height + 2
    // radius, a unit-length finite up direction, a finite position.
    bool IsValid() const;
};

class CapsuleController
{
public:
    // Moves by disp (nothing when shorter than minDistance); answers the collision flags.
    // elapsedTime is the time since the last move: this kit's capsules need none.
    uint8_t Move(const Vec3& disp, float minDistance, float elapsedTime, const ControllerFilters& filters);
    // The capsule's centre.
    ExtendedVec3 GetPosition() const;
    // A teleport: false (nothing moved) for a position that is not finite.
    bool SetPosition(const ExtendedVec3& position);
    float GetRadius() const;
    // Positive and finite, else false and unchanged.
    bool SetRadius(float radius);
    float GetHeight() const;
    bool SetHeight(float height);
    float GetContactOffset() const;
    float GetStepOffset() const;
    float GetSlopeLimit() const;
    Vec3 GetUpDirection() const;
    Actor* GetActor() const;
    void Release();

    void* userData = nullptr;
};

class ControllerManager
{
public:
    // Null (an invalid-parameter report) for an invalid descriptor.
    CapsuleController* CreateController(const CapsuleControllerDesc& desc);
    uint32_t GetControllerCount() const;
    // In creation order; null past the count.
    CapsuleController* GetController(uint32_t index) const;
    // Releases its controllers.
    void Release();
};

// Null while the scene simulates.
ControllerManager* CreateControllerManager(Scene& scene);
}
