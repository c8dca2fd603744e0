#pragma once
// The casts through which the UI manager finds the collider under a pointer. The kit's
// registration installs the ray cast over the engine's queries; tests install doubles of both.
// Not installed: the ray hits nothing and the point test is the engine's 2-D physics. Main
// thread.
#include <cstdint>

namespace TrelmEngine
{
class Component;
struct Ray;
struct Vector2;
} // namespace TrelmEngine

namespace Pennaro
{
struct UICastCalls
{
    // The closest collider on a layer of the mask that the ray hits within the distance, or null.
    TrelmEngine::Component* (*raycast)(const TrelmEngine::Ray& ray, float maxDistance, int32_t layerMask);
    // A 2-D collider on a layer of the mask containing the point (any depth), or null.
    TrelmEngine::Component* (*overlapPoint)(const TrelmEngine::Vector2& point, int32_t layerMask);
};

void SetUICastCalls(const UICastCalls* calls);

namespace UICast
{
TrelmEngine::Component* Raycast(const TrelmEngine::Ray& ray, float maxDistance, int32_t layerMask);
TrelmEngine::Component* OverlapPoint(const TrelmEngine::Vector2& point, int32_t layerMask);
} // namespace UICast
} // namespace Pennaro
