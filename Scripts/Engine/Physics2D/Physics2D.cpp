/*
 * Forwards static 2-D queries to the default physics scene and registers them for scripts. Short
 * overloads call longer ones, each adding one default, until the longest builds a filter from mask
 * and depths and calls the scene. Overloads that take a caller's filter skip that step.
 * GetRayIntersectionAll and OverlapCircleAll call the engine directly and return a new result
 * array, while the scene's methods serve the rest of the queries.
 */
#include "Scripts/Engine/Physics2D/Physics2D.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DCalls.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <limits>

namespace TrelmEngine
{
using namespace Physics2DCalls;

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// With its default depths the filter spans -infinity to +infinity, so depth excludes nothing and
// the mask alone decides.
ContactFilter2D LegacyFilter(int32_t layerMask, float minDepth = -kInfinity, float maxDepth = kInfinity)
{
    return ContactFilter2D::FilterFromLayerMaskAndDepth(layerMask, minDepth, maxDepth);
}

// Builds the handle anew on each call. It is a small value, so there is no shared scene object to
// keep alive.
PhysicsScene2D DefaultScene()
{
    return Physics2D::GetDefaultPhysicsScene();
}
} // namespace

bool Physics2D::GetQueriesHitTriggers()
{
    return s_GetQueriesHitTriggers();
}

// Has no depth parameters, so the filter's unlimited defaults apply. The mask has no default and
// must be given.
RaycastHit2D Physics2D::Linecast(Vector2 start, Vector2 end, int32_t layerMask)
{
    return DefaultScene().Linecast(start, end, LegacyFilter(layerMask));
}

// First link of the chain: it adds infinite distance, the next overload adds mask -5, the next the
// depth range, and the six-argument one runs the query. A changed default therefore reaches each
// shorter overload above it.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction)
{
    return Raycast(origin, direction, kInfinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance)
{
    // The mask -5 is ~4, all bits set but bit 2, so layer 2 is skipped unless the caller passes a
    // mask that includes it.
    return Raycast(origin, direction, distance, kDefaultRaycastLayers);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

// Sets only the near limit. The far one stays at +infinity.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth)
{
    return Raycast(origin, direction, distance, layerMask, minDepth, kInfinity);
}

// End of the mask-and-depth chain. The scene takes the distance before the filter, so mask and
// depths are folded into one argument after it.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth)
{
    return DefaultScene().Raycast(origin, direction, distance, LegacyFilter(layerMask, minDepth, maxDepth));
}

// The filter's type separates this overload from the mask ones. No default mask is added, so layer
// 2 is left out only if the caller's filter does so.
int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Tarnix::ArrayOf<RaycastHit2D>* results)
{
    return Raycast(origin, direction, contactFilter, results, kInfinity);
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Tarnix::ArrayOf<RaycastHit2D>* results, float distance)
{
    // The scene wants distance, filter, results, while this method receives filter, results,
    // distance.
    return DefaultScene().Raycast(origin, direction, distance, contactFilter, results);
}

// Differs from the array form in the container only, but has no overload without a distance, so
// callers pass infinity themselves for an unlimited cast.
int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Tarnix::List<RaycastHit2D>* results, float distance)
{
    return DefaultScene().Raycast(origin, direction, distance, contactFilter, results);
}

Tarnix::ArrayOf<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray)
{
    return GetRayIntersectionAll(ray, kInfinity);
}

Tarnix::ArrayOf<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance)
{
    return GetRayIntersectionAll(ray, distance, kDefaultRaycastLayers);
}

// Scene, origin and direction are copied to locals because the internal call takes their
// addresses. Distance and mask go by value, and no contact filter or depth range is involved.
Tarnix::ArrayOf<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    const PhysicsScene2D scene = DefaultScene();
    const Vector3 origin = ray.GetOrigin();
    const Vector3 direction = ray.GetDirection();
    return s_GetRayIntersectionAll(&scene, &origin, &direction, distance, layerMask);
}

int32_t Physics2D::GetRayIntersectionIntoArray(Ray ray, Tarnix::ArrayOf<RaycastHit2D>* results)
{
    return GetRayIntersectionIntoArray(ray, results, kInfinity);
}

// Adds the same default mask as GetRayIntersectionAll, so both forms consider the same layers.
int32_t Physics2D::GetRayIntersectionIntoArray(Ray ray, Tarnix::ArrayOf<RaycastHit2D>* results, float distance)
{
    return GetRayIntersectionIntoArray(ray, results, distance, kDefaultRaycastLayers);
}

