#pragma once
// The physics kit: an exact-query rigid-body kit behind the interface the physics module calls.
// It links nothing of the engine; memory, error reports and threads come through the callbacks
// it is given (AllocatorCallback, ErrorCallback, CpuDispatcher).
//
// Map of the operations the module names and ours:
//   foundation create / error level / release   CreateFoundation, Foundation::SetErrorLevel, Release
//   physics create with a tolerance scale        CreatePhysics (ToleranceScale {1, 1000, 10})
//   height-field registration                    Physics::RegisterHeightFields (recorded only)
//   create scene / material / static, dynamic    Physics::CreateScene, CreateMaterial,
//     actor; list materials (first = default)      CreateRigidStatic, CreateRigidDynamic, GetMaterials
//   scene simulate(step, completion, null, 0,    Scene::Simulate(step, completion)
//     true) / blocking fetch results               Scene::FetchResults()
//   actor counts by type, gravity, bounce         Scene::GetActorCount, Get/SetGravity,
//     threshold, friction type, event callback      Get/SetBounceThreshold, Get/SetFrictionType,
//     for client 0, broad-phase regions             SetEventCallback, AddBroadPhaseRegion
//   broad-phase extension regions                CreateRegionsFromWorldBounds (up axis 1)
//   scene ray cast and overlap with filters      Scene::Raycast, Scene::Overlap
//   actor exclusive shapes, user data, pose      Actor::CreateExclusiveShape, UserData,
//                                                  Get/SetGlobalPose(pose, autowake)
//   shape geometry, local pose, filter data,     Shape::Set/GetGeometry, LocalPose,
//     material, offsets, flags, user data          Simulation/QueryFilterData, Material, ...
//   geometry query ray cast / world bounds /     GeometryRaycast, GeometryWorldBounds,
//     sphere sweep                                 GeometrySweepSphere
//
//   simulation event callback: contact and     SimulationEventCallback::OnContact, OnTrigger
//     trigger reports, contact extraction          ContactPair::ExtractContacts
//   actor velocities, forces, mass, inertia,      Actor::Set/GetLinearVelocity, AddForce,
//     damping, flags, kinematic target, sleep,      UpdateMassAndInertia, SetKinematicTarget,
//     solver iterations                             IsSleeping, SetSolverIterationCounts, ...
//
// Implemented: box, sphere and capsule geometry; analytic ray casts (double precision inside);
// exact overlaps of spheres, boxes and capsules; exact sphere sweeps of every geometry; touches in kit order (the order shapes entered
// the scene); dynamics over Bullet with contact and trigger reports; cooking of convex hulls and
// triangle meshes (PhysicsKitCooking.h) and both as scaled shape geometries; capsule controllers
// (PhysicsKitController.h). Not implemented: height fields, scene sweeps. See README.md.
#include <cstddef>
#include <cstdint>

namespace PhysicsKit
{
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

// Unit quaternion (x, y, z, w).
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};

struct Transform
{
    Quat q;
    Vec3 p;
};

struct Bounds3
{
    Vec3 minimum, maximum;
};

// The error codes of ErrorCallback::ReportError; the foundation's level mask selects them.
enum ErrorCode : int32_t
{
    kNoError = 0,
    kDebugInfo = 1,
    kDebugWarning = 2,
    kInvalidParameter = 4,
    kInvalidOperation = 8,
    kOutOfMemory = 16,
    kInternalError = 32,
    kAbort = 64,
    kPerfWarning = 128,
    kAllErrors = 0xFF,
};

class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    // 16-byte aligned; typeName, file and line say who asks.
    virtual void* Allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void Deallocate(void* pointer) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void ReportError(int32_t code, const char* message, const char* file, int line) = 0;
};

// ---- tasks -----------------------------------------------------------------------------------
class TaskManager;

// A task with a reference count; at zero its task manager submits it to the dispatcher. Its
// release drops one reference of the continuation. Header-only: the engine derives from it.
class LightCpuTask
{
public:
    virtual ~LightCpuTask() = default;
    virtual void Run() = 0;
    virtual const char* GetName() const = 0;
    virtual void AddReference();
    virtual void RemoveReference();
    virtual int32_t GetReference() const { return m_RefCount; }
    virtual void Release();

