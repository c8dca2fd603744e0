/*
 * Keeps the waypoints of a path and derives two things from them: a plugin for the tween kit and
 * the point list for drawing. Both are built on request from the current waypoints, so a change to
 * the waypoints or flags reaches them only when MakePlugin or BuildDrawPoints is called again.
 * Inserting and removing put a new array in place of the old one and leave the old one as it was.
 */
#include "Scripts/Game/Shell/TweenPath.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/ShellUtilities.h"
#include "Scripts/Game/Shell/Tween/Tween.h"

#include <cmath>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Compares each axis by itself, limit included. A NaN on any axis makes the points not near.
bool Near(TE::Vector3 a, TE::Vector3 b)
{
    constexpr float kTolerance = 0.001f;
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance && std::fabs(a.z - b.z) <= kTolerance;
}

// Counts a null array as empty, so the methods that use it need no null check of their own.
int32_t CountOf(TweenPath::Points* points)
{
    return points != nullptr ? points->GetLength() : 0;
}
} // namespace

void TweenPath::Ctor()
{
    Collector::StoreReference(&waypoints, Points::New(2));
    pathType = 1;
}

// Keeps the given array, not a copy, and accepts null. The draw points stay as they were.
void TweenPath::SetWaypoints(Points* value)
{
    Collector::StoreReference(&waypoints, value);
}

// Looked up at the first call and kept. Setting null makes the next call look it up again.
TE::Transform* TweenPath::GetCachedTransform()
{
    if (cachedTransform == nullptr)
        Collector::StoreReference(&cachedTransform, GetTransform());
    return cachedTransform;
}

void TweenPath::SetCachedTransform(TE::Transform* value)
{
    Collector::StoreReference(&cachedTransform, value);
}

// Each call makes a new plugin on the current array. One made before an insertion or removal keeps
// the old points.
VectorPathPlugin* TweenPath::MakePlugin()
{
    VectorPathPlugin* plugin = VectorPathPlugin::New(waypoints, relative, pathType);
    if (closed)
        plugin->Close();
    return plugin;
}

// Slot 0 and the last slot are control points, with the path between them. The size is n plus 2
// for these, 1 more if closed for the return to the start, and 1 more if the path is led from the
// object.
void TweenPath::BuildDrawPoints()
{
    const TE::Vector3 position = GetCachedTransform()->GetPosition();
    const int32_t n = CountOf(waypoints);
    const int32_t c = closed ? 1 : 0;
    // Without waypoints there is no path to draw.
    if (n == 0)
    {
        // Offset and span keep their earlier values here.
        Collector::StoreReference(&drawPoints, Points::New(0));
        return;
    }
    Points* points = nullptr;
    if (relative)
    {
        // Subtracting the offset puts the first waypoint on the object. With the object at (0, 1,
        // 0) and a first waypoint of (3, 0, 0) it is (3, -1, 0), which takes (4, 1, 0) to (1, 2,
        // 0).
        offset = (*waypoints)[0] - position;
        points = Points::New(n + c + 2);
        for (int32_t i = 0; i < n; ++i)
            (*points)[i + 1] = (*waypoints)[i] - offset;
    }
    else if (Near(position, (*waypoints)[0]))
    {
        points = Points::New(n + c + 2);
        for (int32_t i = 0; i < n; ++i)
            (*points)[i + 1] = (*waypoints)[i];
    }
    else
    {
        // The object's position takes slot 1, so the waypoints begin at slot 2.
        points = Points::New(n + c + 3);
        (*points)[1] = position;
        for (int32_t i = 0; i < n; ++i)
            (*points)[i + 2] = (*waypoints)[i];
    }
    const int32_t last = points->GetLength();
    // The order of writes matters with a single waypoint. Closed, slot 2 is the closing point and
    // must be filled before the last slot copies it; open, slot 0 must be filled before the end
    // control point is reckoned from it.
    if (closed)
    {
        (*points)[last - 2] = (*points)[1];
        (*points)[0] = (*points)[last - 3];
        (*points)[last - 1] = (*points)[2];
    }
    else
    {
        (*points)[0] = (*points)[1];
        (*points)[last - 1] = (*points)[last - 2] + ((*points)[last - 2] - (*points)[last - 3]);
        // From the path's first point to its last. A closed path leaves the old value.
        span = (*points)[last - 2] - (*points)[1];
    }
    Collector::StoreReference(&drawPoints, points);
}

