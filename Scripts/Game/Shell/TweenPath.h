#pragma once
// TweenPath: the waypoints of a path tween. It builds the tween kit's path plugin from them,
// computes the full point list with a control point at each end for drawing the path in its
// object's space, and inserts and removes waypoints. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Game
{
class VectorPathPlugin;

class TweenPath : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TweenPath, TrelmEngine::MonoBehaviour)
public:
    using Points = Tarnix::ArrayOf<TrelmEngine::Vector3>;

    // Two zero waypoints, path type 1.
    void Ctor();

    VectorPathPlugin* MakePlugin();
    // The waypoints with the path's start at the object (a relative path moved there, an
    // absolute one that does not start there led from it) and a control point at each end.
    void BuildDrawPoints();
    // A new point at the index: before the first, 0.5 down-left of it; after the last, 0.5
    // up-right of it; else the midpoint of its neighbours.
    void InsertWaypoint(int32_t index);
    // An index outside the points logs an error and changes nothing; removing from two or fewer
    // logs an error and removes all the same.
    void RemoveWaypoint(int32_t index);

    Points* GetWaypoints() { return waypoints; }
    void SetWaypoints(Points* value);
    int32_t GetPathType() { return pathType; }
    void SetPathType(int32_t value) { pathType = value; }
    bool GetClosed() { return closed; }
    void SetClosed(bool value) { closed = value; }
    bool GetRelative() { return relative; }
    void SetRelative(bool value) { relative = value; }
    Points* GetDrawPoints() { return drawPoints; }
    TrelmEngine::Transform* GetCachedTransform();
    void SetCachedTransform(TrelmEngine::Transform* value);
    TrelmEngine::Vector3 GetOffset() { return offset; }

    Points* waypoints;
    int32_t pathType;
    bool closed;
    bool relative;
    Points* drawPoints;
    TrelmEngine::Transform* cachedTransform;
    TrelmEngine::Vector3 offset;
    TrelmEngine::Vector3 span;
};

void RegisterTweenPath(Tarnix::Image* game);
} // namespace Game