    // Sets the continuation (adding a reference to it) and this task's count to 1.
    void SetContinuation(TaskManager& manager, LightCpuTask* continuation);

    LightCpuTask* m_Cont = nullptr;
    TaskManager* m_Tm = nullptr;
    int32_t m_RefCount = 0;
};

class CpuDispatcher
{
public:
    // Runs the task's Run then Release, on any thread.
    virtual void SubmitTask(LightCpuTask& task) = 0;
    virtual uint32_t GetWorkerCount() const = 0;
    virtual ~CpuDispatcher() = default;
};

// One per scene: counts task references atomically and submits tasks that reach zero.
class TaskManager
{
public:
    virtual ~TaskManager() = default;
    virtual void AddReference(LightCpuTask& task) = 0;
    virtual void DecrementReference(LightCpuTask& task) = 0;
};

// ---- geometry --------------------------------------------------------------------------------
enum class GeometryType : int32_t
{
    kSphere = 0,
    kCapsule = 2,
    kBox = 3,
    kConvexMesh = 4,
    kTriangleMesh = 5,
    kInvalid = -1,
};

class ConvexMesh;
class TriangleMesh;

// Box: halfExtents. Sphere: radius. Capsule: radius and halfHeight along local X. Meshes: the
// cooked mesh (PhysicsKitCooking.h; a shape holds a reference on it) and the scale of its
// vertices, each axis finite and not 0 (a negative axis mirrors).
struct Geometry
{
    GeometryType type = GeometryType::kInvalid;
    Vec3 halfExtents;
    float radius = 0;
    float halfHeight = 0;
    Vec3 scale = {1, 1, 1};
    ConvexMesh* convexMesh = nullptr;
    TriangleMesh* triangleMesh = nullptr;

    static Geometry Box(Vec3 halfExtents);
    static Geometry Sphere(float radius);
    static Geometry Capsule(float radius, float halfHeight);
    static Geometry Convex(ConvexMesh* mesh, Vec3 scale = {1, 1, 1});
    static Geometry Triangles(TriangleMesh* mesh, Vec3 scale = {1, 1, 1});
};

// Finite, positive sizes (capsule half height may be 0); a mesh and a finite scale without a
// zero axis.
bool IsValid(const Geometry& geometry);
// Finite position, finite unit rotation (within 1e-3).
bool IsValid(const Transform& pose);

// ---- objects ---------------------------------------------------------------------------------
class Actor;
class Material;
class Scene;
class Shape;
struct SceneDesc;

struct ToleranceScale
{
    float length = 1;
    float mass = 1000;
    float speed = 10;
};

class Foundation
{
public:
    // Codes outside the mask are not reported.
    void SetErrorLevel(uint32_t mask);
    uint32_t GetErrorLevel() const;
    void Release();
};

// Null when a foundation exists already.
Foundation* CreateFoundation(AllocatorCallback& allocator, ErrorCallback& errors);

class Physics
{
public:
    const ToleranceScale& GetToleranceScale() const;
    void RegisterHeightFields();
    bool HeightFieldsRegistered() const;

    Scene* CreateScene(const SceneDesc& desc);
    // Null (a report) for a negative or non-finite friction, a restitution outside [0, 1], or
    // when 65535 materials exist.
    Material* CreateMaterial(float staticFriction, float dynamicFriction, float restitution);
    Actor* CreateRigidStatic(const Transform& pose);
    Actor* CreateRigidDynamic(const Transform& pose);
    uint32_t GetMaterialCount() const;
    // Copies up to capacity materials from startIndex in creation order; answers the count copied.
    uint32_t GetMaterials(Material** buffer, uint32_t capacity, uint32_t startIndex = 0) const;
    void Release();
};

// Null without a foundation, with an invalid scale or when a physics object exists already.
Physics* CreatePhysics(Foundation& foundation, const ToleranceScale& scale);

enum class CombineMode : int32_t
{
    kAverage = 0,
    kMin = 1,
    kMultiply = 2,
    kMax = 3,
};

