#pragma once
// The kit's objects behind the public classes, its double-precision math, its allocation.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btBvhTriangleMeshShape;

namespace PhysicsKit
{
struct BulletWorld;

// ---- allocation and reports through the foundation's callbacks ---------------------------------
void* KitAllocate(size_t size, const char* typeName, const char* file, int line);
void KitDeallocate(void* pointer);
void KitReport(int32_t code, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
#define PHYSICS_KIT_REPORT(code, ...) ::PhysicsKit::KitReport(code, __FILE__, __LINE__, __VA_ARGS__)

template <class T, class... Args>
T* KitNew(const char* typeName, Args&&... args)
{
    void* memory = KitAllocate(sizeof(T), typeName, __FILE__, __LINE__);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void KitDelete(T* object)
{
    if (!object)
        return;
    object->~T();
    KitDeallocate(object);
}

template <class T>
struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    template <class U>
    KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count)
    {
        void* memory = KitAllocate(count * sizeof(T), "KitArray", __FILE__, __LINE__);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { KitDeallocate(pointer); }
    template <class U>
    bool operator==(const KitAllocator<U>&) const { return true; }
};

template <class T>
using KitVector = std::vector<T, KitAllocator<T>>;

inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// ---- double-precision math -------------------------------------------------------------------
struct DVec3
{
    double x = 0, y = 0, z = 0;
};

inline bool IsFinite(const DVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline DVec3 ToD(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 ToF(const DVec3& v) { return {float(v.x), float(v.y), float(v.z)}; }
inline DVec3 operator+(DVec3 a, DVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline DVec3 operator-(DVec3 a, DVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline DVec3 operator-(DVec3 a) { return {-a.x, -a.y, -a.z}; }
inline DVec3 operator*(DVec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(DVec3 a, DVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline DVec3 Cross(DVec3 a, DVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Get(const DVec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A rigid pose in double precision: a rotation matrix (columns are the local axes) and a position.
struct DPose
{
    DVec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    DVec3 p;

    DVec3 ToWorld(DVec3 local) const { return axis[0] * local.x + axis[1] * local.y + axis[2] * local.z + p; }
    DVec3 RotateToWorld(DVec3 local) const { return axis[0] * local.x + axis[1] * local.y + axis[2] * local.z; }
    DVec3 ToLocal(DVec3 world) const { return RotateToLocal(world - p); }
    DVec3 RotateToLocal(DVec3 v) const { return {Dot(axis[0], v), Dot(axis[1], v), Dot(axis[2], v)}; }
};

DPose ToDPose(const Transform& pose);
// a then b: b is in a's frame (actor pose * shape local pose).
DPose Compose(const DPose& a, const DPose& b);

struct DBounds
{
    DVec3 minimum, maximum;
};

// World bounds of a geometry at a pose, grown slightly so that no rounding of the exact tests can
// fall outside them.
DBounds ConservativeBounds(const Geometry& geometry, const DPose& pose);
// Ray [0, maxDistance] against bounds; NaN never hits.
bool RayHitsBounds(const DVec3& origin, const DVec3& direction, double maxDistance, const DBounds& bounds);
bool BoundsOverlap(const DBounds& a, const DBounds& b);

struct DRayHit
{
    double distance = 0;
    DVec3 position;
    DVec3 normal;
    // Triangle meshes: the input triangle hit.
    uint32_t faceIndex = 0xFFFFFFFF;
};

// Exact ray against one geometry: an origin inside gives distance 0 at the origin with normal
// -direction. False when nothing lies within [0, maxDistance] or when an input is not finite.
bool RayGeometry(const DVec3& origin, const DVec3& direction, double maxDistance, const Geometry& geometry,
    const DPose& pose, DRayHit& hit, bool meshBothSides = false);
bool OverlapGeometries(const Geometry& a, const DPose& poseA, const Geometry& b, const DPose& poseB);

// ---- mesh geometries: the meshes' own parts (PhysicsKitCooking.cpp) ----------------------------
// The bounds of the mesh's vertices in its own frame.
DBounds MeshLocalBounds(const TriangleMesh& mesh);
// The triangles (cooked order, ascending) whose bounds meet the local bounds.
void TrianglesInBounds(const TriangleMesh& mesh, const DBounds& local, KitVector<uint32_t>& triangles);
// The nearest triangle the ray meets within maxDistance, in the mesh's frame (direction unit);
// triangle is the cooked triangle's index, u and v its barycentric coordinates. Back faces only
// when bothSides.
bool RaycastTriangles(const TriangleMesh& mesh, const DVec3& origin, const DVec3& direction, double maxDistance, bool bothSides, DRayHit& hit,
    uint32_t& triangle, double& u, double& v);
// Bullet's tree over the mesh's triangles, made on first use and freed with the mesh.
btBvhTriangleMeshShape* BulletTriangles(TriangleMesh& mesh);

// ---- objects ---------------------------------------------------------------------------------
class SceneImpl;
class ActorImpl;

class MaterialImpl final : public Material
{
public:
    float staticFriction = 0, dynamicFriction = 0, restitution = 0;
    CombineMode frictionCombine = CombineMode::kAverage;
    CombineMode restitutionCombine = CombineMode::kAverage;
    // One for the physics object's list while not released, one per shape using it.
    int32_t references = 1;

    void AddReference() { ++references; }
    void RemoveReference();
};

// The kit's own state of a dynamic actor that Bullet does not keep (or keeps in another form).
struct BodyState
{
    float mass = 1;
    Vec3 inertia = {1, 1, 1};
    Transform cmass;
    float linearDamping = 0, angularDamping = 0.05f;
    float maxAngularVelocity = 100, maxDepenetrationVelocity = 1e32f;
    float sleepThreshold = 0.005f;
    uint32_t positionIterations = 4, velocityIterations = 1;
    uint32_t rigidBodyFlags = 0, actorFlags = 0;
    bool hasTarget = false;
    Transform target;
    Vec3 force, impulse;
};

class ShapeImpl final : public Shape
{
public:
    Geometry geometry;
    Transform localPose;
    FilterData simulationFilter, queryFilter;
    MaterialImpl* material = nullptr;
    float contactOffset = 0.02f, restOffset = 0;
    uint8_t flags = 0;
    ActorImpl* actor = nullptr;
    // Kit order: the scene's count when the shape entered it.
    uint64_t sceneOrder = 0;
    // Bullet's copy of the geometry (its user pointer is this shape); a trigger's own object.
    btCollisionShape* bullet = nullptr;
    btCompoundShape* triggerCompound = nullptr;
    btCollisionObject* triggerObject = nullptr;
};

class ActorImpl final : public Actor
{
public:
    ActorType type = ActorType::kRigidStatic;
    Transform pose;
    SceneImpl* scene = nullptr;
    KitVector<ShapeImpl*> shapes;
    BodyState body; // dynamic actors
    // A rigid body for a dynamic actor, else a collision object; its user pointer is this actor.
    btCollisionObject* object = nullptr;
    btCompoundShape* compound = nullptr;
};

class PhysicsImpl;
class FoundationImpl;

inline ShapeImpl* Impl(Shape* s) { return static_cast<ShapeImpl*>(s); }
inline const ShapeImpl* Impl(const Shape* s) { return static_cast<const ShapeImpl*>(s); }
inline ActorImpl* Impl(Actor* a) { return static_cast<ActorImpl*>(a); }
inline const ActorImpl* Impl(const Actor* a) { return static_cast<const ActorImpl*>(a); }
inline MaterialImpl* Impl(Material* m) { return static_cast<MaterialImpl*>(m); }
inline const MaterialImpl* Impl(const Material* m) { return static_cast<const MaterialImpl*>(m); }

DPose ShapeWorldPose(const ShapeImpl& shape);

class SceneTaskManager final : public TaskManager
{
public:
    void AddReference(LightCpuTask& task) override;
    void DecrementReference(LightCpuTask& task) override;
    CpuDispatcher* dispatcher = nullptr;
};

// The scene's step: advances its Bullet world, then marks the step done for FetchResults.
class StepTask final : public LightCpuTask
{
public:
    void Run() override;
    const char* GetName() const override { return "PhysicsKit.Step"; }
    std::atomic<bool> done{false};
    SceneImpl* scene = nullptr;
    float step = 0;
};

// A shape in the scene: its kit order and its world pose and bounds, kept for the queries.
struct SceneEntry
{
    uint64_t order = 0;
    ShapeImpl* shape = nullptr; // null once removed during a query, until the query ends
    DPose pose;
    DBounds bounds;
};

// The scene's broad phase: a bounding-volume tree over the entries' bounds (the indices of
// entries, PhysicsKitBroadPhase.cpp), rebuilt when a query finds it stale. It only narrows which
// entries a query visits; the visit order stays kit order (ascending entry index), so results
// never depend on it.
class BroadPhase
{
public:
    // Entries were added, removed or moved: the tree is rebuilt by the next query. A query that
    // sees the count change under it (its filters may move shapes) visits the rest one by one.
    void Changed() { ++m_Changes; }
    uint64_t Changes() const { return m_Changes; }

    // The indices of the entries whose bounds pass test, ascending. Rebuilds first when stale.
    template <class Test>
    void Collect(const KitVector<SceneEntry>& entries, const Test& test, KitVector<uint32_t>& indices);

private:
    struct Node
    {
        DBounds bounds;
        uint32_t first = 0; // leaf: first of count indices; inner: the right child (left is next)
        uint32_t count = 0; // 0 for an inner node
    };
    static constexpr uint32_t kLeafSize = 4;

    void Rebuild(const KitVector<SceneEntry>& entries);
    uint32_t Build(const KitVector<SceneEntry>& entries, uint32_t begin, uint32_t end);

    KitVector<Node> m_Nodes;
    KitVector<uint32_t> m_Indices;
    uint64_t m_Changes = 1;
    uint64_t m_BuiltAt = 0;
};

template <class Test>
void BroadPhase::Collect(const KitVector<SceneEntry>& entries, const Test& test, KitVector<uint32_t>& indices)
{
    indices.clear();
    if (m_BuiltAt != m_Changes)
        Rebuild(entries);
    if (m_Nodes.empty())
        return;
    uint32_t stack[64];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
        const Node& node = m_Nodes[stack[--depth]];
        if (!test(node.bounds))
            continue;
        const uint32_t self = uint32_t(&node - m_Nodes.data());
        if (node.count > 0)
        {
            for (uint32_t i = node.first; i < node.first + node.count; ++i)
                if (test(entries[m_Indices[i]].bounds))
                    indices.push_back(m_Indices[i]);
            continue;
        }
        stack[depth++] = node.first;
        stack[depth++] = self + 1;
    }
    std::sort(indices.begin(), indices.end());
}

class SceneImpl final : public Scene
{
public:
    SceneDesc desc;
    SceneTaskManager taskManager;
    StepTask stepTask;
    SimulationEventCallback* eventCallback = nullptr;
    bool simulating = false;
    KitVector<ActorImpl*> actors;
    KitVector<SceneEntry> entries; // kit order
    BroadPhase broadPhase;
    uint64_t nextOrder = 0;
    KitVector<Bounds3> regions;
    // Queries in progress (filters may call back in). Removed shapes leave holes in entries.
    int queryDepth = 0;
    size_t holes = 0;
    BulletWorld* bullet = nullptr;

    SceneEntry* Find(const ShapeImpl& shape);
    void EndQuery();
    void CompactIfSparse();
};

inline SceneImpl* Impl(Scene* s) { return static_cast<SceneImpl*>(s); }
inline const SceneImpl* Impl(const Scene* s) { return static_cast<const SceneImpl*>(s); }

// The scene's side of its shapes (PhysicsKitScene.cpp): kept in kit order with their bounds.
void SceneShapeAdded(SceneImpl& scene, ShapeImpl& shape);
void SceneShapeRemoved(SceneImpl& scene, ShapeImpl& shape);
void SceneShapeMoved(SceneImpl& scene, ShapeImpl& shape);
void SceneActorMoved(SceneImpl& scene, ActorImpl& actor);

// ---- capsule sweeps (PhysicsKitSceneQueries.cpp), for the controllers --------------------------
struct DSweepHit
{
    ShapeImpl* shape = nullptr;
    // Of the motion, where the capsule first touches.
    double fraction = 1;
    DVec3 position;
    // Out of the surface, against the motion.
    DVec3 normal;
    uint32_t faceIndex = 0xFFFFFFFF;
};

// The first query shape a capsule (radius, half height along the axis rotation turns Bullet's y
// onto) meets moving from `from` by motion, through Bullet's convex cast against the shape's
// Bullet copy; surfaces it moves away from are not met. Filtered as the scene's queries are.
bool SweepCapsule(SceneImpl& scene, double radius, double halfHeight, const Quat& rotation, const DVec3& from, const DVec3& motion,
    const QueryFilterData& filterData, QueryFilterCallback* filter, DSweepHit& hit);

// The physics object, or null.
Physics* LivePhysics();
}
