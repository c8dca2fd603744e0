#pragma once
// PhysicsRaycastCache: the six physics ray queries the raycasters use, bound once to the physics
// script API of the modules this build registered; a query whose module is absent stays null and
// callers skip that kind of query. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Physics/PhysicsValues.h"
#include "Scripts/Engine/Physics2D/Physics2DValues.h"

namespace CanvasUI
{
class PhysicsRaycastCache : public Tarnix::Object
{
    TARNIX_CLASS(PhysicsRaycastCache, Tarnix::Object)
public:
    using Hits3D = Tarnix::ArrayOf<TrelmEngine::RaycastHit>;
    using Hits2D = Tarnix::ArrayOf<TrelmEngine::RaycastHit2D>;
    using Ray3DFirstHitCallback = bool (*)(TrelmEngine::Ray, TrelmEngine::RaycastHit&, float, int32_t);
    using Ray3DAllHitsCallback = Hits3D* (*)(TrelmEngine::Ray, float, int32_t);
    using Ray2DFirstHitCallback = TrelmEngine::RaycastHit2D (*)(TrelmEngine::Vector2, TrelmEngine::Vector2, float, int32_t);
    using Ray2DAllHitsCallback = Hits2D* (*)(TrelmEngine::Ray, float, int32_t);
    using Ray2DHitsIntoBufferCallback = int32_t (*)(TrelmEngine::Ray, Hits2D*, float, int32_t);
    using Ray3DHitsIntoBufferCallback = int32_t (*)(TrelmEngine::Ray, Hits3D*, float, int32_t);

    // The shared instance, bound on first use to the modules whose images are registered.
    static PhysicsRaycastCache* Instance();
    // A cache bound to the 3-D and 2-D queries as asked (the instance asks for what is there).
    static PhysicsRaycastCache* Bound(bool with3D, bool with2D);

    Ray3DFirstHitCallback ray3DFirstHit() const { return reinterpret_cast<Ray3DFirstHitCallback>(m_Ray3DFirstHit); }
    Ray3DAllHitsCallback ray3DAllHits() const { return reinterpret_cast<Ray3DAllHitsCallback>(m_Ray3DAllHits); }
    Ray2DFirstHitCallback ray2DFirstHit() const { return reinterpret_cast<Ray2DFirstHitCallback>(m_Ray2DFirstHit); }
    Ray2DAllHitsCallback ray2DAllHits() const { return reinterpret_cast<Ray2DAllHitsCallback>(m_Ray2DAllHits); }
    Ray2DHitsIntoBufferCallback ray2DHitsIntoBuffer() const { return reinterpret_cast<Ray2DHitsIntoBufferCallback>(m_Ray2DHitsIntoBuffer); }
    Ray3DHitsIntoBufferCallback ray3DHitsIntoBuffer() const { return reinterpret_cast<Ray3DHitsIntoBufferCallback>(m_Ray3DHitsIntoBuffer); }

    void* m_Ray3DFirstHit;
    void* m_Ray3DAllHits;
    void* m_Ray2DFirstHit;
    void* m_Ray2DAllHits;
    void* m_Ray2DHitsIntoBuffer;
    void* m_Ray3DHitsIntoBuffer;

    static inline PhysicsRaycastCache* s_Instance = nullptr;
};

void RegisterPhysicsRaycastCache(Tarnix::Image* image);
} // namespace CanvasUI
