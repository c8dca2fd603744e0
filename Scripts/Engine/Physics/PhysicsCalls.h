#pragma once
// The 3-D physics module's query call sites, shared by PhysicsScene and Physics. Always named
// with the namespace: files compiled together may hold other modules' sites of the same names.
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Physics/PhysicsValues.h"

namespace TrelmEngine
{
class Collider;

namespace PhysicsQueryCalls
{
using Tarnix::InternalCallSite;
using Scene = const PhysicsScene*;
using Triggers = QueryTriggerInteraction;

extern InternalCallSite<void(PhysicsScene*)> s_GetDefaultScene;
extern InternalCallSite<bool(Scene, const Ray*, float, int32_t, Triggers)> s_RaycastTest;
extern InternalCallSite<bool(Scene, const Ray*, float, RaycastHit*, int32_t, Triggers)> s_Raycast;
extern InternalCallSite<int32_t(Scene, const Ray*, Tarnix::ArrayOf<RaycastHit>*, float, int32_t, Triggers)> s_RaycastNonAlloc;
extern InternalCallSite<Tarnix::ArrayOf<RaycastHit>*(Scene, const Ray*, float, int32_t, Triggers)> s_RaycastAll;
extern InternalCallSite<Tarnix::ArrayOf<Collider*>*(Scene, const Vector3*, float, int32_t, Triggers)> s_OverlapSphere;

// Longer than the smallest positive float (bit pattern 1): shorter directions cast nothing.
bool IsCastable(Vector3 direction);
} // namespace PhysicsQueryCalls
} // namespace TrelmEngine
