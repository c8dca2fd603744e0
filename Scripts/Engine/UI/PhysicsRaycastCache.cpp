/*
 * Wraps the physics script calls in functions of fixed signature and stores their addresses in one
 * shared object. Instance checks which physics classes are registered and passes the two answers
 * to Bound, which fills or nulls the pointers. The raycasters fetch a pointer through the header's
 * typed getters, test it for null and call it.
 */
#include "Scripts/Engine/UI/PhysicsRaycastCache.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

#include <new>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
// Both the image and the class inside it must be found; an image without the class counts as
// absent.
bool Registered(const char* assembly, const char* name)
{
    Tarnix::Image* image = Tarnix::Image::Find(assembly);
    return image != nullptr && image->FindClass("TrelmEngine", name) != nullptr;
}

// The address of each wrapper is kept as void* and cast back by the header's getter. Its signature
// must therefore match the corresponding callback type exactly, because the compiler cannot check
// a mismatch through the cast.
bool Ray3DFirstHit(TE::Ray ray, TE::RaycastHit& hit, float maxDistance, int32_t layerMask)
{
    return TE::Physics::Raycast(ray, hit, maxDistance, layerMask);
}

PhysicsRaycastCache::Hits3D* Ray3DAllHits(TE::Ray ray, float maxDistance, int32_t layerMask)
{
    return TE::Physics::RaycastAll(ray, maxDistance, layerMask);
}

int32_t Ray3DHitsIntoBuffer(TE::Ray ray, PhysicsRaycastCache::Hits3D* results, float maxDistance, int32_t layerMask)
{
    return TE::Physics::RaycastNonAlloc(ray, results, maxDistance, layerMask);
}

// Unlike the other queries, this one takes an origin and a direction in the plane instead of a
// Ray.
TE::RaycastHit2D Ray2DFirstHit(TE::Vector2 origin, TE::Vector2 direction, float maxDistance, int32_t layerMask)
{
    return TE::Physics2D::Raycast(origin, direction, maxDistance, layerMask);
}

PhysicsRaycastCache::Hits2D* Ray2DAllHits(TE::Ray ray, float maxDistance, int32_t layerMask)
{
    return TE::Physics2D::GetRayIntersectionAll(ray, maxDistance, layerMask);
}

int32_t Ray2DHitsIntoBuffer(TE::Ray ray, PhysicsRaycastCache::Hits2D* results, float maxDistance, int32_t layerMask)
{
    return TE::Physics2D::GetRayIntersectionIntoArray(ray, results, maxDistance, layerMask);
}

template<class F>
void* Bind(bool present, F function)
{
    return present ? reinterpret_cast<void*>(function) : nullptr;
}
} // namespace

PhysicsRaycastCache* PhysicsRaycastCache::Bound(bool with3D, bool with2D)
{
    auto* cache = static_cast<PhysicsRaycastCache*>(StaticClass()->NewObject());
    if (cache == nullptr)
        throw std::bad_alloc();
    // The flags act per dimension: with3D true and with2D false sets the three 3-D pointers and
    // leaves the three 2-D ones null.
    cache->m_Ray3DFirstHit = Bind(with3D, &Ray3DFirstHit);
    cache->m_Ray2DFirstHit = Bind(with2D, &Ray2DFirstHit);
    cache->m_Ray3DAllHits = Bind(with3D, &Ray3DAllHits);
    cache->m_Ray2DAllHits = Bind(with2D, &Ray2DAllHits);
    cache->m_Ray2DHitsIntoBuffer = Bind(with2D, &Ray2DHitsIntoBuffer);
    cache->m_Ray3DHitsIntoBuffer = Bind(with3D, &Ray3DHitsIntoBuffer);
    return cache;
}

PhysicsRaycastCache* PhysicsRaycastCache::Instance()
{
    // The registration check runs only while there is no instance, so the physics images must be
    // registered before the first call; one registered later is not picked up. If Bound throws,
    // s_Instance stays null and the next call tries again.
    if (s_Instance == nullptr)
        Tarnix::Collector::StoreReference(&s_Instance, Bound(Registered("TrelmEngine.PhysicsModule.dll", "Physics"),
                                                             Registered("TrelmEngine.Physics2DModule.dll", "Physics2D")));
    return s_Instance;
}

void RegisterPhysicsRaycastCache(Tarnix::Image* image)
{
    using namespace Tarnix;
    using Self = PhysicsRaycastCache;
    // The bound pointers are declared private and init-only, as nothing is meant to rebind them
    // after Bound has filled them.
    constexpr uint16_t kBound = FieldAttributes::Private | FieldAttributes::InitOnly;
    ClassBuilder<Self>(image, kNamespace, "PhysicsRaycastCache", TypeAttributes::NotPublic)
        .Field("ray3DFirstHit", &Self::m_Ray3DFirstHit, kBound)
        .Field("ray3DAllHits", &Self::m_Ray3DAllHits, kBound)
        .Field("ray2DFirstHit", &Self::m_Ray2DFirstHit, kBound)
        .Field("ray2DAllHits", &Self::m_Ray2DAllHits, kBound)
        .Field("ray2DHitsIntoBuffer", &Self::m_Ray2DHitsIntoBuffer, kBound)
        .Field("ray3DHitsIntoBuffer", &Self::m_Ray3DHitsIntoBuffer, kBound)
        .StaticField("s_Instance", &Self::s_Instance, FieldAttributes::Private | FieldAttributes::Static)
        .Method("get_Instance", &Self::Instance, TE::RegistrationHelpers::kAccessor | MethodAttributes::Static);
}
} // namespace CanvasUI
