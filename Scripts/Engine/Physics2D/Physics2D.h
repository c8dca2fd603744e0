#pragma once
// TrelmEngine.Physics2D: the static query front end over the default scene (handle 0). Each
// overload fills in its defaults: the mask "Physics2D.DefaultRaycastLayers" (every layer but
// layer 2), depths -infinity to +infinity, distance +infinity. Mask-and-depth overloads query
// with the legacy filter; a caller's filter goes as it is. Main thread.
#include "Scripts/Engine/Physics2D/Physics2DValues.h"

namespace TrelmEngine
{
class Physics2D : public Tarnix::Object
{
    TARNIX_CLASS(Physics2D, Tarnix::Object)
public:
    static constexpr int32_t kDefaultRaycastLayers = -5;

    static bool GetQueriesHitTriggers();
    static PhysicsScene2D GetDefaultPhysicsScene() { return PhysicsScene2D{0}; }

    static RaycastHit2D Linecast(Vector2 start, Vector2 end, int32_t layerMask);

    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth);
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Tarnix::ArrayOf<RaycastHit2D>* results);
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Tarnix::ArrayOf<RaycastHit2D>* results, float distance);
    // Replaces the list's contents with the hits.
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, Tarnix::List<RaycastHit2D>* results, float distance);

    // Nearest depth first.
    static Tarnix::ArrayOf<RaycastHit2D>* GetRayIntersectionAll(Ray ray);
    static Tarnix::ArrayOf<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance);
    static Tarnix::ArrayOf<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);
    static int32_t GetRayIntersectionIntoArray(Ray ray, Tarnix::ArrayOf<RaycastHit2D>* results);
    static int32_t GetRayIntersectionIntoArray(Ray ray, Tarnix::ArrayOf<RaycastHit2D>* results, float distance);
    static int32_t GetRayIntersectionIntoArray(Ray ray, Tarnix::ArrayOf<RaycastHit2D>* results, float distance, int32_t layerMask);

    static Collider2D* OverlapPoint(Vector2 point, int32_t layerMask);
    static int32_t OverlapPointIntoArray(Vector2 point, Tarnix::ArrayOf<Collider2D*>* results, int32_t layerMask);
    static Tarnix::ArrayOf<Collider2D*>* OverlapCircleAll(Vector2 point, float radius);
};

void RegisterPhysics2D(Tarnix::Image* module);
// The module's image "TrelmEngine.Physics2DModule.dll": values, components and Physics2D.
void RegisterPhysics2DModule(Tarnix::Image* module);
} // namespace TrelmEngine
