/*
 * Declares one typed call site per native physics query; Physics2DValues.cpp defines them with the
 * signature strings that name the engine functions. The scene, vectors and filter go by const
 * pointer, so the caller must keep them alive for the length of the call. The ray intersection
 * calls take a bare layer mask where the others take a filter.
 */
#pragma once
// The 2-D physics module's query call sites, shared by PhysicsScene2D and Physics2D.
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Physics2D/Physics2DValues.h"

namespace TrelmEngine
{
namespace Physics2DCalls
{
using Tarnix::InternalCallSite;
using Scene = const PhysicsScene2D*;
using Filter = const ContactFilter2D*;
using V2 = const Vector2*;
using V3 = const Vector3*;

extern InternalCallSite<bool()> s_GetQueriesHitTriggers;
extern InternalCallSite<void(Scene, V2, V2, Filter, RaycastHit2D*)> s_Linecast;
extern InternalCallSite<void(Scene, V2, V2, float, Filter, RaycastHit2D*)> s_Raycast;
extern InternalCallSite<int32_t(Scene, V2, V2, float, Filter, Tarnix::ArrayOf<RaycastHit2D>*)> s_RaycastArray;
extern InternalCallSite<int32_t(Scene, V2, V2, float, Filter, Tarnix::List<RaycastHit2D>*)> s_RaycastList;
extern InternalCallSite<int32_t(Scene, V3, V3, float, int32_t, Tarnix::ArrayOf<RaycastHit2D>*)> s_GetRayIntersectionArray;
extern InternalCallSite<Collider2D*(Scene, V2, Filter)> s_OverlapPoint;
extern InternalCallSite<int32_t(Scene, V2, Filter, Tarnix::ArrayOf<Collider2D*>*)> s_OverlapPointArray;
// These two hand back an array of their own, where the Array and List forms above fill the
// caller's.
extern InternalCallSite<Tarnix::ArrayOf<RaycastHit2D>*(Scene, V3, V3, float, int32_t)> s_GetRayIntersectionAll;
extern InternalCallSite<Tarnix::ArrayOf<Collider2D*>*(Scene, V2, float, Filter)> s_OverlapCircleAll;
} // namespace Physics2DCalls
} // namespace TrelmEngine
