#pragma once
// PhysicsQuery2D: line casts, ray casts, 3-D ray intersections and point and circle overlaps
// against one physics scene's 2-D colliders, through a ContactFilter. Each collider is in a
// result at most once; casts come in fraction order (hits found inside at the start first),
// ray intersections by collider depth from the ray's start side, overlaps by transform z.
//
// Buffer forms write at most capacity results and answer how many; list forms append every
// result. Every query first applies transform changes (AutoSyncTransforms). Main thread only,
// never while the scene steps.
//
//   Casts .............. Linecast, Raycast
//   Ray intersection ... GetRayIntersection
//   Overlaps ........... OverlapPoint, OverlapCircle
//   By scene handle .... the *_Binding entry points the script bindings reach

#include "Modules/Physics2D/Public/PhysicsQueryTypes2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider2D;
class PhysicsScene2D;

namespace PhysicsQuery2D
{
    // Casts of a ray of infinite distance are this long; their fractions are then distances.
    constexpr float kInfiniteRayLength = 100000.0f;

    // --- Casts (scene null: none) --------------------------------------------------------------
    // forceStartCheck: colliders containing start are hit at fraction 0 even when the settings'
    // m_QueriesStartInColliders is clear.
    int Linecast(PhysicsScene2D* scene, const Vector2f& start, const Vector2f& end, const ContactFilter& filter,
                 const Collider2D* ignored, bool forceStartCheck, dynamic_array<RaycastHit2D>& results);
    int Linecast(PhysicsScene2D* scene, const Vector2f& start, const Vector2f& end, const ContactFilter& filter, RaycastHit2D* buffer, int capacity);
    // A non-zero direction is normalised; distance may be +infinity.
    int Raycast(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter,
                dynamic_array<RaycastHit2D>& results);
    int Raycast(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter,
                RaycastHit2D* buffer, int capacity);

    // --- Ray intersection ------------------------------------------------------------------------
    // The 3-D ray against each collider at the world z of its transform, through the colliders'
    // layers in layerMask. The list is emptied first. Hits keep the 2-D cast's centroid and
    // normal; point, distance and fraction are the 3-D ray's.
    int GetRayIntersection(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           const Collider2D* ignored, dynamic_array<RaycastHit2D>& results);
    int GetRayIntersection(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           RaycastHit2D* buffer, int capacity);

    // --- Overlaps ----------------------------------------------------------------------------------
    int OverlapPoint(PhysicsScene2D* scene, const Vector2f& point, const ContactFilter& filter, const Collider2D* ignored,
                     dynamic_array<Collider2D*>& results);
    int OverlapPoint(PhysicsScene2D* scene, const Vector2f& point, const ContactFilter& filter, Collider2D** buffer, int capacity);
    // Below a radius of 1e-5 the circle is a point.
    int OverlapCircle(PhysicsScene2D* scene, const Vector2f& centre, float radius, const ContactFilter& filter, dynamic_array<Collider2D*>& results);
    int OverlapCircle(PhysicsScene2D* scene, const Vector2f& centre, float radius, const ContactFilter& filter, Collider2D** buffer, int capacity);

    // --- By scene handle (a handle that names no scene gives nothing) ------------------------------
    // The first hit, or a hit of all zeros.
    RaycastHit2D Linecast_Binding(int32_t handle, const Vector2f& start, const Vector2f& end, const ContactFilter& filter);
    RaycastHit2D Raycast_Binding(int32_t handle, const Vector2f& origin, const Vector2f& direction, float distance, const ContactFilter& filter);
    // Temporary lists (label 1).
    dynamic_array<RaycastHit2D> GetRayIntersectionAll_Binding(int32_t handle, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask);
    dynamic_array<Collider2D*> OverlapCircleAll_Binding(int32_t handle, const Vector2f& centre, float radius, const ContactFilter& filter);
    // The collider with the smallest z at the point, or null.
    Collider2D* OverlapPoint_Binding(int32_t handle, const Vector2f& point, const ContactFilter& filter);

    // The scene a handle names, or null.
    PhysicsScene2D* FindScene(int32_t handle);
}
