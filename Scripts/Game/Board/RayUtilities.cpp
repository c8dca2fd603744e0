// LinecastUtil and EdgeRaycaster: the static 2-D ray utilities of SmallComponents.h.
#include "Scripts/Game/Board/SmallComponents.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// Lifts a 2-D value to z 0 for the debug calls. It serves offsets, such as a ray's reach, as well
// as points.
TE::Vector3 At(TE::Vector2 point) { return TE::Vector3{point.x, point.y, 0.0f}; }

// One edge as a segment: ray origins lie between the two ends, and every ray of the edge shares
// the outward direction.
struct EdgeRay
{
    TE::Vector2 from;
    TE::Vector2 to;
    TE::Vector2 direction;
};

// The vertical edges run from top to bottom, the horizontal ones from left to right. The inset
// shortens the edge along its length only, so origins stay on the side of the bounds. For bounds
// 0..4 by 0..2 and an inset of 0.5, edge 0 runs from (0, 1.5) to (0, 0.5) and edge 2 from (0.5, 2)
// to (3.5, 2).
EdgeRay EdgeOf(const TE::Bounds& bounds, int32_t edge, float inset)
{
    const TE::Vector3 lo = bounds.GetMin();
    const TE::Vector3 hi = bounds.GetMax();
    switch (edge)
    {
    case 0: return {{lo.x, hi.y - inset}, {lo.x, lo.y + inset}, TE::Vector2::s_Left};
    case 1: return {{hi.x, hi.y - inset}, {hi.x, lo.y + inset}, TE::Vector2::s_Right};
    case 2: return {{lo.x + inset, hi.y}, {hi.x - inset, hi.y}, TE::Vector2::s_Up};
    case 3: return {{lo.x + inset, lo.y}, {hi.x - inset, lo.y}, TE::Vector2::s_Down};
    default: return {};
    }
}

// A missing collider raises as a member call on it would.
template<class C>
C* Checked(C* collider)
{
    if (collider == nullptr)
        Tarnix::Raise(nullptr);
    return collider;
}

// Both reporting casts call this last, when the cast and its debug line are done. The callback may
// therefore destroy the collider the ray came from: nothing reads it afterwards.
void Report(TE::RaycastHit2D hit, EdgeRaycaster::ColliderCallback* callback)
{
    if (callback != nullptr)
        callback->Invoke(hit.GetCollider());
}
} // namespace

void LinecastUtil::Linecast(int32_t layerMask, RaycastHitList* results, bool draw, TE::Vector2 start, TE::Vector2 end)
{
    const TE::RaycastHit2D hit = TE::Physics2D::Linecast(start, end, layerMask);
    if (draw)
        TE::Debug::DrawLine(At(start), At(end), TE::Color::GetBlue());
    if (results != nullptr)
        results->Add(hit);
}

void LinecastUtil::CastAcrossCollider(TE::BoxCollider2D* collider, int32_t count, int32_t layerMask, RaycastHitList* results, bool draw, float firstY,
                                      float secondY)
{
    for (int32_t i = 0; i < count; ++i)
    {
        // The check sits inside the loop, so a null collider raises only when the count is at
        // least 1. With a minimum x of 0, a size of 4 and a count of 3, the step is 4 / (3 + 1) =
        // 1 and the casts stand at x 0, 1 and 2.
        const float x = Checked(collider)->GetBounds().GetMin().x + collider->GetSize().x / float(count + 1) * float(i);
        Linecast(layerMask, results, draw, TE::Vector2{x, firstY}, TE::Vector2{x, secondY});
    }
}

TE::RaycastHit2D EdgeRaycaster::CastFromEdge(TE::Collider2D* collider, int32_t rayIndex, int32_t rayCount, int32_t edge, int32_t layerMask, bool draw,
                                             float distance, float inset, TE::Color colour)
{
    // A null collider raises here, before anything is cast or drawn.
    const EdgeRay ray = EdgeOf(Checked(collider)->GetBounds(), edge, inset);
    // A single ray starts at the edge's first end: i / (n - 1) has no value for n = 1.
    const float t = rayCount > 1 ? TE::Mathf::Clamp01(float(rayIndex) / float(rayCount - 1)) : 0.0f;
    // For three rays the indices 0, 1 and 2 give t = 0, 0.5 and 1. The clamp holds outside indices
    // on the edge: -1 gives -0.5 and becomes 0, 5 gives 2.5 and becomes 1.
    const TE::Vector2 origin = TE::Vector2::Lerp(ray.from, ray.to, t);
    const TE::RaycastHit2D hit = TE::Physics2D::Raycast(origin, ray.direction, distance, layerMask);
    // DrawRay takes an offset from the origin and not an end point, hence the direction times the
    // distance. The line shows the full reach of the cast, whether or not it hit.
    if (draw)
        TE::Debug::DrawRay(At(origin), At(ray.direction * distance), colour);
    return hit;
}

void EdgeRaycaster::CastAndReport(TE::Collider2D* collider, int32_t rayIndex, int32_t rayCount, int32_t edge, int32_t layerMask, bool draw, float distance,
                                  TE::Color colour, ColliderCallback* callback)
{
    // With no inset the first and last of several rays start exactly at the corners of the bounds.
    Report(CastFromEdge(collider, rayIndex, rayCount, edge, layerMask, draw, distance, 0.0f, colour), callback);
}

void EdgeRaycaster::CastAndReportAngled(TE::Collider2D* collider, int32_t rayIndex, int32_t rayCount, int32_t edge, int32_t layerMask, bool draw,
                                        float distance, float inset, TE::Color colour, ColliderCallback* callback)
{
    Report(CastFromEdge(collider, rayIndex, rayCount, edge, layerMask, draw, distance, inset, colour), callback);
}

void RegisterRayUtilities(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    // These two types get no builder of their own here; the classes returned are not used.
    RaycastHitList::StaticClass();
    EdgeRaycaster::ColliderCallback::StaticClass();
    ClassBuilder<LinecastUtil>(game, kNamespace, "LinecastUtil", RH::kStaticClass)
        .Method("Linecast", &LinecastUtil::Linecast)
        .Method("CastAcrossCollider", &LinecastUtil::CastAcrossCollider);
    ClassBuilder<EdgeRaycaster>(game, kNamespace, "EdgeRaycaster", RH::kStaticClass)
        .Method("CastFromEdge", &EdgeRaycaster::CastFromEdge)
        .Method("CastAndReport", &EdgeRaycaster::CastAndReport)
        .Method("CastAndReportAngled", &EdgeRaycaster::CastAndReportAngled);
}
} // namespace Game