int32_t Physics2D::GetRayIntersectionIntoArray(Ray ray, Tarnix::ArrayOf<RaycastHit2D>* results, float distance, int32_t layerMask)
{
    // Distance and results change places on the way to the scene. The result is a count, and the
    // hits go into the caller's array.
    return DefaultScene().GetRayIntersection(ray, distance, results, layerMask);
}

// Returns a single collider, while OverlapPointIntoArray sends the same point and filter along
// with an array and returns a count.
Collider2D* Physics2D::OverlapPoint(Vector2 point, int32_t layerMask)
{
    return DefaultScene().OverlapPoint(point, LegacyFilter(layerMask));
}

int32_t Physics2D::OverlapPointIntoArray(Vector2 point, Tarnix::ArrayOf<Collider2D*>* results, int32_t layerMask)
{
    return DefaultScene().OverlapPoint(point, LegacyFilter(layerMask), results);
}

// Offers no mask parameter, so layer 2 is left out of this overlap. The 3-D OverlapSphere, by
// contrast, finds layer 2 by default.
Tarnix::ArrayOf<Collider2D*>* Physics2D::OverlapCircleAll(Vector2 point, float radius)
{
    const PhysicsScene2D scene = DefaultScene();
    // Needs a name because its address is passed below. The point is a by-value parameter, so its
    // address is valid for the call as well.
    const ContactFilter2D filter = LegacyFilter(kDefaultRaycastLayers);
    return s_OverlapCircleAll(&scene, &point, radius, &filter);
}

void RegisterPhysics2D(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Hit = RaycastHit2D;
    using HitArray = ArrayOf<RaycastHit2D>;
    using Filter = ContactFilter2D;
    // Static names the exact signature wherever a method is overloaded, since the bare address
    // would be ambiguous. Methods with one form are passed directly. A new overload needs its own
    // entry here before scripts can find it under this class.
    ClassBuilder<Physics2D>(module, "TrelmEngine", "Physics2D", kStaticClass)
        .Method("get_queriesHitTriggers", &Physics2D::GetQueriesHitTriggers, kAccessor)
        .Method("get_defaultPhysicsScene", &Physics2D::GetDefaultPhysicsScene, kAccessor)
        .Method("Linecast", &Physics2D::Linecast)
        .Method("Raycast", Static<Hit(Vector2, Vector2)>(&Physics2D::Raycast))
        .Method("Raycast", Static<Hit(Vector2, Vector2, float)>(&Physics2D::Raycast))
        .Method("Raycast", Static<Hit(Vector2, Vector2, float, int32_t)>(&Physics2D::Raycast))
        .Method("Raycast", Static<Hit(Vector2, Vector2, float, int32_t, float)>(&Physics2D::Raycast))
        .Method("Raycast", Static<Hit(Vector2, Vector2, float, int32_t, float, float)>(&Physics2D::Raycast))
        .Method("Raycast", Static<int32_t(Vector2, Vector2, Filter, HitArray*)>(&Physics2D::Raycast))
        .Method("Raycast", Static<int32_t(Vector2, Vector2, Filter, HitArray*, float)>(&Physics2D::Raycast))
        .Method("Raycast", Static<int32_t(Vector2, Vector2, Filter, List<Hit>*, float)>(&Physics2D::Raycast))
        .Method("GetRayIntersectionAll", Static<HitArray*(Ray)>(&Physics2D::GetRayIntersectionAll))
        .Method("GetRayIntersectionAll", Static<HitArray*(Ray, float)>(&Physics2D::GetRayIntersectionAll))
        .Method("GetRayIntersectionAll", Static<HitArray*(Ray, float, int32_t)>(&Physics2D::GetRayIntersectionAll))
        .Method("GetRayIntersectionIntoArray", Static<int32_t(Ray, HitArray*)>(&Physics2D::GetRayIntersectionIntoArray))
        .Method("GetRayIntersectionIntoArray", Static<int32_t(Ray, HitArray*, float)>(&Physics2D::GetRayIntersectionIntoArray))
        .Method("GetRayIntersectionIntoArray", Static<int32_t(Ray, HitArray*, float, int32_t)>(&Physics2D::GetRayIntersectionIntoArray))
        .Method("OverlapPoint", &Physics2D::OverlapPoint)
        .Method("OverlapPointIntoArray", &Physics2D::OverlapPointIntoArray)
        .Method("OverlapCircleAll", &Physics2D::OverlapCircleAll);
}

void RegisterPhysics2DModule(Tarnix::Image* module)
{
    // The components first: the values' members name Collider2D.
    RegisterPhysics2DComponents(module);
    RegisterPhysics2DValues(module);
    // Last, because its method signatures name both the hit and filter values and Collider2D.
    RegisterPhysics2D(module);
}
} // namespace TrelmEngine