class Material
{
public:
    float GetStaticFriction() const;
    float GetDynamicFriction() const;
    float GetRestitution() const;
    void SetStaticFriction(float value);
    void SetDynamicFriction(float value);
    void SetRestitution(float value);
    CombineMode GetFrictionCombineMode() const;
    CombineMode GetRestitutionCombineMode() const;
    void SetFrictionCombineMode(CombineMode mode);
    void SetRestitutionCombineMode(CombineMode mode);
    // Leaves the physics object's list; shapes using it keep it until they go.
    void Release();
};

enum ShapeFlag : uint8_t
{
    kSimulationShape = 1,
    kSceneQueryShape = 2,
    kTriggerShape = 4,
    kVisualization = 8,
};

struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

class Shape
{
public:
    const Geometry& GetGeometry() const;
    // Refused (an invalid-parameter report) for invalid sizes or a different geometry type.
    void SetGeometry(const Geometry& geometry);
    Transform GetLocalPose() const;
    void SetLocalPose(const Transform& pose);
    FilterData GetSimulationFilterData() const;
    void SetSimulationFilterData(const FilterData& data);
    FilterData GetQueryFilterData() const;
    void SetQueryFilterData(const FilterData& data);
    Material* GetMaterial() const;
    void SetMaterial(Material& material);
    float GetContactOffset() const;
    void SetContactOffset(float offset);
    float GetRestOffset() const;
    void SetRestOffset(float offset);
    uint8_t GetFlags() const;
    void SetFlags(uint8_t flags);
    void SetFlag(ShapeFlag flag, bool value);
    Actor* GetActor() const;

    void* userData = nullptr;
};

enum class ActorType : int32_t
{
    kRigidStatic = 0,
    kRigidDynamic = 1,
};

enum ActorTypeFlag : uint32_t
{
    kStaticActors = 1,
    kDynamicActors = 2,
};

enum class ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

enum RigidBodyFlag : uint32_t
{
    kKinematic = 1,
    kUseKinematicTargetForSceneQueries = 2,
    kEnableCcd = 4,
    kEnableSpeculativeCcd = 0x10,
};

enum ActorFlag : uint32_t
{
    kDisableGravity = 2,
};

class Actor
{
public:
    ActorType GetType() const;
    Scene* GetScene() const;
    Transform GetGlobalPose() const;
    // Refused (an invalid-parameter report) for a non-finite pose. autowake wakes a sleeping
    // dynamic actor; this kit has no sleep, so it is recorded only.
    void SetGlobalPose(const Transform& pose, bool autowake = true);
    // Null (an invalid-parameter report) for invalid geometry.
    Shape* CreateExclusiveShape(const Geometry& geometry, Material& material, uint8_t flags = kSimulationShape | kSceneQueryShape | kVisualization);
    // Detaches and releases one of this actor's shapes.
    void DetachShape(Shape& shape);
    uint32_t GetShapeCount() const;
    uint32_t GetShapes(Shape** buffer, uint32_t capacity, uint32_t startIndex = 0) const;
    // Removes the actor from its scene and releases its shapes.
    void Release();

