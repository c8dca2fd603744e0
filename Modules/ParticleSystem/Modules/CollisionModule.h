#pragma once
// Collisions: with up to six planes given by transforms (type 0) or with the colliders of the
// physics worlds (type 1). A hit takes away part of the particle's life, kills it when its life
// is spent or it is slower or faster than the kill speeds, reflects its position and velocity
// off the contact plane by the bounce and dampen values and, when messages are wanted, records
// an event for "OnParticleCollision". The planes are read on the main thread before each update
// (GatherPlanes); Update runs inside the system's update, possibly on a job worker.

#include "Modules/ParticleSystem/Buffer/ParticleCollisionEvent.h"
#include "Modules/ParticleSystem/Modules/CollisionPlanes.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"

#include <cstddef>
#include <cstdint>

class IPhysics2D;
class IRaycast;
class ParticleBuffer;
class ParticleCollisionCache;
class ParticleSystemUpdateContext;
class Transform;
struct ParticleForceRecord;
class SafeBinaryRead;
class BinaryStreamRead;
class BinaryStreamWrite;
class TypeTreeBuilder;
class PPtrRemapper;

namespace Collisions
{
    struct Hit;
}

enum CollisionType : int32_t { kCollisionPlanes = 0, kCollisionWorld = 1 };

// The world type's physics for one update, found on the main thread: the 2-D module in 2-D
// mode, the 3-D queries in 3-D mode, and the system's scene of that kind.
struct CollisionWorld
{
    IPhysics2D* physics2D = nullptr;
    int32_t handle = -1;
    IRaycast* raycast = nullptr;
};

// What one step's collisions read and keep besides the particles. The matrices carry the
// simulation to world space and back (null for a world-space system). The world type with a
// cache queries at most budget particles from nextQuery on (both updated) and leaves the pushes
// on the bodies it hit in forces, applied after the update. A hit fires the collision
// sub-emitters of context (null: none).
struct CollisionStep
{
    const CollisionPlanes& planes;
    const Matrix4x4f* simulationToWorld;
    const Matrix4x4f* worldToSimulation;
    CollisionWorld world;
    int32_t* budget;
    size_t* nextQuery;
    dynamic_array<ParticleForceRecord>* forces;
    ParticleSystemUpdateContext* context;
};

class CollisionModule : public ParticleSystemModule
{
public:
    explicit CollisionModule(MemLabelId label);
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;
    static const char* GetTypeString() { return "CollisionModule"; }
    // The settings to their defaults; the plane references and the generators stay.
    void Reset() override;

    // Version 3. After each field, in every kind: type and collisionMode 0 or 1, the forces
    // and kill speeds at least 0, radiusScale and voxelSize at least 0.0001, maxCollisionShapes
    // at least 0, quality 0..2, the dampen and energy-loss constants in [0, 1], the bounce's in
    // [0, 2]. Version 1 held three constants ("dampen", "bounce", "energyLossOnCollision"), taken
    // as they are; version 2 of a 3-D world module loads radiusScale 0.01.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Lane k of the generators from seed + 367 k.
    void SetRandomSeed(uint32_t seed) { m_Random.SetSeed(seed); }

    // Main thread, before an update of a planes-type module: the planes of the live transforms
    // in reference order, each the transform's up axis through its position, carried into the
    // simulation by worldToLocal unless the system simulates in world space.
    void GatherPlanes(CollisionPlanes& planes, bool worldSpace, const Matrix4x4f& worldToLocal) const;
    // Main thread, before an update: a world-type module of quality 1 or 2 gets its cache of
    // collision planes (kept for its life, never emptied).
    void PrepareCache();
    const ParticleCollisionCache* GetCache() const { return m_Cache; }
    // The particles [begin, end) of one step; particle i stepped dtLanes[i % 4] seconds.
    void Update(const CollisionStep& step, ParticleBuffer& particles, size_t begin, size_t end, const float dtLanes[4]);

    int32_t type = kCollisionPlanes;
    int32_t collisionMode = 0;  // world type: 0 3-D, 1 2-D
    float colliderForce = 0.0f;
    bool multiplyColliderForceByCollisionAngle = true;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByParticleSize = false;
    MinMaxCurve m_Dampen;                  // share of the speed lost a hit
    MinMaxCurve m_Bounce;                  // share of the normal motion kept a hit
    MinMaxCurve m_EnergyLossOnCollision;   // share of the lifetime lost a hit
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;              // the collision radius, times half the size
    bool collidesWithDynamic = true;
    int32_t maxCollisionShapes = 256;
    bool interiorCollisions = false;
    uint32_t collidesWith = 0xFFFFFFFFu;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[6];
    // Four lanes; each starts as Random::SetSeed(0) until SetRandomSeed.
    Random4 m_Random;

private:
    void FindWorldHits(const CollisionStep& step, ParticleBuffer& particles, size_t begin, size_t end, const float dtLanes[4],
                       dynamic_array<Collisions::Hit>& hits);

    ParticleCollisionCache* m_Cache = nullptr;
};

extern template void CollisionModule::Transfer(SafeBinaryRead&);
extern template void CollisionModule::Transfer(BinaryStreamRead&);
extern template void CollisionModule::Transfer(BinaryStreamWrite&);
extern template void CollisionModule::Transfer(TypeTreeBuilder&);
extern template void CollisionModule::Transfer(PPtrRemapper&);
