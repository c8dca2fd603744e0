#pragma once
// PhysicsRaycaster and Physics2DRaycaster: the hits of 3-D or 2-D colliders under a pointer,
// through the camera on the raycaster's object (else the main camera), within the camera's far
// minus near clip distance along the ray and the layers both the camera and the event mask
// allow. With a max hit count above 0 the queries fill one reused buffer; with 0 each query
// returns a new array. 3-D hits are sorted nearest first; 2-D hits keep the query's order and
// carry their sprite renderer's sorting layer and order. Main thread.
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/UI/EventRaycaster.h"
#include "Scripts/Engine/UI/PhysicsRaycastCache.h"

namespace CanvasUI
{
class PhysicsRaycaster : public EventRaycaster
{
    TARNIX_CLASS(PhysicsRaycaster, EventRaycaster)
public:
    static constexpr int32_t kNoEventMask = -1;
    void Ctor();

    TrelmEngine::Camera* GetRaycastCamera() override;
    // The camera's depth, or 16777215 without a camera.
    int32_t GetDepth();
    // The camera's culling mask and the event mask, or -1 without a camera.
    int32_t GetEffectiveEventMask();
    int32_t GetEventLayerMask() { return m_EventMask; }
    void SetEventLayerMask(int32_t value) { m_EventMask = value; }
    int32_t GetMaxHitCount() { return m_MaxRayIntersections; }
    void SetMaxHitCount(int32_t value) { m_MaxRayIntersections = value; }
    // False without a camera, or for a position off the camera's display or pixel rectangle.
    bool ComputeRayAndDistance(UIPointerEventData* eventData, TrelmEngine::Ray& ray, float& distance);
    void Raycast(UIPointerEventData* eventData, RaycastResults* results) override;

    TrelmEngine::Camera* m_EventCamera;
    int32_t m_EventMask;
    int32_t m_MaxRayIntersections;
    int32_t m_LastMaxRayIntersections;
    PhysicsRaycastCache::Hits3D* m_Hits;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    TARNIX_CLASS(Physics2DRaycaster, PhysicsRaycaster)
public:
    void Ctor() { PhysicsRaycaster::Ctor(); }
    void Raycast(UIPointerEventData* eventData, RaycastResults* results) override;

    PhysicsRaycastCache::Hits2D* m_Hits2D;
};

void RegisterPhysicsRaycasters(Tarnix::Image* image);
} // namespace CanvasUI