    // Rigid-body operations: dynamic actors only (a static actor reports an invalid operation,
    // changes nothing and answers zeros). Non-finite values are refused with a report.
    Vec3 GetLinearVelocity() const;
    void SetLinearVelocity(const Vec3& velocity, bool autowake = true);
    Vec3 GetAngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity, bool autowake = true);
    // Forces last until the end of the next step; impulses change the velocity at once. Nothing
    // for a kinematic actor.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::kForce, bool autowake = true);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce, bool autowake = true);
    void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::kForce, bool autowake = true);
    // What AddForce and AddForceAtPosition added since the last step, in the kit's two modes.
    Vec3 GetAddedForce() const;
    Vec3 GetAddedImpulse() const;
    float GetMass() const;
    // Positive and finite.
    void SetMass(float mass);
    Vec3 GetMassSpaceInertiaTensor() const;
    // Finite and >= 0; a zero component is an infinite inertia about that axis.
    void SetMassSpaceInertiaTensor(const Vec3& tensor);
    Transform GetCMassLocalPose() const;
    void SetCMassLocalPose(const Transform& pose);
    // The centre of mass (at massLocalPosition when given) and the inertia of the actor's
    // simulation shapes (query-only ones too when asked; triggers never) at uniform density for
    // `mass`. Without such shapes: the centre at the given point or the origin, tensor (1, 1, 1);
    // false.
    bool UpdateMassAndInertia(float mass, const Vec3* massLocalPosition = nullptr, bool includeNonSimulationShapes = false);
    float GetLinearDamping() const;
    void SetLinearDamping(float damping);
    float GetAngularDamping() const;
    void SetAngularDamping(float damping);
    uint32_t GetRigidBodyFlags() const;
    void SetRigidBodyFlag(RigidBodyFlag flag, bool value);
    uint32_t GetActorFlags() const;
    void SetActorFlag(ActorFlag flag, bool value);
    // A kinematic actor reaches the target at the end of the next step (its velocity over the
    // step is what contacts see). Refused for an actor that is not kinematic.
    void SetKinematicTarget(const Transform& target);
    bool GetKinematicTarget(Transform& target) const;
    bool IsSleeping() const;
    void WakeUp();
    void PutToSleep();
    // The kinetic energy per unit mass below which the actor may sleep.
    float GetSleepThreshold() const;
    void SetSleepThreshold(float threshold);
    // Clamped to [1, 255].
    void SetSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);
    void GetSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const;
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    float GetMaxDepenetrationVelocity() const;
    void SetMaxDepenetrationVelocity(float velocity);

    void* userData = nullptr;
};

// ---- scenes ----------------------------------------------------------------------------------
enum class FilterObjectType : uint32_t
{
    kRigidStatic = 0,
    kRigidDynamic = 1,
};

// Trigger shapes carry bit 4 in their attributes.
using FilterObjectAttributes = uint32_t;
constexpr FilterObjectAttributes kFilterObjectTrigger = 1u << 4;

enum FilterFlag : uint16_t
{
    kFilterKill = 1 << 0,
    kFilterSuppress = 1 << 1,
    kFilterCallback = 1 << 2,
    kFilterNotify = kFilterCallback | (1 << 3),
    kFilterDefault = 0,
};

using FilterShader = uint16_t (*)(FilterObjectAttributes attributes0, FilterData data0,
    FilterObjectAttributes attributes1, FilterData data1, uint16_t& pairFlags,
    const void* constantBlock, uint32_t constantBlockSize);

// Pair flags the filter shader answers: what the pair does and which of its events it reports.
enum PairFlag : uint16_t
{
    kPairSolveContact = 0x1,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairNotifyContactPoints = 0x200,
    kPairDetectDiscreteContact = 0x400,
    kPairDetectCcdContact = 0x800,
};

// ContactPair::flags: a shape went away since the last step (the pair's lost report names it by
// its old address only), the pair carries impulses.
enum ContactPairFlag : uint16_t
{
    kContactRemovedShape0 = 0x1,
    kContactRemovedShape1 = 0x2,
    kContactHasImpulses = 0x10,
};

// ContactPairHeader::flags: an actor went away since the last step.
enum ContactPairHeaderFlag : uint16_t
{
    kContactRemovedActor0 = 0x1,
    kContactRemovedActor1 = 0x2,
};

// TriggerPair::flags.
enum TriggerPairFlag : uint8_t
{
    kTriggerRemovedShapeTrigger = 0x1,
    kTriggerRemovedShapeOther = 0x2,
};

// A contact point: the normal points from shape 1 towards shape 0; separation is negative while
// the shapes interpenetrate; impulse is the normal impulse the solver applied.
struct ContactPairPoint
{
    Vec3 position;
    float separation = 0;
    Vec3 normal;
    Vec3 impulse;
};

struct ContactPair
{
    Shape* shapes[2] = {nullptr, nullptr};
    uint16_t contactCount = 0;
    uint16_t flags = 0;
    // kPairNotifyTouchFound, kPairNotifyTouchPersists, kPairNotifyTouchLost.
    uint16_t events = 0;
    // Copies up to capacity points; answers the count copied.
    uint32_t ExtractContacts(ContactPairPoint* buffer, uint32_t capacity) const;

    const ContactPairPoint* points = nullptr;
};

