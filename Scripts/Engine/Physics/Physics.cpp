/*
 * Funnels the many overloads of the ray, line and sphere queries into one full form per family,
 * which reads the default scene and runs the query there. Shorter overloads only fill in missing
 * trailing arguments, and Ray overloads end by splitting the ray into origin and direction. Casts
 * go on through PhysicsScene, while the sphere overlap uses its call site directly. Nothing is
 * kept between calls. The end of the file publishes each overload to scripts by its exact
 * signature and sets the order in which the module's classes are registered.
 */
#include "Scripts/Engine/Physics/Physics.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics/PhysicsCalls.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"

namespace TrelmEngine
{
namespace
{
// An infinite distance means the cast has no end point, so it is a real argument and not a marker
// that needs a special case.
constexpr float kNoLimit = PhysicsScene::kInfinity;
// Handed on as it is; nothing in these overloads turns it into a choice to hit or ignore triggers.
constexpr QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;
} // namespace

// Fetches the handle anew on each call, so a query cannot run on a handle left over from an
// earlier default scene.
PhysicsScene Physics::GetDefaultPhysicsScene()
{
    // The call returns nothing and writes through the pointer, so the handle starts out zeroed and
    // is read only afterwards.
    PhysicsScene scene{};
    PhysicsQueryCalls::s_GetDefaultScene(&scene);
    return scene;
}

// --- Raycast: test -----------------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // The yes-or-no casts all end here. Raycast(ray), for example, first becomes (ray, infinity,
    // -5, UseGlobal), then (origin, direction, infinity, -5, UseGlobal), and then reaches the
    // scene.
    return GetDefaultPhysicsScene().Raycast(origin, direction, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    // The fifth argument is what selects the full overload; without it this line would call itself
    // without end.
    return Raycast(origin, direction, maxDistance, layerMask, kUseGlobal);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance)
{
    // A third argument is a distance even when it is an integer: a mask passed there converts to
    // float and limits the length, while the layers stay at the default. To give a mask, give a
    // distance before it.
    return Raycast(origin, direction, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction)
{
    return Raycast(origin, direction, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}
bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // Splitting the ray here keeps a single path to the scene, so a change to the full vector form
    // also reaches the Ray forms.
    return Raycast(ray.GetOrigin(), ray.GetDirection(), maxDistance, layerMask, triggers);
}
bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
{
    return Raycast(ray, maxDistance, layerMask, kUseGlobal);
}
bool Physics::Raycast(Ray ray, float maxDistance)
{
    return Raycast(ray, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
bool Physics::Raycast(Ray ray)
{
    return Raycast(ray, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}

// --- Raycast: nearest hit ----------------------------------------------------------------------

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // hitInfo is the caller's own struct, passed by reference through each shorter form, so the
    // scene gets that struct and no copy has to be carried back.
    return GetDefaultPhysicsScene().Raycast(origin, direction, hitInfo, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(origin, direction, hitInfo, maxDistance, layerMask, kUseGlobal);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance)
{
    return Raycast(origin, direction, hitInfo, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo)
{
    return Raycast(origin, direction, hitInfo, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // The hit moves from second to third place, because the ray becomes two arguments. The same
    // shift explains the differing Out indices in the registration below.
    return Raycast(ray.GetOrigin(), ray.GetDirection(), hitInfo, maxDistance, layerMask, triggers);
}
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(ray, hitInfo, maxDistance, layerMask, kUseGlobal);
}
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return Raycast(ray, hitInfo, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo)
{
    return Raycast(ray, hitInfo, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}

// --- Linecast ----------------------------------------------------------------------------------

bool Physics::Linecast(Vector3 start, Vector3 end, int32_t layerMask, Triggers triggers)
{
    // The difference goes on without being normalised, and its length travels separately as the
    // distance. From (0,0,0) to (0,3,4) the direction is (0,3,4) and the distance 5, so nothing
    // beyond the end point counts. Equal points give a zero direction, which is too short to cast.
    const Vector3 direction = end - start;
    return Raycast(start, direction, direction.GetMagnitude(), layerMask, triggers);
}
bool Physics::Linecast(Vector3 start, Vector3 end, int32_t layerMask)
{
    return Linecast(start, end, layerMask, kUseGlobal);
}

// --- RaycastAll --------------------------------------------------------------------------------

Physics::Hits* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // The array comes back from the scene call, in contrast to RaycastNonAlloc, where the caller
    // brings it.
    return GetDefaultPhysicsScene().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}
Physics::Hits* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    return RaycastAll(origin, direction, maxDistance, layerMask, kUseGlobal);
}
Physics::Hits* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance)
{
    return RaycastAll(origin, direction, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
Physics::Hits* Physics::RaycastAll(Vector3 origin, Vector3 direction)
{
    return RaycastAll(origin, direction, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}
Physics::Hits* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // Like the other Ray forms, this joins the vector form and does not reach the scene by a route
    // of its own.
    return RaycastAll(ray.GetOrigin(), ray.GetDirection(), maxDistance, layerMask, triggers);
}
Physics::Hits* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray, maxDistance, layerMask, kUseGlobal);
}
Physics::Hits* Physics::RaycastAll(Ray ray, float maxDistance)
{
    return RaycastAll(ray, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
Physics::Hits* Physics::RaycastAll(Ray ray)
{
    return RaycastAll(ray, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}

// --- RaycastNonAlloc ---------------------------------------------------------------------------

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // The scene has no separate name for this query: the array in third place selects the Raycast
    // overload that fills it, and the result is a count, not a yes or no. The array is passed as
    // given, with no null or length check at this level.
    return GetDefaultPhysicsScene().Raycast(origin, direction, results, maxDistance, layerMask, triggers);
}
int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results, float maxDistance, int32_t layerMask)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, kUseGlobal);
}
int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results, float maxDistance)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Hits* results)
{
    return RaycastNonAlloc(origin, direction, results, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}
int32_t Physics::RaycastNonAlloc(Ray ray, Hits* results, float maxDistance, int32_t layerMask, Triggers triggers)
{
    // The results array keeps its place after the geometry, so it follows the ray here and the
    // direction in the vector form.
    return RaycastNonAlloc(ray.GetOrigin(), ray.GetDirection(), results, maxDistance, layerMask, triggers);
}
int32_t Physics::RaycastNonAlloc(Ray ray, Hits* results, float maxDistance, int32_t layerMask)
{
    return RaycastNonAlloc(ray, results, maxDistance, layerMask, kUseGlobal);
}
int32_t Physics::RaycastNonAlloc(Ray ray, Hits* results, float maxDistance)
{
    return RaycastNonAlloc(ray, results, maxDistance, kDefaultRaycastLayers, kUseGlobal);
}
int32_t Physics::RaycastNonAlloc(Ray ray, Hits* results)
{
    return RaycastNonAlloc(ray, results, kNoLimit, kDefaultRaycastLayers, kUseGlobal);
}

// --- OverlapSphere -----------------------------------------------------------------------------

Tarnix::ArrayOf<Collider*>* Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask, Triggers triggers)
{
    // The call takes the scene and the position by address. Both are locals of this function, so
    // the pointers are good only while the call runs.
    const PhysicsScene scene = GetDefaultPhysicsScene();
    return PhysicsQueryCalls::s_OverlapSphere(&scene, &position, radius, layerMask, triggers);
}
Tarnix::ArrayOf<Collider*>* Physics::OverlapSphere(Vector3 position, float radius)
{
    // The default mask here is -1, not the -5 of the casts, so an overlap also finds colliders on
    // layer 2. No overload takes a mask without a trigger rule; a caller who wants a mask must
    // give both.
    return OverlapSphere(position, radius, kAllLayers, kUseGlobal);
}

// Publishes the class to scripts. An overloaded name has no single address, so Static picks one
// overload by its written signature, and a signature that matches no overload fails to compile.
// Out marks the hit parameter by its zero-based position: 2 after origin and direction, 1 after a
// ray. A new overload in the header stays unknown to scripts until it gets a line here, and one
// with a hit needs the matching Out.
void RegisterPhysics(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Hit = RaycastHit;
    using Hits = Physics::Hits;
    using T = QueryTriggerInteraction;
    using V = Vector3;
    // The accessor is registered under its get_ name, which is how a property's getter is called
    // in script metadata.
    ClassBuilder<Physics>(module, "TrelmEngine", "Physics", kStaticClass)
        .Method("get_defaultPhysicsScene", &Physics::GetDefaultPhysicsScene, kAccessor)
        .Method("Raycast", Static<bool(V, V, float, int32_t, T)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(V, V, float, int32_t)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(V, V, float)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(V, V)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(V, V, Hit&, float, int32_t, T)>(&Physics::Raycast)).Out(2)
        .Method("Raycast", Static<bool(V, V, Hit&, float, int32_t)>(&Physics::Raycast)).Out(2)
        .Method("Raycast", Static<bool(V, V, Hit&, float)>(&Physics::Raycast)).Out(2)
        .Method("Raycast", Static<bool(V, V, Hit&)>(&Physics::Raycast)).Out(2)
        .Method("Raycast", Static<bool(Ray, float, int32_t, T)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(Ray, float, int32_t)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(Ray, float)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(Ray)>(&Physics::Raycast))
        .Method("Raycast", Static<bool(Ray, Hit&, float, int32_t, T)>(&Physics::Raycast)).Out(1)
        .Method("Raycast", Static<bool(Ray, Hit&, float, int32_t)>(&Physics::Raycast)).Out(1)
        .Method("Raycast", Static<bool(Ray, Hit&, float)>(&Physics::Raycast)).Out(1)
        .Method("Raycast", Static<bool(Ray, Hit&)>(&Physics::Raycast)).Out(1)
        .Method("Linecast", Static<bool(V, V, int32_t, T)>(&Physics::Linecast))
        .Method("Linecast", Static<bool(V, V, int32_t)>(&Physics::Linecast))
        .Method("RaycastAll", Static<Hits*(V, V, float, int32_t, T)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(V, V, float, int32_t)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(V, V, float)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(V, V)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(Ray, float, int32_t, T)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(Ray, float, int32_t)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(Ray, float)>(&Physics::RaycastAll))
        .Method("RaycastAll", Static<Hits*(Ray)>(&Physics::RaycastAll))
        .Method("RaycastNonAlloc", Static<int32_t(Ray, Hits*, float, int32_t, T)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(Ray, Hits*, float, int32_t)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(Ray, Hits*, float)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(Ray, Hits*)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(V, V, Hits*, float, int32_t, T)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(V, V, Hits*, float, int32_t)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(V, V, Hits*, float)>(&Physics::RaycastNonAlloc))
        .Method("RaycastNonAlloc", Static<int32_t(V, V, Hits*)>(&Physics::RaycastNonAlloc))
        .Method("OverlapSphere", Static<ArrayOf<Collider*>*(V, float, int32_t, T)>(&Physics::OverlapSphere))
        .Method("OverlapSphere", Static<ArrayOf<Collider*>*(V, float)>(&Physics::OverlapSphere));
}

// Registers the whole physics image in dependency order; keep the order when adding a step.
void RegisterPhysicsModule(Tarnix::Image* module)
{
    // The components first: the values' members name Collider.
    RegisterPhysicsComponents(module);
    // Supplies the value types, such as the scene handle and the hit, that the query signatures
    // below are built from.
    RegisterPhysicsValues(module);
    RegisterColliderRaycast();
    // Last, because its signatures name both Collider and the value types, which the steps above
    // have registered by now.
    RegisterPhysics(module);
}
} // namespace TrelmEngine