void TweenPath::InsertWaypoint(int32_t index)
{
    const int32_t n = CountOf(waypoints);
    // An index equal to n is valid and appends.
    if (index < 0 || index > n)
        Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), "index");
    const bool hasPrevious = index >= 1;
    const bool hasNext = index < n;
    TE::Vector3 point;
    // An empty path has neither neighbour: its first point becomes (-0.5, -0.5, 0).
    if (!hasPrevious)
        point = (hasNext ? (*waypoints)[index] : TE::Vector3{}) + TE::Vector3{-0.5f, -0.5f, 0.0f};
    else if (!hasNext)
        point = (*waypoints)[index - 1] + TE::Vector3{0.5f, 0.5f, 0.0f};
    else
        point = ((*waypoints)[index - 1] + (*waypoints)[index]) * 0.5f;
    Points* grown = Points::New(n + 1);
    for (int32_t i = 0; i < index; ++i)
        (*grown)[i] = (*waypoints)[i];
    (*grown)[index] = point;
    // From the index on, each point moves up one slot: {A, B} with index 1 becomes A, midpoint, B.
    for (int32_t i = index; i < n; ++i)
        (*grown)[i + 1] = (*waypoints)[i];
    SetWaypoints(grown);
}

void TweenPath::RemoveWaypoint(int32_t index)
{
    const int32_t n = CountOf(waypoints);
    if (index < 0 || index >= n)
    {
        TE::Debug::LogError(Tarnix::String::New(GameNames::kTweenPathIndexOutOfRange));
        return;
    }
    // Zero points never get here, as no index passes the check above, so the new length is at
    // least 0.
    if (n <= 2)
        TE::Debug::LogError(Tarnix::String::New(GameNames::kTweenPathTooFewPoints));
    Points* shrunk = Points::New(n - 1);
    // j advances only for the points kept, which closes the gap.
    for (int32_t i = 0, j = 0; i < n; ++i)
        if (i != index)
            (*shrunk)[j++] = (*waypoints)[i];
    SetWaypoints(shrunk);
}

void RegisterTweenPath(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = TweenPath;
    // The last four fields are left out of serialization. The draw points, offset and span come
    // from BuildDrawPoints, and the transform is looked up on demand.
    ClassBuilder<Self>(game, GameNames::kNamespace, "TweenPath", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("waypoints", &Self::waypoints)
        .MemberAttribute<MarkerAttribute>()
        .Field("pathType", &Self::pathType)
        .MemberAttribute<MarkerAttribute>()
        .Field("closed", &Self::closed)
        .MemberAttribute<MarkerAttribute>()
        .Field("relative", &Self::relative)
        .MemberAttribute<MarkerAttribute>()
        .Field("drawPoints", &Self::drawPoints, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("cachedTransform", &Self::cachedTransform, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("offset", &Self::offset, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("span", &Self::span, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&Self::Ctor>()
        .Method("get_waypoints", &Self::GetWaypoints, RH::kAccessor)
        .Method("set_waypoints", &Self::SetWaypoints, RH::kAccessor)
        .Method("get_pathType", &Self::GetPathType, RH::kAccessor)
        .Method("set_pathType", &Self::SetPathType, RH::kAccessor)
        .Method("get_closed", &Self::GetClosed, RH::kAccessor)
        .Method("set_closed", &Self::SetClosed, RH::kAccessor)
        .Method("get_relative", &Self::GetRelative, RH::kAccessor)
        .Method("set_relative", &Self::SetRelative, RH::kAccessor)
        .Method("get_drawPoints", &Self::GetDrawPoints, RH::kAccessor)
        .Method("get_cachedTransform", &Self::GetCachedTransform, RH::kAccessor)
        .Method("set_cachedTransform", &Self::SetCachedTransform, RH::kAccessor)
        .Method("get_offset", &Self::GetOffset, RH::kAccessor)
        .Method("MakePlugin", &Self::MakePlugin)
        .Method("BuildDrawPoints", &Self::BuildDrawPoints)
        .Method("InsertWaypoint", &Self::InsertWaypoint)
        .Method("RemoveWaypoint", &Self::RemoveWaypoint);
}
} // namespace Game