// The two actors of the pairs that follow it.
struct ContactPairHeader
{
    Actor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0;
};

struct TriggerPair
{
    Shape* triggerShape = nullptr;
    Actor* triggerActor = nullptr;
    Shape* otherShape = nullptr;
    Actor* otherActor = nullptr;
    // kPairNotifyTouchFound or kPairNotifyTouchLost.
    uint16_t status = 0;
    uint8_t flags = 0;
};

// The step's reports, delivered on the thread that fetches its results, inside FetchResults:
// pairs that began, kept or stopped touching (compared with the last step, as the pair's flags
// ask) and triggers that were entered or left. A pair whose shape or actor went away between
// steps is reported lost at the next step, flagged. The arrays live until the call returns.
class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    virtual void OnContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void OnTrigger(const TriggerPair* pairs, uint32_t count) = 0;
};

enum class BroadPhaseType : int32_t
{
    kSweepAndPrune = 0,
    kMultiBoxPrune = 1,
};

enum class FrictionType : int32_t
{
    kPatch = 0,
    kOneDirectional = 1,
    kTwoDirectional = 2,
};

// SceneDesc::flags: recorded by this kit (it has no dynamics to steer).
enum SceneFlag : uint32_t
{
    kSceneEnableCcd = 0x1,
    kSceneAdaptiveForce = 0x2,
    kSceneKinematicStaticPairs = 0x4,
    kSceneKinematicPairs = 0x8,
    kSceneEnablePcm = 0x40,
    kSceneEnhancedDeterminism = 0x4000,
    kSceneTriggerTriggerReports = 0x10000,
};

struct SceneDesc
{
    Vec3 gravity;
    FilterShader filterShader = nullptr;
    CpuDispatcher* cpuDispatcher = nullptr;
    BroadPhaseType broadPhaseType = BroadPhaseType::kSweepAndPrune;
    FrictionType frictionType = FrictionType::kPatch;
    float bounceThresholdVelocity = 2;
    uint32_t flags = 0;
};

// ---- queries ---------------------------------------------------------------------------------
enum HitFlag : uint16_t
{
    kHitPosition = 1,
    kHitNormal = 2,
    kHitDistance = 4,
    kHitUV = 8,
    kHitDefault = 0x0F,
    kHitMeshBothSides = 0x80,
    // Sweeps: a shape overlapping at the start reports the translation that separates it.
    kHitMTD = 0x200,
};

enum QueryFlag : uint16_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
    kQueryAnyHit = 16,
};

enum class QueryHitType : int32_t
{
    kNone = 0,
    kTouch = 1,
    kBlock = 2,
};

struct QueryFilterData
{
    // All words 0: no word test. Else a shape passes when any word ANDs non-zero with its own.
    FilterData data;
    uint16_t flags = kQueryStatic | kQueryDynamic;
};

struct OverlapHit
{
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    uint32_t faceIndex = 0xFFFFFFFF;
};

struct RaycastHit
{
    Shape* shape = nullptr;
    Actor* actor = nullptr;
    uint32_t faceIndex = 0xFFFFFFFF;
    uint16_t flags = 0;
    Vec3 position;
    Vec3 normal;
    float distance = 0;
    float u = 0, v = 0;
};

// Scene query filter callbacks; they run synchronously inside the query.
class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual QueryHitType PreFilter(const FilterData& queryData, const Shape* shape, const Actor* actor) = 0;
    virtual QueryHitType PostFilter(const FilterData& queryData, const RaycastHit& hit) = 0;
    virtual QueryHitType PostFilter(const FilterData& queryData, const OverlapHit& hit) = 0;
};

