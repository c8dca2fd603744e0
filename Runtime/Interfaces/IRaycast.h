#pragma once
// IRaycast: the 3-D physics module's ray casts for other modules (camera mouse events), through
// the interface slot (GetIRaycast; null without the module). Main thread.

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;

// One ray hit (44 bytes, as scripts read it).
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID; // 0xFFFFFFFF for every shape but a triangle mesh
    float distance;
    float uv[2];
    int32_t collider; // the collider's instance ID
};
static_assert(sizeof(RaycastHit) == 44, "RaycastHit is read by scripts as 44 bytes");

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // The closest hit within maxDistance (+infinity allowed) on the scene's layers in mask;
    // triggerInteraction 0 the project setting, 1 no triggers, 2 triggers. ray.direction unit.
    virtual bool Raycast(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, RaycastHit& hit, float maxDistance) = 0;
    // Appends every hit, unsorted.
    virtual void RaycastAll(int32_t scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction, dynamic_array<RaycastHit>& hits, float maxDistance) = 0;
    // The game object of the hit's collider; null when it is gone.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) const = 0;
};
