/*
 * Declares the static ray, line and sphere queries with one overload per accepted argument list.
 * Overloads are used in place of C++ default arguments, so each has a signature of its own that
 * can be registered for scripts. Within a family, each shorter form gives the same result as the
 * full form called with the defaults. The class holds no data; the scene and its contents live in
 * the engine.
 */
#pragma once
// TrelmEngine.Physics: the static query front end over the default scene, which is read from the
// engine on every query. A missing trailing argument takes its default, in the order distance
// (+infinity), mask ("Physics.DefaultRaycastLayers": every layer but layer 2; every layer for
// sphere overlaps) and trigger rule (UseGlobal). Main thread.
#include "Scripts/Engine/Physics/PhysicsValues.h"

namespace TrelmEngine
{
// Has no instance members: each query is static, and the class is registered as a static class.
class Physics : public Tarnix::Object
{
    TARNIX_CLASS(Physics, Tarnix::Object)
public:
    // -5 is 0xFFFFFFFB, all bits set but bit 2 (value 4). A layer is included when its bit is set,
    // so (1 << 2) & -5 gives 0 and layer 2 is skipped.
    static constexpr int32_t kDefaultRaycastLayers = -5;
    // -1 has all 32 bits set, so layer 2 is included as well.
    static constexpr int32_t kAllLayers = -1;
    using Hits = Tarnix::ArrayOf<RaycastHit>;
    using Triggers = QueryTriggerInteraction;

    static PhysicsScene GetDefaultPhysicsScene();

    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, Triggers triggers);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction);
    // The hit comes before the distance, so it can be asked for without giving a distance, mask or
    // trigger rule.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, Triggers triggers);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask, Triggers triggers);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, float maxDistance);
    static bool Raycast(Ray ray);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, Triggers triggers);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
    static bool Raycast(Ray ray, RaycastHit& hitInfo);

    // The test cast from start along end - start over its length; equal points give false.
    static bool Linecast(Vector3 start, Vector3 end, int32_t layerMask, Triggers triggers);
    // Takes no distance, since the two points fix it; the mask has no default here and must be
    // given.
    static bool Linecast(Vector3 start, Vector3 end, int32_t layerMask);

    // Returns the hits in an array the caller does not have to size beforehand.
    static Hits* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, Triggers triggers);
    static Hits* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    static Hits* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance);
    static Hits* RaycastAll(Vector3 origin, Vector3 direction);
    static Hits* RaycastAll(Ray ray, float maxDistance, int32_t layerMask, Triggers triggers);
    static Hits* RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
    static Hits* RaycastAll(Ray ray, float maxDistance);
    static Hits* RaycastAll(Ray ray);

    // Returns a count: read only that many elements of results, since those after it are not part
    // of the answer.
    static int32_t RaycastNonAlloc(Ray ray, Hits* results, float maxDistance, int32_t layerMask, Triggers triggers);
    static int32_t RaycastNonAlloc(Ray ray, Hits* results, float maxDistance, int32_t layerMask);
    static int32_t RaycastNonAlloc(Ray ray, Hits* results, float maxDistance);
    static int32_t RaycastNonAlloc(Ray ray, Hits* results);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results, float maxDistance, int32_t layerMask, Triggers triggers);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results, float maxDistance, int32_t layerMask);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results, float maxDistance);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results);

    // Gives colliders, not hits: there is no contact point, normal or distance to read.
    static Tarnix::ArrayOf<Collider*>* OverlapSphere(Vector3 position, float radius, int32_t layerMask, Triggers triggers);
    static Tarnix::ArrayOf<Collider*>* OverlapSphere(Vector3 position, float radius);
};

// Needs the components and values registered first; RegisterPhysicsModule sees to that, so call
// that one to set up the image.
void RegisterPhysics(Tarnix::Image* module);
// The module's image "TrelmEngine.PhysicsModule.dll": components, values and Physics.
void RegisterPhysicsModule(Tarnix::Image* module);
} // namespace TrelmEngine