// A hit collector: the closest block hit and a caller-sized touch buffer. The kit flushes the
// buffer through ProcessTouches whenever it is full and once at the end; false stops the query
// at once. After the query, touchCount holds the touches of the last flush.
template <class Hit>
class HitCallback
{
public:
    HitCallback(Hit* touchBuffer, uint32_t touchCapacity) : touches(touchBuffer), maxTouches(touchCapacity) {}
    virtual ~HitCallback() = default;
    virtual bool ProcessTouches(const Hit* buffer, uint32_t count) = 0;
    virtual void FinalizeQuery() {}
    bool HasAnyHits() const { return hasBlock || touchCount > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    uint32_t maxTouches;
    uint32_t touchCount = 0;
};

// A collector with only the block hit: the closest (or, with the any-hit flag, the first).
template <class Hit>
class HitBuffer : public HitCallback<Hit>
{
public:
    HitBuffer() : HitCallback<Hit>(nullptr, 0) {}
    bool ProcessTouches(const Hit*, uint32_t) override { return false; }
};

class Scene
{
public:
    // One step: submits one task through the scene's dispatcher, then runs the completion task
    // (as the step task's continuation). False (an invalid-operation report) while a step runs
    // or for a step that is not finite and positive.
    bool Simulate(float step, LightCpuTask* completionTask);
    // Waits for the step task; false when no step ran.
    bool FetchResults();
    bool IsSimulating() const;

    uint32_t GetActorCount(uint32_t typeFlags) const;
    Vec3 GetGravity() const;
    void SetGravity(const Vec3& gravity);
    float GetBounceThresholdVelocity() const;
    void SetBounceThresholdVelocity(float velocity);
    FrictionType GetFrictionType() const;
    void SetFrictionType(FrictionType type);
    uint32_t GetFlags() const;
    FilterShader GetFilterShader() const;
    void SetEventCallback(SimulationEventCallback* callback);
    SimulationEventCallback* GetEventCallback() const;
    // Answers the region's index, or 0xFFFFFFFF for invalid bounds.
    uint32_t AddBroadPhaseRegion(const Bounds3& bounds);
    uint32_t GetBroadPhaseRegionCount() const;
    uint32_t GetBroadPhaseRegions(Bounds3* buffer, uint32_t capacity) const;
    TaskManager* GetTaskManager() const;

    // An actor in another scene is refused (an invalid-operation report).
    void AddActor(Actor& actor);
    void RemoveActor(Actor& actor);

    // direction must be of unit length. False for a non-finite ray or a negative distance.
    bool Raycast(const Vec3& origin, const Vec3& unitDirection, float distance,
        HitCallback<RaycastHit>& hits, uint16_t hitFlags = kHitDefault,
        const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr);
    bool Overlap(const Geometry& geometry, const Transform& pose, HitCallback<OverlapHit>& hits,
        const QueryFilterData& filterData = QueryFilterData(), QueryFilterCallback* filter = nullptr);

    // Removes the scene's actors (they live on) and frees the scene.
    void Release();
};

// Fills regions with subdivisions² boxes covering globalBounds in the plane across upAxis (the
// up axis' extent kept); answers the count, 0 for invalid bounds or more than regions can hold.
uint32_t CreateRegionsFromWorldBounds(Bounds3* regions, uint32_t capacity, const Bounds3& globalBounds,
    uint32_t subdivisions, uint32_t upAxis = 1);

// Ray cast of one geometry at a pose: at most one hit (0 or 1 written).
uint32_t GeometryRaycast(const Vec3& origin, const Vec3& unitDirection, const Geometry& geometry,
    const Transform& pose, float maxDistance, uint16_t hitFlags, RaycastHit* hit);
// The world box of a geometry at a pose, grown by inflation times the box's extents.
Bounds3 GeometryWorldBounds(const Geometry& geometry, const Transform& pose, float inflation = 1.01f);
// Whether two geometries at their poses share a point.
bool GeometryOverlap(const Geometry& geometry0, const Transform& pose0, const Geometry& geometry1, const Transform& pose1);

struct SweepHit
{
    uint16_t flags = 0;
    Vec3 position;
    Vec3 normal;
    float distance = 0;
};
// A sphere swept from origin along unitDirection over distance against one geometry at a pose:
// the first contact (0 or 1 written; touching at the start is a contact at distance 0). A sphere
// overlapping the geometry at the start reports distance 0 against the direction, or with
// kHitMTD the depth as a negative distance along the normal that pushes the sphere out.
uint32_t GeometrySweepSphere(float radius, const Vec3& origin, const Vec3& unitDirection, float distance, const Geometry& geometry,
    const Transform& pose, uint16_t hitFlags, SweepHit* hit);
}
